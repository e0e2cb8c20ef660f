// liborbk.a as a user gets it: a C program linked with the archive and the
// C++ runtime alone reads Euler angles from the emulator, and nothing but the
// orbk_ functions is visible to clash with the user's names.
#include "tests/sensorlib/line_support.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

using namespace orbtest;

namespace {

std::string output(const std::string &command, int *status)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

TEST(OrbkStandalone, CProgramReadsEulerAnglesFromTheEmulator)
{
    TempDir dir("orbkc");
    OrbsimProcess sim;
    ASSERT_TRUE(sim.start(dir.path(), 4, {"--no-pacing", "--still", "--words", "0x0E=-16384,8192,32767"}))
        << sim.error();
    PortsEnv env(dir.path());
    int status = -1;
    std::string out = output(std::string(ORBK_EULER_FROM_C) + " 4", &status);
    EXPECT_EQ(status, 0);
    // Roll comes first on the wire: -90, then pitch 45, yaw 32767 counts.
    EXPECT_EQ(out, "trying to open port: COM4 # 4\n1 pitch 45.00 roll -90.00 yaw 179.99\n");
}

TEST(OrbkStandalone, OnlyTheOrbkFunctionsAreVisible)
{
    int status = -1;
    std::string names = output(std::string("nm -g --defined-only ") + ORBK_ARCHIVE, &status);
    ASSERT_EQ(status, 0);
    std::istringstream lines(names);
    std::string line;
    int exported = 0;
    while (std::getline(lines, line)) {
        // "address type name"; member headers and blank lines carry no symbol.
        std::istringstream fields(line);
        std::string address, type, name;
        if (!(fields >> address >> type >> name)) continue;
        EXPECT_EQ(name.rfind("orbk_", 0), 0u) << line;
        ++exported;
    }
    EXPECT_GT(exported, 20);
}

} // namespace
