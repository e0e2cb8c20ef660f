#pragma once

class QWidget;

namespace orbisk {

// The first control of a window that takes the focus by Tab (visible,
// enabled, and not inside a group being disabled right now), or nullptr.
QWidget* firstTabControl(QWidget* window);

// Kept across a modal box or dialog: the child window of a multiple-document
// area that was active when it opened is active again when it closes, with
// the keyboard focus inside it. Without this, the window system hands the
// activation back to the frame's last focus widget, which may sit in another
// child window (the main window, when the box came while a window opened).
class ActiveChildKeeper {
public:
    ActiveChildKeeper();
    ~ActiveChildKeeper();
    ActiveChildKeeper(const ActiveChildKeeper&) = delete;
    ActiveChildKeeper& operator=(const ActiveChildKeeper&) = delete;

private:
    struct Kept;
    Kept* kept_;
};

// Whether a box or dialog kept by an ActiveChildKeeper is open now: the
// child windows that become active meanwhile are Qt's moves, not the user's.
bool keepingActiveChild();

} // namespace orbisk
