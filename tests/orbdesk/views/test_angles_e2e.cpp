// The Euler angles view against the emulator: the dials and their boxes in
// both modes, what a start disables, the stop, and the rows of each mode.
#include "common/shell/shared_state.h"
#include "orbdesk/views/angles.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwknob.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>

using namespace orbdesk;

using orbisk::shared;

namespace {

class AnglesE2E : public viewtest::SimViewTest {
protected:
    void TearDown() override
    {
        delete view.data();
        SimViewTest::TearDown();
    }
    static QStringList shown(Angles* v) { return texts({v->txtPitch, v->txtYaw, v->txtRoll}); }

    QPointer<Angles> view = new Angles;
};

// Roll, pitch, yaw as the reply carries them.
const char* const Words = "words 0x0E 0x8000 0x0800 0x7FFF\nwords 0x0D 0x1800 0xF800 0x8000\n";

TEST_F(AnglesE2E, DialBoxesShowTheAnglesAndAStopShowsZero)
{
    const struct {
        int mode;
        QStringList pitchYawRoll;
        double rollValue;
    } cases[] = {{0, {"11.2", "180", "-180"}, -180}, {1, {"-11.2", "-180", "33.8"}, 33.8}};
    control(Words);
    Angles* v = view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QAction* item = v->modeItem(c.mode);
        QAction* other = v->modeItem(1 - c.mode);
        v->sampleClick(c.mode);
        ASSERT_TRUE(orbtest::waitUntil([&] { return shown(v) == c.pitchYawRoll; }));
        EXPECT_TRUE(v->modeIndicator(c.mode)->Value());
        EXPECT_TRUE(item->isChecked());
        EXPECT_FALSE(other->isEnabled());
        EXPECT_FALSE(v->mnuSave->isEnabled());
        for (QGroupBox* f : {v->fraPitch, v->fraRoll, v->fraYaw, v->fraCapturing})
            EXPECT_TRUE(f->isEnabled()) << f->objectName().toStdString();
        EXPECT_DOUBLE_EQ(v->dialRoll->Value(), c.rollValue);
        EXPECT_LE(std::abs(v->dialRoll->PointerValue()), 179.99);

        v->sampleClick(c.mode);
        EXPECT_EQ(shown(v), QStringList({"0", "0", "0"}));
        for (CWKnob* d : {v->dialPitch, v->dialYaw, v->dialRoll}) EXPECT_EQ(d->Value(), 0);
        EXPECT_TRUE(other->isEnabled());
        EXPECT_TRUE(v->mnuSave->isEnabled());
    }
    // The boxes are the dials' own: any value set on a dial shows.
    v->dialPitch->setValue(12.25);
    EXPECT_EQ(v->txtPitch->text(), "12.25");
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(AnglesE2E, RowsArePitchYawRollWithTheTicksOfTheReplyingMode)
{
    Angles* v = view;
    const QString path = startSaving(v, "angles.csv");

    // Each mode's rows carry its own ticks: the other group's differ.
    const struct {
        int mode;
        const char* ticks;
        QString row;   // after the time column
    } runs[] = {{0, "1000", " 11.2, 180,-180, 1000"}, {1, "40000", "-11.2,-180, 33.8, 40000"}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.mode);
        control(std::string(Words) + "ticks " + r.ticks + "\n");
        for (const QString& row : runRows(v, r.mode, path))
            EXPECT_EQ(row.section(',', 1), r.row) << row.toStdString();
    }
    const QStringList lines = QString::fromLatin1(viewtest::readFile(path)).split("\r\n");
    EXPECT_EQ(lines.value(3), "Angles");
    EXPECT_EQ(lines.value(4), "Time(Seconds),Pitch,Yaw,Roll,TimerTicks");
    EXPECT_TRUE(seam.boxes().isEmpty());
}

} // namespace
