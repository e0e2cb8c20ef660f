// The termios port layer against a pseudo-terminal this test drives itself.
#include "sensorlib/orbk.h"
#include "tests/sensorlib/line_support.h"
#include "tests/support/tempdir.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace orbtest;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed whole milliseconds on the steady clock, which wall-clock changes cannot shift.
long long msSince(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

class PortLayer : public ::testing::Test {
protected:
    TempDir dir{"orbkport"};
    PortsEnv env{dir.path()};

    void TearDown() override
    {
        for (int p = 0; p < ORBK_PORTS; ++p) orbk_com_close(p);
    }

    // Opens with 8 data bits, parity code 0 and 1 stop bit, and drops the trying line. It returns
    // the port number or an error code.
    int openQuiet(int port, int baud = 38400)
    {
        int rc = 0;
        captureStdout([&] { rc = orbk_open_port(port, baud, 8, 0, 1); });
        return rc;
    }
};

TEST_F(PortLayer, NumberOutsideRangeGivesMinus2AndPrintsNothing)
{
    // The range is 0 to 9. Out-of-range numbers are rejected before the trying line is printed.
    for (int port : {-1, 10, 100}) {
        int rc = 0;
        std::string out = captureStdout([&] { rc = orbk_com_open(port); });
        EXPECT_EQ(rc, -2) << port;
        EXPECT_EQ(out, "") << port;
        out = captureStdout([&] { rc = orbk_open_port(port, 38400, 8, 0, 1); });
        EXPECT_EQ(rc, -2) << port;
        EXPECT_EQ(out, "") << port;
    }
}

TEST_F(PortLayer, MissingDeviceGivesMinus1AfterTheTryingLine)
{
    int rc = 0;
    // COM3 has no device file here. The trying line is printed first, then the open gives -1.
    std::string out = captureStdout([&] { rc = orbk_com_open(3); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out, "trying to open port: COM3 # 3\n");
}

TEST_F(PortLayer, OpenPrintsTheLineAndGivesThePort)
{
    PtyLine line(dir.path(), 4);
    ASSERT_TRUE(line.ok());
    int rc = 0;
    std::string out = captureStdout([&] { rc = orbk_open_port(4, 38400, 8, 0, 1); });
    EXPECT_EQ(rc, 4);
    EXPECT_EQ(out, "trying to open port: COM4 # 4\n");
}

TEST_F(PortLayer, HeldPortCannotBeOpenedAgain)
{
    PtyLine line(dir.path(), 2);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(2), 2);
    // By this program: the same number, and another name for the same device.
    EXPECT_EQ(openQuiet(2), -1);
    // COM7 names the same device as COM2. Its refusal shows that the port is held per device, not
    // per name.
    ASSERT_EQ(symlink(line.slavePath().c_str(), dir.file("COM7").c_str()), 0);
    EXPECT_EQ(openQuiet(7), -1);
    // The first handle still works after the refused opens.
    const unsigned char b = 0x42;
    // A successful write returns 0, not a byte count.
    EXPECT_EQ(orbk_com_write(2, &b, 1), 0);
    EXPECT_EQ(line.received(200), Bytes{0x42});
    // Once closed, the port is free again.
    orbk_com_close(2);
    EXPECT_EQ(openQuiet(2), 2);
}

TEST_F(PortLayer, PortHeldByAnotherProgramFails)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    // Another descriptor holds an exclusive flock on the device. Once it closes, the library can
    // open the port.
    int other = open(line.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(openQuiet(1), -1);
    close(other);
    EXPECT_EQ(openQuiet(1), 1);
}

TEST_F(PortLayer, LineSettings)
{
    PtyLine line(dir.path(), 5);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(5), 5);
    // rc is the expected return. speed, par and cstop are the termios values the master side
    // should show when rc is 0.
    struct Case { int baud, bits, parity, stop, rc; speed_t speed; tcflag_t par, cstop; };
    const Case cases[] = {
        {38400, 8, 0, 1, 0, B38400, 0, 0},
        // Even parity alone changes nothing a pty keeps.
        {38400, 8, 2, 1, 0, B38400, PARENB, 0},
        {19200, 7, 1, 1, 0, B19200, PARENB | PARODD, 0},
        {115200, 8, 2, 2, 0, B115200, PARENB, CSTOPB},
        {9600, 8, 3, 0, 0, B9600, PARENB | PARODD | CMSPAR, 0},
        {38400, 8, 4, 1, 0, B38400, PARENB | CMSPAR, 0},
        {38400, 8, 4, 1, 0, B38400, PARENB | CMSPAR, 0},   // the same again
        {12345, 8, 0, 1, -1, 0, 0, 0},
        {0, 8, 0, 1, -1, 0, 0, 0},
        {38400, 9, 0, 1, -1, 0, 0, 0},
        {38400, 8, 5, 1, -1, 0, 0, 0},
        {38400, 8, 0, 3, -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + "/" + std::to_string(c.bits) + "/" + std::to_string(c.parity) +
                     "/" + std::to_string(c.stop));
        ASSERT_EQ(orbk_com_settings(5, c.baud, c.bits, c.parity, c.stop), c.rc);
        if (c.rc != 0) continue;
        // The master side sees the settings of the slave; a pty keeps CS8
        // and drops PARENB whatever is asked, so only the rest shows.
        termios t;
        ASSERT_EQ(tcgetattr(line.master(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.par & (PARODD | CMSPAR));
        EXPECT_EQ(t.c_cflag & CSTOPB, c.cstop);
        // Raw mode: no line editing, echo, signal keys, software flow control, CR translation or
        // output processing.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
    }
    // Port 6 was never opened, so both calls give -1.
    EXPECT_EQ(orbk_com_settings(6, 38400, 8, 0, 1), -1); // not open
    EXPECT_EQ(orbk_com_timeouts(6, 50, 50), -1);
}

TEST_F(PortLayer, EveryFailureSaysWhy)
{
    PtyLine line(dir.path(), 5);
    ASSERT_TRUE(line.ok());
    // COM8 is an empty regular file, so opening it works but setting line parameters fails.
    writeFile(dir.file("COM8"), "");
    struct Case {
        const char *call;
        std::function<int()> run;
        int rc;
        const char *why;
    };
    // The cases run in order and share state: "open 5" must come before "open 5 again" and before
    // the settings calls on port 5.
    const Case cases[] = {
        {"open 3", [] { return orbk_com_open(3); }, -1, "COM3 does not exist"},
        {"open 12", [] { return orbk_com_open(12); }, -2, "port numbers run from 0 to 9, not 12"},
        {"open 5", [] { return orbk_com_open(5); }, 5, nullptr},
        {"open 5 again", [] { return orbk_com_open(5); }, -1, "COM5 is already in use"},
        {"rate 0", [] { return orbk_com_settings(5, 0, 8, 0, 1); }, -1, "COM5 cannot run at 0 baud"},
        {"rate 12345", [] { return orbk_com_settings(5, 12345, 8, 0, 1); }, -1, "COM5 cannot run at 12345 baud"},
        {"9 data bits", [] { return orbk_com_settings(5, 38400, 9, 0, 1); }, -1,
         "9 data bits are not possible (5 to 8)"},
        {"parity 5", [] { return orbk_com_settings(5, 38400, 8, 5, 1); }, -1, "parity code 5 is unknown (0 to 4)"},
        {"stop bits 3", [] { return orbk_com_settings(5, 38400, 8, 0, 3); }, -1,
         "stop bits 3 are not possible (1 or 2)"},
        {"negative timeout", [] { return orbk_com_timeouts(5, -1, 50); }, -1,
         "timeouts of -1 and 50 ms: none may be negative"},
        {"settings of a closed port", [] { return orbk_com_settings(6, 38400, 8, 0, 1); }, -1, "COM6 is not open"},
        {"timeouts of a closed port", [] { return orbk_com_timeouts(6, 50, 50); }, -1, "COM6 is not open"},
        {"a file, no line", [] { return orbk_open_port(8, 38400, 8, 0, 1); }, -1,
         "COM8 has no line settings: Inappropriate ioctl for device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        int rc = 0;
        captureStdout([&] { rc = c.run(); });
        EXPECT_EQ(rc, c.rc);
        if (c.why) {
            // The failure text describes the last failing call. Cases with a null why are
            // successes and are not checked.
            EXPECT_STREQ(orbk_com_failure(), c.why);
        }
    }
}

TEST_F(PortLayer, RawModeCarriesFlowControlBytes)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(1), 1);
    // XON, XOFF, CR, LF, Ctrl-C, Ctrl-D, DEL and NUL would all be acted on or changed outside raw
    // mode.
    const Bytes all = {0x11, 0x13, 0x0D, 0x0A, 0x03, 0x04, 0x7F, 0x00};
    line.send(all);
    unsigned char buf[8];
    ASSERT_EQ(orbk_com_read(1, buf, 8), 0);
    EXPECT_EQ(Bytes(buf, buf + 8), all);
    ASSERT_EQ(orbk_com_write(1, all.data(), (int)all.size()), 0);
    EXPECT_EQ(line.received(200), all);
}

TEST_F(PortLayer, SettingsFailureLeavesThePortOpen)
{
    // The open gives -1 at the settings step, yet the descriptor stays open and a write still
    // lands in the file.
    writeFile(dir.file("COM8"), "");
    EXPECT_EQ(openQuiet(8), -1);
    const unsigned char b = 'x';
    EXPECT_EQ(orbk_com_write(8, &b, 1), 0);
    orbk_com_close(8);
    EXPECT_EQ(readFile(dir.file("COM8")), "x");
}

TEST_F(PortLayer, ReadOfNothingReturnsAtOnce)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(1), 1);
    unsigned char buf[1] = {0x55};
    // A length of zero or less returns 0 without touching the buffer or checking the port.
    EXPECT_EQ(orbk_com_read(1, buf, 0), 0);
    EXPECT_EQ(orbk_com_read(1, buf, -3), 0);
    EXPECT_EQ(buf[0], 0x55);
    // On a port not open too.
    EXPECT_EQ(orbk_com_read(9, buf, 0), 0);
}

