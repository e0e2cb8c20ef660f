// main() of the desktop GUI tests: offscreen unless told otherwise, one
// QApplication for the whole run.
#include <QApplication>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A QApplication with no display aborts, and test discovery runs the
    // binary during the build.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // A private runtime folder, as Qt wants one (it warns otherwise);
        // programs the tests start inherit it.
        const std::string dir = "/tmp/orbisk-runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        chmod(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
