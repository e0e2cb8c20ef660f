// The timed EEPROM walk, with the test playing the sensor on a pty.
#include "common/eeprom/eeprom_walk.h"

#include "common/shell/shared_state.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using orbisk::EEPROMWalk;
using orbisk::EEPROMWordWalk;
using orbisk::MsgBoxResult;
using Outcome = EEPROMWordWalk::Outcome;

namespace {

// Unlike the other messages, the header message appears only in this file; each is matched whole
// against the box's prompt.
const char kHeader[] =
    "Read EEPROM Error: header is not 0x28! Click Retry to attempt re-read or Cancel to skip over.";
const char kLength[] =
    "Read EEPROM Error: packet length is <> 7 bytes! Click Retry to attempt re-read or Cancel to skip over.";
const char kChecksum[] =
    "Read EEPROM Error: checksum failed! Click Retry to attempt re-read or Cancel to skip over.";
const char kNoAnswer[] =
    "Read EEPROM Error: the Orbisk did not answer! Click Retry to attempt re-read or Cancel to skip over.";

// Each int is truncated to a char, so values from 0 to 255 become single raw bytes.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int x : b) out.append(char(x));
    return out;
}

QByteArray readRequest(int address)
{
    // A read request is three bytes: the read header, a zero, and the byte address, which must fit
    // in one byte.
    return bytes({0x28, 0, address});
}

// A good read reply for a word, ticks 0x0102.
QByteArray goodReply(unsigned word, unsigned ticks = 0x0102)
{
    // The checksum is header plus word plus ticks, mod 65536; for goodReply(5) that is 0x28 + 5 +
    // 0x0102 = 0x012F, sent as 0x01, 0x2F after the header, word and ticks bytes.
    const unsigned sum = (0x28 + word + ticks) & 0xFFFF;
    return bytes({0x28, int(word >> 8), int(word & 0xFF), int(ticks >> 8), int(ticks & 0xFF), int(sum >> 8),
                  int(sum & 0xFF)});
}

// The sensor's reply to a write: the word it now holds, ticks 5.
QByteArray writeEcho(unsigned word, int header = 0x29)
{
    const unsigned ticks = 5;
    // The same sum is used as for a read, but with the header given; passing 0x28 lets a test
    // answer a write with a read's header.
    const unsigned sum = (unsigned(header) + word + ticks) & 0xFFFF;
    return bytes({header, int(word >> 8), int(word & 0xFF), 0, int(ticks), int(sum >> 8), int(sum & 0xFF)});
}

// A quarter second per tick; tests time late replies and box holds in whole or half ticks.
constexpr int kTickMs = 250;

// The window, its port control and a walk on them, with what the walk
// reported.
struct Walker {
    // The port and the walk are created with window as their parent, so they are deleted along
    // with the window.
    QWidget window;
    MSComm* port;
    EEPROMWalk* walk;
    // Each list records one kind of callback in the order it was made, so the tests can compare
    // both content and order.
    QList<QPair<int, unsigned>> stored;
    QList<int> progress;
    QList<Outcome> ended;
    QList<int> sent;
    QList<QPair<int, bool>> done;
    QList<int> unconfirmed;

    Walker()
    {
        window.setObjectName(QStringLiteral("EEPROMmap"));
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
        // QMap::value gives 0.0 for an address not in the map, so writeSteps({}) writes 0 to every
        // address.
        s.value = [values](int a) { return values.value(a); };
        s.sent = [this](int a) { sent << a; };
        s.done = [this](int a, bool written) { done << qMakePair(a, written); };
        s.unconfirmed = [this](int a) { unconfirmed << a; };
        s.progress = [this](int a) { progress << a; };
        s.ended = [this](Outcome o) { ended << o; };
        return s;
    }
};

