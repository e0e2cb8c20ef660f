// The timed EEPROM walk, with the test playing the sensor on a pty.
#include "desktop/config/walk/eeprom_walk.h"

#include "desktop/shell/shared_state.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"
#include "tests/desktop/dialogs/sensor_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

using orbisk::MsgBoxResult;
using Outcome = EEPROMWordWalk::Outcome;

namespace {

// The Retry/Cancel prompts the walk is expected to show for a bad header, a reply of other than 7
// bytes and a failed checksum.
const char kHeader[] =
    "Read EEPROM Error: header is not 0x28! Click Retry to attempt re-read or Cancel to skip over.";
const char kLength[] =
    "Read EEPROM Error: packet length is <> 7 bytes! Click Retry to attempt re-read or Cancel to skip over.";
const char kChecksum[] =
    "Read EEPROM Error: checksum failed! Click Retry to attempt re-read or Cancel to skip over.";

// Each value is truncated to a char, so callers pass 0 to 255 per byte.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int x : b) out.append(char(x));
    return out;
}

QByteArray readRequest(int address)
{
    // A read request as the walk sends it: header 0x28, a zero byte, then the address, which
    // serveReads takes from the third byte.
    return bytes({0x28, 0, address});
}

// A good read reply for a word, ticks 0x0102.
QByteArray goodReply(unsigned word, unsigned ticks = 0x0102)
{
    // Layout: header, word high and low, ticks high and low, sum high and low. The sum is header
    // plus word plus ticks modulo 65536: word 2 with ticks 0x0102 gives 0x28 + 2 + 0x102 = 0x12C,
    // sent as 0x01, 0x2C.
    const unsigned sum = (0x28 + word + ticks) & 0xFFFF;
    return bytes({0x28, int(word >> 8), int(word & 0xFF), int(ticks >> 8), int(ticks & 0xFF), int(sum >> 8),
                  int(sum & 0xFF)});
}

// The tick of every walk here; timings below are multiples of it.
constexpr int kTickMs = 250;

// The window, its port control and a walk on them, with what the walk
// reported.
struct Walker {
    QWidget window;
    MSComm* port;
    EEPROMWalk* walk;
    QList<QPair<int, unsigned>> stored;
    QList<int> progress;
    QList<Outcome> ended;
    QList<int> sent;

    Walker()
    {
        window.setObjectName(QStringLiteral("EEPROMmap"));
        // The port control and the walk are children of window, so they are destroyed with the
        // Walker whose members the step lambdas write to.
        port = new MSComm(&window);
        walk = new EEPROMWalk(*port, &window);
        // The test answers from the event loop of a possibly busy machine:
        // a longer tick leaves it time, and the order of events is the same.
        walk->timer()->setInterval(kTickMs);
    }

    EEPROMWordWalk::ReadSteps readSteps()
    {
        EEPROMWordWalk::ReadSteps s;
        s.store = [this](int a, unsigned w) { stored << qMakePair(a, w); };
        s.progress = [this](int a) { progress << a; };
        s.ended = [this](Outcome o) { ended << o; };
        return s;
    }

    EEPROMWordWalk::WriteSteps writeSteps(QMap<int, double> values)
    {
        EEPROMWordWalk::WriteSteps s;
        // values is copied into the lambda; an address missing from it reads as 0.
        s.value = [values](int a) { return values.value(a); };
        s.sent = [this](int a) { sent << a; };
        s.progress = [this](int a) { progress << a; };
        s.ended = [this](Outcome o) { ended << o; };
        return s;
    }
};

