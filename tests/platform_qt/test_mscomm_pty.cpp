// The serial-port control against a pseudo-terminal the test plays the far
// end of.
#include "platform/qt/app_error.h"
#include "common/shell/communication.h"
#include "tests/common/support/desktop_env.h"
#include "platform/qt/mscomm.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

using orbisk::AppError;
namespace EN = orbisk::ErrorNumber;

namespace {

const QByteArray kReply = QByteArray::fromHex("0e01020304050600400158");  // 11 bytes

// The error number a call throws, or 0.
template <class F>
int errorOf(F f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

class MSCommPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        comm.setCommPort(1);
        comm.setSettings("38400,n,8,1");
    }
    // Counts OnComm events; the handler may read.
    void countEvents(bool readInHandler)
    {
        QObject::connect(&comm, &MSComm::OnComm, [this, readInHandler] {
            ++events;
            eventCounts << comm.InBufferCount();
            if (readInHandler) received = comm.Input();
        });
    }

    // Bytes that wait in the device, not yet taken in by the program.
    int waitingInDevice() const
    {
        const int fd = ::open(pty.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        int waiting = -1;
        if (fd >= 0) ::ioctl(fd, FIONREAD, &waiting);
        if (fd >= 0) ::close(fd);
        return waiting;
    }
    // Waits, running no event, until n bytes wait in the device.
    bool waitInDevice(int n) const
    {
        return orbtest::waitWithoutEvents([&] { return waitingInDevice() == n; });
    }
    int wakeCount() const { return pty.lineSettings().c_cc[VMIN]; }
    // Opens with threshold 11 and a handler that reads; one reply has come.
    void openReceiving()
    {
        countEvents(true);
        comm.setRThreshold(11);
        comm.setPortOpen(true);
        pty.send(kReply);
        ASSERT_TRUE(orbtest::waitUntil([&] { return events == 1; }, 10000));
        received.clear();
    }

    orbtest::DesktopEnv env;
    orbtest::PtyPort pty{env.portsDir(), 1};
    MSComm comm;
    int events = 0;
    QList<int> eventCounts;
    QByteArray received;
};

TEST_F(MSCommPty, OutputLeavesAtOnceWithoutTheEventLoop)
{
    comm.setPortOpen(true);
    comm.Output(QByteArray("\x0e", 1));
    // No event loop ran: the byte must be on the line already.
    EXPECT_EQ(pty.receive(200), QByteArray("\x0e", 1));
}

TEST_F(MSCommPty, InputAfterBusyWaitFindsTheReply)
{
    comm.setPortOpen(true);
    comm.Output(QByteArray("\x0e", 1));
    ASSERT_EQ(pty.receive(200).size(), 1);
    pty.send(kReply);
    Communication::WaitMilliseconds(50);
    EXPECT_EQ(comm.InBufferCount(), 11);
    EXPECT_EQ(comm.Input(), kReply);
    EXPECT_EQ(comm.InBufferCount(), 0);
    EXPECT_EQ(comm.Input(), QByteArray());
}

TEST_F(MSCommPty, InputLenLimitsOneRead)
{
    comm.setInputLen(4);
    comm.setPortOpen(true);
    pty.send(kReply);
    Communication::WaitMilliseconds(50);
    EXPECT_EQ(comm.Input(), kReply.left(4));
    comm.setInputLen(0);
    EXPECT_EQ(comm.Input(), kReply.mid(4));
}

TEST_F(MSCommPty, OneEventWhenThresholdBytesWaitInPieces)
{
    countEvents(true);
    comm.setRThreshold(11);
    comm.setPortOpen(true);
    pty.send(kReply.left(5));
    orbtest::runEventLoop(100);
    EXPECT_EQ(events, 0) << "5 of 11 bytes raise nothing";
    pty.send(kReply.mid(5));
    ASSERT_TRUE(orbtest::waitUntil([&] { return events > 0; }, 10000));
    orbtest::runEventLoop(100);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(eventCounts.value(0), 11);
    EXPECT_EQ(received, kReply);
    EXPECT_EQ(comm.CommEvent(), MSComm::comEvReceive);
}

TEST_F(MSCommPty, EachReplyRaisesItsOwnEvent)
{
    countEvents(true);
    comm.setRThreshold(11);
    comm.setPortOpen(true);
    for (int i = 1; i <= 3; ++i) {
        pty.send(kReply);
        ASSERT_TRUE(orbtest::waitUntil([&] { return events == i; }, 10000)) << i;
    }
    orbtest::runEventLoop(50);
    EXPECT_EQ(events, 3);
}

TEST_F(MSCommPty, PiecesOfAReplyWaitInTheDeviceUntilItIsComplete)
{
    // The program is woken once per reply, not for every piece.
    openReceiving();
    EXPECT_EQ(wakeCount(), 11);
    EXPECT_EQ(pty.lineSettings().c_cc[VTIME], 0);
    pty.send(kReply.left(5));
    orbtest::runEventLoop(60);
    EXPECT_EQ(waitingInDevice(), 5);
    EXPECT_EQ(events, 1);
    pty.send(kReply.mid(5));
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 2; }, 10000));
    EXPECT_EQ(received, kReply);
    EXPECT_EQ(eventCounts.value(1), 11);
}