TEST_F(PortLayer, ShortReadEndsFiftyMsAfterTheLastByte)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(1), 1);
    line.send(Bytes(20, 0xA1));
    unsigned char buf[23];
    auto t0 = Clock::now();
    // 20 of 23 bytes give -5 once no more bytes come for 50 ms. The lower bound of 45 shows the
    // read waited for that gap.
    EXPECT_EQ(orbk_com_read(1, buf, 23), -5);
    long long ms = msSince(t0);
    EXPECT_GE(ms, 45);
    EXPECT_LE(ms, 280 + 200); // bound: 10 * 23 + 50 ms, with room for a loaded machine
}

TEST_F(PortLayer, TrickleIsCutAtTheTotalTimeout)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(1), 1);
    // A byte every 15 ms never leaves a 50 ms gap, and 23 of them would
    // take 330 ms: the total timeout of 280 ms ends the read.
    std::thread peer([&] {
        for (int i = 0; i < 30; ++i) {
            // Bytes arrive every 15 ms for 30 bytes, so the data outlasts the 280 ms total limit.
            line.send({(uint8_t)i});
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });
    unsigned char buf[23];
    auto t0 = Clock::now();
    int rc = orbk_com_read(1, buf, 23);
    long long ms = msSince(t0);
    peer.join();
    EXPECT_EQ(rc, -5);
    // The read may only end at the total timeout, so it must last close to 280 ms.
    EXPECT_GE(ms, 275);
    EXPECT_LE(ms, 280 + 200);
}

