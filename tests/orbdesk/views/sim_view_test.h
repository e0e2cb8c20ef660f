#pragma once

// Fixtures for view tests against the emulator (pacing off, still, a log and
// a control file): SimViewTest runs one orbsim for all the tests of a suite
// with the ticks frozen at the value a test sets, SimWordsTest one per test.
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/common/support/sim_sensor.h"

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

class MSComm;

namespace orbdesk {
class SamplingView;
}

namespace viewtest {

class SimTest : public ::testing::Test {
protected:
    static QStringList texts(const QList<QLineEdit*>& boxes);
    static bool allEmpty(const QList<QLineEdit*>& boxes);
    // The checksum word of a reply: header + words + ticks, mod 65536.
    static QString checksum(int header, std::initializer_list<int> words, int ticks);

    orbtest::ScriptedSeam seam;
};

class SimViewTest : public SimTest {
protected:
    static void SetUpTestSuite();
    // The same with more emulator options (a network: {"--network", "1,4"}).
    static void SetUpSuiteWith(const std::vector<std::string>& extra);
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Replaces the emulator's control file (words, faults, ticks) and waits
    // until it took it. An empty text returns to the command line's settings.
    static void control(const std::string& text) { ASSERT_TRUE(sim_->control(text)); }
    // Requests with this command byte (hex, "0E") the emulator received.
    static int requests(const char* hex) { return sim_->requests(hex); }
    // The first bytes of every request the emulator received, in order.
    static QStringList requestOrder();
    // The first bytes of the requests logged since index `from`. A stop leaves
    // one request of the stopped mode outstanding, logged when the emulator
    // reads it, which can be after `from` was taken: `staleCode`, the stopped
    // mode's code digit, drops such leading requests.
    static QStringList sentSince(int from, QChar staleCode = QChar());
    // The emulator's log as it stands ("<seconds> rx 14", ...).
    static QString simLog() { return sim_->log(); }
    // Waits until `hex` has been requested `more` more times than `before`.
    static bool waitRequests(const char* hex, int before, int more, int timeoutMs = 10000)
    {
        return sim_->waitRequests(hex, before, more, timeoutMs);
    }

    static QString dataPath(const QString& name);
    // Switches the view's saving on into "Data Files/<name>": its path.
    QString startSaving(orbdesk::SamplingView* view, const QString& name);
    // Starts a mode of a saving view, waits until the data file has `rows`
    // more rows and stops it: the rows of that run (the file may hold more
    // than `rows` by then).
    static QStringList runRows(orbdesk::SamplingView* view, int mode, const QString& path, int rows = 3);

    static orbtest::DesktopEnv& env() { return *env_; }

private:
    static std::unique_ptr<orbtest::DesktopEnv> env_;
    static std::unique_ptr<orbtest::SimSensor> sim_;
};

// The emulator started by each test, ticks standing still at the value the
// test sets: the test changes words and ticks with control() and waits for
// what the view shows.
class SimWordsTest : public SimTest {
protected:
    void SetUp() override;
    void TearDown() override { sim.stop(); }

    // `extra` as "--words", "CMD=W1,...", "--ticks", "N", ...
    void startSim(std::vector<std::string> extra = {});
    // The emulator's settings ("words CMD W1 ...", "ticks N", "fault KIND"),
    // once it took them.
    void control(const std::string& text) { ASSERT_TRUE(sim.control(text)); }

    // Counts the receive events of a port control from now on.
    void countEvents(MSComm* port);
    // Runs the event loop until `more` receive events came.
    bool moreEvents(int more);
    QString dataPath(const QString& name) const { return env.homePath("Data Files/" + name); }

    orbtest::DesktopEnv env;
    orbtest::SimSensor sim{env};
    int events = 0;
};

} // namespace viewtest
