// The network request forms on a serial line whose far end is the test: the
// addressed first byte, mark and space parity, the short EEPROM read and
// write, the parity letters of the settings text.
#include "common/shell/app_profile.h"
#include "common/shell/shared_state.h"
#include "orbnet/communications.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"

#include <functional>
#include <gtest/gtest.h>

using orbisk::shared;
using namespace orbnet;

namespace {

// Runs f and returns the number of the orbisk::AppError it throws, or 0 when f returns normally,
// so each test compares against ErrorNumber values or plain numbers. Exceptions of any other type
// pass through.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orbisk::AppError& e) {
        return e.number();
    }
    return 0;
}

// The three line states parityOf can tell apart from the far end of the pseudo-terminal.
enum class Parity { None, Mark, Space };

// What the far end sees of the program's parity: a pseudo-terminal keeps
// CMSPAR and PARODD (not PARENB), which tell mark from space.
Parity parityOf(const termios& t)
{
    // With CMSPAR set, PARODD picks the stick bit as termios defines it: set means mark, clear
    // means space.
    if (!(t.c_cflag & CMSPAR)) return Parity::None;
    return (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
}

// Each int is cut to one char, so 0xFF becomes a single byte; this lets the guard constants and
// hex values share one list.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list) out.append(char(b));
    return out;
}

// Member order matters: pty is built from env.portsDir(), so env must be declared and constructed
// first. seam collects the message boxes the code under test would show.
class NetForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        ASSERT_TRUE(pty.ok());
        // Port 2 is the number the pty was created with, so OpenCommPort finds the far end; the
        // settings start in mark.
        shared().CurrentCommPort = 2;
        shared().CurrentCommSettings = "38400,m,8,1";
    }
    void openMark()
    {
        Communications::OpenCommPort(comm, nullptr);
        ASSERT_TRUE(comm.PortOpen());
    }
    // Reads the termios the pty holds now, so it reflects the latest open or parity switch.
    Parity lineParity() const { return parityOf(pty.lineSettings()); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::PtyPort pty{env.portsDir(), 2};
    MSComm comm;
};

TEST(NetFormsBytes, FirstByteIsCodeTimesSixteenPlusNode)
{
    struct Case {
        int code, node, byte;
    };
    // The code fills the high nibble and the node the low one: 0x0E,3 gives 0xE0+3 = 0xE3 and 8,15
    // gives 0x80+0x0F = 0x8F.
    const Case cases[] = {{0x0E, 3, 0xE3}, {8, 15, 0x8F}, {0x0E, 15, 0xEF}, {7, 1, 0x71}, {1, 1, 0x11}};
    for (const Case& c : cases) EXPECT_EQ(Communications::AddressByte(c.code, c.node), c.byte);

    // Codes 0 and 15 and node 0 are never sent.
    const std::pair<int, int> bad[] = {{0, 1}, {15, 1}, {1, 0}, {1, 16}, {-1, 3}};
    // Codes 0 and 15, nodes 0 and 16 and a negative code must each throw InvalidProcedureCall
    // instead of yielding a byte.
    for (const auto& b : bad)
        EXPECT_EQ(errorOf([&] { Communications::AddressByte(b.first, b.second); }),
                  orbisk::ErrorNumber::InvalidProcedureCall)
            << b.first << "," << b.second;
}

TEST(NetFormsBytes, ReplyLengthOfEveryCommand)
{
    // Indexed by code minus one. Code 8 expects 2, the bare word of a short read. Code 9 expects
    // 0, as a short write reads nothing back.
    const int lengths[] = {23, 23, 23, 13, 13, 5, 7, 2, 0, 23, 23, 31, 11, 11};
    for (int code = 1; code <= 14; ++code)
        EXPECT_EQ(Communications::ReplyLength(code), lengths[code - 1]) << code;
    // Only that some error is thrown is checked for the code past the table.
    EXPECT_NE(errorOf([] { Communications::ReplyLength(15); }), 0);
}

