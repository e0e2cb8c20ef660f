/*
 * Checks how portPath turns a COM number into a device path. With ORBISK_PORTS unset, COM n maps
 * to /dev/ttyS(n-1), and numbers below 1 give an empty string. With it set to a folder, only an
 * entry named COMn in that folder counts. orb_port_path is the C form writing into a caller's
 * buffer, and portName keeps the COM name. PortsEnv restores the variable after each test.
 */
#include "platform/core/portname.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Sets or clears ORBISK_PORTS for one test and puts the old value back.
class PortsEnv {
public:
    explicit PortsEnv(const char *value)
    {
        if (const char *old = std::getenv("ORBISK_PORTS")) { had_ = true; old_ = old; }
        if (value) setenv("ORBISK_PORTS", value, 1); else unsetenv("ORBISK_PORTS");
    }
    ~PortsEnv()
    {
        if (had_) setenv("ORBISK_PORTS", old_.c_str(), 1); else unsetenv("ORBISK_PORTS");
    }
private:
    bool had_ = false;
    std::string old_;
};

TEST(PortName, WithoutFolderComNIsTtySNMinusOne)
{
    PortsEnv env(nullptr);
    EXPECT_EQ(orbisk::portPath(1), "/dev/ttyS0");
    EXPECT_EQ(orbisk::portPath(16), "/dev/ttyS15");
    EXPECT_EQ(orbisk::portPath(0), "");
    EXPECT_EQ(orbisk::portPath(-3), "");
}

TEST(PortName, FolderEntryNamesThePortAndMissingMeansNone)
{
    orbtest::TempDir dir;
    PortsEnv env(dir.path().c_str());
    orbtest::writeFile(dir.file("COM3"), "");
    ASSERT_EQ(symlink("/dev/null", dir.file("COM12").c_str()), 0);
    EXPECT_EQ(orbisk::portPath(3), dir.file("COM3"));
    EXPECT_EQ(orbisk::portPath(12), dir.file("COM12"));
    // No fallback to a real device when the folder lacks the entry.
    EXPECT_EQ(orbisk::portPath(1), "");
    EXPECT_EQ(orbisk::portPath(4), "");
}

TEST(PortName, CBufferTooSmallFails)
{
    PortsEnv env(nullptr);
    char small[6];
    // "/dev/ttyS0" needs 11 bytes with its terminator, more than these 6, so the call returns -1
    // and leaves the buffer empty.
    EXPECT_EQ(orb_port_path(1, small, sizeof small), -1);
    EXPECT_STREQ(small, "");
    char ok[32];
    EXPECT_EQ(orb_port_path(10, ok, sizeof ok), 0);
    EXPECT_STREQ(ok, "/dev/ttyS9");
}

TEST(PortName, ShownNameKeepsCom)
{
    EXPECT_EQ(orbisk::portName(7), "COM7");
}

} // namespace