TEST_F(MSCommPty, WakeCountFollowsTheThreshold)
{
    comm.setPortOpen(true);
    const int own = wakeCount();   // the port's own setting, threshold 0
    comm.setPortOpen(false);
    openReceiving();
    struct Case {
        int threshold;
        int vmin;
    };
    const Case cases[] = {{5, 5}, {23, 23}, {255, 255}, {300, 255}, {0, own}};
    for (const Case& c : cases) {
        comm.setRThreshold(c.threshold);
        EXPECT_EQ(wakeCount(), c.vmin) << c.threshold;
    }
    // Raised again from the port's own setting by the next reply.
    comm.setRThreshold(11);
    pty.send(kReply);
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 2; }, 10000));
    EXPECT_EQ(received, kReply);
    EXPECT_EQ(wakeCount(), 11);
    // A handler that leaves the reply waiting hears of the next byte.
    QObject::disconnect(&comm, &MSComm::OnComm, nullptr, nullptr);
    QObject::connect(&comm, &MSComm::OnComm, [&] { ++events; });
    pty.send(kReply);
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 3; }, 10000));
    pty.send(QByteArray("\x01", 1));
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 4; }, 10000));
    EXPECT_EQ(comm.InBufferCount(), 12);
}

TEST_F(MSCommPty, ShortReplyIsReadUnderAThreshold)
{
    openReceiving();
    const QByteArray shortReply = kReply.left(4);
    // A busy-wait exchange, and a piece that arrived while the loop ran.
    for (bool loopRan : {false, true}) {
        comm.Output(QByteArray("\x0e", 1));
        ASSERT_EQ(pty.receive(200).size(), 1);
        pty.send(shortReply);
        if (loopRan) orbtest::runEventLoop(50);
        else Communication::WaitMilliseconds(50);
        EXPECT_EQ(comm.InBufferCount(), 4) << loopRan;
        EXPECT_EQ(comm.Input(), shortReply) << loopRan;
        EXPECT_EQ(comm.InBufferCount(), 0);
    }
    EXPECT_EQ(events, 1);
    pty.send(kReply);
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 2; }, 10000));
    EXPECT_EQ(received, kReply);
}

TEST_F(MSCommPty, ReplyTakenBeforeItsWakeUpLeavesReceivingWorking)
{
    // The event loop has polled the port readable, then a handler that runs
    // first takes the reply: the port's own wake-up then finds nothing, which
    // must not stop it from reading.
    openReceiving();
    pty.send(kReply);
    ::usleep(30000);
    QByteArray taken;
    QMetaObject::invokeMethod(&comm, [&] { taken = comm.Input(); }, Qt::QueuedConnection);
    orbtest::runEventLoop(50);
    EXPECT_EQ(taken, kReply);
    EXPECT_EQ(events, 1);
    for (int i = 2; i <= 3; ++i) {
        pty.send(kReply);
        ASSERT_TRUE(orbtest::waitUntil([&] { return events == i; }, 10000)) << i;
        EXPECT_EQ(received, kReply);
    }
}

