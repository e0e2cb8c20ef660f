#include "platform/controls/air.h"
#include "platform/controls/cwbutton.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>
#include <vector>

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

TEST(Air, AttitudeKeepsValuesAsSet)
{
    Air air(Air::AttitudeInstrument);
    air.setPitch(-30.5);
    air.setRoll(180.0);
    air.setHeading(-90.0);
    EXPECT_EQ(air.Pitch(), -30.5);
    EXPECT_EQ(air.Roll(), 180.0);
    EXPECT_EQ(air.Heading(), -90.0);
    EXPECT_DOUBLE_EQ(air.ShownHeading(), 270.0);
}

enum Side { SkySide, GroundSide };

bool looksLike(const QColor& c, Side side)
{
    return side == SkySide ? c.blue() > c.red() + 40 : c.red() > c.blue() + 40;
}

// Points of a 200 x 200 attitude instrument (centre 100, 100; 2.45 pixels a
// degree of pitch), clear of the aircraft symbol and the ladder.
struct AttitudeCase {
    const char* what;
    double pitch, roll;
    int x, y;
    Side expected;
};

TEST(Air, AttitudeDrawsTheHorizonAsThePilotSeesIt)
{
    const AttitudeCase cases[] = {
        {"level: sky above", 0, 0, 160, 80, SkySide},
        {"level: ground below", 0, 0, 160, 120, GroundSide},
        // Right wing down: the horizon's right end rises, its left end sinks.
        {"right wing down: ground on the right above the middle", 0, 30, 160, 88, GroundSide},
        {"right wing down: sky on the left below the middle", 0, 30, 40, 112, SkySide},
        {"left wing down: sky on the right below the middle", 0, -30, 160, 112, SkySide},
        {"left wing down: ground on the left above the middle", 0, -30, 40, 88, GroundSide},
        // Nose up: the horizon sinks, sky comes below the middle.
        {"nose up", 10, 0, 170, 112, SkySide},
        {"nose down", -10, 0, 170, 88, GroundSide},
        {"upside down", 0, 180, 160, 120, SkySide},
    };
    Air air(Air::AttitudeInstrument);
    air.resize(200, 200);
    for (const AttitudeCase& c : cases) {
        air.setPitch(c.pitch);
        air.setRoll(c.roll);
        const QColor seen = air.grab().toImage().pixelColor(c.x, c.y);
        EXPECT_TRUE(looksLike(seen, c.expected)) << c.what << ": " << seen.name().toStdString();
    }
}

// Red pixels (the card's N) in a 31 x 31 square around (x, y).
int redAround(const QImage& img, int x, int y)
{
    int n = 0;
    for (int j = y - 15; j <= y + 15; ++j)
        for (int i = x - 15; i <= x + 15; ++i) {
            const QColor c = img.pixelColor(i, j);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
        }
    return n;
}

TEST(Air, HeadingCardTurnsTheHeadingToTheTop)
{
    // Where the N of the card stands: under the lubber line at 0, on the
    // right when the nose points west (-90), on the left when it points east.
    const struct {
        double heading;
        int x, y;
    } cases[] = {{0, 100, 34}, {-90, 166, 100}, {90, 34, 100}, {180, 100, 166}, {-180, 100, 166}};
    Air air(Air::HeadingInstrument);
    air.resize(200, 200);
    for (const auto& c : cases) {
        air.setHeading(c.heading);
        const QImage img = air.grab().toImage();
        EXPECT_GT(redAround(img, c.x, c.y), 5) << c.heading;
        // Nowhere else.
        EXPECT_EQ(redAround(img, 200 - c.x, 200 - c.y), 0) << c.heading;
    }
}

