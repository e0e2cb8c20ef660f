#pragma once

// The moves of activation a user makes in the frame: to the main window and
// back, and a message box that opens over a window and closes again (which
// makes Qt activate the frame and the window once more).
class MDIForm1;
class QWidget;

namespace orbtest {

// The user goes to the main window, then back to form; then the event loop
// runs settleMs.
void returnFromMain(MDIForm1& frame, QWidget* main, QWidget* form, int settleMs = 20);
// A box opens over the active window and closes again.
void boxOpensAndCloses(MDIForm1& frame, int settleMs = 20);

} // namespace orbtest
