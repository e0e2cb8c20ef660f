// The orbsim program as a client program meets it: started as a process,
// its port opened with plain termios. Unpaced, so these stay fast.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "protocol/orbisk_protocol.h"
#include "tests/support/orbsim_process.h"
#include "tests/emulator/port_client.h"
#include "tests/support/tempdir.h"

using orbtest::Bytes;
using orbtest::checksumOk;
using orbtest::OrbsimProcess;
using orbtest::PortClient;
using orbtest::word;

namespace {

const uint8_t A = ORB_GUARD_A, B = ORB_GUARD_B;

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Runs orbsim to its end; gives the exit status and what it wrote to stderr.
int runToEnd(const std::vector<std::string> &args, std::string *err)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], 2);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        close(pipeFd[0]);
        std::vector<std::string> all = {orbtest::orbsimPath()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &a : all) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) err->append(buf, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Program : public ::testing::Test {
protected:
    bool start(std::vector<std::string> extra = {}, long baud = 38400)
    {
        extra.push_back("--no-pacing");
        if (!sim.start(dir.path(), 1, extra)) {
            ADD_FAILURE() << sim.error();
            return false;
        }
        return client.open(sim.devicePath(), baud);
    }

    orbtest::TempDir dir{"orbsim-prog"};
    OrbsimProcess sim;
    PortClient client;
};

} // namespace

TEST_F(Program, AnswersEveryCommandWithItsLengthEchoAndChecksum)
{
    struct Case {
        Bytes request;
        size_t length;
    };
    const Case cases[] = {
        {{0x01}, 23}, {{0x02}, 23}, {{0x03}, 23}, {{0x04}, 13}, {{0x05}, 13}, {{0x06}, 5},
        {{0x07}, 7},  {{0x0A}, 23}, {{0x0B}, 23}, {{0x0C}, 31}, {{0x0D}, 11}, {{0x0E}, 11},
        {{0x0F, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2}, 5},
        {{0x11, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2}, 5},
        {{0x12}, 31}, {{0x24, 0, 40, 0, 100, 0, 10}, 5}, {{0x25}, 11}, {{0x28, 0, 130}, 7},
        {{0x29, A, 0, 200, 0, 0, B}, 7}, {{0x31}, 23}, {{0x40, A, ORB_GUARD_HARD_IRON}, 5}, {{0x41}, 23},
        {{0x42, A, ORB_GUARD_HARD_IRON, 1, 0x02, 0x08}, 11}, {{0xF0}, 5}, {{0xF1}, 5},
    };
    ASSERT_TRUE(start());
    for (const auto &c : cases) {
        SCOPED_TRACE(orbtest::hex(c.request));
        Bytes r = client.exchange(c.request, c.length);
        ASSERT_EQ(r.size(), c.length);
        EXPECT_EQ(r[0], c.request[0]);
        EXPECT_TRUE(checksumOk(r));
    }
    // The short EEPROM commands answer with the bare word.
    EXPECT_EQ(client.exchange({0x08, 130}, 2), (Bytes{0x27, 0x10}));
    EXPECT_EQ(client.exchange({0x09, A, 200, 0x00, 0x01, B}, 2), (Bytes{0x00, 0x01}));
    // The self-test shift is not answered, and nothing else is lost after it.
    EXPECT_TRUE(client.silentAfter({0x27, 0x05}, 50));
    EXPECT_EQ(client.exchange({0x0E}, 11).size(), 11u);
}

TEST_F(Program, SkipsGarbageAndDropsARequestCutShort)
{
    ASSERT_TRUE(start());
    // Unknown bytes before a request are skipped.
    Bytes r = client.exchange({0x00, 0x55, 0xFF, 0xF0}, 5);
    EXPECT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], 0xF0);
    // A read cut short is dropped after the line has been quiet > 50 ms; the
    // next command is answered on its own.
    ASSERT_TRUE(client.send({0x28, 0x00}));
    usleep(120000);
    r = client.exchange({0xF1}, 5);
    EXPECT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], 0xF1);
}

