/*
 * Tests for CWSlide, whose Value() keeps what setValue was given while HandleValue() is clamped to
 * the scale. ValueChanged comes only when the value changes. Key presses on the inner slider()
 * move by the increment and report values rounded to it, so repeated steps of 0.1 give 2.1, 2.2,
 * 3.4 and not binary near misses.
 */
#include "platform/controls/cwslide.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <qwt_slider.h>

#include <vector>

namespace {

struct SlideCase {
    // set is the value given to setValue, and handle is where HandleValue() is expected to land
    // for it.
    double min, max, set, handle;
};

class SlideKeepsValue : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideKeepsValue, ValueAsSetHandleWithinScale)
{
    const SlideCase c = GetParam();
    CWSlide s;
    s.setRange(c.min, c.max);
    s.setValue(c.set);
    EXPECT_EQ(s.Value(), c.set);
    EXPECT_DOUBLE_EQ(s.HandleValue(), c.handle);
}

// 70000 on 0..65535 draws the handle at 65535, and -60 on -50..100 draws it at -50; values inside
// the scale draw as set.
INSTANTIATE_TEST_SUITE_P(Scales, SlideKeepsValue,
                         ::testing::Values(SlideCase{0, 65535, 65535, 65535},
                                           SlideCase{0, 65535, 12345, 12345},
                                           SlideCase{0, 65535, 70000, 65535},
                                           SlideCase{-50, 100, -60, -50},
                                           SlideCase{-50, 100, 75, 75}));

TEST(CWSlide, RaisesEventOnlyOnChange)
{
    CWSlide s;
    s.setRange(0, 65535);
    std::vector<double> seen;
    // Three calls but two events: the repeated 100 raises nothing.
    QObject::connect(&s, &CWSlide::ValueChanged, [&](double v) { seen.push_back(v); });
    s.setValue(100);
    s.setValue(100);
    s.setValue(0);
    EXPECT_EQ(seen, (std::vector<double>{100, 0}));
}

TEST(CWSlide, UserMovesInWholeStepsWithoutNoise)
{
    // Horizontal, so the Right key steps the value up.
    CWSlide s(nullptr, Qt::Horizontal);
    s.setRange(2.0, 25.0);
    s.setIncrement(0.1);
    s.setValue(2.0);
    std::vector<double> seen;
    QObject::connect(&s, &CWSlide::ValueChanged, [&](double v) { seen.push_back(v); });

    for (int i = 0; i < 3; ++i)
        QTest::keyClick(s.slider(), Qt::Key_Right);
    EXPECT_EQ(seen, (std::vector<double>{2.1, 2.2, 2.3}));
    EXPECT_EQ(s.Value(), 2.3);
    // 2 + 14 * 0.1 is 3.4000000000000004 in binary; the slide reports 3.4.
    QTest::keyClick(s.slider(), Qt::Key_PageUp);
    QTest::keyClick(s.slider(), Qt::Key_Right);
    EXPECT_EQ(s.Value(), 3.4);
    EXPECT_EQ(seen.back(), 3.4);

    // End and Home jump to the exact limits, 25 and 2.
    QTest::keyClick(s.slider(), Qt::Key_End);
    EXPECT_EQ(s.Value(), 25.0);
    QTest::keyClick(s.slider(), Qt::Key_Home);
    EXPECT_EQ(s.Value(), 2.0);
}

} // namespace
