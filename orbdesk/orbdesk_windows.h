#pragma once

namespace orbdesk {

class Main;

// Puts every window orbdesk has behind the main window's items: the
// connection window, the views and their write-rate dialog, the small dialogs
// and the tare runs. An item left with nothing behind it throws
// std::logic_error: the program does not start.
void registerOrbdeskWindows(Main& main);

} // namespace orbdesk