// Bytes a read outside the port's own notifier takes in (a look at the count,
// a wait for input, a read that leaves a whole reply behind) have arrived all
// the same: a whole reply among them raises its receive event, from the event
// loop. Here the port's own read never sees them.
TEST_F(MSCommPty, AReplyTakenInByALookRaisesItsEvent)
{
    openReceiving();
    const struct {
        const char* look;
        QByteArray sent;
        std::function<void()> take;
    } cases[] = {
        {"count", kReply, [&] { EXPECT_EQ(comm.InBufferCount(), 11); }},
        {"wait", kReply, [&] { EXPECT_TRUE(comm.waitForInput(1000)); }},
        {"read of one of two", kReply + kReply,
         [&] {
             comm.setInputLen(11);
             EXPECT_EQ(comm.Input(), kReply);
             comm.setInputLen(0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        const int before = events;
        pty.send(c.sent);
        ASSERT_TRUE(waitInDevice(c.sent.size()));
        c.take();
        EXPECT_EQ(events, before) << "raised from inside the read";
        ASSERT_TRUE(orbtest::waitUntil([&] { return events == before + 1; }, 10000));
        EXPECT_EQ(received, kReply);
        orbtest::runEventLoop(50);
        EXPECT_EQ(events, before + 1);
    }
    // Fewer bytes than the threshold raise nothing until the rest comes.
    pty.send(kReply.left(5));
    ASSERT_TRUE(waitInDevice(5));
    EXPECT_EQ(comm.InBufferCount(), 5);
    orbtest::runEventLoop(50);
    EXPECT_EQ(events, 4);
    pty.send(kReply.mid(5));
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 5; }, 10000));
    EXPECT_EQ(received, kReply);
}

// The same for a handler's own look: a reply it took in and left raises its
// event once the handler has ended.
TEST_F(MSCommPty, AReplyAHandlerTookInAndLeftRaisesItsEventAfter)
{
    QList<QByteArray> reads;
    QObject::connect(&comm, &MSComm::OnComm, [&] {
        ++events;
        comm.setInputLen(11);
        reads << comm.Input();
        comm.setInputLen(0);
        if (events > 1) return;
        pty.send(kReply);
        ASSERT_TRUE(waitInDevice(11));
        EXPECT_EQ(comm.InBufferCount(), 11);
    });
    comm.setRThreshold(11);
    comm.setPortOpen(true);
    pty.send(kReply);
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 2; }, 10000)) << events;
    EXPECT_EQ(reads, (QList<QByteArray>{kReply, kReply}));
}

TEST_F(MSCommPty, ThresholdZeroRaisesNothing)
{
    countEvents(false);
    comm.setRThreshold(0);
    comm.setPortOpen(true);
    pty.send(kReply);
    orbtest::runEventLoop(150);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(comm.InBufferCount(), 11);
}

TEST_F(MSCommPty, ReadingInsideAHandlerRaisesNoLateEvent)
{
    // A handler that sends, busy-waits and reads the reply itself must not
    // find an event queued for bytes it already took.
    countEvents(false);
    comm.setRThreshold(11);
    comm.setPortOpen(true);
    pty.send(kReply);
    Communication::WaitMilliseconds(50);
    EXPECT_EQ(comm.Input(), kReply);
    orbtest::runEventLoop(150);
    EXPECT_EQ(events, 0);
}