TEST_F(Program, EepromRoundTripThroughBothFormsAndItsFile)
{
    std::string file = dir.file("eeprom.txt");
    orbtest::writeFile(file, "# test words\n230 2000\n");
    ASSERT_TRUE(start({"--eeprom", file}));
    EXPECT_EQ(word(client.exchange({0x28, 0, 230}, 7), 1), 2000u);
    // Short write, long read; long write, short read.
    EXPECT_EQ(client.exchange({0x09, A, 124, 0x12, 0x34, B}, 2), (Bytes{0x12, 0x34}));
    EXPECT_EQ(word(client.exchange({0x28, 0, 124}, 7), 1), 0x1234u);
    Bytes w = client.exchange({0x29, A, 0, 128, 0xAB, 0xCD, B}, 7);
    EXPECT_EQ(word(w, 1), 0xABCDu);
    EXPECT_EQ(client.exchange({0x08, 128}, 2), (Bytes{0xAB, 0xCD}));
    // Wrong guard bytes: no answer, no change.
    EXPECT_TRUE(client.silentAfter({0x29, A, 0, 128, 0, 1, A}, 50));
    EXPECT_TRUE(client.silentAfter({0x09, B, 128, 0, 1, B}, 50));
    EXPECT_EQ(client.exchange({0x08, 128}, 2), (Bytes{0xAB, 0xCD}));

    client.close();
    EXPECT_EQ(sim.stop(), 0);
    std::string saved = orbtest::readFile(file);
    EXPECT_NE(saved.find("\n124 4660\n"), std::string::npos);
    EXPECT_NE(saved.find("\n128 43981\n"), std::string::npos);
    EXPECT_NE(saved.find("\n230 2000\n"), std::string::npos);
    // The next run starts from the file.
    ASSERT_TRUE(start({"--eeprom", file}));
    EXPECT_EQ(word(client.exchange({0x28, 0, 128}, 7), 1), 0xABCDu);
}

TEST_F(Program, WrongGuardOrConfirmationBytesGetNoAnswerAndChangeNothing)
{
    const uint8_t C = ORB_GUARD_HARD_IRON;
    const Bytes refused[] = {
        {0x29, A, 0, 132, 0, 0x0E, A},
        {0x09, A, 132, 0, 0x0E, A},
        {0x0F, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, 0x00},
        {0x11, 0x00, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2},
        {0x40, A, A},
        {0x42, C, A, 0, 0, 0},
    };
    ASSERT_TRUE(start());
    for (const auto &req : refused) {
        SCOPED_TRACE(orbtest::hex(req));
        EXPECT_TRUE(client.silentAfter(req, 60));
    }
    // Nothing streams (word 132 unchanged), the hard-iron offsets and the
    // tare are as before.
    EXPECT_EQ(word(client.exchange({0x28, 0, 132}, 7), 1), 0u);
    EXPECT_EQ(word(client.exchange({0x28, 0, 172}, 7), 1), 983u);
    EXPECT_EQ(word(client.exchange({0x28, 0, 136}, 7), 1), 8192u);
}

TEST_F(Program, SetWordsAtStartAndTheFileFollowsEveryChange)
{
    std::string file = dir.file("fresh.txt");
    ASSERT_TRUE(start({"--eeprom", file, "--set", "230=65535", "--set", "0x84=-1"}));
    EXPECT_EQ(word(client.exchange({0x28, 0, 230}, 7), 1), 65535u);
    EXPECT_EQ(word(client.exchange({0x28, 0, 132}, 7), 1), 65535u);
    // Written at once, not only at exit.
    EXPECT_NE(orbtest::readFile(file).find("\n230 65535\n"), std::string::npos);
    client.exchange({0x29, A, 0, 232, 0x07, 0xD0, B}, 7);
    ASSERT_TRUE(orbtest::eepromFileWritten(file));
    EXPECT_NE(orbtest::readFile(file).find("\n232 2000\n"), std::string::npos);
}

