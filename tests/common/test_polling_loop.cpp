// The rules of the polling loop, one row each. The test plays the window
// (the loop's host), what is polled (its target: one sensor or a ring of
// nodes) and the sensor's end of the line, on a pseudo-terminal. Every hook
// and every request goes into one log, so a row can tell what came first.
// The windows' own tests keep only what each window adds.
#include "common/polling/polling_loop.h"
#include "common/shell/communication.h"
#include "common/shell/general.h"
#include "common/shell/shared_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "platform/qt/timer.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/common/support/view_test_support.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QElapsedTimer>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <thread>

// Texts as texts in a failure's message.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using orbisk::polling::Host;
using orbisk::polling::Loop;
using orbisk::polling::ModeSpec;
using orbisk::polling::Options;
using orbisk::polling::Reply;
using orbisk::polling::Target;

constexpr int ReplyLength = 7;   // echo, one word, ticks, checksum
constexpr quint8 Echo[2] = {0x02, 0x03};
// A pass's request and its replies' echo (orbnet's Capture Bias).
constexpr quint8 PassCode = 0x06;
// Never ticks by itself: the rows tick the watchdog by its name.
constexpr int WatchdogMs = 3600 * 1000;

QByteArray good(int mode, quint16 ticks) { return viewtest::reply(Echo[mode], {0x1234}, ticks); }
QByteArray spoilt(int mode, quint16 ticks) { return viewtest::reply(Echo[mode], {0x1234}, ticks, +1); }
// The request of a mode to a node (0: the one sensor).
QByteArray request(int mode, int node)
{
    QByteArray r;
    r += char(Echo[mode]);
    r += char(node);
    return r;
}
QByteArray passRequest(int node) { return QByteArray(1, char(PassCode)) + char(node); }
QByteArray passReply(quint16 ticks) { return viewtest::reply(PassCode, {0x1234}, ticks); }

quint16 wordAt(const QByteArray& b, int i) { return quint16(quint8(b[i]) << 8 | quint8(b[i + 1])); }

using orbtest::waitWithoutEvents;

// What is polled: the nodes in turn (one node 0 for the one RS-232 sensor),
// in a ring, or once each (a pass).
class Ring : public Target {
public:
    explicit Ring(QStringList& log) : log_(log) {}
    QVector<int> nodes{0};
    bool once = false;   // done after the last node
    bool pass = false;   // asks the pass's request, not the mode's

    void restart() override { at_ = 0; }
    void send(MSComm& port, int mode) override
    {
        log_ << QString("%1 %2 %3").arg(pass ? "pass" : "send").arg(mode).arg(node());
        port.Output(pass ? passRequest(node()) : request(mode, node()));
    }
    void advance() override { at_ = once ? at_ + 1 : (at_ + 1) % nodes.size(); }
    bool done() const override { return once && at_ == nodes.size(); }
    int node() const override { return nodes[std::min(at_, nodes.size() - 1)]; }
    int position() const override { return at_ + 1; }
    int count() const override { return nodes.size(); }

private:
    QStringList& log_;
    int at_ = 0;
};

// The window: its menu items, warning and lights, the rows it writes and
// what it draws, with hooks a row can fill.
class Window : public Host {
public:
    explicit Window(QStringList& log) : log_(log) {}
    Loop* loop = nullptr;
    bool checked[2] = {false, false};
    bool warning = false;
    bool light[2] = {false, false};
    bool takesEvents = false;   // divert() takes every port event
    bool startFails = false;
    QList<Reply> rows;
    bool drawnWhileAReplyWaited = false;
    std::function<void(const QByteArray&)> onRead;
    std::function<void()> onRow;

    bool modeChecked(int mode) const override { return checked[mode]; }
    void modeStarts(int mode) override
    {
        if (startFails) throw orbisk::AppError(5, "Invalid procedure call or argument");
        checked[mode] = true;
        log_ << QString("starts %1").arg(mode);
    }
    void modeStopped(int mode) override
    {
        checked[mode] = false;
        log_ << QString("stopped %1").arg(mode);
    }
    void startSends(int mode) override { log_ << QString("sends %1").arg(mode); }
    void showWarning(bool shown) override { warning = shown; }
    void setIndicator(int mode, bool lit) override { light[mode] = lit; }
    bool divert(int) override
    {
        if (takesEvents) log_ << "taken";
        return takesEvents;
    }
    void replyRead(int, const QByteArray& read) override
    {
        log_ << QString("read %1").arg(read.size());
        if (onRead) onRead(read);
    }
    // The test's own reading of a reply: the ticks, and the checksum over
    // the echo, the words and the ticks.
    bool decode(int, const QByteArray& bytes, Reply& reply) override
    {
        const int checksumAt = bytes.size() - 2;
        quint16 sum = quint8(bytes[0]);
        for (int i = 1; i < checksumAt; i += 2) sum += wordAt(bytes, i);
        reply.decoded.values[0] = wordAt(bytes, checksumAt - 2);
        return sum == wordAt(bytes, checksumAt);
    }
    void accepted(const Reply& reply) override
    {
        rows << reply;
        log_ << QString("row %1").arg(ticks(reply));
        if (onRow) onRow();
        loop->show(reply.mode);
    }
    void draw(int mode) override
    {
        drawnWhileAReplyWaited = drawnWhileAReplyWaited || loop->port(mode)->thresholdWaiting();
        log_ << QString("draw %1").arg(ticks(rows.last()));
    }
    void receiveFails(int) override { log_ << "fails"; }
    void passEnded(int mode) override { log_ << QString("pass ended %1").arg(mode); }

