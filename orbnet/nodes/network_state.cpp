/*
 * Holds the per-address node tables, the one-based polling list and the single NetworkState record
 * of the run.
 */
#include "orbnet/nodes/network_state.h"

#include <stdexcept>

namespace orbnet {

template <typename T>
std::size_t ByAddress<T>::checked(int address)
{
    if (address < FirstNodeAddress || address > LastNodeAddress)
        throw std::out_of_range("node address " + std::to_string(address));
    // Address 1 maps to slot 0 and address 15 to slot 14; 0 or 16 throws.
    return std::size_t(address - FirstNodeAddress);
}

// checked is defined only here, so these are the element types other files can use.
template class ByAddress<std::int16_t>;
template class ByAddress<double>;

void NodeTables::clear()
{
    SerialNumbers.clear();
    GyroGainScales.clear();
    AccelGainScales.clear();
    MagGainScales.clear();
}

bool NodeTables::AnyNodeFound() const
{
    return !NodeAddresses().empty();
}

std::vector<std::int16_t> NodeTables::NodeAddresses() const
{
    std::vector<std::int16_t> found;
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a)
        if (SerialNumbers[a] != 0) found.push_back(std::int16_t(a));
    return found;
}

std::int16_t NodeList::at(int position) const
{
    if (position < 1 || position > count())
        throw std::out_of_range("node position " + std::to_string(position));
    // Position 1 is addresses_[0].
    return addresses_[std::size_t(position - 1)];
}

NetworkState& network()
{
    // Built on first call; every caller gets this same record.
    static NetworkState state;
    return state;
}

void resetNetwork()
{
    network() = NetworkState{};
}

} // namespace orbnet