// A disk that stalls, made certain: the temporary file the EEPROM file is
// written through is a pipe nobody reads yet, so the write blocks. The echo
// of a write still comes at once, and so do later replies; the file follows
// once the write can go on.
TEST_F(Program, AStalledEepromFileDoesNotHoldTheEchoBack)
{
    std::string file = dir.file("eeprom.txt");
    ASSERT_TRUE(start({"--eeprom", file}));
    const std::string tmp = file + ".tmp" + std::to_string(sim.pid());
    ASSERT_EQ(mkfifo(tmp.c_str(), 0600), 0);
    EXPECT_EQ(client.exchange({0x09, A, 44, 0x00, 0x81, B}, 2), (Bytes{0x00, 0x81}));
    EXPECT_EQ(client.exchange({0x08, 44}, 2), (Bytes{0x00, 0x81}));
    EXPECT_EQ(client.exchange({0xF1}, 5).size(), 5u);
    ASSERT_FALSE(orbtest::eepromFileWritten(file, 50)) << "the stalled write is pending";

    // Let the write through: it carries the new word.
    int fd = open(tmp.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string written;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) written.append(buf, static_cast<size_t>(n));
    close(fd);
    EXPECT_NE(written.find("\n44 129\n"), std::string::npos) << written;
    EXPECT_TRUE(orbtest::eepromFileWritten(file));
    client.close();
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_NE(orbtest::readFile(file).find("\n44 129\n"), std::string::npos);
}

TEST_F(Program, MalformedEepromFileStopsTheStartNamingTheLine)
{
    std::string file = dir.file("bad.txt");
    orbtest::writeFile(file, "230 2000\n231 7\n");
    std::string err;
    EXPECT_NE(runToEnd({"--port-dir", dir.path(), "--com", "1", "--eeprom", file}, &err), 0);
    EXPECT_NE(err.find(file + ":2:"), std::string::npos) << err;
    EXPECT_FALSE(exists(dir.file("COM1")));
    EXPECT_EQ(orbtest::readFile(file), "230 2000\n231 7\n");
}

TEST_F(Program, BadOptionsPrintTheUsageAndFail)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--port-dir", dir.path()}, {"--port-dir", dir.path(), "--com", "1", "--bogus"},
          {"--port-dir", dir.path(), "--com", "1", "--fault", "sometimes"}}) {
        std::string err;
        EXPECT_EQ(runToEnd(args, &err), 2);
        EXPECT_NE(err.find("usage: orbsim"), std::string::npos) << err;
    }
    std::string err;
    EXPECT_NE(runToEnd({"--port-dir", dir.file("missing"), "--com", "1"}, &err), 0);
    EXPECT_FALSE(err.empty());
}

TEST_F(Program, SilentAtAnotherLineSpeedAndAtTheNewRateAfterAPowerCycle)
{
    ASSERT_TRUE(start());
    for (long wrong : {19200L, 115200L, 9600L}) {
        ASSERT_TRUE(client.setSpeed(wrong));
        EXPECT_TRUE(client.silentAfter({0xF0}, 80)) << wrong;
    }
    ASSERT_TRUE(client.setSpeed(38400));
    EXPECT_EQ(client.exchange({0x29, A, 0, ORB_ADDR_BAUD, 0, ORB_BAUD_CODE_115200, B}, 7).size(), 7u);
    EXPECT_EQ(client.exchange({0xF0}, 5).size(), 5u); // not before the power cycle
    sim.signal(SIGHUP);
    usleep(50000);
    EXPECT_TRUE(client.silentAfter({0xF0}, 80));
    ASSERT_TRUE(client.setSpeed(115200));
    EXPECT_EQ(client.exchange({0xF0}, 5).size(), 5u);
}

