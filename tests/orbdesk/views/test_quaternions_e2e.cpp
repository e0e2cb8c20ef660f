// The Quaternions view against the emulator: the unit quaternion with its
// envelope, the word conversions with halves rounded to even in both modes,
// each mode disabling the other's group, and a stop of either mode emptying
// both groups.
#include "orbdesk/views/quaternions.h"
#include "platform/controls/cwbutton.h"
#include "tests/orbdesk/views/sim_view_test.h"

#include <QAction>
#include <QGroupBox>
#include <QPointer>

using namespace orbdesk;

namespace {

// Each test owns one Quaternions view through a QPointer and frees it itself in TearDown.
class QuaternionsE2E : public viewtest::SimWordsTest {
protected:
    // The view is deleted before the base teardown runs; when no view was made the pointer is null
    // and the delete does nothing.
    void TearDown() override
    {
        delete view.data();
        SimWordsTest::TearDown();
    }
    // The boxes are in frame order (header, four quaternion words, ticks, checksum) so they line
    // up with the expected string lists; instant() does the same for the other group.
    QList<QLineEdit*> gyro() const
    {
        return {view->txtHeader, view->txtStabQuat0, view->txtStabQuat1, view->txtStabQuat2,
                view->txtStabQuat3, view->txtTimerTicks, view->txtCS};
    }
    QList<QLineEdit*> instant() const
    {
        return {view->txtHeaderI, view->txtQuat0, view->txtQuat1, view->txtQuat2,
                view->txtQuat3, view->txtTimerTicksI, view->txtCSI};
    }
    // Polls until the boxes show exactly the wanted texts, since the values are checked through
    // waitUntil rather than read at once after the click.
    bool shows(const QList<QLineEdit*>& boxes, const QStringList& want)
    {
        return orbtest::waitUntil([&] { return texts(boxes) == want; });
    }

    QPointer<Quaternions> view;
};

TEST_F(QuaternionsE2E, FramesOfBothModesAndTheirConversions)
{
    // A word of 0x2000 reads as 1, so each word converts as its signed value divided by 8192.
    startSim({"--words", "5=0x2000,0,0,0", "--words", "4=0x0300,0xFF00,0x2000,0x1000", "--ticks", "16"});
    view = new Quaternions;
    EXPECT_EQ(view->fraGyro->title(), "Gyro-Stabilized Quaternion");
    EXPECT_EQ(view->fraInstant->title(), "Instantaneous Quaternion");

    // 05, 20 00, 00 00, 00 00, 00 00, 00 10, 20 15.
    view->mnuSampleGyro_Click();
    // The checksum matches the word sum of header, words and ticks: 5 + 8192 + 16 = 8213.
    ASSERT_TRUE(shows(gyro(), {"5", "1", "0", "0", "0", "16", "8213"})) << texts(gyro()).join(' ').toStdString();
    EXPECT_TRUE(view->LED->Value());
    EXPECT_FALSE(view->fraInstant->isEnabled());
    EXPECT_FALSE(view->mnuSampleInstant->isEnabled());

    control("words 5 0x7FFF 0x8000 0xFFFF 0x0100\n");
    // 0x0100 is 256/8192 = 0.03125, and rounding the half to even gives 0.0312; 0x7FFF is 3.99988,
    // shown as 3.9999.
    EXPECT_TRUE(shows(gyro(), {"5", "3.9999", "-4", "-0.0001", "0.0312", "16",
                               checksum(5, {0x7FFF, 0x8000, 0xFFFF, 0x0100}, 16)}))
        << texts(gyro()).join(' ').toStdString();
    EXPECT_TRUE(allEmpty(instant()));

    // Stopping one mode empties the other's group too.
    view->txtQuat0->setText("x");
    view->mnuSampleGyro_Click();
    EXPECT_TRUE(allEmpty(gyro()));
    EXPECT_TRUE(allEmpty(instant()));
    EXPECT_TRUE(view->fraInstant->isEnabled());

    view->mnuSampleInstant_Click();
    // 0x0300 is 0.09375, rounded to even 0.0938; 0xFF00 is -0.03125, giving -0.0312.
    EXPECT_TRUE(shows(instant(), {"4", "0.0938", "-0.0312", "1", "0.5", "16",
                                  checksum(4, {0x0300, 0xFF00, 0x2000, 0x1000}, 16)}))
        << texts(instant()).join(' ').toStdString();
    EXPECT_TRUE(view->LEDI->Value());
    EXPECT_FALSE(view->fraGyro->isEnabled());
    EXPECT_TRUE(allEmpty(gyro()));

    view->txtStabQuat0->setText("x");
    view->mnuSampleInstant_Click();
    EXPECT_TRUE(allEmpty(gyro()));
    EXPECT_TRUE(allEmpty(instant()));
    EXPECT_FALSE(view->LEDI->Value());
    // No message box was shown and no error was logged over the whole run.
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_TRUE(env.errorLog().isEmpty());
}

} // namespace
