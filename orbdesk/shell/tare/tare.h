#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class MSComm;
class QAction;
class QWidget;

namespace orbisk {
class Timer;
}

namespace orbdesk {

class Progress;

// Tare and remove tare: the runs behind the main window's two advanced Tools
// items "Tare Coordinate System" and "Remove Tare Coordinate System". The
// main window forwards the two items' clicks here.
//
// Each item is a toggle. The first click switches the sensor to polled mode,
// ticks the item, disables the other items, shows the Progress window, opens
// the main window's port control and sends the 4-byte request (command,
// three confirmation bytes) once; the item's timer then looks at what arrived
// once a second. Exactly one 5-byte reply with the command's echo and a test
// word equal to byte 0 + word (not reduced) ends the run with the success
// box; anything else steps the bar and the run goes on. A second click
// switches to polled mode again and ends the run with the stop box.
class TareRuns : public QObject {
    Q_OBJECT
public:
    struct Items {
        QAction* mnuTare = nullptr;
        QAction* mnuRemove = nullptr;
        // Disabled while a run lasts, besides the twin item (items or the
        // menuAction of whole menus): see disabledItemNames().
        QList<QAction*> disabled;
        // The main window's two 1000 ms timers; the runs make their own when
        // none are given.
        orbisk::Timer* timerTare = nullptr;
        orbisk::Timer* timerRemove = nullptr;
    };

    // window: the main window (the port helpers report failures under its
    // name); port: its port control, which the runs open and close;
    // setToPolledMode: the main window's polled-mode switch, run first on
    // every click.
    TareRuns(QWidget* window, MSComm& port, const Items& items,
             std::function<void()> setToPolledMode, QObject* parent = nullptr);
    ~TareRuns() override;

    // The control names of the items (and whole menus) a run disables besides
    // its twin item.
    static QStringList disabledItemNames();

    void mnuTare_Click();
    void mnuRemove_Click();
    void TimerTare_Timer();
    void TimerRemove_Timer();

    orbisk::Timer* TimerTare;    // 1000 ms, off while idle
    orbisk::Timer* TimerRemove;

    // The open Progress window, or nullptr between runs.
    Progress* progress() const;
    // Whether the item carries its check mark (a run lasts).
    bool tareChecked() const { return tare_.checked; }
    bool removeChecked() const { return remove_.checked; }

    // The request a run sends for a command byte.
    static QByteArray request(unsigned char command);
    // Whether what one tick read is the command's good reply.
    static bool isGoodReply(const QByteArray& input, unsigned char command);

private:
    struct Command {
        unsigned char code;
        QAction* item;
        QAction* twin;
        orbisk::Timer* timer;
        const char* progressCaption;  // null: the frame keeps its own caption
        const char* successMessage;
        const char* stopMessage;
        const char* clickSource;
        const char* tickSource;
        bool checked = false;
    };

    void click(Command& c);
    void start(Command& c);
    void stop(Command& c);
    void tick(Command& c);
    void finish(Command& c);
    void setChecked(Command& c, bool on);
    void setItemsEnabled(const Command& c, bool on);

    QWidget* window_;
    MSComm& port_;
    QList<QAction*> disabled_;
    std::function<void()> setToPolledMode_;
    QPointer<Progress> progress_;
    Command tare_;
    Command remove_;
};

} // namespace orbdesk