TEST_F(PortLayer, GapShorterThanFiftyMsIsBridged)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(1), 1);
    std::thread peer([&] {
        // The 20 ms pause is under the 50 ms gap, so 10 and 13 bytes fill one read of 23, with the
        // join falling between buf[9] and buf[10].
        line.send(Bytes(10, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        line.send(Bytes(13, 2));
    });
    unsigned char buf[23];
    int rc = orbk_com_read(1, buf, 23);
    peer.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(buf[9], 1);
    EXPECT_EQ(buf[10], 2);
}

TEST_F(PortLayer, BytesAfterATimedOutReadStayQueued)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(1), 1);
    line.send({1, 2, 3});
    unsigned char buf[5];
    // The timed-out read consumes 1, 2 and 3. The bytes sent after it are not dropped and reach
    // the next read.
    EXPECT_EQ(orbk_com_read(1, buf, 5), -5);
    line.send({4, 5});
    unsigned char more[2];
    ASSERT_EQ(orbk_com_read(1, more, 2), 0);
    EXPECT_EQ(more[0], 4);
    EXPECT_EQ(more[1], 5);
}

TEST_F(PortLayer, FreshOpenDropsOldInput)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    // A slave descriptor kept open, as the emulator does, keeps stale input.
    int keep = open(line.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(keep, 0);
    line.send({9, 9, 9});
    // The pause lets the stale bytes reach the slave's input before the open, which must discard
    // them so only 7 is read.
    usleep(20000);
    ASSERT_EQ(openQuiet(1), 1);
    line.send({7});
    unsigned char b = 0;
    EXPECT_EQ(orbk_com_read(1, &b, 1), 0);
    EXPECT_EQ(b, 7);
    close(keep);
}