// Plays the sensor until the walk ends: each request of `size` bytes is
// handed to answer(), whose bytes go back (none: silence). Returns the
// requests.
QList<QByteArray> serve(orbtest::PtyLink& link, EEPROMWalk& walk, int size,
                        const std::function<QByteArray(const QByteArray& request)>& answer, int timeoutMs = 10000)
{
    QList<QByteArray> requests;
    QByteArray pending;
    QElapsedTimer t;
    t.start();
    // The loop runs until the walk ends or the time runs out, whichever comes first.
    while (walk.running() && t.elapsed() < timeoutMs) {
        orbtest::runEventLoop(5);
        // Bytes collect in pending across passes, so a request that arrives in pieces is still cut
        // out whole at exactly size bytes.
        pending += link.pty.receive(0);
        while (pending.size() >= size) {
            requests << pending.left(size);
            pending.remove(0, size);
            const QByteArray reply = answer(requests.last());
            // An empty answer sends nothing, which the walk sees as silence.
            if (!reply.isEmpty()) link.pty.send(reply);
        }
    }
    return requests;
}

// Read requests, answered by address and how often it was asked.
QList<QByteArray> serveReads(orbtest::PtyLink& link, EEPROMWalk& walk,
                             const std::function<QByteArray(int address, int count)>& answer)
{
    QMap<int, int> counts;
    return serve(link, walk, 3, [&](const QByteArray& r) {
        const int address = quint8(r[2]);
        // The count goes up before answer is called, so the first request for an address has count
        // 1 and a retry has count 2.
        return answer(address, ++counts[address]);
    });
}

// Write packets, answered by address and word. Returns the addresses.
QList<int> serveWrites(orbtest::PtyLink& link, EEPROMWalk& walk,
                       const std::function<QByteArray(int address, unsigned word)>& answer)
{
    QList<int> addresses;
    for (const QByteArray& p : serve(link, walk, 7, [&](const QByteArray& p) {
             // In a write packet byte 3 is the address and bytes 4 and 5 are the word, high byte
             // first.
             return answer(quint8(p[3]), quint8(p[4]) * 256u + quint8(p[5]));
         }))
        addresses << quint8(p[3]);
    return addresses;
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
    // Progress is reported for every address except the last, which ends the walk.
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
        {"nothing at all", QByteArray(), kNoAnswer},
        {"checksum one off", goodReply(5).left(6) + char(goodReply(5)[6] + 1), kChecksum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orbtest::PtyLink link(5);
        Walker w;
        link.seam.answer(MsgBoxResult::Retry);
        ASSERT_TRUE(w.walk->startRead({8}, w.readSteps()));
        const QList<QByteArray> requests = serveReads(link, *w.walk, [&](int, int count) {
            // Retry resends the same request, and its second answer, 77, is the one stored.
            return count == 1 ? c.bad : goodReply(77);
        });
        EXPECT_EQ(requests, (QList<QByteArray>{readRequest(8), readRequest(8)}));
        ASSERT_EQ(link.seam.boxes().size(), 1);
        EXPECT_EQ(link.seam.boxes()[0].prompt, c.message);
        EXPECT_EQ(link.seam.boxes()[0].title, "Orbisk");
        EXPECT_EQ(link.seam.boxes()[0].buttons, orbisk::MsgBoxButtons::RetryCancel);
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
    // 0x28 + 0xFFFF + 0xFFFF = 131110, which is 38 (0x26) mod 65536, so the checksum passes and no
    // box is shown.
    serveReads(link, *w.walk, [](int, int) { return bytes({0x28, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x26}); });
    EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{2, 0xFFFFu}}));
    EXPECT_TRUE(link.seam.boxes().isEmpty());
}

