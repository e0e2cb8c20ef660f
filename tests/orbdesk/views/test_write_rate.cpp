// The write-rate dialog.
#include "platform/controls/cwnumedit.h"
#include "tests/common/support/desktop_env.h"
#include "orbdesk/shell/writerate/set_write_rate.h"
#include "common/shell/shared_state.h"

#include <QCheckBox>
#include <gtest/gtest.h>

using namespace orbdesk;

using orbisk::shared;

namespace {

class WriteRate : public ::testing::Test {
protected:
    orbtest::DesktopEnv env;
};

TEST_F(WriteRate, FirstOpeningShowsMaximum)
{
    SetWriteRate dialog;
    EXPECT_EQ(dialog.windowTitle(), "Set Data Acquisition Sampling Rate");
    // With no rate stored, the box starts ticked and the field starts disabled at 0, and OK then
    // stores 0 ticks.
    EXPECT_TRUE(dialog.chkUnrestricted->isChecked());
    EXPECT_FALSE(dialog.NumEditRate->isEnabled());
    EXPECT_EQ(dialog.NumEditRate->Value(), 0);
    dialog.cmdOK_Click();
    EXPECT_EQ(shared().WriteIntervalTicks, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(WriteRate, RateIsStoredAsTicksAndShownAgain)
{
    // Each rate is stored as 1000 / rate / 6.5536 ticks: 10 gives 15.2587890625 and 0.01 gives
    // 15258.7890625.
    const struct {
        double rate;
        double ticks;
    } cases[] = {
        {10, 15.2587890625},
        {1, 152.587890625},
        {0.01, 15258.7890625},
        {157, 1000.0 / 157 / 6.5536},
    };
    for (const auto& c : cases) {
        // The ticks are cleared first so each case starts with nothing stored.
        shared().WriteIntervalTicks = 0;
        {
            SetWriteRate dialog;
            dialog.chkUnrestricted->setChecked(false);
            EXPECT_TRUE(dialog.NumEditRate->isEnabled());
            dialog.NumEditRate->setValue(c.rate);
            dialog.cmdOK_Click();
        }
        EXPECT_DOUBLE_EQ(shared().WriteIntervalTicks, c.ticks) << c.rate;
        SetWriteRate again;
        EXPECT_FALSE(again.chkUnrestricted->isChecked());
        EXPECT_TRUE(again.NumEditRate->isEnabled());
        // The new dialog turns the ticks back into the same rate and leaves the box unticked.
        EXPECT_DOUBLE_EQ(again.NumEditRate->Value(), c.rate);
    }
    // After the loop the last case, 157, is the one stored: 1000 / 157 / 6.5536 is about 0.97
    // ticks.
    EXPECT_LT(shared().WriteIntervalTicks, 1.0);   // 157 a second: below one tick
}

TEST_F(WriteRate, CancelChangesNothing)
{
    shared().WriteIntervalTicks = 15.2587890625;
    SetWriteRate dialog;
    dialog.chkUnrestricted->setChecked(true);
    // Cancel leaves the stored ticks alone even after the box has been ticked.
    dialog.cmdCancel_Click();
    EXPECT_EQ(shared().WriteIntervalTicks, 15.2587890625);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(WriteRate, ZeroLeftByTheBoxIsTakenAsMaximum)
{
    // Ticking the box puts 0 into the field; clearing it keeps the 0. OK must
    // not divide by it.
    shared().WriteIntervalTicks = 15.2587890625;
    SetWriteRate dialog;
    dialog.chkUnrestricted->setChecked(true);
    dialog.chkUnrestricted->setChecked(false);
    EXPECT_TRUE(dialog.NumEditRate->isEnabled());
    EXPECT_EQ(dialog.NumEditRate->Value(), 0);
    dialog.cmdOK_Click();
    EXPECT_EQ(shared().WriteIntervalTicks, 0);
}

} // namespace
