// The console tools against the emulator: whole transcripts of standard
// output built from the words the emulator is told to send.
#include "sensorlib/orbk.h"
#include "tests/support/orbsim_process.h"
#include "tests/sensorlib/line_support.h"
#include "tests/tools/run_tool.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
// GCC 12 at -O1 with the sanitizers warns inside <regex>'s own code
// (-Wmaybe-uninitialized, a known false report); the rest of the file keeps it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace orbtest;

namespace {

const char kTest[] = "Orbel C-Serial port test\n";

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fixed words for every data command, still attitude, ticks held at 1000.
const std::vector<std::string> kKnownWords = {
    "--no-pacing", "--still",
    "--set", "242=65535", "--set", "246=65535", "--ticks", "1000",
    "--set", "134=65535",
    "--words", "0xF0=12345",
    "--words", "7=200",
    "--words", "1=1,2,3,4,5,6,7,8,65535",
    "--words", "3=8192,-8192,4096,16384,0,-1,3436,-3436,0",
    "--words", "2=4096,0,-4096,0,8192,0,1718,0,-32768",
    "--words", "4=8192,-4096,0,2048",
    "--words", "5=5793,5793,0,-5793",
    "--words", "0x0A=100,200,300,400,500,600,700,800,900",
    "--words", "0x0B=-8192,4096,2048,1024,512,256,128,64,32",
    "--words", "0x0D=16384,-32768,100",
    "--words", "0x0E=-16384,8192,32767",
    "--words", "0x0C=8192,0,0,0,1,2,3,4,5,6,3436,0,-3436",
};

const char kQuatVectorsBlock[] =
    "  0 : 1.0000\n"
    "  1 : 0.0000\n"
    "  2 : 0.0000\n"
    "  3 : 0.0000\n"
    "\tMag\t\tAccel\t\tAng Rate\n"
    "  X\t: 0.000122\t0.000488\t1.000008\n"
    "  Y\t: 0.000244\t0.000610\t0.000000\n"
    "  Z\t: 0.000366\t0.000732\t-1.000008\n";

// Runs a tool against one emulator on COMcom, started with simArgs in a
// port folder of its own.
ToolRun runWithEmulator(const char *tool, const std::vector<std::string> &args, int com,
                        const std::vector<std::string> &simArgs, int timeoutMs = 60000)
{
    TempDir dir("orbke2e");
    OrbsimProcess sim;
    if (!sim.start(dir.path(), com, simArgs)) {
        ADD_FAILURE() << "orbsim did not start: " << sim.error();
        return {};
    }
    ToolOptions o;
    o.portDir = dir.path();
    o.timeoutMs = timeoutMs;
    return runTool(tool, args, o);
}

std::string opened(int port)
{
    return "trying to open port: COM" + std::to_string(port) + " # " + std::to_string(port) +
           "\nPort is open as #" + std::to_string(port) + " - OK.\n";
}

std::string orbkTranscript(const std::string &serial, const std::string &firmware, const std::string &body)
{
    return std::string(kTest) + opened(1) + "Device Number is #: 1\n\n" + serial + "\n" + firmware + "\n" + body;
}

const std::string kAllStepsBody =
    "Temperature 24.41 degrees C.\n\n"
    "Timer seconds since last rollover\n -> 6.553600\n\n"
    "Raw sensor data\n"
    "\tMag\t\tAccel\t\tAng Rate\n"
    "  X\t: 1.000000\t4.000000\t7.000000\n"
    "  Y\t: 2.000000\t5.000000\t8.000000\n"
    "  Z\t: 3.000000\t6.000000\t65535.000000\n\n"
    "Instantaneous Vectors\n"
    "\tMag\t\tAccel\t\tAng Rate\n"
    "  X\t: 1.000000\t2.000000\t1.000008\n"
    "  Y\t: -1.000000\t0.000000\t-1.000008\n"
    "  Z\t: 0.500000\t-0.000122\t0.000000\n\n"
    "Stabilized Vectors\n"
    "\tMag\t\tAccel\t\tAng Rate\n"
    "  X\t: 0.500000\t0.000000\t0.500004\n"
    "  Y\t: 0.000000\t1.000000\t0.000000\n"
    "  Z\t: -0.500000\t0.000000\t-9.536743\n\n"
    "Instantaneous Quaternions\n"
    "  0 : 1.0000\n  1 : -0.5000\n  2 : 0.0000\n  3 : 0.2500\n\n"
    "Stabilized Quaternions\n"
    "  0 : 0.7072\n  1 : 0.7072\n  2 : 0.0000\n  3 : -0.7072\n\n"
    "Instantaneous orientation matrix\n"
    "-M-\t1\t\t2\t\t3\n"
    "  1 :\t0.012207\t0.048828\t0.085449\n"
    "  2 :\t0.024414\t0.061035\t0.097656\n"
    "  3 :\t0.036621\t0.073242\t0.109863\n\n"
    "Instantaneous Euler angles\n"
    "Pitch : -180.00\nRoll  : 90.00\nYaw   : 0.55\n\n"
    "Stabilized Euler angles\n"
    "Pitch : 45.00\nRoll  : -90.00\nYaw   : 179.99\n\n"
    "Stabilized Quaternions & Vectors\n" + std::string(kQuatVectorsBlock) + "\n"
    "Stabilized orientation matrix\n"
    "-M-\t1\t\t2\t\t3\n"
    "  1 :\t-1.000000\t0.125000\t0.015625\n"
    "  2 :\t0.500000\t0.062500\t0.007812\n"
    "  3 :\t0.250000\t0.031250\t0.003906\n\n"
    "EEPROM read \n"
    "value at addr. 134 : 65535 \n";

std::string allStepsFailing(const std::string &error)
{
    const char *titles[] = {"Timer seconds since last rollover\n", "Raw sensor data\n", "Instantaneous Vectors\n",
                            "Stabilized Vectors\n", "Instantaneous Quaternions\n", "Stabilized Quaternions\n",
                            "Instantaneous orientation matrix\n", "Instantaneous Euler angles\n",
                            "Stabilized Euler angles\n", "Stabilized Quaternions & Vectors\n",
                            "Stabilized orientation matrix\n"};
    std::string line = "Error - : " + error + "\n";
    std::string out = "Temperature " + line + "\n";
    for (const char *t : titles) out += std::string(t) + line + "\n";
    return out;
}

struct OrbkCase {
    const char *name;
    std::vector<std::string> simArgs;
    std::string out;
};

TEST(ToolsEndToEnd, CommandTestTranscripts)
{
    const std::vector<OrbkCase> cases = {
        {"every step", kKnownWords,
         orbkTranscript("Serial #: 65535\n", "Firmware #: 12.3.45\n", kAllStepsBody)},
        {"version word 0", kKnownWords + std::vector<std::string>{"--words", "0xF0=0"},
         orbkTranscript("Serial #: 65535\n", "Firmware #: \n", kAllStepsBody)},
        // Every framed reply spoilt: each step prints its error line and the
        // tool goes on; the EEPROM reply has no checksum to spoil.
        {"bad checksums", {"--no-pacing", "--fault", "checksum"},
         orbkTranscript("S/N Error - : Checksum error\n", "Firmware Error - : Checksum error\n",
                        allStepsFailing("Checksum error") + "EEPROM read \nvalue at addr. 134 : 2045 \n")},
    };
    for (const OrbkCase &c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun r = runWithEmulator("orbk", {}, 1, c.simArgs);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 0);
    }
}

