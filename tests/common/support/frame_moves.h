#pragma once

// The moves of activation a user makes in the frame: to the main window and
// back, and a message box that opens over a window and closes again (which
// makes Qt activate the frame and the window once more).
class QAction;
class QMdiSubWindow;
class QWidget;

namespace orbisk {
class MDIForm1;
}

namespace orbtest {

// The user goes to the main window, then back to form; then the event loop
// runs settleMs.
void returnFromMain(orbisk::MDIForm1& frame, QWidget* main, QWidget* form, int settleMs = 20);
// The user clicks the title bar of a child window of the frame, which
// becomes the active window. False when it did not.
bool activateByClick(orbisk::MDIForm1& frame, QWidget* form);
// A box opens over the active window and closes again.
void boxOpensAndCloses(orbisk::MDIForm1& frame, int settleMs = 20);

// The user chooses item with the mouse: a click on its menu's title in the
// frame's menu bar, then on the item in the menu that pops up. On X the
// frame loses the activation to the popup and gets it back from the window
// system after the item ran; that comes last here too. False when the item
// is not in the frame's menus or its menu did not pop up.
bool chooseWithMouse(orbisk::MDIForm1& frame, QAction* item);

// The user clicks the close button in a child window's title bar. False
// when its title bar shows none.
bool clickCloseButton(QMdiSubWindow* sub);

} // namespace orbtest
