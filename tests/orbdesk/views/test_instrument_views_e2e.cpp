// The Aircraft instruments and Self test views against the emulator: the
// angles on both instruments and in the boxes, no rows beside a saving
// Vectors view, the values kept at a stop; the shift command and its effect
// on the counts; one chart point per good reply, none per spoilt one.
#include "common/shell/general.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/ac_instruments.h"
#include "orbdesk/views/self_test.h"
#include "orbdesk/views/vectors.h"
#include "platform/controls/air.h"
#include "platform/controls/cwgraph.h"
#include "platform/qt/clock.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/common/support/sim_sensor.h"
#include "tests/platform_qt/emulator_clock.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orbdesk;

using orbisk::shared;

namespace {

class InstrumentViewsE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        General::GetAppVersion();
        viewtest::sensorOnCom1();
    }
    void TearDown() override
    {
        for (QPointer<QWidget>& w : windows) delete w.data();
        sim.stop();
    }
    template <typename View>
    View* open()
    {
        auto* v = new View;
        windows << v;
        return v;
    }
    // Starts the emulator; the views' waits count only time in which it was idle.
    bool startSim(const std::vector<std::string>& extra = {})
    {
        if (!sim.start(extra)) return false;
        clock.watch(sim.pid());
        return true;
    }
    // Replies to 0x01 the emulator sent: good ones, or those it spoilt.
    int rawReplies(bool spoilt) const
    {
        int n = 0;
        for (const QString& line : sim.log().split('\n'))
            if (line.contains(" tx 01 ") && line.contains("fault checksum") == spoilt) ++n;
        return n;
    }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::EmulatorClock clock;
    orbtest::SimSensor sim{env};
    QList<QPointer<QWidget>> windows;
};

TEST_F(InstrumentViewsE2E, AnglesReachBothInstrumentsUnchangedAndNoRowIsWritten)
{
    // Roll 45, pitch -22.5, yaw -90.
    ASSERT_TRUE(startSim({"--still", "--words", "0x0E=0x2000,0xF000,0xC000"})) << sim.error();

    // Another view saves (idle: the port is the instruments').
    auto* vectors = open<Vectors>();
    const QString file = env.homePath("Data Files/vectors.csv");
    seam.saveAs(file);
    vectors->mnuSave_Click();
    ASSERT_TRUE(vectors->saving());
    shared().WriteIntervalTicks = 0;

    auto* v = open<ACInstruments>();
    v->mnuSample_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->txtYaw->text() == "-90"; }));
    EXPECT_EQ(v->txtPitch->text(), "-22.5");
    EXPECT_EQ(v->txtRoll->text(), "45");
    EXPECT_EQ(v->Air1->Heading(), -90);
    EXPECT_EQ(v->Air2->Heading(), -90);
    EXPECT_EQ(v->Air1->Pitch(), -22.5);
    EXPECT_EQ(v->Air1->Roll(), 45);
    const int before = sim.requests("0E");
    ASSERT_TRUE(orbtest::waitUntil([&] { return sim.requests("0E") >= before + 20; }));

    // Stop keeps the values; another view's file has its header alone.
    v->mnuSample_Click();
    orbtest::runEventLoop(100);
    EXPECT_EQ(v->txtYaw->text(), "-90");
    EXPECT_EQ(v->Air1->Heading(), -90);
    EXPECT_EQ(v->Air2->Heading(), -90);
    EXPECT_EQ(v->Air1->Roll(), 45);
    EXPECT_TRUE(viewtest::dataRows(file).isEmpty());
    EXPECT_EQ(QDir(env.homePath("Data Files")).entryList(QDir::Files), QStringList{"vectors.csv"});

    v->mnuReturn_Click();
    EXPECT_TRUE(vectors->saving());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(InstrumentViewsE2E, ShiftBitsZeroAndTwoSendFiveAndMoveTheCounts)
{
    ASSERT_TRUE(startSim({"--still"})) << sim.error();
    auto* v = open<SelfTest>();
    v->mnuSample_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->txtRawMag1->text().isEmpty(); }));
    v->flushDisplay();
    const int mag = v->txtRawMag1->text().toInt();
    const int acc = v->txtRawAcc1->text().toInt();
    const int rate = v->txtRawAngRate1->text().toInt();

    v->chk0->click();
    v->chk2->click();
    EXPECT_EQ(v->lblSelfTestByte->text(), "5");
    ASSERT_TRUE(orbtest::waitUntil([&] { return sim.log().contains(" rx 27 05\n"); }));
    EXPECT_TRUE(sim.log().contains(" rx 27 01\n"));
    // Gyros 2000 down, field 1500 up, acceleration as it was.
    EXPECT_TRUE(orbtest::waitUntil([&] {
        return v->txtRawMag1->text().toInt() == mag + 1500 && v->txtRawAngRate1->text().toInt() == rate - 2000;
    }));
    EXPECT_EQ(v->txtRawAcc1->text().toInt(), acc);

    // Idle, the boxes take no click and nothing more is sent.
    v->mnuSample_Click();
    v->chk1->click();
    orbtest::runEventLoop(100);
    EXPECT_EQ(sim.log().count(" rx 27 "), 2);
    EXPECT_EQ(v->lblSelfTestByte->text(), "5");
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(InstrumentViewsE2E, EachGoodReplyIsOnePointOfEveryPlotAndASpoiltOneNone)
{
    ASSERT_TRUE(sim.control("fault checksum:3\n"));   // every third reply spoilt
    ASSERT_TRUE(startSim()) << sim.error();
    auto* v = open<SelfTest>();
    v->mnuSample_Click();
    // Past the x axis's end, so the chart scrolls.
    ASSERT_TRUE(orbtest::waitUntil(
        [&] { return !v->CWGraph1->Points(9).isEmpty() && v->CWGraph1->Points(9).back().x() >= 230; }, 15000));

    // The emulator falls silent; every reply it sent has been taken in.
    ASSERT_TRUE(sim.control("fault none\n"));
    orbtest::runEventLoop(300);
    v->mnuSample_Click();
    const int good = rawReplies(false);
    const int spoilt = rawReplies(true);
    EXPECT_GT(spoilt, 50);
    for (int k = 1; k <= 9; ++k) {
        const QVector<QPointF> points = v->CWGraph1->Points(k);
        ASSERT_FALSE(points.isEmpty()) << k;
        EXPECT_EQ(int(points.back().x()) + 1, good) << k;   // x counts from 0
        EXPECT_EQ(points.size(), 201) << k;                 // the 200 wide window and its end
    }
    EXPECT_EQ(v->CWGraph1->XAxisMaximum(), good - 1);

    // A start clears the chart; points again from 0.
    ASSERT_TRUE(sim.control(""));
    v->mnuSample_Click();
    EXPECT_EQ(v->CWGraph1->XAxisMinimum(), 0);
    EXPECT_EQ(v->CWGraph1->XAxisMaximum(), 200);
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->CWGraph1->PointCount(1) >= 3; }));
    EXPECT_EQ(v->CWGraph1->Points(1).front().x(), 0);
    v->mnuSample_Click();
    EXPECT_TRUE(seam.boxes().isEmpty());
}

} // namespace