    static int ticks(const Reply& r) { return int(r.decoded.values[0]); }

private:
    QStringList& log_;
};

// One loop of two modes on COM1, its window, its ring and the far end.
struct Bench {
    explicit Bench(const Options& options)
    {
        env.makeFolders();
        viewtest::sensorOnCom1();
        QVector<ModeSpec> modes;
        for (int m = 0; m < 2; ++m) modes << orbisk::polling::samplingMode(m, 2, ReplyLength, Echo[m], WatchdogMs);
        loop = new Loop(&owner, window, ring, modes, options);
        window.loop = loop;
        loop->setDisplayInterval(0);
    }

    // A click on the mode's item that starts it: what the far end was asked.
    QByteArray start(int mode)
    {
        loop->click(mode);
        return pty.receive(2000);
    }
    // A reply from the far end: what the loop asked next.
    QByteArray exchange(const QByteArray& reply) { return viewtest::exchange(pty, reply); }
    // A reply from the far end, once the loop has read it.
    bool deliver(const QByteArray& reply)
    {
        const int reads = log.filter(QRegularExpression("^read ")).size();
        pty.send(reply);
        return orbtest::waitUntil([&] { return log.filter(QRegularExpression("^read ")).size() > reads; });
    }
    // A watchdog tick after a long silence.
    void silentTick(int mode)
    {
        loop->setLastReplyTime(QDateTime());
        loop->watchdogTick(mode);
    }
    // Another window's box, under which the run's reply comes whole;
    // `alsoUnderIt` runs under the box after that.
    void replyUnderABox(quint16 ticks, const std::function<void()>& alsoUnderIt = nullptr)
    {
        seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
            log << "box";
            pty.send(good(0, ticks));
            EXPECT_TRUE(waitWithoutEvents([&] { return loop->port(0)->thresholdWaiting(); }));
            if (alsoUnderIt) alsoUnderIt();
        };
        orbisk::MsgBox("another window's box");
        seam.whileBoxOpen = nullptr;
    }
    // Whether the run has asked again since the last box.
    bool askedAfterTheBox() const { return log.indexOf("send 0 0", log.lastIndexOf("box")) >= 0; }
    QStringList draws() const { return log.filter(QRegularExpression("^draw ")); }
    // The ticks of every row, in order.
    QList<int> rowTicks() const
    {
        QList<int> t;
        for (const Reply& r : window.rows) t << Window::ticks(r);
        return t;
    }
    int boxes() const { return seam.boxes().size(); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::PtyPort pty{env.portsDir(), 1};
    QStringList log;
    Ring ring{log};
    Window window{log};
    QObject owner;   // the loop, its ports and timers: gone before the rest
    Loop* loop = nullptr;
};

// The standard options, or with one flag turned over.
Options standard(bool Options::*departure = nullptr)
{
    Options o;
    o.screen = "Rules";
    if (departure) o.*departure = !(o.*departure);
    return o;
}

struct Rule {
    const char* name;
    std::function<void(Bench&)> check;
    Options options = standard();
};

void PrintTo(const Rule& rule, std::ostream* os) { *os << rule.name; }

