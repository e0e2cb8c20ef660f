/* Where the port "COMn" lives on this machine. */
#ifndef ORBISK_PORTNAME_H
#define ORBISK_PORTNAME_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the device path of port number n into buf (size len) and returns 0,
 * or returns -1 when there is no such port. With ORBISK_PORTS naming a folder,
 * COMn is the entry "COMn" in it and a missing entry is no port; otherwise
 * COMn is /dev/ttyS<n-1>. */
int orb_port_path(int n, char *buf, size_t len);

#ifdef __cplusplus
}

#include <string>

namespace orbisk {
/* The same, as a string; empty when there is no such port. */
std::string portPath(int n);
/* The name shown to users: "COMn". */
std::string portName(int n);
}
#endif

#endif
