/*
 * Tests for CWKnob, whose Value() keeps exactly what setValue was given while PointerValue(),
 * where the pointer is drawn, stays within the scale set by setRange. Every setValue raises
 * ValueChanged with a pointer index and the value, even when the value repeats. A change made on
 * the inner dial() is reported in the same way and becomes Value(). On the screen, the dial must
 * let its group box show around it after moves and resizes.
 */
#include "platform/controls/cwknob.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QScreen>
#include <QVBoxLayout>
#include <qwt_dial.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Records every ValueChanged emission in arrival order; each test makes it after setRange, so only
// the calls that follow are counted.
struct KnobEvents {
    std::vector<std::pair<int, double>> seen;
    explicit KnobEvents(CWKnob& k)
    {
        // The lambda captures this, so the recorder must stay in place while the knob can still
        // emit.
        QObject::connect(&k, &CWKnob::ValueChanged,
                         [this](int pointer, double v) { seen.emplace_back(pointer, v); });
    }
};

struct KnobCase {
    // set is the value given to setValue, and pointer is where PointerValue() is expected to land
    // for it.
    double min, max, set, pointer;
};

class KnobKeepsValue : public ::testing::TestWithParam<KnobCase> {};

TEST_P(KnobKeepsValue, ReportsValueAsSetAndPointerWithinScale)
{
    const KnobCase c = GetParam();
    CWKnob knob;
    knob.setRange(c.min, c.max);
    KnobEvents ev(knob);

    knob.setValue(c.set);

    EXPECT_EQ(knob.Value(), c.set);
    // Near rather than equal, since the pointer position is read back from the dial's scale.
    EXPECT_NEAR(knob.PointerValue(), c.pointer, 1e-9);
    ASSERT_EQ(ev.seen.size(), 1u);
    // The first member of each pair is the pointer index, 0 for this single-pointer knob.
    EXPECT_EQ(ev.seen[0].first, 0);
    EXPECT_EQ(ev.seen[0].second, c.set);
}

// Out-of-scale sets keep their value but pin the pointer to the nearer end: 180 on ±179.99 draws
// at 179.99, and -100 on ±90 draws at -90; values inside the scale draw where they are.
INSTANTIATE_TEST_SUITE_P(Scales, KnobKeepsValue,
                         ::testing::Values(KnobCase{-179.99, 179.99, 180.0, 179.99},
                                           KnobCase{-179.99, 179.99, -180.0, -179.99},
                                           KnobCase{-179.99, 179.99, 11.2, 11.2},
                                           KnobCase{-90.0, 90.0, -100.0, -90.0},
                                           KnobCase{-90.0, 90.0, 45.5, 45.5}));

TEST(CWKnob, RaisesEventOnEverySetEvenWhenUnchanged)
{
    CWKnob knob;
    knob.setRange(-179.99, 179.99);
    KnobEvents ev(knob);

    knob.setValue(180.0);
    knob.setValue(180.0);
    knob.setValue(0.0);
    knob.setValue(0.0);

    // Four events, one for each call, including the two repeats.
    const std::vector<std::pair<int, double>> want{{0, 180.0}, {0, 180.0}, {0, 0.0}, {0, 0.0}};
    EXPECT_EQ(ev.seen, want);
    EXPECT_EQ(knob.Value(), 0.0);
}

TEST(CWKnob, NarrowingTheScaleKeepsTheValue)
{
    CWKnob knob;
    knob.setRange(-179.99, 179.99);
    knob.setValue(120.0);
    // After narrowing, 120 stays the value while the pointer stops at the new maximum, 90.
    knob.setRange(-90.0, 90.0);
    EXPECT_EQ(knob.Value(), 120.0);
    EXPECT_NEAR(knob.PointerValue(), 90.0, 1e-9);
}

TEST(CWKnob, UserTurnIsReportedOnceAndBecomesTheValue)
{
    CWKnob knob;
    knob.setRange(-90.0, 90.0);
    knob.setReadOnly(false);
    KnobEvents ev(knob);

    // The change comes from the dial, not the knob's setValue, so this checks that the knob adopts
    // it as Value() and reports it once.
    knob.dial()->setValue(30.0); // as a turn of the pointer does

    EXPECT_EQ(knob.Value(), 30.0);
    ASSERT_EQ(ev.seen.size(), 1u);
    EXPECT_EQ(ev.seen[0].second, 30.0);
}

// The dial is opaque over a picture of what is behind it: around the dial
// the window must still show the group box it sits in, also after it
// moved or grew.
TEST(CWKnob, ShowsTheGroupBoxAroundTheDialWherever)
{
    QWidget window;
    window.resize(400, 400);
    auto* group = new QGroupBox(QStringLiteral("Pitch"), &window);
    auto* knob = new CWKnob(group);
    (new QVBoxLayout(group))->addWidget(knob);
    window.show();
    // A first placement, a move, then a move with growth; setValue with each x gives the dial a
    // new value to draw each time.
    for (const QRect& geometry : {QRect(10, 10, 200, 200), QRect(120, 80, 200, 200), QRect(120, 80, 260, 300)}) {
        group->setGeometry(geometry);
        knob->setValue(geometry.x());
        QCoreApplication::processEvents();
        // Taken from the screen, as the window shows it, rather than rendered with grab().
        const QImage img = window.screen()->grabWindow(window.winId()).toImage();
        // A corner of the dial's square and a point of the group box beside the knob.
        const QPoint dial = knob->dial()->mapTo(&window, QPoint(1, knob->dial()->height() - 2));
        // Near the bottom edge of the group box, inside it, away from the dial.
        const QPoint beside = group->mapTo(&window, QPoint(group->width() / 2, group->height() - 4));
        EXPECT_EQ(img.pixelColor(dial), img.pixelColor(beside))
            << img.pixelColor(dial).name().toStdString() << " at the dial, " << img.pixelColor(beside).name().toStdString()
            << " beside it, group box at " << geometry.x() << "," << geometry.y();
    }
}

} // namespace