const Rule Rules[] = {
    {"AClickStartsTheModeAndTheNextStopsIt",
     [](Bench& b) {
         EXPECT_EQ(b.start(1), request(1, 0));
         EXPECT_EQ(b.log, QStringList({"starts 1", "sends 1", "send 1 0"}));
         EXPECT_EQ(b.loop->samplingMode(), 1);
         EXPECT_TRUE(b.loop->port(1)->PortOpen());
         EXPECT_EQ(b.loop->port(1)->RThreshold(), ReplyLength);
         EXPECT_TRUE(b.loop->timer(1)->Enabled());

         b.loop->click(1);
         EXPECT_EQ(b.log.last(), "stopped 1");
         EXPECT_EQ(b.loop->samplingMode(), -1);
         EXPECT_FALSE(b.loop->port(1)->PortOpen());
         EXPECT_FALSE(b.loop->timer(1)->Enabled());
         EXPECT_EQ(b.boxes(), 0);
     }},

    {"APortThatDoesNotOpenIsReportedOncePerOutage",
     [](Bench& b) {
         MSComm holder;   // another window holds the port
         Communication::OpenCommPortOrThrow(holder);
         b.loop->click(0);
         ASSERT_EQ(b.boxes(), 1);
         EXPECT_TRUE(b.env.errorLog().contains("Source: OpenCommPort\r\nScreen: Rules\r\n"));
         // The mode stays on, warned, and leaves the next try to its watchdog.
         EXPECT_TRUE(b.window.checked[0]);
         EXPECT_TRUE(b.window.warning);
         EXPECT_TRUE(b.loop->timer(0)->Enabled());
         EXPECT_FALSE(b.log.contains("send 0 0"));
         for (int i = 0; i < 3; ++i) b.silentTick(0);
         EXPECT_EQ(b.boxes(), 1);
     }},

    {"AFailingReceiveStepIsReportedOncePerOutage",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         for (int i = 0; i < 3; ++i) b.loop->receive(0);   // an event with nothing to read
         EXPECT_EQ(b.log.count("fails"), 3);
         EXPECT_EQ(b.boxes(), 1);
         EXPECT_TRUE(b.env.errorLog().contains("Source: MSComm1_OnComm\r\n"));
         EXPECT_EQ(b.log.count("send 0 0"), 1) << "asked again after a failure";
     }},

    {"AReplyOfAnyKindEndsAnOutage",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         b.loop->receive(0);
         ASSERT_EQ(b.boxes(), 1);
         const QByteArray replies[] = {good(0, 1), good(1, 2)};   // taken, and rejected (the other mode's echo)
         for (const QByteArray& reply : replies) {
             const int before = b.boxes();
             ASSERT_TRUE(b.deliver(reply));
             b.loop->receive(0);
             EXPECT_EQ(b.boxes(), before + 1);
         }
     }},

    {"AStopByTheUserEndsAnOutage",
     [](Bench& b) {
         MSComm holder;
         Communication::OpenCommPortOrThrow(holder);
         b.loop->click(0);
         ASSERT_EQ(b.boxes(), 1);
         b.loop->click(0);
         ASSERT_FALSE(b.window.checked[0]);
         b.loop->click(0);   // a new start on the port still held reports its own failure
         EXPECT_EQ(b.boxes(), 2);
     }},

    {"AcrossSeveralNodesOnlyAWholePassEndsAnOutageWhenAsked",
     [](Bench& b) {
         orbtest::FakeClock clock;
         clock.wallTime = QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0));
         b.ring.nodes = {1, 4, 9};
         ASSERT_EQ(b.start(0), request(0, 1));
         // Node 4 does not answer: the watchdog warns and starts from node 1.
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 4));
         b.silentTick(0);
         ASSERT_TRUE(b.window.warning);
         ASSERT_EQ(b.pty.receive(2000), request(0, 1));
         b.loop->receive(0);   // a failure in the outage: reported
         ASSERT_EQ(b.boxes(), 1);
         // Node 1's reply, a rejected one, a tick within the second: node 4
         // has still not answered.
         EXPECT_EQ(b.exchange(good(0, 2)), request(0, 4));
         EXPECT_EQ(b.exchange(good(1, 3)), request(0, 4));
         b.loop->watchdogTick(0);
         EXPECT_TRUE(b.window.warning);
         b.loop->receive(0);
         EXPECT_EQ(b.boxes(), 1) << "the same outage reported again";
         EXPECT_EQ(b.exchange(good(0, 4)), request(0, 9));
         EXPECT_TRUE(b.window.warning);
         // Node 9 ends the pass.
         EXPECT_EQ(b.exchange(good(0, 5)), request(0, 1));
         EXPECT_FALSE(b.window.warning);
         b.loop->receive(0);
         EXPECT_EQ(b.boxes(), 2) << "a new outage not reported";
         EXPECT_EQ(b.log.count("starts 0"), 2);
     },
     standard(&Options::wholePassEndsOutage)},

    {"AFailingClickIsReportedUnderItsItemsName",
     [](Bench& b) {
         b.window.startFails = true;
         b.loop->click(1);
         EXPECT_EQ(b.boxes(), 1);
         EXPECT_TRUE(b.env.errorLog().contains("Source: mnuSampleInstant_Click\r\n"));
     }},

    {"NoRestartWhileAHandlerOfTheWindowWaitsInItsBox",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         QStringList underBox;
         bool warnedUnderBox = false;
         b.seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
             const int before = b.log.size();
             b.silentTick(0);
             underBox << b.log.mid(before);
             warnedUnderBox = warnedUnderBox || b.window.warning;
         };
         // A box of the receive step (a row that cannot be written), and one
         // of another handler (Save's file dialog, or a box of any window).
         b.window.onRow = [] { orbisk::MsgBox("row lost"); };
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 0));
         b.window.onRow = nullptr;
         orbisk::MsgBox("a handler's box");
         ASSERT_EQ(b.boxes(), 2);
         EXPECT_EQ(underBox, QStringList());
         EXPECT_FALSE(warnedUnderBox);
         EXPECT_TRUE(b.window.checked[0]);
         EXPECT_TRUE(b.loop->timer(0)->Enabled());
     }},

    {"SilenceCountsFromTheCloseOfABox",
     [](Bench& b) {
         orbtest::FakeClock clock;
         const QDateTime t0(QDate(2024, 1, 1), QTime(12, 0, 0));
         clock.wallTime = t0;
         ASSERT_EQ(b.start(0), request(0, 0));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 0));
         // The user reads a box for ten seconds.
         b.seam.whileBoxOpen = [&](const orbtest::ShownBox&) { clock.wallTime = t0.addSecs(10); };
         orbisk::MsgBox("read for a while");
         clock.wallTime = t0.addSecs(11);
         b.loop->watchdogTick(0);
         EXPECT_FALSE(b.window.warning);
         EXPECT_EQ(b.log.count("starts 0"), 1) << "restarted for the time the box was open";
         // More than one whole second after the close: the silence is the sensor's.
         clock.wallTime = t0.addSecs(12);
         b.loop->watchdogTick(0);
         EXPECT_TRUE(b.window.warning);
         EXPECT_EQ(b.log.count("starts 0"), 2);
     }},

    {"AReplyThatWaitedUnderABoxIsDroppedAndAskedAgain",
     [](Bench& b) {
         // The reply holds the sensor's sample from before the box; read after
         // it, it would carry the time of the box's close.
         const struct {
             const char* name;
             bool ofTheStep;      // the receive step's own box (a row that cannot be written)
             bool replyUnderIt;   // the reply to the request out came while it was open
         } cases[] = {
             {"the step's box, a reply under it", true, true},
             {"another window's box, a reply under it", false, true},
             {"the step's box, the reply after it", true, false},
             {"another window's box, the reply after it", false, false},
         };
         ASSERT_EQ(b.start(0), request(0, 0));
         quint16 ticks = 0;
         for (const auto& c : cases) {
             SCOPED_TRACE(c.name);
             b.window.rows.clear();
             const quint16 beforeBox = ++ticks, underBox = ++ticks, afterBox = ++ticks;
             b.seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
                 b.log << "box";
                 if (!c.replyUnderIt) return;
                 b.pty.send(good(0, underBox));
                 EXPECT_TRUE(waitWithoutEvents([&] { return b.loop->port(0)->thresholdWaiting(); }));
             };
             if (c.ofTheStep) {
                 b.window.onRow = [&] {
                     b.window.onRow = nullptr;
                     orbisk::MsgBox("row lost");
                 };
                 ASSERT_TRUE(b.deliver(good(0, beforeBox)));
             } else {
                 orbisk::MsgBox("another window's box");
             }
             b.seam.whileBoxOpen = nullptr;
             // The run asks again after the box (or still waits for its reply).
             if (c.replyUnderIt) {
                 ASSERT_TRUE(orbtest::waitUntil([&] { return b.askedAfterTheBox(); })) << b.log.join(", ").toStdString();
             }
             b.pty.receive(0);
             EXPECT_EQ(b.exchange(good(0, afterBox)), request(0, 0));
             const QList<int> rows =
                 c.ofTheStep ? QList<int>{beforeBox, afterBox} : QList<int>{afterBox};
             EXPECT_EQ(b.rowTicks(), rows) << b.log.join(", ").toStdString();
         }
     }},

    {"TheNextRequestLeavesBeforeTheRowAndTheDraw",
     [](Bench& b) {
         // Drawn at once from the row, and at the end of the receive step.
         for (int interval : {0, 1}) {
             SCOPED_TRACE(interval);
             b.loop->setDisplayInterval(interval);
             ASSERT_EQ(b.start(0), request(0, 0));
             const int from = b.log.size();
             EXPECT_EQ(b.exchange(good(0, 5)), request(0, 0));
             ASSERT_TRUE(orbtest::waitUntil([&] { return b.log.indexOf("draw 5", from) >= 0; }));
             const int sent = b.log.indexOf("send 0 0", from);
             ASSERT_GE(sent, 0);
             EXPECT_LT(sent, b.log.indexOf("row 5", from)) << b.log.join(", ").toStdString();
             EXPECT_LT(sent, b.log.indexOf("draw 5", from)) << b.log.join(", ").toStdString();
             b.loop->click(0);
         }
     }},

    {"ADisplayDueWhileAReplyWaitsIsDrawnAfterThatRepliesRequest",
     [](Bench& b) {
         constexpr int Interval = 300;
         b.loop->setDisplayInterval(Interval);
         ASSERT_EQ(b.start(0), request(0, 0));
         b.loop->flushDisplay();   // the interval runs from here
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 0));
         if (!b.draws().isEmpty()) GTEST_SKIP() << "drawn at once: no display left to fall due";
         QElapsedTimer since;
         since.start();
         // Reply 2 is taken in while the display falls due, its event held
         // back until the display's timer has had its turn.
         b.pty.send(good(0, 2));
         {
             const QSignalBlocker eventHeld(b.loop->port(0));
             ASSERT_TRUE(waitWithoutEvents([&] { return b.loop->port(0)->InBufferCount() == ReplyLength; }));
             ASSERT_TRUE(waitWithoutEvents([&] { return since.elapsed() > 2 * Interval + 50; }));
             for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
         }
         EXPECT_EQ(b.draws(), QStringList()) << "drawn while a reply waited";
         b.loop->receive(0);   // its event
         ASSERT_TRUE(orbtest::waitUntil([&] { return !b.draws().isEmpty(); }));
         EXPECT_FALSE(b.window.drawnWhileAReplyWaited);
         EXPECT_EQ(b.draws(), QStringList{"draw 2"});
         EXPECT_LT(b.log.lastIndexOf("send 0 0"), b.log.indexOf("draw 2"));
     }},

    {"TheDisplayIsDrawnAtItsOwnPace",
     [](Bench& b) {
         b.loop->setDisplayInterval(60000);
         ASSERT_EQ(b.start(0), request(0, 0));
         for (quint16 t = 1; t <= 3; ++t) ASSERT_EQ(b.exchange(good(0, t)), request(0, 0));
         EXPECT_EQ(b.window.rows.size(), 3);
         EXPECT_EQ(b.draws(), QStringList());
         b.loop->flushDisplay();
         EXPECT_EQ(b.draws(), QStringList{"draw 3"});

         // The line goes quiet: what waits is drawn by the display's timer.
         b.loop->setDisplayInterval(50);
         ASSERT_EQ(b.exchange(good(0, 4)), request(0, 0));
         EXPECT_TRUE(orbtest::waitUntil([&] { return b.draws().contains("draw 4"); }));
     }},

    {"AStopLeavesNothingOfItsRunToDraw",
     [](Bench& b) {
         b.loop->setDisplayInterval(60000);
         ASSERT_EQ(b.start(0), request(0, 0));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 0));
         b.loop->click(0);
         const int stopped = b.log.size();
         b.loop->flushDisplay();
         ASSERT_EQ(b.start(0), request(0, 0));
         b.loop->flushDisplay();
         EXPECT_EQ(b.log.mid(stopped).filter(QRegularExpression("^draw ")), QStringList());
     }},

    {"ClosingTheWindowStopsEverythingAtOnce",
     [](Bench& b) {
         b.loop->setDisplayInterval(60000);
         ASSERT_EQ(b.start(0), request(0, 0));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 0));
         const int drawn = b.draws().size();
         b.loop->shutDown();
         EXPECT_FALSE(b.loop->port(0)->PortOpen());
         EXPECT_FALSE(b.loop->timer(0)->Enabled());
         b.loop->flushDisplay();
         EXPECT_EQ(b.draws().size(), drawn);
     }},

    {"ARequestOutsideTheRunDropsEveryReplyThenTheRunAsksAgain",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         // The reply to the run's last request is under way as the request goes.
         b.pty.send(good(0, 1));
         ASSERT_TRUE(waitWithoutEvents([&] { return b.loop->port(0)->thresholdWaiting(); }));
         b.loop->exchange(0, QByteArray(1, char(PassCode)), 10);
         EXPECT_EQ(b.pty.receive(2000), QByteArray(1, char(PassCode)) + request(0, 0));
         EXPECT_EQ(b.loop->port(0)->RThreshold(), ReplyLength);
         EXPECT_EQ(b.exchange(good(0, 2)), request(0, 0));
         EXPECT_EQ(b.rowTicks(), QList<int>{2});
         EXPECT_EQ(b.log.count("starts 0"), 1);
         EXPECT_EQ(b.boxes(), 0);
     }},

    {"ARequestOutsideTheRunOnAnIdlePortOpensItForThatRequestAlone",
     [](Bench& b) {
         b.loop->exchange(1, QByteArray(1, char(PassCode)), 10);
         EXPECT_EQ(b.pty.receive(2000), QByteArray(1, char(PassCode)));
         EXPECT_FALSE(b.loop->port(1)->PortOpen());
         // A port held elsewhere: each request reports its own failure to open.
         MSComm holder;
         Communication::OpenCommPortOrThrow(holder);
         for (int request = 1; request <= 2; ++request) {
             EXPECT_THROW(b.loop->exchange(1, QByteArray(1, char(PassCode)), 10), orbisk::AppError);
             EXPECT_EQ(b.boxes(), request);
         }
         EXPECT_TRUE(b.env.errorLog().contains("Source: OpenCommPort\r\n"));
     }},

    {"ARejectedReplyIsAskedForAgainAndIsASignOfLife",
     [](Bench& b) {
         const struct {
             const char* name;
             QByteArray bytes;
         } cases[] = {{"the other mode's echo", good(1, 7)}, {"a byte too many", good(0, 7) + QByteArray(1, '\0')}};
         ASSERT_EQ(b.start(0), request(0, 0));
         ASSERT_EQ(b.exchange(good(0, 5)), request(0, 0));
         for (const auto& c : cases) {
             SCOPED_TRACE(c.name);
             b.window.warning = true;
             b.loop->setLastReplyTime(QDateTime());
             EXPECT_EQ(b.exchange(c.bytes), request(0, 0));
             EXPECT_FALSE(b.window.warning);
             EXPECT_TRUE(b.loop->lastReplyTime().isValid());
             EXPECT_TRUE(b.window.light[0]) << "lit as the last good reply left it";
             EXPECT_EQ(b.window.rows.size(), 1);
         }
     }},

    {"TheRestOfARejectedReplyIsThrownAwayBeforeTheRequestGoesAgain",
     [](Bench& b) {
         // At 300 baud the line is quiet after some 134 ms without a byte:
         // room for the sender below to be late on a busy machine.
         orbisk::shared().CurrentCommSettings = "300,n,8,1";
         ASSERT_EQ(b.start(0), request(0, 0));
         std::thread sender;
         // The rest of a reply waits as its first part is handled, or comes a moment later.
         for (int delayMs : {0, 4}) {
             SCOPED_TRACE(delayMs);
             const QByteArray split = good(0, 1);
             b.window.onRead = [&](const QByteArray& read) {
                 if (read.size() == ReplyLength) return;
                 const QByteArray rest = split.mid(read.size());
                 if (delayMs > 0) {
                     sender = std::thread([&b, rest, delayMs] {
                         std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                         b.pty.send(rest);
                     });
                     return;
                 }
                 b.pty.send(rest);
                 waitWithoutEvents([&] { return b.loop->port(0)->InBufferCount() == rest.size(); });
             };
             const int from = b.log.size();
             b.pty.send(split.left(3));   // too short to raise an event of its own
             ASSERT_TRUE(orbtest::waitUntil([&] { return b.loop->port(0)->InBufferCount() == 3; }));
             b.loop->receive(0);
             if (sender.joinable()) sender.join();
             b.window.onRead = nullptr;
             // The next reply is read in step.
             b.pty.send(good(0, 2));
             EXPECT_TRUE(orbtest::waitUntil([&] { return b.log.indexOf("row 2", from) >= 0; }))
                 << b.log.join(", ").toStdString();
             EXPECT_EQ(b.log.indexOf("row 1", from), -1);
         }
     }},

    {"ABadChecksumIsAskedAgainOfTheSameNodeAndPutsTheLightOut",
     [](Bench& b) {
         b.ring.nodes = {1, 4};
         ASSERT_EQ(b.start(0), request(0, 1));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 4));
         EXPECT_TRUE(b.window.light[0]);
         EXPECT_EQ(b.exchange(spoilt(0, 2)), request(0, 4));
         EXPECT_FALSE(b.window.light[0]);
         EXPECT_EQ(b.window.rows.size(), 1);
         EXPECT_EQ(b.exchange(good(0, 3)), request(0, 1));
         EXPECT_TRUE(b.window.light[0]);
         EXPECT_EQ(b.window.rows.size(), 2);
     }},

    {"AnAcceptedReplyTellsWhichModeAndNodeAnsweredAndTheirPlaceInThePass",
     [](Bench& b) {
         b.ring.nodes = {1, 4};
         ASSERT_EQ(b.start(1), request(1, 1));
         ASSERT_EQ(b.exchange(good(1, 1)), request(1, 4));
         ASSERT_EQ(b.exchange(good(1, 2)), request(1, 1));
         ASSERT_EQ(b.window.rows.size(), 2);
         QList<QList<int>> got;
         for (const Reply& r : b.window.rows) got << QList<int>{r.mode, r.node, r.position, r.count};
         EXPECT_EQ(got, (QList<QList<int>>{{1, 1, 1, 2}, {1, 4, 2, 2}}));
     }},

    {"EveryStartAsksTheFirstNodeFirst",
     [](Bench& b) {
         b.ring.nodes = {1, 4};
         ASSERT_EQ(b.start(0), request(0, 1));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 4));
         b.loop->click(0);
         EXPECT_EQ(b.start(0), request(0, 1));
     }},

    {"APassAsksEveryNodeOnceThenTheRunResumesFromTheFirstNode",
     [](Bench& b) {
         b.ring.nodes = {1, 4};
         Ring pass(b.log);
         pass.nodes = {1, 4};
         pass.once = pass.pass = true;
         ASSERT_EQ(b.start(0), request(0, 1));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 4));
         // The reply to the run's last request comes as the pass begins: not the pass's.
         b.pty.send(good(0, 2));
         ASSERT_TRUE(waitWithoutEvents([&] { return b.loop->port(0)->thresholdWaiting(); }));
         b.loop->beginPass(0, pass, ReplyLength, PassCode, 10);
         EXPECT_TRUE(b.loop->inPass(0));
         EXPECT_EQ(b.pty.receive(2000), passRequest(1));
         EXPECT_EQ(b.exchange(passReply(3)), passRequest(4));
         // After its last node, from the run's first node, not the node it stood at.
         EXPECT_EQ(b.exchange(passReply(4)), request(0, 1));
         EXPECT_FALSE(b.loop->inPass(0));
         EXPECT_EQ(b.log.count("pass ended 0"), 1);
         EXPECT_EQ(b.exchange(good(0, 5)), request(0, 4));

         // A pass ended before its last node: the same.
         b.loop->beginPass(0, pass, ReplyLength, PassCode, 10);
         EXPECT_EQ(b.pty.receive(2000), passRequest(1));
         b.loop->endPass(0);
         EXPECT_EQ(b.pty.receive(2000), request(0, 1));
         EXPECT_EQ(b.exchange(good(0, 6)), request(0, 4));

         QList<QList<int>> got;
         for (const Reply& r : b.window.rows) got << QList<int>{Window::ticks(r), r.pass, r.node, r.position};
         EXPECT_EQ(got, (QList<QList<int>>{{1, 0, 1, 1}, {3, 1, 1, 1}, {4, 1, 4, 2}, {5, 0, 1, 1}, {6, 0, 1, 1}}));
         EXPECT_TRUE(b.window.checked[0]);
         EXPECT_TRUE(b.loop->timer(0)->Enabled());
     }},

    {"AModeWhoseTargetIsDoneStopsAfterItsLastRow",
     [](Bench& b) {
         Ring once(b.log);
         once.nodes = {1, 4};
         once.once = true;
         b.loop->setTarget(0, once);
         ASSERT_EQ(b.start(0), request(0, 1));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 4));
         const int from = b.log.size();
         ASSERT_TRUE(b.deliver(good(0, 2)));
         // Nothing more asked; the last node's row, then the stop a click makes.
         EXPECT_EQ(b.log.mid(from), QStringList({"read 7", "row 2", "draw 2", "stopped 0"}));
         EXPECT_FALSE(b.loop->port(0)->PortOpen());
         EXPECT_FALSE(b.loop->timer(0)->Enabled());
         EXPECT_EQ(b.window.rows.last().position, 2);
         EXPECT_EQ(b.boxes(), 0);
     }},

    {"SilenceOfMoreThanOneWholeSecondRestartsTheMode",
     [](Bench& b) {
         orbtest::FakeClock clock;
         orbisk::shared().CounterFrequency = clock.counterFrequency();
         const QDateTime t0(QDate(2024, 1, 1), QTime(12, 0, 0, 900));
         clock.wallTime = t0;
         ASSERT_EQ(b.start(0), request(0, 0));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 0));

         // One second boundary crossed since the reply: quiet.
         b.window.warning = true;
         clock.wallTime = t0.addMSecs(1050);
         b.loop->watchdogTick(0);
         EXPECT_FALSE(b.window.warning);
         EXPECT_EQ(b.log.count("starts 0"), 1);

         // Two: the mode stops and starts again, asking anew, warned.
         clock.wallTime = t0.addMSecs(1150);
         b.loop->watchdogTick(0);
         EXPECT_TRUE(b.window.warning);
         EXPECT_EQ(b.log.mid(b.log.size() - 4), QStringList({"stopped 0", "starts 0", "sends 0", "send 0 0"}));
         EXPECT_TRUE(b.loop->timer(0)->Enabled());
         EXPECT_EQ(b.pty.receive(2000), request(0, 0));

         // The watchdog of a mode that does not sample starts it.
         b.loop->click(0);
         b.silentTick(1);
         EXPECT_TRUE(b.window.checked[1]);
         EXPECT_EQ(b.pty.receive(2000), request(1, 0));
         b.loop->click(1);

         // A mode whose port did not open starts once the port is free.
         auto holder = std::make_unique<MSComm>();
         Communication::OpenCommPortOrThrow(*holder);
         b.loop->click(0);
         ASSERT_FALSE(b.loop->port(0)->PortOpen());
         holder.reset();
         b.silentTick(0);
         EXPECT_EQ(b.pty.receive(2000), request(0, 0));
     }},

    {"TheElapsedTimeCountsFromThisLoopsOwnStart",
     [](Bench& b) {
         orbtest::FakeClock clock;
         clock.freezeCounter = true;
         clock.counterOffset = 5'000'000'000;
         orbisk::shared().CounterFrequency = clock.counterFrequency();
         ASSERT_EQ(b.start(0), request(0, 0));
         clock.counterOffset += 1'234'567'890;
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 0));
         b.loop->click(0);
         clock.counterOffset += 10'000'000'000;
         ASSERT_EQ(b.start(0), request(0, 0));
         clock.counterOffset += 500'000'000;
         ASSERT_EQ(b.exchange(good(0, 2)), request(0, 0));
         ASSERT_EQ(b.window.rows.size(), 2);
         EXPECT_EQ(b.window.rows[0].elapsed, 1.23);
         EXPECT_EQ(b.window.rows[1].elapsed, 0.5);
     }},

    // The departures a window may ask for.

    {"WithoutElapsedTimeNoneIsTaken",
     [](Bench& b) {
         orbisk::shared().CounterFrequency = 0;   // an elapsed time could not be taken
         ASSERT_EQ(b.start(0), request(0, 0));
         EXPECT_EQ(b.exchange(good(0, 1)), request(0, 0));
         ASSERT_EQ(b.window.rows.size(), 1);
         EXPECT_EQ(b.window.rows[0].elapsed, 0);
         EXPECT_EQ(b.boxes(), 0);
     },
     standard(&Options::elapsedTime)},

    {"AnEventOnAClosedPortIsPassedOverWhenAsked",
     [](Bench& b) {
         // An event still pending after the stop: nothing reported.
         b.loop->receive(0);
         EXPECT_EQ(b.boxes(), 0);
         EXPECT_FALSE(b.log.contains("fails"));
     },
     standard(&Options::passOverPortNotOpen)},

    {"AnEmptyReadIsARejectedReplyWhenAsked",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         b.loop->receive(0);
         EXPECT_TRUE(b.log.contains("read 0"));
         EXPECT_EQ(b.boxes(), 0);
         EXPECT_FALSE(b.log.contains("fails"));
     },
     standard(&Options::emptyIsRejected)},

    {"ARejectedReplyPutsTheLightOutWhenAsked",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         ASSERT_EQ(b.exchange(good(0, 1)), request(0, 0));
         ASSERT_TRUE(b.window.light[0]);
         ASSERT_TRUE(b.deliver(good(1, 2)));
         EXPECT_FALSE(b.window.light[0]);
     },
     standard(&Options::rejectedUnlights)},

    {"OnlyReceiveEventsAreRepliesWhenAsked",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         b.loop->receive(0);   // no receive event came
         EXPECT_FALSE(b.log.contains("read 0"));
         EXPECT_EQ(b.boxes(), 0);
         EXPECT_FALSE(b.loop->lastReplyTime().isValid());
         EXPECT_EQ(b.exchange(good(0, 1)), request(0, 0));
         EXPECT_EQ(b.window.rows.size(), 1);
     },
     standard(&Options::dataReceivedOnly)},

    {"AnEventTheWindowTakesIsLeftToIt",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         b.window.takesEvents = true;
         b.pty.send(good(0, 1));
         ASSERT_TRUE(orbtest::waitUntil([&] { return b.log.contains("taken"); }));
         EXPECT_FALSE(b.log.contains("read 7"));
         EXPECT_FALSE(b.loop->lastReplyTime().isValid());
         EXPECT_EQ(b.log.count("send 0 0"), 1);
     }},
};