TEST_F(Program, BaudOptionSetsTheRate)
{
    ASSERT_TRUE(start({"--baud", "19200"}, 19200));
    EXPECT_EQ(client.exchange({0xF1}, 5).size(), 5u);
    ASSERT_TRUE(client.setSpeed(38400));
    EXPECT_TRUE(client.silentAfter({0xF1}, 80));
}

TEST_F(Program, EachFaultKindOnTheLine)
{
    struct Case {
        const char *fault;
        Bytes request;
        size_t length;      // bytes that arrive
        bool checksumGood;  // of the first n bytes, n = the normal length
        uint8_t echo;
    };
    const Case cases[] = {
        {"checksum", {0x0E}, 11, false, 0x0E},
        {"echo", {0x0E}, 11, true, 0x0F},
        {"short", {0x0E}, 10, false, 0x0E},
        {"extra", {0x0E}, 12, true, 0x0E},
        {"none", {0x0E}, 0, false, 0},
        {"eeprom-echo", {0x29, A, 0, 200, 0, 7, B}, 7, true, 0x29},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(start({"--fault", c.fault}));
        size_t normal = static_cast<size_t>(orb_reply_length(c.request[0]));
        if (c.length == 0) {
            EXPECT_TRUE(client.silentAfter(c.request));
            client.close();
            sim.stop();
            continue;
        }
        Bytes r = client.exchange(c.request, normal, 60);
        ASSERT_EQ(r.size(), c.length);
        EXPECT_EQ(r[0], c.echo);
        Bytes framed(r.begin(), r.begin() + static_cast<long>(std::min(normal, r.size())));
        EXPECT_EQ(checksumOk(framed), c.checksumGood);
        if (std::string(c.fault) == "eeprom-echo") {
            EXPECT_EQ(word(r, 1), 8u);
        }
        client.close();
        sim.stop();
    }
}

TEST_F(Program, FaultOnEveryNthReplyOfOneCommand)
{
    ASSERT_TRUE(start({"--fault", "none:2@0xF0"}));
    EXPECT_EQ(client.exchange({0xF0}, 5).size(), 5u);
    EXPECT_TRUE(client.silentAfter({0xF0}, 60));
    EXPECT_EQ(client.exchange({0xF1}, 5).size(), 5u);
    EXPECT_EQ(client.exchange({0xF0}, 5).size(), 5u);
    EXPECT_TRUE(client.silentAfter({0xF0}, 60));
}