TEST_F(PortLayer, ClosedPortHasNoHandleLeft)
{
    PtyLine line(dir.path(), 3);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(3), 3);
    orbk_com_close(3);
    // The descriptor number is free again; an unrelated file takes it.
    std::string path = dir.file("unrelated");
    // Once the port is closed its descriptor number can be reused, so this file may get it. The
    // library must not write to it or read from it through the old port number.
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const unsigned char b[3] = {1, 2, 3};
    EXPECT_EQ(orbk_com_write(3, b, 3), -3);
    unsigned char r[3];
    EXPECT_EQ(orbk_com_read(3, r, 3), -4);
    close(fd);
    EXPECT_EQ(readFile(path), "");
    EXPECT_TRUE(line.received(50).empty());
}

TEST_F(PortLayer, NeverOpenedPortsFail)
{
    const unsigned char b = 1;
    unsigned char r;
    // In-range ports that were never opened and out-of-range numbers fail alike. Closing an
    // out-of-range number is ignored.
    for (int port : {0, 1, 9, -1, 10}) {
        EXPECT_EQ(orbk_com_write(port, &b, 1), -3) << port;
        EXPECT_EQ(orbk_com_read(port, &r, 1), -4) << port;
    }
    orbk_com_close(-1);
    orbk_com_close(10);
}

TEST_F(PortLayer, PortZeroIsClosedLikeTheOthers)
{
    PtyLine line(dir.path(), 0);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(0), 0);
    orbk_com_close(0);
    const unsigned char b = 1;
    EXPECT_EQ(orbk_com_write(0, &b, 1), -3);
    // The device is free for another program.
    int other = open(line.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    // Port 0 is closed like any other port, so the lock is released and another program can take
    // the device.
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

// Fills the line towards the master until the kernel takes no more.
void fillOutput(const std::string &slave)
{
    // Non-blocking, so a full buffer makes write fail instead of hanging. Raw, so no byte is
    // turned into a control action.
    int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t;
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    unsigned char chunk[1024] = {};
    // The kernel hands what was written on to the master's read buffer in
    // the background, which makes room again: fill until pauses free none.
    for (int quietPauses = 0; quietPauses < 3;) {
        bool wrote = false;
        while (write(fd, chunk, sizeof chunk) > 0) wrote = true;
        while (write(fd, chunk, 1) > 0) wrote = true;
        quietPauses = wrote ? 0 : quietPauses + 1;
        usleep(10000);
    }
    close(fd);
}

TEST_F(PortLayer, WriteThatCannotFinishInTimeFails)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(1), 1);
    // With a 50 ms limit and no reader draining the line, the 10-byte write cannot finish and
    // gives -3.
    ASSERT_EQ(orbk_com_timeouts(1, 50, 0), 0); // 10 bytes: 100 ms
    fillOutput(line.slavePath());
    const unsigned char b[10] = {};
    EXPECT_EQ(orbk_com_write(1, b, 10), -3);
}

TEST_F(PortLayer, WriteWaitsForRoomWithinItsTimeout)
{
    PtyLine line(dir.path(), 1);
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(openQuiet(1), 1);
    fillOutput(line.slavePath());
    Bytes drained;
    std::atomic<bool> written{false};
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        // The peer starts draining after 60 ms, so the write first has to wait for room. It keeps
        // draining until the write returns, then takes a final 20 ms of tail.
        while (!written) {
            Bytes got = line.received(5);
            drained.insert(drained.end(), got.begin(), got.end());
        }
        Bytes rest = line.received(20);
        drained.insert(drained.end(), rest.begin(), rest.end());
    });
    unsigned char msg[40];
    for (int i = 0; i < 40; ++i) msg[i] = (unsigned char)(0x80 + i);
    int rc = orbk_com_write(1, msg, 40); // 450 ms allowed
    written = true;
    peer.join();
    EXPECT_EQ(rc, 0);
    ASSERT_GE(drained.size(), 40u);
    // The filler bytes come first, so the message must be the last 40 bytes, whole and in order.
    EXPECT_EQ(Bytes(drained.end() - 40, drained.end()), Bytes(msg, msg + 40));
}

TEST_F(PortLayer, HangUpFailsTheRead)
{
    unsigned char buf[5];
    {
        // The line goes away with this block, so the later read meets a hang-up. It must give -4
        // quickly instead of waiting out its timeout.
        PtyLine line(dir.path(), 1);
        ASSERT_TRUE(line.ok());
        ASSERT_EQ(openQuiet(1), 1);
    }
    auto t0 = Clock::now();
    EXPECT_EQ(orbk_com_read(1, buf, 5), -4);
    EXPECT_LT(msSince(t0), 1000);
}

} // namespace