TEST(EEPROMWalk, CancelSkipsTheWordAndOnTheLastAddressEndsTheWalk)
{
    orbtest::PtyLink link(5);
    Walker w;
    // Two Cancels cover the short replies to addresses 2 and 6; Cancel moves on without sending
    // the request again, so each address is asked once.
    link.seam.answer(MsgBoxResult::Cancel);
    link.seam.answer(MsgBoxResult::Cancel);
    ASSERT_TRUE(w.walk->startRead({2, 4, 6}, w.readSteps()));
    const QList<QByteArray> requests = serveReads(link, *w.walk, [](int address, int) {
        return address == 4 ? goodReply(4) : goodReply(address).left(5);
    });
    EXPECT_EQ(requests, (QList<QByteArray>{readRequest(2), readRequest(4), readRequest(6)}));
    EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{4, 4u}}));
    EXPECT_EQ(w.progress, (QList<int>{2, 4}));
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
    int bytesWhileOpen = -1;
    bool timerWhileOpen = true;
    link.seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
        bytesWhileOpen = link.pty.receive(0).size();
        timerWhileOpen = w.walk->timer()->Enabled();
        // This late answer to the first request must be dropped, so the word stored for address 2
        // is the 2 from the retried request, not 999.
        link.pty.send(goodReply(999));
    };
    link.seam.answer(MsgBoxResult::Retry);
    ASSERT_TRUE(w.walk->startRead({2, 4}, w.readSteps()));
    const QList<QByteArray> requests = serveReads(link, *w.walk, [](int address, int count) {
        return address == 2 && count == 1 ? QByteArray() : goodReply(address);
    });
    EXPECT_EQ(bytesWhileOpen, 0);
    EXPECT_FALSE(timerWhileOpen);
    EXPECT_EQ(link.seam.mostOpenBoxes(), 1);
    EXPECT_EQ(link.seam.prompts(), QStringList{kNoAnswer});
    EXPECT_EQ(requests, (QList<QByteArray>{readRequest(2), readRequest(2), readRequest(4)}));
    EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{2, 2u}, {4, 4u}}));
}

