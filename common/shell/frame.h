#pragma once

#include <QIcon>

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenuBar;
class QStyleOptionTitleBar;

namespace orbisk {
class SingleInstance;

// The multiple-document frame window: holds the main window and every
// modeless window as child windows. Its load step is the program's start-up.
// Caption, box title and settings name come from orbisk::profile(), so orbnet
// uses the same frame.
//
// Menus: a child window carries its menus on its own hidden menu bar
// (formMenuBar()); while it is the active child window the frame's menu bar
// shows those menus, and the main window's come back when it is active again.
// A child window that closes hands the activation to the one that was active
// before it. Ctrl+F4 closes the active child window as its close button does;
// the main window, which holds the program's menus, cannot be closed.
class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    // The frame of the running program (the last one created), or nullptr.
    static MDIForm1* instance();

    // The load step, in this order:
    // 1. Another copy runs (same settings name and program folder): the box
    //    "The program is already running!", then EndProgram(); returns false.
    // 2. CounterFrequency from the clock. 3. General::GetAppVersion.
    // 4. WriteIntervalTicks := 0 (orbdesk).
    // 5. CurrentCommPort from the settings store ("Startup", "CurrentCommPort",
    //    default "1"). A stored text that is not a 16-bit number is logged
    //    (source "MDIForm_Load", screen "MDIForm1") and port 1 is taken; the
    //    steps after it still run. (orbnet takes the leading number, 0 when
    //    none.)
    // 6. CurrentCommSettings ("CurrentCommSettings", default "38400,n,8,1").
    // 7. General::TestForFileFolders.
    // Any other failure is logged the same way and ends the load step.
    // Returns false when the program is to end (refused, or Cancel chosen in
    // the error box); the caller then returns at once.
    bool MDIForm_Load();

    QMdiArea* mdiArea() const { return area_; }

    // Shows a form as a child window; a form already shown is brought to the
    // front and activated (one instance per window). The child window is
    // deleted when it closes, and the form with it.
    QMdiSubWindow* showForm(QWidget* form);
    // Shows the program's main window as showForm does. It holds the
    // program's menus, so it stays while the program runs: its child window
    // has no close button, and every closing of it (Ctrl+F4 included) is
    // refused. File > Exit ends the program.
    QMdiSubWindow* showMainForm(QWidget* form);
    // Closes a form's child window (and so deletes the form).
    void unloadForm(QWidget* form);
    // The form of the active child window, or nullptr.
    QWidget* activeForm() const;
    // The first open form of a class, or nullptr.
    template <class T>
    T* findForm() const
    {
        for (QWidget* f : forms())
            if (T* t = qobject_cast<T*>(f)) return t;
        return nullptr;
    }
    QList<QWidget*> forms() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenusOf(QMdiSubWindow* sub);
    void placeInArea(QMdiSubWindow* sub) const;
    QMdiSubWindow* subWindowOf(const QWidget* form) const;

    QMdiArea* area_;
    // Child windows shown before the client area was: placed when it shows.
    QList<QPointer<QMdiSubWindow>> awaitingPlace_;
    QPointer<QWidget> mainForm_;
    std::unique_ptr<orbisk::SingleInstance> instanceLock_;
};

// Unloads a form: closes its child window in the frame, or the form itself
// when it has none (or there is no frame).
void unloadForm(QWidget* form);

// The menu bar of a child form, created hidden on first use: the form builds
// its menus on it and the frame shows them while the form is active.
QMenuBar* formMenuBar(QWidget* form);
// Shows a modeless window: the frame's child window when the frame exists,
// else a window of its own, raised and activated.
void showFormWindow(QWidget* form);

// A child window's title bar as its style lays it out: its flags, state,
// caption and icon, over the window's whole width.
QStyleOptionTitleBar titleBarOption(const QMdiSubWindow* sub);

// A child window's caption: the width its text takes in the title bar, and
// the width the title bar leaves it at the window's width.
struct CaptionSpace {
    int needed;
    int place;
};
CaptionSpace captionSpace(const QMdiSubWindow* sub);

// The programs' own window icon (the frame sets it for every window).
QIcon programIcon();

// The program's run: creates the frame, runs its load step, shows the main
// window that makeMainWindow returns as the first child window, shows the
// frame and runs the event loop. Needs a QApplication and the profile set.
int runDesktop(const std::function<QWidget*()>& makeMainWindow);

} // namespace orbisk
