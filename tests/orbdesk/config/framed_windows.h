#pragma once

#include "common/shell/frame.h"

#include <QString>

namespace orbdesk {
class Main;
}
class QWidget;

namespace orbtest {

// The frame with the main window, the configuration windows behind its Tools
// items, and the moves of activation the user makes: to the main window and
// back, and a message box that opens over a window and closes again (which
// makes Qt activate the frame and the window once more).
class FramedWindows {
public:
    FramedWindows();
    ~FramedWindows();

    // Chooses the main window's Tools item; the window it opened, or null.
    QWidget* open(const QString& item);
    // The user goes to the main window, then back to form.
    void returnFromMain(QWidget* form);
    // A box opens over the active window and closes again.
    void boxOpensAndCloses();

    orbisk::MDIForm1 frame;
    orbdesk::Main* main;
};

} // namespace orbtest
