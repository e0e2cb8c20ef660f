// A node that stops answering, as a user meets it in a saving view, against
// the emulator playing nodes 1, 4 and 9: every pass stalls at the silent
// node, so no row is written for any node, and the warning stays on the
// screen through every restart and every reply of the node before it, until
// a pass over every node completes again.
#include "orbnet/views/network_angles.h"
#include "platform/qt/timer.h"
#include "tests/common/support/view_test_support.h"
#include "tests/orbnet/views/network_view_test.h"

#include <QCheckBox>
#include <QLabel>
#include <functional>
#include <set>

using orbnet::NetworkAngles;
using viewtest::dataRows;

namespace {

class NetworkStallTest : public viewtest::NetworkViewTest {
protected:
    static void SetUpTestSuite() { SetUpSuiteWith({"--network", "1,4,9"}); }

    void SetUp() override
    {
        NetworkViewTest::SetUp();
        orbnet::NetworkState& n = orbnet::network();
        n.ActiveNodes = orbnet::NodeList({1, 4, 9});
        n.Nodes.SerialNumbers[9] = 2109;
    }
};

TEST_F(NetworkStallTest, ASilentNodeKeepsTheWarningShownAndStopsEveryRowUntilItAnswers)
{
    NetworkAngles* v = open<NetworkAngles>();
    const QString path = save(v, "stall.csv");
    // The watchdog ticks every second, not every five: a restart every two
    // seconds, and a tick that finds a reply of node 1 within the second
    // between two restarts.
    v->TimerSamplingGyro->setInterval(1000);
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 3; }));
    ASSERT_TRUE(v->lblWarning->isHidden());

    control("fault 4:none\n");
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->lblWarning->isHidden(); }, 20000));
    // Looked at at every turn of the event loop from here on: the warning,
    // and the nodes marked green.
    int checks = 0, hiddenAt = 0;
    std::set<int> green;
    const auto watching = [&](const std::function<bool()>& until, int timeoutMs) {
        return orbtest::waitUntil(
            [&] {
                ++checks;
                if (!hiddenAt && v->lblWarning->isHidden()) hiddenAt = checks;
                if (v->greenNode()) green.insert(v->greenNode());
                return until();
            },
            timeoutMs);
    };
    const int rows = dataRows(path).size();
    const int node1 = requests("E1"), node4 = requests("E4");
    // Three more restarts, each asking node 1, which answers, then node 4.
    ASSERT_TRUE(watching([&] { return requests("E1") >= node1 + 3 && requests("E4") >= node4 + 3; }, 30000));
    EXPECT_EQ(hiddenAt, 0) << "hidden at check " << hiddenAt << " of " << checks;
    EXPECT_EQ(dataRows(path).size(), rows) << "a row without node 4";
    // Node 4's box never turns green: the mark stays on the node before it.
    EXPECT_EQ(green, std::set<int>{1});

    // Node 4 answers again: at the next restart the passes go through, the
    // rows resume, and the first of them comes with the warning gone.
    control("");
    bool hiddenWithTheRow = false;
    ASSERT_TRUE(watching(
        [&] {
            if (dataRows(path).size() == rows) return false;
            hiddenWithTheRow = v->lblWarning->isHidden();
            return true;
        },
        20000));
    EXPECT_TRUE(hiddenWithTheRow);
    EXPECT_GE(hiddenAt, 1);
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= rows + 3; }));
    EXPECT_TRUE(v->lblWarning->isHidden());
    v->mnuSampleGyro_Click();
    EXPECT_TRUE(seam.boxes().isEmpty()) << seam.prompts().join('|').toStdString();
}

} // namespace