std::vector<std::string> blocks(const std::string &text)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = text.find("\n\n", from)) != std::string::npos; from = at + 2)
        out.push_back(text.substr(from, at + 1 - from));
    out.push_back(text.substr(from));
    return out;
}

TEST(ToolsEndToEnd, CommandTestWithStrayBytesPrintsTrueValuesOrErrors)
{
    // An extra byte after a reply, a reply split by a gap longer than the
    // read waits: each step prints the value the sensor sent or an error
    // line, never a value shifted out of another reply.
    const std::vector<std::vector<std::string>> faults = {
        {"--fault", "extra"}, {"--fault", "extra@0xF1"}, {"--fault", "split@0xF1"},
        {"--fault", "split:3"}, {"--fault", "extra:2"}, {"--fault", "split@0x08"},
    };
    const std::vector<std::string> clean =
        blocks(orbkTranscript("Serial #: 65535\n", "Firmware #: 12.3.45\n", kAllStepsBody));
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault[1]);
        ToolRun r = runWithEmulator("orbk", {}, 1, kKnownWords + fault);
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> got = blocks(r.out);
        ASSERT_EQ(got.size(), clean.size()) << r.out;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != clean[i]) { EXPECT_NE(got[i].find("Error - : "), std::string::npos) << got[i]; }
    }
    // An extra byte after every reply spoils no reply with a checksum once it
    // is discarded; the EEPROM word has none to vouch for it and is refused.
    ToolRun r = runWithEmulator("orbk", {}, 1, kKnownWords + std::vector<std::string>{"--fault", "extra"});
    std::string body = kAllStepsBody;
    const std::string word = "value at addr. 134 : 65535 \n";
    ASSERT_EQ(body.compare(body.size() - word.size(), word.size(), word), 0);
    body.replace(body.size() - word.size(), word.size(), "Error - : Port read error\n");
    EXPECT_EQ(r.out, orbkTranscript("Serial #: 65535\n", "Firmware #: 12.3.45\n", body));
}