// Plays the sensor until the walk ends: each 3-byte read request is handed
// to answer(), whose bytes go back (none: silence). Returns the requests.
QList<QByteArray> serveReads(orbtest::PtyLink& link, EEPROMWalk& walk,
                             const std::function<QByteArray(int address, int count)>& answer,
                             int timeoutMs = 10000)
{
    QList<QByteArray> requests;
    QByteArray pending;
    QMap<int, int> counts;
    QElapsedTimer t;
    t.start();
    // Polls in 5 ms slices until the walk stops or the timeout passes; a walk that never stops
    // just returns the requests seen so far.
    while (walk.running() && t.elapsed() < timeoutMs) {
        orbtest::runEventLoop(5);
        pending += link.pty.receive(0);
        // Bytes are cut into 3-byte requests; a partial request waits in pending for the next
        // pass.
        while (pending.size() >= 3) {
            const QByteArray r = pending.left(3);
            pending.remove(0, 3);
            requests << r;
            const int address = quint8(r[2]);
            // counts numbers the requests per address from 1, so answer sees 1 for the first
            // request and 2 for a retry of it; an empty reply sends nothing and leaves the walk to
            // time out.
            const QByteArray reply = answer(address, ++counts[address]);
            if (!reply.isEmpty()) link.pty.send(reply);
        }
    }
    return requests;
}

} // namespace

TEST(EEPROMWalk, ReadWalkStoresEachWordAndEndsAfterTheLast)
{
    orbtest::PtyLink link(5);
    ASSERT_TRUE(link.pty.ok());
    Walker w;
    ASSERT_TRUE(w.walk->startRead({2, 4, 6}, w.readSteps()));
    EXPECT_TRUE(w.walk->running());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    const QList<QByteArray> requests =
        serveReads(link, *w.walk, [](int address, int) { return goodReply(address == 4 ? 0xFFFF : 1000 + address); });
    EXPECT_EQ(requests, (QList<QByteArray>{readRequest(2), readRequest(4), readRequest(6)}));
    EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{2, 1002u}, {4, 0xFFFFu}, {6, 1006u}}));
    // Progress is reported after each word but the last, so 6 never appears.
    EXPECT_EQ(w.progress, (QList<int>{2, 4}));
    EXPECT_EQ(w.ended, QList<Outcome>{Outcome::Completed});
    EXPECT_FALSE(w.port->PortOpen());
    EXPECT_FALSE(w.walk->timer()->Enabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(link.seam.boxes().isEmpty());
    EXPECT_TRUE(link.env.errorLog().isEmpty());
}

TEST(EEPROMWalk, EachFailedCheckAsksRetryWhichResendsTheSameRequest)
{
    const struct {
        const char* what;
        QByteArray bad;
        const char* message;
    } cases[] = {
        {"7 bytes, wrong header", bytes({0x29, 0, 5, 0, 1, 0, 0x2F}), kHeader},
        {"8 bytes beginning with 0x28", goodReply(5) + char(0xEE), kLength},
        {"6 bytes", goodReply(5).left(6), kLength},
        {"nothing at all", QByteArray(), kLength},
        {"checksum one off", goodReply(5).left(6) + char(goodReply(5)[6] + 1), kChecksum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orbtest::PtyLink link(5);
        Walker w;
        // The one Retry queued answers the one box; the second request for address 8 then gets a
        // good reply.
        link.seam.answer(MsgBoxResult::Retry);
        ASSERT_TRUE(w.walk->startRead({8}, w.readSteps()));
        const QList<QByteArray> requests = serveReads(link, *w.walk, [&](int, int count) {
            return count == 1 ? c.bad : goodReply(77);
        });
        EXPECT_EQ(requests, (QList<QByteArray>{readRequest(8), readRequest(8)}));
        ASSERT_EQ(link.seam.boxes().size(), 1);
        EXPECT_EQ(link.seam.boxes()[0].prompt, c.message);
        EXPECT_EQ(link.seam.boxes()[0].title, "Orbisk");
        EXPECT_EQ(link.seam.boxes()[0].buttons, orbisk::MsgBoxButtons::RetryCancel);
        // The stored word is the reply's, 77, kept under the requested address 8.
        EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{8, 77u}}));
        EXPECT_EQ(w.ended, QList<Outcome>{Outcome::Completed});
        EXPECT_TRUE(link.env.errorLog().isEmpty());
    }
}

