#pragma once

// A scripted RS-485 network behind the detection's line: which ports open,
// which nodes answer at which port and rate, and what each answers.
#include "orbnet/nodes/detection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace orbtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes word(int w)
{
    return {std::uint8_t(w >> 8), std::uint8_t(w & 0xFF)};
}

// One node: its reply to each byte address; an address missing from the map
// gets no reply at all.
struct ScriptedNode {
    std::map<int, Bytes> replies;
};

// A node that answers every read: serial number, firmware word, gyro,
// accelerometer and magnetometer gain scales.
inline ScriptedNode node(int serial, int firmware = 3100, int gyro = 2000, int accel = 4000, int mag = 1500)
{
    return {{{134, word(serial)}, {198, word(firmware)}, {130, word(gyro)}, {230, word(accel)},
             {232, word(mag)}}};
}

// The network behind the Connect window's port: ports that open, and nodes
// that answer only at their port and rate. It records every exchange and
// checks the line is used as a port control allows.
class ScriptedNetwork : public orbnet::DetectionLine {
public:
    std::set<int> ports;                                     // ports that open
    std::map<std::tuple<int, int, int>, ScriptedNode> nodes; // (port, baud, address)
    std::set<std::pair<int, int>> failSwitch;                // (port, baud): parity switch fails

    // What happened.
    std::vector<std::pair<int, int>> scans;  // (port, baud) of every Open
    // Called on every TestPort and every ShortRead (a test looks at the
    // window meanwhile).
    std::function<void(int port)> onTestPort;
    std::function<void(int node, int byteAddress)> onShortRead;
    long waitedMs = 0;
    int opens = 0, closes = 0;
    bool misuse = false;

    void add(int port, int baud, int address, ScriptedNode n)
    {
        ports.insert(port);
        nodes[{port, baud, address}] = std::move(n);
    }

    bool TestPort(int port) override
    {
        if (open_) misuse = true;
        if (onTestPort) onTestPort(port);
        return ports.count(port) > 0;
    }
    bool Open(int port, int baud) override
    {
        if (open_) misuse = true;
        scans.emplace_back(port, baud);
        if (!ports.count(port)) return false;
        open_ = true;
        space_ = false;
        port_ = port;
        baud_ = baud;
        ++opens;
        return true;
    }
    bool ShortRead(int node, int byteAddress, int waitBeforeMs, int waitAfterMs, Bytes& reply) override
    {
        reply.clear();
        if (onShortRead) onShortRead(node, byteAddress);
        if (!open_) {
            misuse = true;
            return false;
        }
        if (failSwitch.count({port_, baud_})) return false;
        waitedMs += waitBeforeMs + waitAfterMs;
        space_ = true;
        const auto n = nodes.find({port_, baud_, node});
        if (n == nodes.end()) return true;
        const auto r = n->second.replies.find(byteAddress);
        if (r != n->second.replies.end()) reply = r->second;
        return true;
    }
    void Close() override
    {
        if (open_) ++closes;
        open_ = false;
    }

    bool isOpen() const { return open_; }

private:
    bool open_ = false;
    bool space_ = false;
    int port_ = 0, baud_ = 0;
};

} // namespace orbtest