TEST(EEPROMWalk, WriteWalkSendsOnePacketPerTickAndClosesAfterTheLast)
{
    orbtest::PtyLink link(5);
    Walker w;
    QElapsedTimer t;
    t.start();
    // -1 goes out as the raw word 0xFFFF and 2.5 arrives as 2, as the packet check below shows.
    ASSERT_TRUE(w.walk->startWrite({26, 66, 254}, w.writeSteps({{26, 200}, {66, -1}, {254, 2.5}})));
    // Nothing leaves at the start.
    EXPECT_TRUE(link.pty.receive(0).isEmpty());
    ASSERT_TRUE(orbtest::waitUntil([&] { return !w.walk->running(); }, 5000));
    // One packet goes out per tick, the first on the first tick, so three words take at least
    // three ticks, with 50 ms of slack.
    EXPECT_GE(t.elapsed(), 3 * kTickMs - 50);
    // Three write packets of seven bytes each make 21 bytes.
    const QByteArray sent = link.receiveBytes(21, 1000);
    EXPECT_EQ(sent, bytes({0x29, ORB_GUARD_A, 0, 26, 0, 200, ORB_GUARD_B}) +
                        bytes({0x29, ORB_GUARD_A, 0, 66, 0xFF, 0xFF, ORB_GUARD_B}) +
                        bytes({0x29, ORB_GUARD_A, 0, 254, 0, 2, ORB_GUARD_B}));
    EXPECT_EQ(w.sent, (QList<int>{26, 66, 254}));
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
    ASSERT_TRUE(orbtest::waitUntil([&] { return !w.walk->running(); }, 10000));
    EXPECT_EQ(w.ended, QList<Outcome>{Outcome::Completed});
    // Nothing goes out: the walk ends on its first tick without sending a packet.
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
        // The wait runs past the first tick, which is where the port open is tried.
        orbtest::runEventLoop(kTickMs + 100);
        EXPECT_FALSE(w.walk->running());
        EXPECT_EQ(w.ended, QList<Outcome>{Outcome::PortFailed});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        const QString log = QString::fromLatin1(link.env.errorLog());
        // Each walk makes one error-log entry, naming OpenCommPort, and shows one box.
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
    // While a walk runs, both kinds of start return false and change nothing.
    EXPECT_FALSE(w.walk->startWrite({2}, w.writeSteps({})));
    EXPECT_FALSE(w.walk->startRead({2}, w.readSteps()));
    w.walk->stop();
    EXPECT_FALSE(w.walk->running());
    EXPECT_FALSE(w.port->PortOpen());
    EXPECT_FALSE(w.walk->timer()->Enabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    orbtest::runEventLoop(kTickMs + 50);
    // After stop the ended callback never runs, even once later ticks would have fired.
    EXPECT_TRUE(w.ended.isEmpty());
    EXPECT_TRUE(link.seam.boxes().isEmpty());
}

TEST(EEPROMWalk, AWordCountsAsWrittenOnlyWhenItsReplyIsWholeAndEchoesIt)
{
    orbtest::PtyLink link(5);
    Walker w;
    using Reply = QByteArray (*)(unsigned word);
    const struct {
        int address;
        const char* what;
        Reply reply;   // what the sensor answers to the word sent
        int lateTicks;
        bool written;
    } cases[] = {
        {26, "the word", [](unsigned word) { return writeEcho(word); }, 0, true},
        {66, "another word", [](unsigned word) { return writeEcho(word + 1); }, 0, false},
        {100, "nothing", [](unsigned) { return QByteArray(); }, 0, false},
        {120, "a wrong checksum",
         [](unsigned word) { return writeEcho(word).left(6) + char(writeEcho(word)[6] + 1); }, 0, false},
        {130, "a read's header", [](unsigned word) { return writeEcho(word, 0x28); }, 0, false},
        {140, "a byte short", [](unsigned word) { return writeEcho(word).left(6); }, 0, false},
        {150, "the word, late", [](unsigned word) { return writeEcho(word); }, 2, true},
        {254, "the word", [](unsigned word) { return writeEcho(word); }, 0, true},
    };
    QMap<int, double> values;
    QVector<int> addresses;
    QList<QPair<int, bool>> want;
    for (const auto& c : cases) {
        // Each address is sent 1000 plus its address, so each echo can be told apart from the
        // others.
        values[c.address] = 1000 + c.address;
        addresses << c.address;
        want << qMakePair(c.address, c.written);
    }
    ASSERT_TRUE(w.walk->startWrite(addresses, w.writeSteps(values)));
    const QList<int> asked = serveWrites(link, *w.walk, [&](int address, unsigned word) {
        for (const auto& c : cases) {
            if (c.address != address) continue;
            if (c.lateTicks == 0) return c.reply(word);
            const QByteArray reply = c.reply(word);
            // The reply goes out two and a half ticks late; an echo that late still counts as
            // written (address 150).
            QTimer::singleShot(c.lateTicks * kTickMs + kTickMs / 2, [&link, reply] { link.pty.send(reply); });
        }
        // For a late case the reply is already scheduled, so the immediate answer is silence.
        return QByteArray();
    });
    EXPECT_EQ(asked, QList<int>::fromVector(addresses));
    // done comes in the order the words were sent, which matches the order the cases were listed.
    EXPECT_EQ(w.done, want);
    EXPECT_EQ(w.ended, QList<Outcome>{Outcome::Completed});
    EXPECT_FALSE(w.port->PortOpen());
    EXPECT_TRUE(link.seam.boxes().isEmpty());
    EXPECT_TRUE(link.env.errorLog().isEmpty());
}

TEST(EEPROMWalk, APortThatFailsDuringTheWalkIsReportedOnceAndEndsIt)
{
    for (bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "write");
        orbtest::PtyLink link(5);
        Walker w;
        // The line goes away after the first word (an adapter pulled).
        if (read) {
            ASSERT_TRUE(w.walk->startRead({2, 4, 6, 8}, w.readSteps()));
            serveReads(link, *w.walk, [&](int address, int) {
                // Closing the port while answering address 4 acts like a pulled adapter; the reply
                // to 4 never reaches the walk.
                if (address == 4) w.port->setPortOpen(false);
                return goodReply(address);
            });
        } else {
            ASSERT_TRUE(w.walk->startWrite({2, 4, 6, 8}, w.writeSteps({})));
            serveWrites(link, *w.walk, [&](int address, unsigned word) {
                if (address == 4) w.port->setPortOpen(false);
                return writeEcho(word);
            });
        }
        EXPECT_FALSE(w.walk->running());
        // Ticks that would have come meanwhile ask nothing more.
        orbtest::runEventLoop(3 * kTickMs);
        EXPECT_EQ(w.ended, QList<Outcome>{Outcome::LineFailed});
        EXPECT_FALSE(w.walk->timer()->Enabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The lost line produces one box and one error-log entry, named after the read or write
        // handler.
        ASSERT_EQ(link.seam.boxes().size(), 1) << link.seam.prompts().join("\n").toStdString();
        const QString log = QString::fromLatin1(link.env.errorLog());
        EXPECT_EQ(log.count("Source: "), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(read ? "Source: mnuRead_Click" : "Source: mnuWrite_Click")) << log.toStdString();
        if (read) EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{2, 2u}}));
        else EXPECT_EQ(w.done, (QList<QPair<int, bool>>{{2, true}}));
        // The word whose echo was on its way when the line went: not known.
        EXPECT_EQ(w.unconfirmed, read ? QList<int>{} : QList<int>{4});
    }
}