TEST_F(MSCommPty, EventIsNeverRaisedFromInsideInput)
{
    bool inInput = false;
    bool reentered = false;
    QObject::connect(&comm, &MSComm::OnComm, [&] {
        if (inInput) reentered = true;
        ++events;
    });
    comm.setRThreshold(5);
    comm.setPortOpen(true);
    pty.send(kReply);
    Communication::WaitMilliseconds(50);
    inInput = true;
    comm.setInputLen(3);
    comm.Input();
    inInput = false;
    EXPECT_FALSE(reentered);
    EXPECT_EQ(events, 0);
}

// The event comes straight from the port's own read: a handler that sends
// the next request and a handler that disposes of its control (a window
// closed from inside it) both leave the port working, and free.
TEST_F(MSCommPty, HandlerMaySendAgainOrDisposeOfItsControl)
{
    openReceiving();
    // The reply is read first (openReceiving's handler), then the next request sent.
    QObject::connect(&comm, &MSComm::OnComm, [&] { comm.Output(QByteArray("\x0e", 1)); });
    for (int i = 2; i <= 4; ++i) {
        pty.send(kReply);
        ASSERT_TRUE(orbtest::waitUntil([&] { return events == i; }, 10000)) << i;
        EXPECT_EQ(received, kReply) << i;
        EXPECT_EQ(pty.receive(200), QByteArray("\x0e", 1)) << i;
    }
    EXPECT_EQ(wakeCount(), 11);
    comm.setPortOpen(false);

    auto* owned = new MSComm;
    owned->setCommPort(1);
    owned->setSettings("38400,n,8,1");
    owned->setRThreshold(11);
    owned->setPortOpen(true);
    bool gone = false;
    QObject::connect(owned, &MSComm::OnComm, [&] {
        delete owned;
        gone = true;
    });
    pty.send(kReply);
    ASSERT_TRUE(orbtest::waitUntil([&] { return gone; }, 10000));
    orbtest::runEventLoop(50);
    MSComm next;
    next.setCommPort(1);
    next.setSettings("38400,n,8,1");
    EXPECT_EQ(errorOf([&] { next.setPortOpen(true); }), 0);
}

// A reply that comes while a handler waits in a box (an event loop of its
// own) raises its event once that handler has ended.
TEST_F(MSCommPty, AReplyThatCameWhileAHandlerWaitedInABoxRaisesItsEventAfter)
{
    countEvents(true);
    bool boxed = false;
    QObject::connect(&comm, &MSComm::OnComm, [&] {
        if (boxed) return;
        boxed = true;
        pty.send(kReply);
        // The box stays open until the program has taken the reply in.
        EXPECT_TRUE(orbtest::waitUntil([&] { return waitingInDevice() == 0; }, 10000));
        orbtest::runEventLoop(20);
    });
    comm.setRThreshold(11);
    comm.setPortOpen(true);
    pty.send(kReply);
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 2; }, 10000)) << events;
    EXPECT_EQ(received, kReply);
}

TEST_F(MSCommPty, OpeningClearsWhatWaitedBefore)
{
    comm.setPortOpen(true);
    comm.setPortOpen(false);
    pty.send(kReply);   // arrives while no control holds the port
    Communication::WaitMilliseconds(30);
    comm.setPortOpen(true);
    EXPECT_EQ(comm.InBufferCount(), 0);
    pty.send(QByteArray("\xF0", 1));
    Communication::WaitMilliseconds(30);
    EXPECT_EQ(comm.Input(), QByteArray("\xF0", 1));
}

TEST_F(MSCommPty, SettingInBufferCountToZeroDiscardsInput)
{
    comm.setPortOpen(true);
    pty.send(kReply);
    Communication::WaitMilliseconds(30);
    comm.setInBufferCount(0);
    EXPECT_EQ(comm.InBufferCount(), 0);
}

TEST_F(MSCommPty, ClosedPortRaisesPortNotOpen)
{
    EXPECT_EQ(errorOf([&] { comm.Output("x"); }), EN::PortNotOpen);
    EXPECT_EQ(errorOf([&] { comm.Input(); }), EN::PortNotOpen);
    EXPECT_EQ(errorOf([&] { comm.InBufferCount(); }), EN::PortNotOpen);
    EXPECT_EQ(EN::PortNotOpen, 8018);
    comm.setPortOpen(true);
    comm.setPortOpen(false);
    EXPECT_EQ(errorOf([&] { comm.Output("x"); }), EN::PortNotOpen);
    EXPECT_NO_THROW(comm.setPortOpen(false)) << "closing a closed port does nothing";
}

