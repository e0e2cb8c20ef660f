#pragma once

#include "common/replies/decoders.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class MSComm;

namespace orbisk {
class AppError;
class Timer;
}

// The sampling loop of every polling window of both desktop programs: one
// request outstanding per running mode, the next one sent from the receive
// step as soon as a reply is accepted, a watchdog per mode that restarts a
// silent mode, one report per outage, and a display that is drawn at most
// once per display interval. What is polled (one sensor, or the ring of
// active nodes) is the Target; what a window shows and saves is the Host.
namespace orbisk::polling {

// A reply the loop accepted, handed to the host as a value.
struct Reply {
    int mode = 0;
    int node = 0;          // the node's address; 0 for the one RS-232 sensor
    int position = 1;      // the node's place in the pass, 1..count
    int count = 1;         // nodes in a pass
    double elapsed = 0;    // seconds since this loop's run started, 2 decimals
    bool pass = false;     // a reply to a pass's request (Loop::beginPass), not the mode's own
    replies::Reply decoded;
};

// What is polled.
class Target {
public:
    virtual ~Target() = default;
    // A run starts: the first node is asked first.
    virtual void restart() {}
    // The port of a mode is about to open.
    virtual void preparePort(MSComm&) {}
    // Sends the request of the mode to the node in turn.
    virtual void send(MSComm& port, int mode) = 0;
    // The node in turn answered well: the next one is asked next.
    virtual void advance() {}
    // After advance(): every node was asked once, and nothing more is asked
    // (a pass). A target that asks in a ring is never done.
    virtual bool done() const { return false; }
    virtual int node() const { return 0; }
    virtual int position() const { return 1; }
    virtual int count() const { return 1; }
};

// One RS-232 sensor: each mode's request, always the same bytes.
class OneSensor : public Target {
public:
    explicit OneSensor(QVector<QByteArray> requests) : requests_(std::move(requests)) {}
    void send(MSComm& port, int mode) override;

private:
    QVector<QByteArray> requests_;
};

// What the window running the loop shows and decides.
class Host {
public:
    virtual ~Host() = default;
    // A mode samples exactly while its menu item is checked.
    virtual bool modeChecked(int mode) const = 0;
    // First steps of a start (item checked, the other mode's controls off,
    // indicator unlit) and last steps of a stop (the reverse, displays reset).
    virtual void modeStarts(int mode) = 0;
    virtual void modeStopped(int mode) = 0;
    // The port opened: just before the first request leaves.
    virtual void startSends(int) {}
    virtual void showWarning(bool shown) = 0;
    virtual void setIndicator(int mode, bool lit) = 0;
    // A port event the host handles itself (true), before the loop's step.
    virtual bool divert(int) { return false; }
    // Right after a read, before the reply is tested.
    virtual void replyRead(int, const QByteArray&) {}
    // Fills the reply's values: true when its checksum matched.
    virtual bool decode(int mode, const QByteArray& bytes, Reply& reply) = 0;
    // A good reply, after the next request left: rows, and show() if it is shown.
    virtual void accepted(const Reply& reply) = 0;
    // Draws what accepted() kept for the mode.
    virtual void draw(int mode) = 0;
    // A receive step is about to report its failure.
    virtual void receiveFails(int) {}
    // The end of every watchdog tick that was not held back.
    virtual void watchdogDone(int) {}
    // A pass on the mode's port answered to its last node; the mode's own
    // requests resume next.
    virtual void passEnded(int) {}
};

struct ModeSpec {
    const char* portName;      // "MSComm1"
    const char* timerName;     // "TimerSamplingGyro"
    int replyLength = 0;       // exact length, also the receive threshold
    quint8 echo = 0;           // first byte of an accepted reply
    int watchdogMs = 1000;
    QString clickSource;       // "mnuSampleGyro_Click"
    QString commSource;        // "MSComm1_OnComm"
};

// A sampling window's mode `mode` of `modeCount` (one, or gyro-stabilized and
// instantaneous), under the names its controls and handlers have in both
// programs: MSComm1/2, TimerSampling or TimerSamplingGyro/Instant, ...
ModeSpec samplingMode(int mode, int modeCount, int replyLength, quint8 echo, int watchdogMs);

// After a rejected read: lets the rest of a reply still on its way come in
// and throws it away, until the line is quiet, so that the next request's
// reply is read in step. Runs no event.
void settleRejected(MSComm& port);

struct Options {
    QString screen;                     // the window's name for the port helpers
    bool elapsedTime = true;            // false: runs leave the elapsed time alone
    bool passOverPortNotOpen = false;   // an event after the stop ends silently
    bool dataReceivedOnly = false;      // other port events are not replies
    bool emptyIsRejected = false;       // an event with nothing waiting is a rejected reply, not a failure
    bool rejectedUnlights = false;      // a rejected reply turns the indicator off
    // A pass asks several nodes: only a good reply of its last node ends an
    // outage and takes the warning away. One node's reply says nothing of
    // the node that stalls the pass, and would hide the warning at once.
    bool wholePassEndsOutage = false;
};

class Loop : public QObject {
    Q_OBJECT
public:
    // Makes each mode's port control and watchdog timer (children of `owner`,
    // named as the specs say) and wires them to the loop.
    Loop(QObject* owner, Host& host, Target& target, QVector<ModeSpec> modes, Options options);
    ~Loop() override;

