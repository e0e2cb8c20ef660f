#pragma once

namespace orbnet {

class NetworkMain;

// Makes the Display items of the network views open their windows modeless,
// one window per item, brought to the front when it is open already.
void registerNetworkViewWindows(NetworkMain& main);

} // namespace orbnet
