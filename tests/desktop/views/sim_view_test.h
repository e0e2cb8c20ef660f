#pragma once

// A fixture for view tests against the emulator: one orbsim for all the tests
// of a suite (pacing off, still, ticks frozen at the value a test sets, a log
// and a control file), fresh shared state, folders and seam for each test.
#include "tests/desktop/support/desktop_env.h"
#include "tests/desktop/support/scripted_seam.h"
#include "tests/support/orbsim_process.h"

#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace orbisk::views {
class SamplingView;
}

namespace viewtest {

class SimViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    // The same with more emulator options (a network: {"--network", "1,4"}).
    static void SetUpSuiteWith(const std::vector<std::string>& extra);
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Replaces the emulator's control file (words, faults, ticks) and waits
    // until it took it. An empty text returns to the command line's settings.
    static void control(const std::string& text);
    // Requests with this command byte (hex, "0E") the emulator received.
    static int requests(const char* hex);
    // The first bytes of every request the emulator received, in order.
    static QStringList requestOrder();
    // Waits until `hex` has been requested `more` more times than `before`.
    static bool waitRequests(const char* hex, int before, int more, int timeoutMs = 3000);

    static QString dataPath(const QString& name);
    // Switches the view's saving on into "Data Files/<name>": its path.
    QString startSaving(orbisk::views::SamplingView* view, const QString& name);
    // Starts a mode of a saving view, waits until the data file has `rows`
    // more rows and stops it: the rows of that run (the file may hold more
    // than `rows` by then).
    static QStringList runRows(orbisk::views::SamplingView* view, int mode, const QString& path, int rows = 3);
    static QStringList texts(const QList<QLineEdit*>& boxes);
    static bool allEmpty(const QList<QLineEdit*>& boxes);

    static orbtest::DesktopEnv& env() { return *env_; }
    orbtest::ScriptedSeam seam;

private:
    static void readLog();
    static std::unique_ptr<orbtest::DesktopEnv> env_;
    static std::unique_ptr<orbtest::OrbsimProcess> sim_;
    static std::string logPath_;
    static std::string controlPath_;
    static qint64 logOffset_;
    static QHash<QString, int> requests_;
    static QStringList order_;
    static int applied_;
};

} // namespace viewtest