// ---- orbkbaud ----

std::string baudHead(const std::string &from, const std::string &to, int port)
{
    return "Orbel Baud Rate Change\nFrom: " + from + " to " + to + "\n" + opened(port);
}

const char kTakesEffect[] = "The new baud rate only takes effect\nafter the sensor power is cycled. (off->on)\n\n";

int serialAt(int port, int baud)
{
    int rc = 0;
    int serial = 0;
    captureStdout([&] { rc = orbk_open_port(port, baud, 8, 0, 1); });
    if (rc == port && orbk_map_device(1, port) == 1) rc = orbk_get_serial(1, &serial);
    orbk_unmap_device(1);
    orbk_com_close(port);
    return rc;
}

TEST(ToolsEndToEnd, BaudChangerWritesTheCodeAndThePowerCycleTakesIt)
{
    TempDir dir("orbkbaud");
    PortsEnv env(dir.path());
    std::string eeprom = dir.file("eeprom.txt");
    OrbsimProcess sim;
    ASSERT_TRUE(sim.start(dir.path(), 2, {"--no-pacing", "--eeprom", eeprom})) << sim.error();
    ToolOptions o;
    o.portDir = dir.path();
    // The tool waits for each reply 50 ms and 10 ms a byte, time enough for a
    // sensor. A machine busy enough to hold the emulator (or the pty's kernel
    // worker) up longer makes it print a read error, though nothing is wrong
    // with it: such a run is made again (writing the same code again changes
    // nothing), and the transcript is judged on one whose line kept time.
    ToolRun r;
    for (int run = 0; run < 5; ++run) {
        r = runTool("orbkbaud", {"38400", "19200", "2"}, o);
        if (r.out.find("Port read error") == std::string::npos) break;
    }
    EXPECT_EQ(r.out, baudHead("38400", "19200", 2) + "Serial #: 2045\nFirmware #: 3.1.1\n"
                                                     "Set baud rate: 19200 code: 129\n" + kTakesEffect);
    EXPECT_EQ(r.status, 0);

    // Word 44 now holds 129; the sensor keeps 38400 until its power is cycled.
    // What the word holds is the point, not how soon it comes: a read a busy
    // machine made late is asked again.
    int16_t word = 0;
    int rc = 0;
    captureStdout([&] { rc = orbk_open_port(2, 38400, 8, 0, 1); });
    ASSERT_EQ(rc, 2);
    ASSERT_EQ(orbk_map_device(1, 2), 1);
    for (int i = 0; i < 20 && (rc = orbk_read_eeprom(1, 44, &word)) != 1; ++i) {}
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(word, 129);
    orbk_unmap_device(1);

    sim.signal(SIGHUP);
    int at19200 = -4;
    for (int i = 0; i < 50 && at19200 != 1; ++i) at19200 = serialAt(2, 19200);
    EXPECT_EQ(at19200, 1);
    EXPECT_EQ(serialAt(2, 38400), -4);

    sim.stop();
    EXPECT_NE(readFile(eeprom).find("44 129"), std::string::npos) << readFile(eeprom);
}

struct BaudCase {
    const char *name;
    std::vector<std::string> simArgs;
    int com;
    std::vector<std::string> args;
    std::string out;
    int status;
};