TEST(EEPROMWalk, ChecksumIsTakenModulo65536)
{
    orbtest::PtyLink link(5);
    Walker w;
    ASSERT_TRUE(w.walk->startRead({2}, w.readSteps()));
    // 0x28 + 0xFFFF + 0xFFFF = 0x20026, which modulo 65536 is 0x0026: the reply passes and 0xFFFF
    // is stored with no box.
    serveReads(link, *w.walk, [](int, int) { return bytes({0x28, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x26}); });
    EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{2, 0xFFFFu}}));
    EXPECT_TRUE(link.seam.boxes().isEmpty());
}

TEST(EEPROMWalk, CancelSkipsTheWordAndOnTheLastAddressEndsTheWalk)
{
    orbtest::PtyLink link(5);
    Walker w;
    // One Cancel for each short reply, at addresses 2 and 6; 5 bytes fail the length check.
    link.seam.answer(MsgBoxResult::Cancel);
    link.seam.answer(MsgBoxResult::Cancel);
    ASSERT_TRUE(w.walk->startRead({2, 4, 6}, w.readSteps()));
    const QList<QByteArray> requests = serveReads(link, *w.walk, [](int address, int) {
        return address == 4 ? goodReply(4) : goodReply(address).left(5);
    });
    EXPECT_EQ(requests, (QList<QByteArray>{readRequest(2), readRequest(4), readRequest(6)}));
    EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{4, 4u}}));
    EXPECT_EQ(w.progress, (QList<int>{2, 4}));
    // Cancel on the last address still ends the walk as Completed, with only word 4 stored.
    EXPECT_EQ(w.ended, QList<Outcome>{Outcome::Completed});
    EXPECT_EQ(link.seam.prompts(), (QStringList{kLength, kLength}));
}

TEST(EEPROMWalk, TheTimerWaitsWhileTheWalksBoxIsOpenAndALateReplyIsDropped)
{
    orbtest::PtyLink link(5);
    Walker w;
    // No reply in time for address 2: the box stays open for three ticks'
    // worth, and the late reply arrives meanwhile. After Retry only the
    // answer to the new request counts.
    link.seam.holdBoxesMs = 3 * kTickMs;
    // Set from inside the open box: the bytes that arrived then, and whether the timer ran.
    int bytesWhileOpen = -1;
    bool timerWhileOpen = true;
    link.seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
        bytesWhileOpen = link.pty.receive(0).size();
        timerWhileOpen = w.walk->timer()->Enabled();
        // This late reply to the first request must be dropped; the word stored for 2 comes from
        // the retry's answer, 2, not 999.
        link.pty.send(goodReply(999));
    };
    link.seam.answer(MsgBoxResult::Retry);
    ASSERT_TRUE(w.walk->startRead({2, 4}, w.readSteps()));
    const QList<QByteArray> requests = serveReads(link, *w.walk, [](int address, int count) {
        return address == 2 && count == 1 ? QByteArray() : goodReply(address);
    });
    // No request went out and the timer was stopped while the box was open, and only one box was
    // ever open at once.
    EXPECT_EQ(bytesWhileOpen, 0);
    EXPECT_FALSE(timerWhileOpen);
    EXPECT_EQ(link.seam.mostOpenBoxes(), 1);
    EXPECT_EQ(link.seam.prompts(), QStringList{kLength});
    EXPECT_EQ(requests, (QList<QByteArray>{readRequest(2), readRequest(2), readRequest(4)}));
    EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{2, 2u}, {4, 4u}}));
}