TEST(NetFormsBytes, ShortWritePacket)
{
    struct Case {
        int node, address;
        double value;
        QByteArray packet;
    };
    // First byte 0x90+node, guard A, address, value high then low, guard B. 300 is 0x012C; -1 and
    // 65535 both become 0xFFFF, and -32768 becomes 0x8000. The accepted range therefore runs from
    // -32768 to 65535.
    const Case cases[] = {
        {4, 64, -1, bytes({0x94, ORB_GUARD_A, 0x40, 0xFF, 0xFF, ORB_GUARD_B})},
        {1, 134, 300, bytes({0x91, ORB_GUARD_A, 0x86, 0x01, 0x2C, ORB_GUARD_B})},
        {15, 254, -32768, bytes({0x9F, ORB_GUARD_A, 0xFE, 0x80, 0x00, ORB_GUARD_B})},
        {2, 0, 65535, bytes({0x92, ORB_GUARD_A, 0x00, 0xFF, 0xFF, ORB_GUARD_B})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Communications::ShortWritePacket(c.node, c.address, c.value).toHex(), c.packet.toHex())
            << c.node << " " << c.address << " " << c.value;

    // The address must be even and below 256, and node 0 is refused (error 5); values outside
    // -32768..65535 give error 6.
    EXPECT_EQ(errorOf([] { Communications::ShortWritePacket(4, 65, 1); }), 5) << "odd address";
    EXPECT_EQ(errorOf([] { Communications::ShortWritePacket(4, 256, 1); }), 5);
    EXPECT_EQ(errorOf([] { Communications::ShortWritePacket(0, 64, 1); }), 5);
    EXPECT_EQ(errorOf([] { Communications::ShortWritePacket(4, 64, 65536); }), 6);
    EXPECT_EQ(errorOf([] { Communications::ShortWritePacket(4, 64, -32769); }), 6);
}

TEST(NetFormsBytes, ShortReadReplyIsExactlyTwoBytes)
{
    // The word is read high byte first, 0x01,0x2C giving 256+44 = 300. Any length but two gives
    // -1, which 0xFFFF can never produce since it reads as 65535.
    EXPECT_EQ(Communications::ShortReadValue(bytes({0x01, 0x2C})), 300);
    EXPECT_EQ(Communications::ShortReadValue(bytes({0xFF, 0xFF})), 65535);
    for (const QByteArray& r : {QByteArray(), bytes({0x01}), bytes({0x01, 0x2C, 0x00})})
        EXPECT_EQ(Communications::ShortReadValue(r), -1) << r.toHex().toStdString();
}

TEST(NetFormsBytes, ParityLettersOfTheSettings)
{
    orbtest::DesktopEnv env;
    // Only the parity letter changes; the rate and the remaining fields stay.
    shared().CurrentCommSettings = "115200,m,8,1";
    Communications::SetSpaceParity();
    EXPECT_EQ(shared().CurrentCommSettings, "115200,s,8,1");
    Communications::SetMarkParity();
    EXPECT_EQ(shared().CurrentCommSettings, "115200,m,8,1");

    // Strictly in turn: the letter to replace must be there.
    struct Case {
        const char* settings;
        void (*call)();
    };
    // In each case the letter to replace is absent: SetSpaceParity needs an m, SetMarkParity an s,
    // and "n" or an empty text has neither.
    const Case cases[] = {
        {"38400,n,8,1", &Communications::SetSpaceParity},   // the start-up default
        {"38400,n,8,1", &Communications::SetMarkParity},
        {"38400,s,8,1", &Communications::SetSpaceParity},
        {"38400,m,8,1", &Communications::SetMarkParity},
        {"", &Communications::SetSpaceParity},
    };
    for (const Case& c : cases) {
        shared().CurrentCommSettings = c.settings;
        EXPECT_EQ(errorOf(c.call), orbisk::ErrorNumber::InvalidProcedureCall) << c.settings;
        // A refused switch must leave the stored settings exactly as they were.
        EXPECT_EQ(shared().CurrentCommSettings, c.settings) << "unchanged";
    }
    // These build the full settings text from a rate alone, with 8 data bits and 1 stop bit.
    EXPECT_EQ(Communications::MarkSettings("19200"), "19200,m,8,1");
    EXPECT_EQ(Communications::SpaceSettings("115200"), "115200,s,8,1");
}

TEST(NetFormsBytes, ReceiveHandlersActOnReceivedDataOnly)
{
    // Of the values tried, only 2 counts as received data; the parity error 1009, 1 and 0 must
    // not.
    EXPECT_TRUE(Communications::IsDataReceived(2));
    EXPECT_FALSE(Communications::IsDataReceived(1009)) << "parity error";
    EXPECT_FALSE(Communications::IsDataReceived(1));
    EXPECT_FALSE(Communications::IsDataReceived(0));
}

// A view stops and starts its mode on the same control: every reopen with
// mark parity works and puts mark parity on the line again.
TEST_F(NetForms, TheSameControlReopensWithMarkParity)
{
    // Three open/close cycles on one control: each reopen must put mark on the line again and
    // raise no message box.
    for (int i = 0; i < 3; ++i) {
        openMark();
        EXPECT_EQ(lineParity(), Parity::Mark) << i;
        comm.setPortOpen(false);
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(NetForms, OpenEmptiesParityReplaceAndTakesTheMarkSettings)
{
    // A fresh control holds "?", and every open empties it, the probe's OpenPort included.
    EXPECT_EQ(comm.ParityReplace(), "?");
    openMark();
    EXPECT_EQ(comm.ParityReplace(), "");
    EXPECT_EQ(comm.CommPort(), 2);
    EXPECT_EQ(lineParity(), Parity::Mark);
    const termios mark = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&mark), speed_t(B38400));
    EXPECT_TRUE(seam.boxes().isEmpty());

    // The detection's probes open a given port and rate.
    MSComm probe;
    // The view's control closes first so the probe can take the same pty port at its own rate and
    // parity.
    comm.setPortOpen(false);
    Communications::OpenPort(probe, 2, Communications::SpaceSettings("19200"));
    EXPECT_EQ(probe.ParityReplace(), "");
    EXPECT_EQ(lineParity(), Parity::Space);
    const termios t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
}

TEST_F(NetForms, OneByteRequestLeavesWithMarkParity)
{
    openMark();
    // 0x0E*16+15 = 0xEF, sent as one byte.
    Communications::SendRequest(comm, 0x0E, 15);
    EXPECT_EQ(pty.receive().toHex(), "ef");
    EXPECT_EQ(lineParity(), Parity::Mark);
}

TEST_F(NetForms, PolledReplyRaisesOneReceivedDataEvent)
{
    openMark();
    // The threshold is ReplyLength(0x0E) = 11, the size of the answer below, so the whole reply
    // arrives as one data event.
    comm.setRThreshold(Communications::ReplyLength(0x0E));
    int events = 0;
    int dataEvents = 0;
    QByteArray reply;
    QObject::connect(&comm, &MSComm::OnComm, [&] {
        ++events;
        if (Communications::IsDataReceived(comm)) {
            ++dataEvents;
            reply = comm.Input();
        }
    });
    Communications::SendRequest(comm, 0x0E, 9);
    ASSERT_EQ(pty.receive().toHex(), "e9");
    // The echo is the plain code, never code and node.
    const QByteArray answer = bytes({0x0E, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0x18});
    // The last byte, 0x18, equals the sum of the ten before it: 14+1+2+3+4 = 24.
    pty.send(answer);
    ASSERT_TRUE(orbtest::waitUntil([&] { return events > 0; }));
    EXPECT_EQ(dataEvents, 1);
    EXPECT_EQ(reply, answer);
}

TEST_F(NetForms, ParitySwitchClosesAndReopensTheSamePort)
{
    openMark();
    // A "?" replacement and two queued bytes set up so the switch is seen to clear both.
    comm.setParityReplace("?");
    pty.send(bytes({0x55, 0x66}));
    ASSERT_TRUE(orbtest::waitUntil([&] { return comm.InBufferCount() == 2; }));

    Communications::SwitchParity(comm, "38400,s,8,1");
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.CommPort(), 2);
    EXPECT_EQ(comm.Settings(), "38400,s,8,1");
    EXPECT_EQ(comm.ParityReplace(), "") << "empty before every open";
    EXPECT_EQ(comm.InBufferCount(), 0) << "the reopen empties the input";
    EXPECT_EQ(lineParity(), Parity::Space);

    Communications::SwitchParity(comm, "38400,m,8,1");
    EXPECT_EQ(lineParity(), Parity::Mark);

    // A port that cannot be reopened is an error of the caller.
    EXPECT_EQ(errorOf([&] { Communications::SwitchParity(comm, "0"); }),
              orbisk::ErrorNumber::InvalidPropertyValue);
    EXPECT_FALSE(comm.PortOpen());
}

