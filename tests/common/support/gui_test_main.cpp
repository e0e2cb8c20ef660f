// main() of the GUI tests: offscreen unless told otherwise, one QApplication
// for the whole run.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Whether the run only lists the tests (test discovery during the build),
// read as GoogleTest reads the flag and its variable.
bool onlyListing(int argc, char** argv)
{
    static const char flag[] = "--gtest_list_tests";
    const char* env = std::getenv("GTEST_LIST_TESTS");
    bool listing = env && std::strcmp(env, "0") != 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            listing = true;
        } else if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0 && argv[i][sizeof flag - 1] == '=') {
            const char v = argv[i][sizeof flag];
            listing = v != '0' && v != 'f' && v != 'F';
        }
    }
    return listing;
}

} // namespace

int main(int argc, char** argv)
{
    // A QApplication with no display aborts. A listing never needs one, so
    // the build, whose test discovery lists every binary, never depends on
    // a display, whatever the environment names.
    if (onlyListing(argc, argv) || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
