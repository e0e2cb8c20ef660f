// orbnet's Connect window on a real port: a pseudo-terminal on COM2 whose far
// end plays an RS-485 network (node 3 at 19200). The search must send each
// node byte, then the byte address with space parity, at the rate under
// test, and find the node after the waits it plans.
#include "common/shell/app_profile.h"
#include "common/shell/shared_state.h"
#include "orbnet/connect/network_connect.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/detection.h"
#include "orbnet/nodes/network_state.h"
#include "platform/qt/mscomm.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/orbnet/support/network_far_end.h"
#include "tests/support/pty_line.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

using orbisk::shared;
using namespace orbnet;

namespace {

using orbtest::NetworkFarEnd;

TEST(NetworkConnectPty, FindsANodeWithTheRequestFormsAndThePlannedWaits)
{
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbisk::setProfile(orbisk::AppProfile::orbnet());
    orbnet::resetNetwork();
    env.makeFolders();
    orbtest::PtyLine pty(env.portsDir(), 2, true);
    ASSERT_TRUE(pty.ok());
    shared().CurrentCommPort = 1;
    shared().CurrentCommSettings = "38400,n,8,1";

    NetworkMain main;
    NetworkConnect form(&main);
    form.show();
    QElapsedTimer timer;
    std::vector<NetworkFarEnd::Request> requests;
    {
        NetworkFarEnd far(pty, NetworkFarEnd::nodes(1, 3));
        timer.start();
        form.cmdAutoDetect->click();
        requests = far.requests();
    }
    const qint64 elapsed = timer.elapsed();
    const int planned = orbnet::ScanWaitMilliseconds(1);
    std::printf("detection with 1 node: %lld ms, planned waits %d ms\n", static_cast<long long>(elapsed),
                planned);

    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network found on Comm 2 at Baud Rate 19200!"});
    EXPECT_TRUE(form.Check1[3]->isChecked());
    EXPECT_FALSE(form.MSComm1->PortOpen());
    EXPECT_GE(elapsed, planned);
    EXPECT_LT(elapsed, planned + 30000);

    // Addresses 1 to 15 asked for their serial numbers; node 3 then for its
    // firmware word and three gain scales; every byte address at space
    // parity and 19200 baud.
    std::vector<std::pair<int, int>> asked;
    for (const NetworkFarEnd::Request& r : requests) {
        asked.emplace_back(r.node, r.byteAddress);
        EXPECT_TRUE(r.space) << r.node << " " << r.byteAddress;
        EXPECT_EQ(r.speed, speed_t(B19200));
    }
    std::vector<std::pair<int, int>> expected;
    for (int a = 1; a <= 15; ++a) {
        expected.emplace_back(a, 134);
        if (a == 3)
            for (int w : {198, 130, 230, 232}) expected.emplace_back(3, w);
    }
    EXPECT_EQ(asked, expected);

    form.cmdOK->click();
    EXPECT_EQ(orbnet::network().ActiveNodes.addresses(), (std::vector<std::int16_t>{3}));
    EXPECT_EQ(orbnet::network().Nodes.MagGainScales[3], 1500);
    EXPECT_EQ(env.setting("CurrentCommPort"), "2");
    EXPECT_EQ(env.setting("CurrentCommSettings"), "19200,m,8,1");
    orbnet::resetNetwork();
}

} // namespace