TEST(EEPROMWalk, WriteWalkSendsOnePacketPerTickAndClosesAfterTheLast)
{
    orbtest::PtyLink link(5);
    Walker w;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(w.walk->startWrite({26, 66, 254}, w.writeSteps({{26, 200}, {66, -1}, {254, 2.5}})));
    // Nothing leaves at the start.
    EXPECT_TRUE(link.pty.receive(0).isEmpty());
    ASSERT_TRUE(orbtest::waitUntil([&] { return !w.walk->running(); }, 5000));
    // Three packets take three ticks, less 50 ms of slack.
    EXPECT_GE(t.elapsed(), 3 * kTickMs - 50);
    const QByteArray sent = link.receiveBytes(21, 1000);
    // Three 7-byte packets: 0x29, ORB_GUARD_A, 0, the address, the value's high and low bytes,
    // ORB_GUARD_B; -1 goes out as 0xFF 0xFF and 2.5 as 0, 2.
    EXPECT_EQ(sent, bytes({0x29, ORB_GUARD_A, 0, 26, 0, 200, ORB_GUARD_B}) +
                        bytes({0x29, ORB_GUARD_A, 0, 66, 0xFF, 0xFF, ORB_GUARD_B}) +
                        bytes({0x29, ORB_GUARD_A, 0, 254, 0, 2, ORB_GUARD_B}));
    EXPECT_EQ(w.sent, (QList<int>{26, 66, 254}));
    // As in reading, progress skips the last address.
    EXPECT_EQ(w.progress, (QList<int>{26, 66}));
    EXPECT_EQ(w.ended, QList<Outcome>{Outcome::Completed});
    EXPECT_FALSE(w.port->PortOpen());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(EEPROMWalk, AnEmptyWriteListEndsOnTheFirstTickWithoutAPacket)
{
    orbtest::PtyLink link(5);
    Walker w;
    ASSERT_TRUE(w.walk->startWrite({}, w.writeSteps({})));
    ASSERT_TRUE(orbtest::waitUntil([&] { return !w.walk->running(); }, 2000));
    EXPECT_EQ(w.ended, QList<Outcome>{Outcome::Completed});
    // The empty list ends Completed, and 50 ms of listening finds no packet.
    EXPECT_TRUE(link.pty.receive(50).isEmpty());
}

TEST(EEPROMWalk, APortThatDoesNotOpenIsReportedOnceAndEndsTheWalk)
{
    for (bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "write");
        orbtest::PtyLink link(5);
        orbisk::shared().CurrentCommPort = 9;  // no such port
        Walker w;
        if (read) w.walk->startRead({2, 4}, w.readSteps());
        else w.walk->startWrite({2, 4}, w.writeSteps({}));
        // One tick plus 100 ms is long enough for the walk to try the port and give up.
        orbtest::runEventLoop(kTickMs + 100);
        EXPECT_FALSE(w.walk->running());
        EXPECT_EQ(w.ended, QList<Outcome>{Outcome::PortFailed});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        const QString log = QString::fromLatin1(link.env.errorLog());
        // Exactly one logged error, naming OpenCommPort, and one box, for read and write alike.
        EXPECT_EQ(log.count("Source: "), 1) << log.toStdString();
        EXPECT_TRUE(log.contains("OpenCommPort"));
        EXPECT_EQ(link.seam.boxes().size(), 1);
    }
}

TEST(EEPROMWalk, StopEndsAWalkWithoutItsEndStepAndASecondStartIsRefused)
{
    orbtest::PtyLink link(5);
    Walker w;
    ASSERT_TRUE(w.walk->startRead({2, 4, 6}, w.readSteps()));
    // Both kinds of start are refused while a walk runs, and the running read goes on until stop.
    EXPECT_FALSE(w.walk->startWrite({2}, w.writeSteps({})));
    EXPECT_FALSE(w.walk->startRead({2}, w.readSteps()));
    w.walk->stop();
    EXPECT_FALSE(w.walk->running());
    EXPECT_FALSE(w.port->PortOpen());
    EXPECT_FALSE(w.walk->timer()->Enabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Waiting past a tick shows stop left no timer to fire the end step or a box.
    orbtest::runEventLoop(kTickMs + 50);
    EXPECT_TRUE(w.ended.isEmpty());
    EXPECT_TRUE(link.seam.boxes().isEmpty());
}
