#pragma once

#include "protocol/orbisk_protocol.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orbnet {

// Node addresses on the RS-485 line: 1 to 15 (0 is never used).
constexpr int FirstNodeAddress = 1;
constexpr int LastNodeAddress = ORB_NET_MAX_NODE;

// A window's controls (or values) by node address; element 0 is not used.
template <typename T>
using ByAddressArray = std::array<T, LastNodeAddress + 1>;

// A table indexed by node address 1 to 15. An address outside that range
// throws std::out_of_range: a wrong address must not read a neighbour's value.
template <typename T>
class ByAddress {
public:
    T& operator[](int address) { return values_.at(checked(address)); }
    const T& operator[](int address) const { return values_.at(checked(address)); }
    void clear() { values_.fill(T{}); }

private:
    static std::size_t checked(int address);
    std::array<T, LastNodeAddress> values_{};
};

// What a scan reads from each node; 0 where no node answered.
struct NodeTables {
    ByAddress<std::int16_t> SerialNumbers;   // EEPROM byte address 134
    ByAddress<double> GyroGainScales;        // 130
    ByAddress<double> AccelGainScales;       // 230
    ByAddress<double> MagGainScales;         // 232

    void clear();
    // Whether some address has a non-zero serial number.
    bool AnyNodeFound() const;
    // The addresses with a non-zero serial number, ascending.
    std::vector<std::int16_t> NodeAddresses() const;
};

// The polling list: the addresses of the present nodes in ascending order,
// at positions 1 to k (the positions SelectedIndex and a window's polling
// position count).
class NodeList {
public:
    NodeList() = default;
    explicit NodeList(std::vector<std::int16_t> addresses) : addresses_(std::move(addresses)) {}

    int count() const { return int(addresses_.size()); }
    // The address at position 1 to count(); std::out_of_range outside.
    std::int16_t at(int position) const;
    const std::vector<std::int16_t>& addresses() const { return addresses_; }
    bool operator==(const NodeList& o) const { return addresses_ == o.addresses_; }

private:
    std::vector<std::int16_t> addresses_;
};

// orbnet's own shared state, beside the shell's: one record alive for the
// whole run, read and written by the windows on the one user-interface
// thread. The node tables and ActiveNodes change when the detection's OK
// takes a scan that found nodes; the EEPROM map also writes a node's gain
// scales into the tables after a write to that node. What belongs to one window (its polling
// position, its row, its data file) is the window's own.
struct NetworkState {
    NodeTables Nodes;
    NodeList ActiveNodes;
    std::int16_t SelectedIndex = 0;   // position in ActiveNodes of the node shown
};

NetworkState& network();
// Back to the start values (tests; the program never resets it).
void resetNetwork();

} // namespace orbnet
