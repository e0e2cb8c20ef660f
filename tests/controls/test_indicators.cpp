#include "platform/controls/air.h"
#include "platform/controls/cwbutton.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QColor centreColour(QWidget& w)
{
    const QImage img = w.grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

TEST(CWButton, ShowsLitAndUnlitColours)
{
    CWButton led;
    led.resize(24, 24);
    led.setOnColor(QColor(0, 255, 0));
    led.setOffColor(QColor(0, 80, 0));
    int changes = 0;
    QObject::connect(&led, &CWButton::ValueChanged, [&](bool) { ++changes; });

    EXPECT_FALSE(led.Value());
    EXPECT_EQ(centreColour(led), QColor(0, 80, 0));
    led.setValue(true);
    led.setValue(true);
    EXPECT_TRUE(led.Value());
    EXPECT_EQ(centreColour(led), QColor(0, 255, 0));
    led.setValue(false);
    EXPECT_EQ(centreColour(led), QColor(0, 80, 0));
    EXPECT_EQ(changes, 2);
}

struct HeadingCase {
    double set, shown;
};

class HeadingInstrument : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingInstrument, KeepsHeadingAndDrawsItWrapped)
{
    const HeadingCase c = GetParam();
    Air air(Air::HeadingInstrument);
    air.setHeading(c.set);
    EXPECT_EQ(air.Heading(), c.set);
    EXPECT_DOUBLE_EQ(air.ShownHeading(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Headings, HeadingInstrument,
                         ::testing::Values(HeadingCase{-90.0, 270.0}, HeadingCase{180.0, 180.0},
                                           HeadingCase{-180.0, 180.0}, HeadingCase{45.5, 45.5},
                                           HeadingCase{360.0, 0.0}, HeadingCase{-0.1, 359.9}));

TEST(Air, AttitudeKeepsValuesAndDrawsHorizon)
{
    Air air(Air::AttitudeInstrument);
    air.resize(200, 200);
    air.setPitch(-30.5);
    air.setRoll(180.0);
    air.setHeading(-90.0);
    EXPECT_EQ(air.Pitch(), -30.5);
    EXPECT_EQ(air.Roll(), 180.0);
    EXPECT_EQ(air.Heading(), -90.0);
    EXPECT_DOUBLE_EQ(air.ShownHeading(), 270.0);

    // Level: sky above the middle, ground below.
    air.setPitch(0);
    air.setRoll(0);
    const QImage img = air.grab().toImage();
    const QColor sky = img.pixelColor(100, 60), ground = img.pixelColor(100, 140);
    EXPECT_GT(sky.blue(), sky.red());
    EXPECT_GT(ground.red(), ground.blue());
    // Rolled upside down, they swap.
    air.setRoll(180);
    const QImage flipped = air.grab().toImage();
    EXPECT_GT(flipped.pixelColor(100, 140).blue(), flipped.pixelColor(100, 140).red());
}

} // namespace