TEST_F(NetForms, ShortReadSendsTheAddressByteWithSpaceParity)
{
    openMark();
    // The address byte under mark parity, then the switch.
    Communications::StartShortRead(comm, 2, 134, Communications::SpaceSettings("38400"));
    EXPECT_EQ(pty.receive().toHex(), "8286");
    EXPECT_EQ(lineParity(), Parity::Space) << "space until the caller switches back";

    // Two bytes, the value alone: no echo, no checksum.
    pty.send(bytes({0x01, 0x2C}));
    ASSERT_TRUE(orbtest::waitUntil([&] { return comm.InBufferCount() == 2; }));
    EXPECT_EQ(Communications::ShortReadValue(comm.Input()), 300);

    // The caller passes the settings to return to; EndShortRead puts them on the port.
    Communications::EndShortRead(comm, Communications::MarkSettings("38400"));
    EXPECT_EQ(lineParity(), Parity::Mark);
    EXPECT_EQ(comm.Settings(), "38400,m,8,1");

    // 255 is odd, so the error comes before any byte is written.
    EXPECT_EQ(errorOf([&] { Communications::StartShortRead(comm, 2, 255, "38400,s,8,1"); }), 5);
    EXPECT_TRUE(pty.receive(50).isEmpty()) << "a bad address sends nothing";
}

