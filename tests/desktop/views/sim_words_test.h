#pragma once

// A fixture for views sampling an unpaced orbsim with a control file and a
// timer word that stands still (so a reply's ticks and checksum are known):
// the test changes the emulator's words and ticks with control() and waits
// for what the view shows.
#include "desktop/shell/general.h"
#include "desktop/shell/shared_state.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/clock.h"
#include "protocol/orbisk_protocol.h"
#include "tests/desktop/support/desktop_env.h"
#include "tests/desktop/support/scripted_seam.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordtest {

class SimWordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        General::GetAppVersion();
        orbisk::SharedState& s = orbisk::shared();
        s.CurrentCommPort = 1;
        s.CurrentCommSettings = "38400,n,8,1";
        s.CounterFrequency = orbisk::clock().counterFrequency();
    }
    void TearDown() override { sim.stop(); }

    // `extra` as "--words", "CMD=W1,...", "--ticks", "N", ...
    void startSim(std::vector<std::string> extra = {})
    {
        // A calculation cycle of some minutes: the ticks keep the value set.
        const std::string slowTimer[] = {"--set", std::to_string(ORB_ADDR_TIMER_COMPARE) + "=65535", "--set",
                                         std::to_string(ORB_ADDR_TIMER_TICKS_INTERVAL) + "=65535"};
        for (const std::string& a : slowTimer) extra.push_back(a);
        for (const std::string a : {"--no-pacing", "--still", "--control"}) extra.push_back(a);
        extra.push_back(controlPath());
        ASSERT_TRUE(sim.start(env.portsDir(), 1, extra)) << sim.error();
    }
    std::string controlPath() const { return env.homePath("orbsim.control").toStdString(); }
    // The emulator's settings from its next request on ("words CMD W1 ...", "ticks N", "fault KIND").
    void control(const std::string& text)
    {
        const std::string tmp = controlPath() + ".new";
        orbtest::writeFile(tmp, text);
        ASSERT_EQ(std::rename(tmp.c_str(), controlPath().c_str()), 0);
    }

    // Counts the receive events of a port control from now on.
    void countEvents(MSComm* port)
    {
        QObject::connect(port, &MSComm::OnComm, [this] { ++events; });
    }
    // Runs the event loop until `more` receive events came.
    bool moreEvents(int more)
    {
        const int target = events + more;
        return orbtest::waitUntil([&] { return events >= target; });
    }

    static QStringList texts(const QList<QLineEdit*>& boxes)
    {
        QStringList out;
        for (QLineEdit* b : boxes) out << b->text();
        return out;
    }
    static bool allEmpty(const QList<QLineEdit*>& boxes) { return texts(boxes).join("").isEmpty(); }
    // The checksum word of a reply: header + words + ticks, mod 65536.
    static QString checksum(int header, std::initializer_list<int> words, int ticks)
    {
        int sum = header + ticks;
        for (int w : words) sum += w;
        return QString::number(sum % 65536);
    }
    QString dataPath(const QString& name) const { return env.homePath("Data Files/" + name); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::OrbsimProcess sim;
    int events = 0;
};

} // namespace wordtest