class LoopRules : public ::testing::TestWithParam<Rule> {};

TEST_P(LoopRules, Hold)
{
    Bench bench(GetParam().options);
    ASSERT_TRUE(bench.pty.ok());
    GetParam().check(bench);
}

INSTANTIATE_TEST_SUITE_P(Loop, LoopRules, ::testing::ValuesIn(Rules),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

// What the loop puts back, and what it throws away, once a pass or a box is
// over.
const Rule Restorations[] = {
    {"AfterAPassOfOtherRepliesTheRunsRepliesAreWholeAgain",
     [](Bench& b) {
         // orbnet's bias pass: replies of five bytes, between the run's longer ones.
         constexpr int PassLength = 5;
         const auto shortPassReply = [](quint16 ticks) { return viewtest::reply(PassCode, {}, ticks); };
         Ring pass(b.log);
         pass.once = pass.pass = true;
         ASSERT_EQ(b.start(0), request(0, 0));
         const struct {
             const char* name;
             bool answered;
         } cases[] = {{"a pass answered", true}, {"a pass ended before its reply", false}};
         quint16 ticks = 0;
         for (const auto& c : cases) {
             SCOPED_TRACE(c.name);
             b.loop->beginPass(0, pass, PassLength, PassCode, 10);
             ASSERT_EQ(b.pty.receive(2000), passRequest(0));
             if (c.answered) {
                 ASSERT_EQ(b.exchange(shortPassReply(++ticks)), request(0, 0));
             } else {
                 b.loop->endPass(0);
                 ASSERT_EQ(b.pty.receive(2000), request(0, 0));
             }
             // As many bytes of the run's reply as a pass's reply has: no reply yet.
             const QByteArray whole = good(0, ++ticks);
             b.pty.send(whole.left(PassLength));
             ASSERT_TRUE(waitWithoutEvents([&] { return b.loop->port(0)->InBufferCount() == PassLength; }));
             EXPECT_FALSE(b.loop->port(0)->thresholdWaiting()) << "a receive step is due for part of a reply";
             EXPECT_EQ(b.exchange(whole.mid(PassLength)), request(0, 0));
             EXPECT_EQ(b.rowTicks().last(), ticks);
             EXPECT_FALSE(b.window.rows.last().pass);
         }
     }},

    {"APassEndedWithItsReplyWaitingLeavesThatReplyUnread",
     [](Bench& b) {
         // The pass's reply has the run's length: read after the pass, it
         // would be judged as the run's own, rejected, and the run's first
         // reply thrown away with it.
         Ring pass(b.log);
         pass.once = pass.pass = true;
         ASSERT_EQ(b.start(0), request(0, 0));
         b.loop->beginPass(0, pass, ReplyLength, PassCode, 10);
         ASSERT_EQ(b.pty.receive(2000), passRequest(0));
         b.pty.send(passReply(1));
         ASSERT_TRUE(waitWithoutEvents([&] { return b.loop->port(0)->thresholdWaiting(); }));
         const int from = b.log.size();
         b.loop->endPass(0);
         ASSERT_EQ(b.pty.receive(2000), request(0, 0));
         EXPECT_EQ(b.exchange(good(0, 2)), request(0, 0));
         EXPECT_EQ(b.log.mid(from), QStringList({"send 0 0", "read 7", "send 0 0", "row 2", "draw 2"}));
     }},

    {"AReplyThatWaitedUnderABoxGoesWithWhatTheLineStillBrings",
     [](Bench& b) {
         // At 300 baud the line is quiet after some 134 ms without a byte; the
         // settle gives up waiting for it after 100 ms. More bytes come 20 ms
         // after the box, well inside both.
         orbisk::shared().CurrentCommSettings = "300,n,8,1";
         ASSERT_EQ(b.start(0), request(0, 0));
         // A reply comes whole under the box, and more of the line after the
         // close: left in the port, it would stand before the next reply.
         const QByteArray more = good(0, 9).left(ReplyLength - 1);
         std::thread late;
         b.replyUnderABox(1, [&] {
             late = std::thread([&b, more] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 b.pty.send(more);
             });
         });
         const bool asked = orbtest::waitUntil([&] { return b.askedAfterTheBox(); });
         if (late.joinable()) late.join();
         ASSERT_TRUE(asked) << b.log.join(", ").toStdString();
         b.pty.receive(0);
         EXPECT_EQ(b.exchange(good(0, 2)), request(0, 0));
         EXPECT_EQ(b.rowTicks(), QList<int>{2}) << b.log.join(", ").toStdString();
     }},

    {"AStartForgetsAReplyThatWaitedUnderABoxOfTheRunBefore",
     [](Bench& b) {
         ASSERT_EQ(b.start(0), request(0, 0));
         b.replyUnderABox(1);
         // Stopped and started again before that reply's event ran: the reply
         // went with the port, and the new run's first reply is its own.
         b.loop->click(0);
         ASSERT_EQ(b.start(0), request(0, 0));
         EXPECT_EQ(b.exchange(good(0, 2)), request(0, 0));
         EXPECT_EQ(b.rowTicks(), QList<int>{2}) << b.log.join(", ").toStdString();
     }},

    {"AReplyPassedOverUnderTheStepsErrorBoxIsDroppedAndAskedAgainAsItCloses",
     [](Bench& b) {
         // Under the error logger's box the step's event for a reply taken
         // in is passed over, and the port tells of those bytes no more: the
         // reply would wait until the watchdog's restart.
         ASSERT_EQ(b.start(0), request(0, 0));
         b.seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
             b.log << "box";
             b.pty.send(good(0, 2));
             // As under a real box, events run meanwhile.
             EXPECT_TRUE(orbtest::waitUntil([&] { return b.loop->port(0)->InBufferCount() == ReplyLength; }));
         };
         b.window.onRow = [&] {
             b.window.onRow = nullptr;
             General::SimpleErrorHandler(orbisk::AppError(61, "Disk full"), "Rules", "Rules");
         };
         ASSERT_TRUE(b.deliver(good(0, 1)));
         b.seam.whileBoxOpen = nullptr;
         ASSERT_EQ(b.boxes(), 1);
         ASSERT_TRUE(orbtest::waitUntil([&] { return b.askedAfterTheBox(); }))
             << b.log.join(", ").toStdString();
         b.pty.receive(0);
         EXPECT_EQ(b.exchange(good(0, 3)), request(0, 0));
         EXPECT_EQ(b.rowTicks(), (QList<int>{1, 3})) << b.log.join(", ").toStdString();
     }},
};

INSTANTIATE_TEST_SUITE_P(LoopRestores, LoopRules, ::testing::ValuesIn(Restorations),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

} // namespace