TEST_F(Program, TicksWordWrapsAt65536)
{
    // A tick of 16 x 16 x 256 x 50 x 0.1 us = 328 ms: the wrap comes soon,
    // yet a loaded machine still gets its first reply in before it.
    ASSERT_TRUE(start({"--set", "246=50", "--ticks", "65534"}));
    unsigned first = word(client.exchange({0x0E}, 11), 7);
    EXPECT_GE(first, 65534u);
    bool wrapped = false;
    unsigned prev = first;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!wrapped && std::chrono::steady_clock::now() < until) {
        usleep(20000);
        unsigned t = word(client.exchange({0x0E}, 11, 0), 7);
        wrapped = t < prev;
        if (wrapped) {
            EXPECT_LT(t, 10u);
        }
        prev = t;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(Program, SilentModeNeverAnswers)
{
    ASSERT_TRUE(start({"--silent"}));
    EXPECT_TRUE(client.silentAfter({0xF0}, 100));
    EXPECT_TRUE(client.silentAfter({0x29, A, 0, 132, 0, 0x0E, B}, 100));
}

TEST_F(Program, EndsCleanlyOnSigtermAndSigintRemovingItsLink)
{
    for (int sig : {SIGTERM, SIGINT}) {
        ASSERT_TRUE(start());
        ASSERT_TRUE(exists(sim.devicePath()));
        client.close();
        sim.signal(sig);
        pid_t pid = sim.pid();
        int status = 0;
        for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(5000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sig;
        EXPECT_FALSE(exists(sim.devicePath())) << sig;
        sim.stop();
    }
}

TEST_F(Program, LogsRequestsAndRepliesInHexWithTime)
{
    std::string log = dir.file("orbsim.log");
    ASSERT_TRUE(start({"--log", log, "--fault", "checksum@0x07"}));
    client.exchange({0x06}, 5);
    client.exchange({0x07}, 7);
    client.silentAfter({0x55}, 30);
    client.close();
    sim.stop();
    std::string text = orbtest::readFile(log);
    EXPECT_NE(text.find(" rx 06\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" tx 06 "), std::string::npos) << text;
    EXPECT_NE(text.find(" rx 07\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# fault checksum\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" drop 55 # unknown command byte\n"), std::string::npos) << text;
    // Each line starts with the seconds since the start.
    EXPECT_TRUE(text[0] >= '0' && text[0] <= '9');
}

TEST_F(Program, StillAndFixedWordsKeepRepliesRepeatable)
{
    ASSERT_TRUE(start({"--still", "--words", "0x02=16384,-16384,0x8000,32767,0,0,0,0,0"}));
    Bytes a = client.exchange({0x03}, 23), b = client.exchange({0x03}, 23);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 19, b.begin())); // all but ticks and checksum
    Bytes v = client.exchange({0x02}, 23);
    EXPECT_EQ(word(v, 1), 0x4000u);
    EXPECT_EQ(word(v, 3), 0xC000u);
    EXPECT_EQ(word(v, 5), 0x8000u);
    EXPECT_EQ(word(v, 7), 0x7FFFu);
    EXPECT_TRUE(checksumOk(v));
}

namespace {

// What /proc says of a process: its state letter, or "gone".
std::string processState(pid_t pid)
{
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return "gone";
    char buf[512] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const std::string stat(buf, n);
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? "?" : stat.substr(close + 2, 1);
}

} // namespace

TEST(ProgramLifetime, EndsWithTheProcessThatStartedItHoweverThatEnds)
{
    struct Case {
        const char *name;
        int signal;   // 0: the starter leaves by _exit, no destructor runs
    };
    const Case cases[] = {{"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}, {"_exit", 0}};
    // Orphans come to this process, so the emulator can be waited for here
    // (whatever the machine's first process does with orphans).
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        orbtest::TempDir dir{"orbsim-life"};
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t starter = fork();
        ASSERT_GE(starter, 0);
        if (starter == 0) {
            close(report[0]);
            auto *sim = new OrbsimProcess;   // never destroyed: the process dies with it running
            pid_t pid = sim->start(dir.path(), 1, {"--no-pacing"}) ? sim->pid() : -1;
            if (write(report[1], &pid, sizeof pid) != sizeof pid) _exit(2);
            if (c.signal == 0) _exit(0);
            pause();
            _exit(0);
        }
        close(report[1]);
        pid_t sim = -1;
        ASSERT_EQ(read(report[0], &sim, sizeof sim), ssize_t(sizeof sim));
        close(report[0]);
        ASSERT_GT(sim, 0) << "the emulator did not start";
        if (c.signal) kill(starter, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(starter, &status, 0), starter);

        // The emulator, now an orphan of this process, ends by itself.
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            ended = waitpid(sim, &status, WNOHANG) == sim;
            if (!ended) usleep(10000);
        }
        if (!ended) {
            ADD_FAILURE() << "orbsim " << sim << " still there, state " << processState(sim);
            kill(sim, SIGKILL);
            waitpid(sim, &status, 0);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_FALSE(exists(dir.path() + "/COM1")) << "its port link is left behind";
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The benchmarks give the emulator a processor of its own, as a sensor has.
TEST_F(Program, RunsOnTheProcessorItIsGiven)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) < 2)
        GTEST_SKIP() << "one processor: nothing to tell apart";
    int last = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &mine)) last = c;
    sim.setCpu(last);
    ASSERT_TRUE(start());
    cpu_set_t its;
    CPU_ZERO(&its);
    ASSERT_EQ(sched_getaffinity(sim.pid(), sizeof its, &its), 0);
    EXPECT_EQ(CPU_COUNT(&its), 1);
    EXPECT_TRUE(CPU_ISSET(last, &its));
    EXPECT_EQ(client.exchange({0x0D}, 11).size(), 11u);
    // Only the emulator moved.
    cpu_set_t after;
    CPU_ZERO(&after);
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&mine, &after));
}

