#pragma once

namespace orbdesk {

class Main;

// Puts every window orbdesk has behind the main window's items: the
// connection window, the views and their write-rate dialog, the small dialogs
// and the tare runs.
void registerOrbdeskWindows(Main& main);

} // namespace orbdesk
