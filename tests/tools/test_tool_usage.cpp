// Command lines the tools refuse, and ports that cannot be opened: whole
// transcripts, no sensor needed.
#include "tests/sensorlib/line_support.h"
#include "tests/tools/run_tool.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace orbtest;

namespace {

// Each tool prints its banner before anything else, so every expected transcript starts with one
// of these; kValid is the range line that follows a usage line when a port number is refused.
const char kTest[] = "Orbel C-Serial port test\n";
const char kLoop[] = "Orbel Iteration Test\n";
const char kBaud[] = "Orbel Baud Rate Change\n";
const char kValid[] = "        valid ports are 1..9, default is 1\n";

// One run of a tool: the arguments after its name, the whole standard output it must print and the
// exit status it must end with.
struct Case {
    const char *tool;
    std::vector<std::string> args;
    std::string out;
    int status;
};

// Each case gets its own ToolOptions pointing at portDir with a 10 s limit; EXPECT rather than
// ASSERT lets the remaining cases run after a mismatch.
void runCases(const std::vector<Case> &cases, const std::string &portDir)
{
    for (const Case &c : cases) {
        std::string line = c.tool;
        // Quoting each argument makes spaces visible in the trace, so the case " +7" shows as orbk
        // ' +7'.
        for (const auto &a : c.args) line += " '" + a + "'";
        SCOPED_TRACE(line);
        ToolOptions o;
        o.portDir = portDir;
        o.timeoutMs = 10000;
        ToolRun r = runTool(c.tool, c.args, o);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

// Port numbers outside 1..9, text that is not a number, or values too large for an int give the
// usage text and status 1; orbkbaud with missing arguments or an unsupported rate ends with 255
// instead. The folder holds no ports, so a case wrongly accepted would print an open failure
// rather than usage.
TEST(ToolCommandLine, BadPortsPrintUsage)
{
    TempDir dir("orbkusage");
    const std::string orbkUsage = std::string(kTest) + "usage:  orbk <portNumber>\n" + kValid;
    const std::string dualUsage = std::string(kTest) + "usage:  orbk <portNumber> <portNumber2>\n" + kValid;
    const std::string loopUsage = std::string(kLoop) + "usage:  orbkloop <portNumber>\n" + kValid;
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1, a valid port; the expected usage text
    // proves the value is not truncated.
    std::vector<Case> cases = {
        {"orbk", {"0"}, orbkUsage, 1},
        {"orbk", {"10"}, orbkUsage, 1},
        {"orbk", {"abc"}, orbkUsage, 1},
        {"orbk", {"-1"}, orbkUsage, 1},
        // Too long for an int: saturates instead of wrapping round to 1.
        {"orbk", {"4294967297"}, orbkUsage, 1},
        {"orbk", {"-4294967295"}, orbkUsage, 1},
        {"orbk", {"99999999999999999999999"}, orbkUsage, 1},
        {"orbk", {"0", "1"}, orbkUsage, 1},
        {"orbkdual", {"0"}, dualUsage, 1},
        {"orbkdual", {"3", "10"}, dualUsage, 1},
        {"orbkdual", {"3", "4294967300"}, dualUsage, 1},
        {"orbkloop", {"abc"}, loopUsage, 1},
        {"orbkloop", {"12"}, loopUsage, 1},
        {"orbkbaud", {}, std::string(kBaud) + "usage: orbkbaud <oldrate> <newrate> [portNumber]\n"
                                              "       port number is optional (defaults to 1)\n", 255},
        {"orbkbaud", {"38400"}, std::string(kBaud) + "usage: orbkbaud <oldrate> <newrate> [portNumber]\n"
                                                     "       port number is optional (defaults to 1)\n", 255},
        {"orbkbaud", {"38400", "9600"}, std::string(kBaud) + "From: 38400 to 9600\n"
                                                             "Only these rates are supported: 19200, 38400, 115200\n", 255},
        // 19200 + 2^32 must not pass for 19200.
        {"orbkbaud", {"38400", "4294986496"}, std::string(kBaud) + "From: 38400 to 2147483647\n"
                                                                   "Only these rates are supported: 19200, 38400, 115200\n", 255},
        // The old rate is checked as the new one, before any port is opened.
        {"orbkbaud", {"0", "115200", "5"}, std::string(kBaud) + "From: 0 to 115200\n"
                                                                "Only these rates are supported: 19200, 38400, 115200\n", 255},
        {"orbkbaud", {"12345", "19200"}, std::string(kBaud) + "From: 12345 to 19200\n"
                                                              "Only these rates are supported: 19200, 38400, 115200\n", 255},
        {"orbkbaud", {"9600", "38400", "2"}, std::string(kBaud) + "From: 9600 to 38400\n"
                                                                  "Only these rates are supported: 19200, 38400, 115200\n", 255},
        {"orbkbaud", {"38400", "19200", "0"}, std::string(kBaud) + "From: 38400 to 19200\n"
                                                                   "usage: orbkbaud <oldrate> <newrate> [portNumber]\n" + kValid, 1},
        {"orbkbaud", {"38400", "19200", "x"}, std::string(kBaud) + "From: 38400 to 19200\n"
                                                                   "usage: orbkbaud <oldrate> <newrate> [portNumber]\n" + kValid, 1},
    };
    runCases(cases, dir.path());
}

// The lines of a failed open: the status, its text and why.
std::string openFailed(int port, const std::string &why)
{
    // For example openFailed(3, "COM3 does not exist") gives "trying to open port: COM3 # 3", then
    // "port open failed.", then "Comm error -1, General failure: COM3 does not exist", each ending
    // in a newline.
    return "trying to open port: COM" + std::to_string(port) + " # " + std::to_string(port) +
           "\nport open failed.\nComm error -1, General failure: " + why + "\n";
}

// The folder is empty, so port numbers that parse well reach the open and fail there with 255. No
// argument means COM1, and " +7" is taken as 7 despite its leading space and sign.
TEST(ToolCommandLine, MissingPortEndsWithStatus255)
{
    TempDir dir("orbkmissing");
    auto missing = [](int port) { return openFailed(port, "COM" + std::to_string(port) + " does not exist"); };
    std::vector<Case> cases = {
        {"orbk", {"3"}, std::string(kTest) + missing(3), 255},
        {"orbk", {}, std::string(kTest) + missing(1), 255},
        {"orbk", {" +7"}, std::string(kTest) + missing(7), 255},
        {"orbkloop", {"9"}, std::string(kLoop) + missing(9), 255},
        {"orbkdual", {"2"}, std::string(kTest) + missing(2), 255},
        {"orbkbaud", {"38400", "19200", "2"}, std::string(kBaud) + "From: 38400 to 19200\n" + missing(2), 255},
        // With four arguments the port is COM1, not the third argument.
        {"orbkbaud", {"38400", "19200", "2", "x"}, std::string(kBaud) + "From: 38400 to 19200\n" + missing(1), 255},
    };
    runCases(cases, dir.path());
}

// Ports that are there and still fail to open: a second port missing or the
// first one given twice, and a port another program holds.
TEST(ToolCommandLine, OpenFailsBesidePresentPorts)
{
    TempDir dir("orbkopen");
    // Both ports must exist for the open failures below to come from the second port and not the
    // first, so a failure to create them stops the test.
    PtyLine com1(dir.path(), 1), com3(dir.path(), 3);
    ASSERT_TRUE(com1.ok());
    ASSERT_TRUE(com3.ok());
    // Both dual cases open COM3 first and succeed; only the second open differs.
    const std::string dualHead = std::string(kTest) + "trying to open port: COM3 # 3\nPort is open as #3 - OK.\n";
    std::vector<Case> cases = {
        {"orbkdual", {"3", "4"},
         dualHead + "trying to open port: COM4 # 4\nport 2 open failed.\n"
                    "Comm error -1, General failure: COM4 does not exist\n", 255},
        // The same port twice: the second open is refused.
        {"orbkdual", {"3", "3"},
         dualHead + "trying to open port: COM3 # 3\nport 2 open failed.\n"
                    "Comm error -1, General failure: COM3 is already in use\n", 255},
    };
    runCases(cases, dir.path());

    // Held by another program.
    int other = open(com1.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    runCases({{"orbkbaud", {"38400", "19200"},
               std::string(kBaud) + "From: 38400 to 19200\n" + openFailed(1, "COM1 is already in use"), 255}},
             dir.path());
    // Closing the descriptor drops the lock on COM1.
    close(other);
}

} // namespace
