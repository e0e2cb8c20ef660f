#pragma once

// How a window sits in the frame, as a user at the frame's opening size sees
// it. Each check returns what is wrong, one line a fault, so a failing test
// prints what was seen.
#include <QList>
#include <QStringList>

class QLabel;
class QMdiSubWindow;
class QWidget;

namespace orbisk {
class MDIForm1;
}

namespace orbtest {

// The form's child window lies whole inside the frame's client area, the
// area is not scrolled, and the form's first control is in view.
QStringList fitFaults(orbisk::MDIForm1& frame, QWidget* form);
// The child window is wide enough to show its caption unshortened.
QStringList captionFaults(QMdiSubWindow* sub);
// The child window and its form are no smaller than their layouts' minimum,
// and the window has the size its content asks for where the client area
// has the room.
QStringList sizeFaults(orbisk::MDIForm1& frame, QMdiSubWindow* sub);
// No two labels, fields, buttons, displays or group boxes of the window overlap,
// and none is squeezed below the size its contents need.
QStringList overlapFaults(QWidget* window);

// A label's text and the control it captions: the control of its own group
// nearest the text in its row or column, where the window opened.
struct Caption {
    QLabel* label;
    QWidget* own;
    int gap;   // px between the text and its control
};
QList<Caption> captionsOf(QWidget* window);
// After the window grew, a caption that moved away from its control is
// still nearer it than any other control of its group, and no farther from
// it than that control is from its own next control (the spacing of the
// rows or columns it captions).
QStringList captionGapFaults(QWidget* window, const QList<Caption>& opened);

// The first control of the window that takes focus by Tab, or nullptr.
QWidget* firstTabControl(QWidget* window);

} // namespace orbtest

#include <QString>
#include <functional>

class QDialog;

namespace orbtest {

class ScriptedSeam;

// The windows behind a main window's items, in the frame at its opening
// size; each check opens every window in turn, checks it and closes it.
class WindowsInFrame {
public:
    // open chooses an item and returns the child window it opened, or null;
    // a modal dialog it runs goes to the handler given.
    using Open = std::function<QWidget*(const QString& item, const std::function<void(QDialog*)>& onDialog)>;
    WindowsInFrame(orbisk::MDIForm1& frame, QWidget* main, QStringList items, Open open);

    // The main window and every item's window: each as checkWindow does.
    // Modal dialogs: no larger than the client area, no overlap.
    void checkEveryWindowFits();
    // A child window as it opened: in the client area at its content's size
    // (never below its layout's minimum) with its caption whole and its first
    // control in view, no labels and fields overlapping; maximised, still no
    // overlap and every caption beside what it captions. It is left at its
    // opening size.
    void checkWindow(QWidget* form);
    // Opens with its first control focused; Tab goes round its controls and
    // never leaves it.
    void checkFocusAndTab();
    // A box shown from a timer of the window (seam shows real boxes): the
    // window is active afterwards with its menus and the focus.
    void checkActiveAfterABox(ScriptedSeam& seam);
    // The same checks on the window active now.
    void expectActiveWithItsMenus(QWidget* form);

private:
    void close(QWidget* form);

    orbisk::MDIForm1& frame_;
    QWidget* main_;
    QStringList items_;
    Open open_;
};

} // namespace orbtest
