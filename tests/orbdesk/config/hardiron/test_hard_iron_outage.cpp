// The hard-iron collect loop on a port it cannot have: one report per outage,
// and collection resumes by itself once the port is free.
#include "orbdesk/config/hardiron/hard_iron_cal.h"
#include "common/shell/communication.h"
#include "common/shell/shared_state.h"
#include "platform/controls/cwbutton.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using namespace orbdesk;

using orbisk::shared;
using orbtest::waitUntil;

TEST(HardIronOutage, HeldPortIsReportedOncePerOutageAndCollectionResumesWhenFree)
{
    orbtest::SensorLink link;
    ASSERT_TRUE(link.start());
    shared().MagGainScale = 2000;
    auto holder = std::make_unique<MSComm>();   // another window holds the port
    Communication::OpenCommPortOrThrow(*holder);
    HardIronCal w;
    w.mnuCollect->trigger();
    ASSERT_EQ(link.seam.boxes().size(), 1) << link.seam.prompts().join('|').toStdString();
    EXPECT_TRUE(link.errorLog().contains("Source: OpenCommPort\r\n")) << link.errorLog().toStdString();
    EXPECT_TRUE(w.mnuCollect->isChecked());
    EXPECT_TRUE(w.TimerSampling->Enabled());

    // The watchdog keeps restarting the loop, without a box each time.
    for (int i = 0; i < 3; ++i) {
        w.collectLoop().setLastReplyTime(QDateTime());
        w.TimerSampling_Timer();
        EXPECT_FALSE(w.lblWarning->isHidden());
    }
    EXPECT_EQ(link.seam.boxes().size(), 1) << link.seam.prompts().join('|').toStdString();

    holder.reset();
    const int before = link.sim.requestCount(ORB_CMD_HARD_IRON_COLLECT);
    w.collectLoop().setLastReplyTime(QDateTime());
    w.TimerSampling_Timer();
    ASSERT_TRUE(waitUntil([&] { return link.sim.requestCount(ORB_CMD_HARD_IRON_COLLECT) > before + 2; }));
    EXPECT_TRUE(waitUntil([&] { return w.LED->Value() && w.lblWarning->isHidden(); }));
    w.mnuCollect->trigger();
    EXPECT_EQ(link.seam.boxes().size(), 1);
}

// The warning comes and goes without moving anything.
TEST(HardIronOutage, WarningKeepsItsRoom)
{
    orbtest::SensorLink link;
    HardIronCal w;
    w.show();
    ASSERT_TRUE(w.lblWarning->isHidden());
    const QSize hidden = w.sizeHint();
    w.lblWarning->show();
    EXPECT_EQ(w.sizeHint(), hidden);
}