TEST_F(Program, AProcessorItCannotRunOnFailsTheStart)
{
    sim.setCpu(CPU_SETSIZE - 1);
    EXPECT_FALSE(sim.start(dir.path(), 1, {"--no-pacing"}));
    EXPECT_NE(sim.error().find("cannot run on the processor"), std::string::npos) << sim.error();
    EXPECT_FALSE(sim.running());
}

namespace {

// What a case leaves at COM1 before the next emulator starts, kept alive for
// the case: an emulator, a terminal of the test's own.
struct LeftBehind {
    OrbsimProcess sim;
    int pty = -1;
    ~LeftBehind()
    {
        if (pty >= 0) close(pty);
    }
};

} // namespace

// A COM1 link that no running emulator holds is taken over: the next orbsim
// answers on it. One a live emulator holds is refused and keeps working.
TEST(ProgramPortLink, ALinkLeftBehindIsTakenOverAndALiveEmulatorsIsRefused)
{
    using Leave = bool (*)(const std::string &dir, LeftBehind &left);
    const struct {
        const char *name;
        Leave leave;
        bool takenOver;
    } cases[] = {
        {"a dangling link",
         [](const std::string &dir, LeftBehind &) {
             return symlink((dir + "/gone").c_str(), (dir + "/COM1").c_str()) == 0;
         },
         true},
        // The number of a dead emulator's pty, now another program's terminal.
        {"a link to another program's terminal",
         [](const std::string &dir, LeftBehind &left) {
             left.pty = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
             char name[128];
             return left.pty >= 0 && grantpt(left.pty) == 0 && unlockpt(left.pty) == 0 &&
                    ptsname_r(left.pty, name, sizeof name) == 0 && symlink(name, (dir + "/COM1").c_str()) == 0;
         },
         true},
        {"the link of a killed orbsim",
         [](const std::string &dir, LeftBehind &left) {
             if (!left.sim.start(dir, 1, {"--no-pacing"})) return false;
             left.sim.signal(SIGKILL);
             left.sim.stop();
             return exists(dir + "/COM1");
         },
         true},
        {"the link of a live orbsim",
         [](const std::string &dir, LeftBehind &left) { return left.sim.start(dir, 1, {"--no-pacing"}); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        orbtest::TempDir dir{"orbsim-link"};
        LeftBehind left;
        ASSERT_TRUE(c.leave(dir.path(), left));
        if (c.takenOver) {
            OrbsimProcess next;
            ASSERT_TRUE(next.start(dir.path(), 1, {"--no-pacing"})) << next.error();
            PortClient client;
            ASSERT_TRUE(client.open(next.devicePath()));
            EXPECT_EQ(client.exchange({0xF0}, 5).size(), 5u);
            client.close();
            EXPECT_EQ(next.stop(), 0);
            EXPECT_FALSE(exists(dir.file("COM1")));
        } else {
            std::string err;
            EXPECT_EQ(runToEnd({"--port-dir", dir.path(), "--com", "1", "--no-pacing"}, &err), 1);
            EXPECT_EQ(err, "orbsim: " + dir.file("COM1") + " already exists\n");
            PortClient client;
            ASSERT_TRUE(client.open(dir.file("COM1")));
            EXPECT_EQ(client.exchange({0xF0}, 5).size(), 5u);
        }
    }
}