TEST_F(MSCommPty, SecondControlOnTheSamePortFails)
{
    ASSERT_TRUE(pty.addLink(2));
    comm.setPortOpen(true);

    MSComm same;
    same.setCommPort(1);
    same.setSettings("38400,n,8,1");
    EXPECT_EQ(errorOf([&] { same.setPortOpen(true); }), EN::PortAlreadyOpen);
    EXPECT_FALSE(same.PortOpen());

    // The same device by another name.
    MSComm other;
    other.setCommPort(2);
    other.setSettings("38400,n,8,1");
    EXPECT_EQ(errorOf([&] { other.setPortOpen(true); }), EN::PortAlreadyOpen);
    EXPECT_FALSE(other.PortOpen());

    comm.setPortOpen(false);
    EXPECT_NO_THROW(other.setPortOpen(true)) << "free again once closed";
}

// Whether another process can take the lock on the device now.
bool otherProcessCanLock(const std::string& device)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(MSCommPty, HoldingExcludesOtherProcessesBothWays)
{
    comm.setPortOpen(true);
    EXPECT_FALSE(otherProcessCanLock(pty.devicePath()));
    comm.setPortOpen(false);
    EXPECT_TRUE(otherProcessCanLock(pty.devicePath()));

    // Another process holds the device: the open fails.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = ::open(pty.devicePath().c_str(), O_RDWR | O_NOCTTY);
        const char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(errorOf([&] { comm.setPortOpen(true); }), EN::PortAlreadyOpen);
    kill(holder, SIGTERM);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_NO_THROW(comm.setPortOpen(true));
}

TEST_F(MSCommPty, OpenFailures)
{
    struct Case {
        int port;
        const char* settings;
        int error;
    };
    const Case cases[] = {
        {1, "0", EN::InvalidPropertyValue},
        {1, "", EN::InvalidPropertyValue},
        {1, ",n,8,1", EN::InvalidPropertyValue},
        {1, "38400,x,8,1", EN::InvalidPropertyValue},
        {1, "38400,n,9,1", EN::InvalidPropertyValue},
        {1, "38400,n,8,3", EN::InvalidPropertyValue},
        {1, "12345,n,8,1", EN::InvalidPropertyValue},
        {7, "38400,n,8,1", EN::InvalidPortNumber},   // no COM7 in the port folder
    };
    for (const Case& c : cases) {
        MSComm m;
        m.setCommPort(c.port);
        m.setSettings(c.settings);
        EXPECT_EQ(errorOf([&] { m.setPortOpen(true); }), c.error) << c.port << " " << c.settings;
        EXPECT_FALSE(m.PortOpen());
    }
    EXPECT_EQ(errorOf([&] { comm.setCommPort(0); }), EN::InvalidPortNumber);
}

TEST_F(MSCommPty, PortNumberIsSetWhileClosed)
{
    comm.setPortOpen(true);
    EXPECT_NE(errorOf([&] { comm.setCommPort(2); }), 0);
    EXPECT_EQ(comm.CommPort(), 1);
}

TEST_F(MSCommPty, SettingsReachTheLine)
{
    comm.setSettings("115200,n,8,1");
    comm.setPortOpen(true);
    termios t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CSTOPB);

    // Changed while open: at once (the network sends mark, then space parity).
    comm.setSettings("19200,m,8,1");
    t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_TRUE(t.c_cflag & CMSPAR);
    EXPECT_TRUE(t.c_cflag & PARODD);
    comm.setSettings("19200,s,8,1");
    t = pty.lineSettings();
    EXPECT_TRUE(t.c_cflag & CMSPAR);
    EXPECT_FALSE(t.c_cflag & PARODD);
    EXPECT_EQ(comm.Settings(), "19200,s,8,1");

    // An invalid text is refused while open and changes nothing.
    EXPECT_EQ(errorOf([&] { comm.setSettings("0"); }), EN::InvalidPropertyValue);
    EXPECT_EQ(comm.Settings(), "19200,s,8,1");
    EXPECT_TRUE(comm.PortOpen());
}

