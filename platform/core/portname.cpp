/*
 * String wrappers: portPath copies orb_port_path's result and is empty on failure, while portName
 * formats the name shown to users.
 */
#include "platform/core/portname.h"

#include <string>

namespace orbisk {

std::string portPath(int n)
{
    char buf[4096];
    if (orb_port_path(n, buf, sizeof buf) != 0) return std::string();
    return std::string(buf);
}

std::string portName(int n)
{
    return "COM" + std::to_string(n);
}

} // namespace orbisk