TEST_F(NetForms, ShortReadReplyIsTwoBytesAloneOrNothing)
{
    // No checksum stands behind the word: a byte too many or too few may be
    // a shifted word, and none of it may be left for the next reply.
    struct Case {
        const char* name;
        QByteArray sent;
        QByteArray taken;
    };
    // Only an exact two-byte reply is taken. In every case the whole input must be drained so no
    // stray byte shifts the next word.
    const Case cases[] = {
        {"two bytes", bytes({0x01, 0x2C}), bytes({0x01, 0x2C})},
        {"a byte too many", bytes({0x01, 0x2C, 0xEE}), QByteArray()},
        {"two replies", bytes({0x01, 0x2C, 0x01, 0x2C}), QByteArray()},
        {"one byte", bytes({0x01}), QByteArray()},
        {"nothing", QByteArray(), QByteArray()},
    };
    openMark();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pty.send(c.sent);
        // Waiting for every sent byte keeps ShortReadReply from seeing only part of a case; the
        // empty case passes at once.
        ASSERT_TRUE(orbtest::waitUntil([&] { return comm.InBufferCount() == c.sent.size(); }));
        const QByteArray taken = Communications::ShortReadReply(comm);
        EXPECT_EQ(taken.toHex(), c.taken.toHex());
        EXPECT_EQ(Communications::ShortReadValue(taken), c.taken.isEmpty() ? -1 : 300);
        EXPECT_EQ(comm.InBufferCount(), 0) << "nothing left for the next reply";
    }
}

// Repeats StartShortRead by hand so the parity can be checked between the address byte and the
// switch.
TEST_F(NetForms, ShortReadStepsSeenOneByOne)
{
    // The steps StartShortRead takes, each looked at from the far end.
    openMark();
    Communications::SendRequest(comm, 8, 2);
    EXPECT_EQ(pty.receive().toHex(), "82");
    EXPECT_EQ(lineParity(), Parity::Mark);
    Communications::SwitchParity(comm, "38400,s,8,1");
    comm.Output(bytes({134}));
    EXPECT_EQ(pty.receive().toHex(), "86");
    EXPECT_EQ(lineParity(), Parity::Space);
}

TEST_F(NetForms, ShortWriteSendsSixBytesWithMarkParityAndReadsNothing)
{
    openMark();
    // A stray byte queued first shows the write neither reads nor discards input.
    pty.send(bytes({0x77}));
    ASSERT_TRUE(orbtest::waitUntil([&] { return comm.InBufferCount() == 1; }));
    // 0x94 is code 9 for node 4, and -1 goes out as 0xFFFF.
    Communications::SendShortWrite(comm, 4, 64, -1);
    EXPECT_EQ(pty.receive().toHex(), bytes({0x94, ORB_GUARD_A, 0x40, 0xFF, 0xFF, ORB_GUARD_B}).toHex());
    EXPECT_EQ(lineParity(), Parity::Mark) << "no switch";
    EXPECT_EQ(comm.InBufferCount(), 1) << "nothing read";
}

TEST_F(NetForms, SendOnAClosedPortIsTheCallersError)
{
    // A closed port makes both sends throw PortNotOpen rather than drop the bytes.
    EXPECT_EQ(errorOf([&] { Communications::SendRequest(comm, 7, 1); }), orbisk::ErrorNumber::PortNotOpen);
    EXPECT_EQ(errorOf([&] { Communications::SendShortWrite(comm, 1, 64, 1); }),
              orbisk::ErrorNumber::PortNotOpen);
}

TEST_F(NetForms, FailedOpenIsLoggedAndNotPassedOn)
{
    // The orbnet profile supplies the application name written to the log; no pty exists for port
    // 9, so the open fails.
    orbisk::setProfile(orbisk::AppProfile::orbnet());
    shared().CurrentCommPort = 9;   // no such port
    QObject window;
    window.setObjectName("NetworkAngles");
    // OpenCommPort takes the failure itself: it logs the source and the screen, named by the
    // window's objectName, and shows one box without throwing.
    EXPECT_NO_THROW(Communications::OpenCommPort(comm, &window));
    EXPECT_FALSE(comm.PortOpen());
    const QString log = QString::fromLatin1(env.errorLog());
    EXPECT_TRUE(log.contains("Source: OpenCommPort\r\nScreen: NetworkAngles\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Application: orbnet\r\n"));
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk RS-485 Network");
}

} // namespace