// The heading read-outs are kept as pictures by text: a heading shown again,
// also after a resize, looks as on a dial that shows it first.
TEST(Air, ReadOutShowsAHeadingAgainAsFirstDrawn)
{
    for (Air::Instrument kind : {Air::AttitudeInstrument, Air::HeadingInstrument}) {
        Air air(kind);
        air.resize(200, 200);
        for (double h : {10.0, 20.0, 10.0}) {
            air.setHeading(h);
            air.grab();
        }
        air.resize(260, 260);
        for (double h : {20.0, 10.0}) {
            air.setHeading(h);
            air.grab();
        }
        Air fresh(kind);
        fresh.resize(260, 260);
        fresh.setHeading(10);
        EXPECT_EQ(air.grab().toImage(), fresh.grab().toImage()) << (kind == Air::AttitudeInstrument ? "attitude" : "heading");
    }
}

// What the window shows: the parent does not paint under an opaque child
// there, as it does in grab().
QImage onScreen(QWidget& window)
{
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}

// The dials keep pictures of what does not move; a resize or a move must
// not leave a stale one behind, and what shows around the dial is the
// parent's own painting.
TEST(Air, PicturesFollowResizeAndMoveAndShowTheParentAround)
{
    QGroupBox group(QStringLiteral("Heading"));
    group.resize(400, 400);
    auto* air = new Air(Air::HeadingInstrument, &group);
    air->setGeometry(20, 30, 200, 200);
    air->setHeading(0);
    group.show();
    const QColor inside = onScreen(group).pixelColor(390, 390);
    const struct {
        QRect geometry;
        int nx, ny;   // where the N stands, in the group box
    } cases[] = {{{20, 30, 200, 200}, 120, 64}, {{20, 30, 300, 300}, 170, 81}, {{60, 40, 300, 300}, 210, 91}};
    for (const auto& c : cases) {
        air->setGeometry(c.geometry);
        const QImage img = onScreen(group);
        EXPECT_GT(redAround(img, c.nx, c.ny), 5) << c.geometry.width() << " at " << c.geometry.x();
        // A corner of the dial's square, outside the case.
        const QColor corner = img.pixelColor(c.geometry.x() + 1, c.geometry.bottom() - 1);
        EXPECT_EQ(corner, inside) << corner.name().toStdString() << " against " << inside.name().toStdString();
    }
}

// A change of value repaints only the dial, from its pictures: what the
// window then shows must be what a dial drawn whole with the last values
// shows, at sizes whose centre falls on a whole and on a half pixel, the
// smallest dial among them.
struct DialValues {
    double pitch, roll, heading;
};

// A dial in a window, shown with the first values, then given each of the
// next ones and drawn after each; what the window shows at the end.
QImage dialAfter(Air::Instrument kind, QSize size, const std::vector<DialValues>& values)
{
    QWidget host;
    host.resize(size + QSize(40, 40));
    auto* air = new Air(kind, &host);
    air->setGeometry(QRect(QPoint(20, 20), size));
    for (std::size_t i = 0; i < values.size(); ++i) {
        air->setPitch(values[i].pitch);
        air->setRoll(values[i].roll);
        air->setHeading(values[i].heading);
        if (i == 0)
            host.show();
        onScreen(host);
    }
    return onScreen(host);
}

TEST(Air, ARepaintOfTheDialLeavesNothingOfTheLastValues)
{
    const struct {
        Air::Instrument kind;
        QSize size;
    } cases[] = {{Air::AttitudeInstrument, {200, 200}}, {Air::AttitudeInstrument, {257, 181}},
                 {Air::AttitudeInstrument, {120, 120}}, {Air::HeadingInstrument, {200, 200}},
                 {Air::HeadingInstrument, {257, 181}}, {Air::HeadingInstrument, {120, 120}}};
    const std::vector<DialValues> steps = {{0, 0, 0}, {35, -20, 93.5}, {-62, 170, 271}, {12.5, 33.3, 359.6}};
    for (const auto& c : cases)
        EXPECT_EQ(dialAfter(c.kind, c.size, steps), dialAfter(c.kind, c.size, {steps.back()}))
            << (c.kind == Air::AttitudeInstrument ? "attitude " : "heading ") << c.size.width() << "x"
            << c.size.height();
}

} // namespace