    int modeCount() const { return modes_.size(); }
    MSComm* port(int mode) const { return modes_[mode].port; }
    orbisk::Timer* timer(int mode) const { return modes_[mode].timer; }
    const ModeSpec& setup(int mode) const { return modes_[mode].setup; }
    int samplingMode() const;
    // What a mode polls, when not the loop's target. A mode whose target is
    // done after a reply stops, as a click on its item would stop it.
    void setTarget(int mode, Target& target) { modes_[mode].target = &target; }

    // The handlers, by mode number (0 gyro-stabilized or the only mode, 1 instantaneous).
    void click(int mode);        // a click on the item: start or stop
    void receive(int mode);      // a port event
    void watchdogTick(int mode);

    // A watchdog tick now is held back: a box of any window is open (a
    // handler of this window waiting in its box among them; no handler
    // runs the event loop otherwise). The silence of a box is the user's,
    // not the sensor's; it counts from the box's close.
    // A reply that waited in the port while a box was open is thrown away
    // once the box closes, and the request goes again: its sample is from
    // before the box.
    bool watchdogHeld() const;

    // Failures: the first one of an outage goes to the error logger with the
    // active window as screen; the next ones stay quiet until a reply comes.
    void report(const orbisk::AppError& error, const QString& source);
    // The port helper's open, reported once per outage as "OpenCommPort".
    void openPort(MSComm& port);
    bool inOutage() const { return outage_; }
    // A port event came: the watchdog stays quiet.
    void stampReply();
    // A reply of any kind was read (a whole pass, with wholePassEndsOutage),
    // or the user stopped: the outage is over.
    void endOutage();

    // This loop's own last-reply time and elapsed-time base.
    const QDateTime& lastReplyTime() const { return lastReply_; }
    void setLastReplyTime(const QDateTime& t) { lastReply_ = t; }
    bool restartDue() const;
    double elapsedSeconds() const;

    // The display: show() asks for a draw of the mode, done at most once per
    // interval (0 draws at once), and never between a complete reply and the
    // next request: at the end of a receive step, after the send, or by a
    // timer when no complete reply waits. flushDisplay() draws a waiting one now.
    void show(int mode);
    void flushDisplay();
    void setDisplayInterval(int ms) { displayMs_ = ms; }

    // A request outside the run (orbdesk's Capture Bias), its reply not
    // read. On a running mode's port: the receive events are held, the
    // request leaves after `waitMs` (the reply under way ends meanwhile),
    // whatever came `waitMs` later is dropped, and the mode's own request
    // goes again. On an idle mode's port: opened for the request alone and
    // closed at once, a failure to open reported once per request. Throws
    // the port's failures.
    void exchange(int mode, const QByteArray& request, int waitMs);

    // A pass on a running mode's port (orbnet's Capture Bias during
    // sampling): the reply still on its way to the mode's last request is
    // dropped (what waits is read, then again after `dropMs`), and `target`
    // asks each node once, for replies of `replyLength` bytes that start
    // with `echo`, under the mode's own watchdog, settle and report. After
    // the last node's reply, or at endPass, the mode's own requests resume
    // from the first node. A stop ends the pass with the run.
    void beginPass(int mode, Target& target, int replyLength, quint8 echo, int dropMs);
    void endPass(int mode);
    bool inPass(int mode) const { return modes_[mode].pass != nullptr; }

    // Closing the window: timers off and ports closed at once.
    void shutDown();

private:
    struct Mode {
        ModeSpec setup;
        MSComm* port = nullptr;
        orbisk::Timer* timer = nullptr;
        Target* target = nullptr;   // what the mode's own run polls
        // A pass under way on its port: set only on a running mode
        // (beginPass), and every start follows the stop that clears it.
        Target* pass = nullptr;
        int passLength = 0;
        quint8 passEcho = 0;
        bool waitedUnderBox = false;   // a whole reply waited in the port as the last box closed
    };

    void toggle(int mode);
    void boxClosed();
    void drawIfDue();
    void displayTimerFired();
    void start(int mode);
    void stop(int mode);

    Host& host_;
    QVector<Mode> modes_;
    Options options_;
    bool outage_ = false;
    QDateTime lastReply_;
    qint64 startCount_ = 0;
    Reply reply_;
    QTimer displayTimer_;
    QElapsedTimer lastDraw_;
    int displayMs_ = 20;
    int pendingDraw_ = -1;
};

} // namespace orbisk::polling