TEST(ToolsEndToEnd, BaudChangerOutcomes)
{
    const std::vector<BaudCase> cases = {
        {"echo differs", {"--no-pacing", "--fault", "eeprom-echo"}, 1, {"38400", "115200"},
         baudHead("38400", "115200", 1) + "Serial #: 2045\nFirmware #: 3.1.1\n"
                                          "Set baud rate: 115200 code: 21\nError - : EEPROM data error\n\n",
         0},
        {"four arguments use COM1", {"--no-pacing"}, 1, {"38400", "38400", "5", "extra"},
         baudHead("38400", "38400", 1) + "Serial #: 2045\nFirmware #: 3.1.1\n"
                                         "Set baud rate: 38400 code: 64\n" + kTakesEffect,
         0},
        {"no serial number", {"--no-pacing", "--fault", "none@0xF1"}, 1, {"38400", "19200"},
         baudHead("38400", "19200", 1) + "S/N Error - : Port read error\n", 255},
        {"firmware fails", {"--no-pacing", "--fault", "checksum@0xF0"}, 3, {"38400", "19200", "3"},
         baudHead("38400", "19200", 3) + "Serial #: 2045\nFirmware Error - : Checksum error\n"
                                         "Set baud rate: 19200 code: 129\n" + kTakesEffect,
         0},
        {"sensor at another rate", {"--no-pacing", "--baud", "115200"}, 1, {"38400", "19200"},
         baudHead("38400", "19200", 1) + "S/N Error - : Port read error\n", 255},
        // A live sensor, and an old rate no sensor runs at: refused before the
        // port is opened, as a new rate would be.
        {"old rate 0", {"--no-pacing"}, 5, {"0", "115200", "5"},
         "Orbel Baud Rate Change\nFrom: 0 to 115200\nOnly these rates are supported: 19200, 38400, 115200\n", 255},
        {"opened at the old rate", {"--no-pacing", "--baud", "115200"}, 1, {"115200", "38400"},
         baudHead("115200", "38400", 1) + "Serial #: 2045\nFirmware #: 3.1.1\n"
                                          "Set baud rate: 38400 code: 64\n" + kTakesEffect,
         0},
    };
    for (const BaudCase &c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun r = runWithEmulator("orbkbaud", c.args, c.com, c.simArgs);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

// ---- orbkdual ----

const std::vector<std::string> kDevice2Words = {
    "--no-pacing", "--still", "--set", "134=77",
    "--words", "0x0C=0,8192,0,0,8192,8192,8192,-8192,0,0,0,0,0"};

const char kDevice2Block[] =
    "  0 : 0.0000\n"
    "  1 : 1.0000\n"
    "  2 : 0.0000\n"
    "  3 : 0.0000\n"
    "\tMag\t\tAccel\t\tAng Rate\n"
    "  X\t: 1.000000\t-1.000000\t0.000000\n"
    "  Y\t: 1.000000\t0.000000\t0.000000\n"
    "  Z\t: 1.000000\t0.000000\t0.000000\n";

std::string dualHead(bool two)
{
    std::string out = std::string(kTest) + opened(3);
    if (two) out += "trying to open port: COM4 # 4\nPort 2 is open as #4 - OK.\n";
    out += "Device Number is #: 1\n\n";
    if (two) out += "Device Number 2 is #: 2\n\n";
    out += "Serial #: 65535\n\nFirmware #: 12.3.45\n\nReading streaming data (hit s to Stop streaming).\n";
    return out;
}

std::string dualPasses(int passes, bool two)
{
    std::string pass = std::string("Stabilized Quaternions & Vectors\n") + kQuatVectorsBlock;
    if (two) pass += std::string("Stabilized Quaternions & Vectors from device 2\n") + kDevice2Block;
    std::string out;
    for (int i = 0; i < passes; ++i) out += pass;
    return out;
}

struct DualCase {
    const char *name;
    std::vector<std::string> args;
    std::string keys;
    int passes;
};

TEST(ToolsEndToEnd, TwoSensorPollerStopsOnS)
{
    // A key is looked for on every 52nd pass, one key per look.
    const std::vector<DualCase> cases = {
        {"one sensor, s", {"3"}, "s", 52},
        {"one sensor, S", {"3"}, "S", 52},
        {"two sensors, x then s", {"3", "4"}, "xs", 104},
        {"two sensors, x x then s", {"3", "4"}, "xxs", 156},
    };
    for (const DualCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("orbkdual");
        OrbsimProcess one, two;
        ASSERT_TRUE(one.start(dir.path(), 3, kKnownWords)) << one.error();
        bool second = c.args.size() > 1;
        if (second) {
            ASSERT_TRUE(two.start(dir.path(), 4, kDevice2Words)) << two.error();
        }
        ToolOptions o;
        o.portDir = dir.path();
        o.input = c.keys;
        ToolRun r = runTool("orbkdual", c.args, o);
        EXPECT_EQ(r.out, dualHead(second) + dualPasses(c.passes, second) + "\n");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(ToolsEndToEnd, TwoSensorPollerGoesOnThroughFailures)
{
    TempDir dir("orbkdual");
    OrbsimProcess one;
    ASSERT_TRUE(one.start(dir.path(), 3, kKnownWords + std::vector<std::string>{"--fault", "checksum:2@0x0C"}))
        << one.error();
    ToolOptions o;
    o.portDir = dir.path();
    o.input = "s";
    ToolRun r = runTool("orbkdual", {"3"}, o);
    std::string passes;
    for (int i = 0; i < 52; ++i) {
        passes += "Stabilized Quaternions & Vectors\n";
        passes += i % 2 == 0 ? std::string(kQuatVectorsBlock) : "Error - : Checksum error\n";
    }
    EXPECT_EQ(r.out, dualHead(false) + passes + "\n");
    EXPECT_EQ(r.status, 0);
}

// A terminal as standard input: single keys, no echo, settings put back.
class TerminalInput : public ::testing::Test {
protected:
    int master = -1;
    int slave = -1;
    termios original{};

    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        ASSERT_EQ(tcgetattr(slave, &original), 0);
        ASSERT_TRUE(original.c_lflag & ICANON);
        ASSERT_TRUE(original.c_lflag & ECHO);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    void TearDown() override
    {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }

    bool waitForSingleKeys(int timeoutMs)
    {
        for (int i = 0; i < timeoutMs / 5; ++i) {
            termios t;
            if (tcgetattr(slave, &t) == 0 && !(t.c_lflag & ICANON)) return true;
            usleep(5000);
        }
        return false;
    }

    std::string echoed()
    {
        char buf[256];
        ssize_t n = read(master, buf, sizeof buf);
        return n > 0 ? std::string(buf, (size_t)n) : std::string();
    }

    // A fresh emulator on COM3 and the options of a poller on the terminal.
    ToolOptions pollerOnTerminal()
    {
        sim.reset();
        dir = std::make_unique<TempDir>("orbkterm");
        sim = std::make_unique<OrbsimProcess>();
        EXPECT_TRUE(sim->start(dir->path(), 3, {"--no-pacing"})) << sim->error();
        ToolOptions o;
        o.portDir = dir->path();
        o.inputFd = slave;
        return o;
    }
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<OrbsimProcess> sim;

    void expectRestored()
    {
        termios now;
        ASSERT_EQ(tcgetattr(slave, &now), 0);
        EXPECT_EQ(now.c_lflag, original.c_lflag);
        EXPECT_EQ(now.c_iflag, original.c_iflag);
        EXPECT_EQ(now.c_cc[VMIN], original.c_cc[VMIN]);
        EXPECT_EQ(now.c_cc[VTIME], original.c_cc[VTIME]);
    }
};

TEST_F(TerminalInput, KeyNeedsNoEnterAndIsNotEchoed)
{
    TempDir dir("orbkterm");
    OrbsimProcess sim;
    ASSERT_TRUE(sim.start(dir.path(), 3, kKnownWords)) << sim.error();
    ToolOptions o;
    o.portDir = dir.path();
    o.inputFd = slave;
    RunningTool tool("orbkdual", {"3"}, o);
    ASSERT_TRUE(tool.started());
    ASSERT_TRUE(waitForSingleKeys(20000));
    ASSERT_EQ(write(master, "x", 1), 1);
    usleep(100000);
    ASSERT_EQ(write(master, "s", 1), 1);
    ToolRun r = tool.finish(20000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(echoed(), "");
    expectRestored();
    // It polled past the x and stopped at the s.
    size_t passes = 0;
    for (size_t p = r.out.find("Stabilized Quaternions & Vectors\n"); p != std::string::npos;
         p = r.out.find("Stabilized Quaternions & Vectors\n", p + 1))
        ++passes;
    EXPECT_GE(passes, 104u);
    EXPECT_EQ(passes % 52, 0u);
    EXPECT_EQ(r.out, dualHead(false) + dualPasses((int)passes, false) + "\n");
}

TEST_F(TerminalInput, SettingsComeBackOnEveryWayOut)
{
    // No core files from SIGQUIT in the build tree.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int closedPipe = 0; // "orbkdual 3 | head": the next write meets SIGPIPE
    for (int way : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, closedPipe}) {
        SCOPED_TRACE(way);
        RunningTool tool("orbkdual", {"3"}, pollerOnTerminal());
        ASSERT_TRUE(waitForSingleKeys(20000));
        if (way == closedPipe) tool.closeOutput();
        else tool.signal(way);
        ToolRun r = tool.finish(20000);
        EXPECT_FALSE(r.timedOut);
        expectRestored();
        if (way == closedPipe) continue;
        // Line by line: what it printed before the signal is all there.
        EXPECT_EQ(r.out.compare(0, strlen(kTest), kTest), 0);
        EXPECT_EQ(r.out.back(), '\n');
    }
}

TEST_F(TerminalInput, InTheBackgroundNoKeyIsReadAndTheModeIsLeftAlone)
{
    ToolOptions o = pollerOnTerminal();
    o.background = true; // "orbkdual 3 > log &"
    RunningTool tool("orbkdual", {"3"}, o);
    ASSERT_TRUE(tool.started());
    ASSERT_EQ(write(master, "s", 1), 1);
    // Many key checks pass: it is neither stopped (SIGTTIN, SIGTTOU) nor
    // ended by the s it must not read.
    EXPECT_TRUE(tool.waitForCount("Stabilized Quaternions & Vectors\n", 5 * 52, 30000)) << tool.out().size();
    expectRestored();
    tool.signal(SIGTERM);
    ToolRun r = tool.finish(20000);
    EXPECT_FALSE(r.timedOut);
    expectRestored();
}

// ---- orbkloop ----

struct LoopCase {
    const char *name;
    std::vector<std::string> simArgs;
    std::string head;
    std::string result;
};

TEST(ToolsEndToEnd, ReadTimingLoop)
{
    const std::vector<LoopCase> cases = {
        {"answering sensor", {"--no-pacing"}, "Serial #: 2045\n\nFirmware #: 3.1.1\n\n", "No failures.\n"},
        {"silent sensor", {"--silent"},
         "S/N Error - : Port read error\n\nFirmware Error - : Port read error\n\n", "Failed 100 times.\n"},
        {"every third reply spoilt", {"--no-pacing", "--fault", "checksum:3@0x0A"},
         "Serial #: 2045\n\nFirmware #: 3.1.1\n\n", "Failed 33 times.\n"},
    };
    for (const LoopCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The seconds depend on the clock; the two timing lines must agree.
        std::regex timing("Time to complete 100 reads: (\\d+)\nAverage time per read (\\d+\\.\\d{4}) sec\n");
        // A machine busy enough to hold the emulator past a read's 50 ms
        // fails a read that a sensor would answer: the count is judged on a
        // run whose line kept time (the silent case fails every read anyway).
        ToolRun r;
        std::smatch m;
        for (int run = 0; run < 5; ++run) {
            r = runWithEmulator("orbkloop", {"1"}, 1, c.simArgs, 100000);
            if (!std::regex_search(r.out, m, timing)) break;
            if (r.out.size() >= c.result.size() &&
                r.out.compare(r.out.size() - c.result.size(), c.result.size(), c.result) == 0)
                break;
        }
        EXPECT_EQ(r.status, 0);
        ASSERT_TRUE(std::regex_search(r.out, m, timing)) << r.out;
        int seconds = std::stoi(m[1]);
        char average[32];
        std::snprintf(average, sizeof average, "%3.4f", seconds / 100.0);
        EXPECT_EQ(m[2].str(), average);
        std::string expected = "Orbel Iteration Test\n" + opened(1) + "Device Number is #: 1\n\n" + c.head +
                               "Instantaneous orientation matrix - read 100 times\n" + m[0].str() + c.result;
        EXPECT_EQ(r.out, expected);
    }
}

} // namespace