TEST(EEPROMWalk, AStoppedWriteTakesTheEchoOnItsWayAndWaitsNoLongerThanItsReplyTime)
{
    const struct {
        const char* what;
        bool echo;
    } cases[] = {
        {"echoed", true},
        {"no echo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orbtest::PtyLink link(5);
        Walker w;
        ASSERT_TRUE(w.walk->startWrite({26, 66}, w.writeSteps({{26, 200}, {66, 1}})));
        QByteArray packet;
        // This waits for the first packet, address 26, to arrive whole before the echo or the
        // stop.
        ASSERT_TRUE(orbtest::waitUntil([&] { return (packet += link.pty.receive(0)).size() >= 7; }, 10000));
        if (c.echo) link.pty.send(writeEcho(200));
        // Stopped before the tick that would take the echo; without one
        // the stop returns once the reply time is over.
        w.walk->stop();
        // stop itself picks up an echo already on its way, so address 26 counts as written only in
        // the echoed case.
        EXPECT_EQ(w.done, (QList<QPair<int, bool>>{{26, c.echo}}));
        EXPECT_TRUE(w.ended.isEmpty());
        EXPECT_FALSE(w.port->PortOpen());
        // Address 66 is never sent after the stop.
        EXPECT_TRUE(link.receiveBytes(1, 2 * kTickMs).isEmpty());
    }
}

TEST(EEPROMWalk, AReplyThatComesLateOrInPiecesIsTakenWithoutABox)
{
    const struct {
        const char* what;
        // Zero first bytes means the whole reply arrives two and a half ticks late; three means it
        // comes in two pieces.
        int firstBytes;   // sent at once; the rest two ticks later
    } cases[] = {
        {"late", 0},
        {"in two pieces", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orbtest::PtyLink link(5);
        Walker w;
        ASSERT_TRUE(w.walk->startRead({2, 4}, w.readSteps()));
        const QList<QByteArray> requests = serveReads(link, *w.walk, [&](int address, int) {
            const QByteArray reply = goodReply(address);
            if (address == 4) return reply;
            const QByteArray rest = reply.mid(c.firstBytes);
            QTimer::singleShot(2 * kTickMs + kTickMs / 2, [&link, rest] { link.pty.send(rest); });
            return reply.left(c.firstBytes);
        });
        EXPECT_EQ(requests, (QList<QByteArray>{readRequest(2), readRequest(4)}));
        EXPECT_EQ(w.stored, (QList<QPair<int, unsigned>>{{2, 2u}, {4, 4u}}));
        // While a reply is still coming in, the walk waits for it and shows no box.
        EXPECT_TRUE(link.seam.boxes().isEmpty()) << link.seam.prompts().join("\n").toStdString();
    }
}