// Another program may leave the line in any parity (a pty keeps the mark
// and odd bits, not the enable bit): every setting still opens, reaches the
// line and can be set again while open.
TEST_F(MSCommPty, OpensOverAParityLeftOnTheLine)
{
    struct Left {
        const char* name;
        tcflag_t bits;
    };
    // (Even leaves nothing a pty keeps: as none.)
    const Left left[] = {
        {"none", 0}, {"odd", PARENB | PARODD}, {"mark", PARENB | PARODD | CMSPAR}, {"space", PARENB | CMSPAR}};
    struct Asked {
        const char* settings;
        bool cmspar;
        bool odd;
    };
    const Asked asked[] = {{"38400,m,8,1", true, true}, {"38400,s,8,1", true, false}, {"38400,n,8,1", false, false}};
    for (const Left& l : left) {
        for (const Asked& a : asked) {
            const int fd = ::open(pty.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            ASSERT_GE(fd, 0);
            termios t;
            ASSERT_EQ(::tcgetattr(fd, &t), 0);
            // From none: the same parity twice is refused on a pty.
            t.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
            ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
            t.c_cflag |= l.bits;
            if (l.bits) {
                ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
            }
            ::close(fd);

            comm.setSettings(a.settings);
            EXPECT_EQ(errorOf([&] { comm.setPortOpen(true); }), 0) << l.name << " left, " << a.settings;
            t = pty.lineSettings();
            EXPECT_EQ(bool(t.c_cflag & CMSPAR), a.cmspar) << l.name << " left, " << a.settings;
            EXPECT_EQ(bool(t.c_cflag & PARODD), a.odd) << l.name << " left, " << a.settings;
            // The same settings again while open.
            EXPECT_EQ(errorOf([&] { comm.setSettings(a.settings); }), 0) << l.name << " left, " << a.settings;
            t = pty.lineSettings();
            EXPECT_EQ(bool(t.c_cflag & CMSPAR), a.cmspar) << l.name << " left, " << a.settings << ", again";
            comm.setPortOpen(false);
        }
    }
}

TEST_F(MSCommPty, PortThatVanishesRaisesAnError)
{
    auto gone = std::make_unique<orbtest::PtyPort>(env.portsDir(), 2);
    MSComm m;
    m.setCommPort(2);
    m.setSettings("38400,n,8,1");
    m.setPortOpen(true);
    gone.reset();
    orbtest::runEventLoop(50);
    const int error = errorOf([&] {
        for (int i = 0; i < 3; ++i) m.Output("abc");
    });
    EXPECT_NE(error, 0);
    EXPECT_NO_THROW(m.setPortOpen(false));
}

TEST(MSCommSettings, ParsesTheSettingsText)
{
    MSComm::LineSettings ls;
    ASSERT_TRUE(MSComm::parseSettings("38400,N,8,1", &ls));
    EXPECT_EQ(ls.baud, 38400);
    EXPECT_EQ(ls.parity, QSerialPort::NoParity);
    ASSERT_TRUE(MSComm::parseSettings("9600,e,7,2", &ls));
    EXPECT_EQ(ls.parity, QSerialPort::EvenParity);
    EXPECT_EQ(ls.dataBits, QSerialPort::Data7);
    EXPECT_EQ(ls.stopBits, QSerialPort::TwoStop);
    EXPECT_FALSE(MSComm::parseSettings("38400,n,8", nullptr));
    EXPECT_FALSE(MSComm::parseSettings("38400,n,8,1,1", nullptr));
}

} // namespace
