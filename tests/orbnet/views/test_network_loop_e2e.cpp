// The sampling loop as orbnet's windows meet it, against the emulator playing
// nodes 1 and 4: a start refused beside a saving window, lost rows, an idle
// capture on a held port, the warning's room, and the node marks with the
// display. The loop's own rules are tested once, in tests/common.
#include "common/shell/communication.h"
#include "orbnet/temperature/network_temperature.h"
#include "orbnet/views/network_angles.h"
#include "orbnet/views/network_matrices.h"
#include "orbnet/views/network_quaternions.h"
#include "orbnet/views/network_sensor_bits.h"
#include "orbnet/views/network_vectors.h"
#include "orbnet/views/quat_vectors.h"
#include "platform/controls/cwbutton.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "tests/orbnet/views/network_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPointer>
#include <functional>

using orbnet::NetworkAngles;
using viewtest::dataRows;
using viewtest::rowTimes;
using namespace orbnet;

namespace {

class NetworkLoopTest : public viewtest::NetworkViewTest {
protected:
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        orbnet::NetworkState& n = orbnet::network();
        for (int a : {1, 4}) n.Nodes.GyroGainScales[a] = n.Nodes.AccelGainScales[a] = n.Nodes.MagGainScales[a] = 1;
        control("words 0x0E 0x0800 0x1000 0x2000\nwords 0x0D 0x0800 0x1000 0x2000\nwords 0x02 1 2 3 4 5 6 7 8 9\n");
    }
};

// A window whose start is refused (the saving window holds the port) changes
// nothing of the saving window: its rows stay whole and its time column keeps
// counting from its own start.
TEST_F(NetworkLoopTest, RefusedStartBesideASavingWindowLeavesItsRowsAndTimeAlone)
{
    NetworkAngles* saving = open<NetworkAngles>();
    const QString path = save(saving, "angles.csv");
    saving->mnuSampleGyro_Click();
    // Long enough that a time column starting again would show.
    ASSERT_TRUE(orbtest::waitUntil(
        [&] { return !dataRows(path).isEmpty() && rowTimes(dataRows(path)).last() >= 0.5; }));
    auto* refused = open<orbnet::NetworkVectors>();
    refused->mnuSampleGyro_Click();
    ASSERT_EQ(seam.boxes().size(), 1) << seam.prompts().join('|').toStdString();
    EXPECT_FALSE(refused->MSComm1->PortOpen());
    const int before = dataRows(path).size();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= before + 5; }));
    refused->mnuSampleGyro_Click();
    saving->mnuSampleGyro_Click();

    const QStringList rows = dataRows(path);
    const QList<double> t = rowTimes(rows);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].split(',').size(), 9) << rows[i].toStdString();
        if (i > 0) { EXPECT_GE(t[i], t[i - 1]) << rows[i - 1].toStdString() << " then " << rows[i].toStdString(); }
    }
}

// A row that cannot be written is lost and saving goes on: the first loss is
// reported, the next ones counted in the window, until a row is written again.
TEST_F(NetworkLoopTest, LostRowsAreReportedOnceCountedAndTriedAgain)
{
    NetworkAngles* v = open<NetworkAngles>();
    const QString folder = dataPath("full");
    ASSERT_TRUE(QDir().mkpath(folder));
    seam.saveAs(folder + "/rows.csv");
    v->mnuSave_Click();
    ASSERT_TRUE(v->saving());
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(folder + "/rows.csv").size() >= 1; }));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->lostRows() >= 3; }));
    EXPECT_EQ(seam.boxes().size(), 1) << seam.prompts().join('|').toStdString();
    EXPECT_TRUE(env().errorLog().contains("Source: WriteToFile\r\n"));
    EXPECT_FALSE(v->lblLostRows->isHidden());
    EXPECT_TRUE(v->lblLostRows->text().endsWith("rows not saved to the data file"))
        << v->lblLostRows->text().toStdString();
    EXPECT_TRUE(v->saving());

    // The folder is back: rows go on (in the file begun again) and the loss
    // is not reported again.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->lostRows() == 0; }));
    EXPECT_TRUE(v->lblLostRows->isHidden());
    v->mnuSampleGyro_Click();
    int errorBoxes = 0;
    for (const orbtest::ShownBox& box : seam.boxes()) errorBoxes += box.icon != orbisk::MsgBoxIcon::Information;
    EXPECT_EQ(errorBoxes, 1) << seam.prompts().join('|').toStdString();
}

// A port held elsewhere is reported once per outage by an idle Capture Bias
// too, however often its own watchdog retries; a stop by the user ends the
// outage, so the next start reports its own.
TEST_F(NetworkLoopTest, HeldPortIsReportedOncePerOutageByAnIdleCapture)
{
    auto holder = std::make_unique<MSComm>();
    Communication::OpenCommPortOrThrow(*holder);
    NetworkAngles* v = open<NetworkAngles>();
    v->mnuCaptureBias_Click();
    ASSERT_EQ(seam.boxes().size(), 1) << seam.prompts().join('|').toStdString();
    EXPECT_FALSE(v->lblWarning->isHidden());
    for (int i = 0; i < 3; ++i) {
        v->loop().setLastReplyTime(QDateTime());
        v->TimerSamplingBias_Timer();
    }
    EXPECT_EQ(seam.boxes().size(), 1) << seam.prompts().join('|').toStdString();

    // The user stops and starts again: a new outage, reported once more.
    v->mnuCaptureBias_Click();
    v->mnuCaptureBias_Click();
    EXPECT_EQ(seam.boxes().size(), 2) << seam.prompts().join('|').toStdString();

    holder.reset();
    const int before = requests("61");
    v->loop().setLastReplyTime(QDateTime());
    v->TimerSamplingBias_Timer();
    EXPECT_TRUE(waitRequests("61", before, 1));
    EXPECT_EQ(seam.boxes().size(), 2);
    v->close();
}

// The warning comes and goes without moving anything: every window keeps
// its room.
TEST_F(NetworkLoopTest, WarningKeepsItsRoomInEveryWindow)
{
    const std::vector<std::function<QWidget*()>> windows = {
        [&] { return open<NetworkAngles>(); },           [&] { return open<orbnet::NetworkVectors>(); },
        [&] { return open<orbnet::NetworkQuaternions>(); }, [&] { return open<orbnet::NetworkMatrices>(); },
        [&] { return open<orbnet::NetworkSensorBits>(); },  [&] { return open<orbnet::QuatVectors>(); },
        [] { return new NetworkGetTemperature; },
    };
    for (const auto& make : windows) {
        QPointer<QWidget> v = make();
        SCOPED_TRACE(v->objectName().toStdString());
        auto* warning = v->findChild<QLabel*>(QStringLiteral("lblWarning"));
        ASSERT_NE(warning, nullptr);
        v->show();
        ASSERT_TRUE(warning->isHidden());
        const QSize hidden = v->sizeHint();
        warning->show();
        EXPECT_EQ(v->sizeHint(), hidden);
        v->close();
        delete v.data();
    }
}

// The node marks and the light move with the display, together, as the last
// reply left them; a stop resets them at once, and what was waiting to be
// drawn when it came is never drawn after it, not even by the next run.
TEST_F(NetworkLoopTest, MarksAndLightFollowTheDisplayAndAStopLeavesNothingOfItsRun)
{
    NetworkAngles* v = open<NetworkAngles>();
    v->setDisplayInterval(60000);
    v->Option1[4]->click();
    const QString path = save(v, "marks.csv");
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 3; }));
    v->flushDisplay();
    EXPECT_TRUE(v->greenNode() == 1 || v->greenNode() == 4) << v->greenNode();
    EXPECT_TRUE(v->LEDGyro->Value());
    EXPECT_EQ(v->txtGyroPitch->text(), "22.5");

    // Node 4's values wait to be drawn when the stop comes.
    const int rows = dataRows(path).size();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() > rows; }));
    v->mnuSampleGyro_Click();
    v->flushDisplay();
    EXPECT_EQ(v->greenNode(), 0);
    EXPECT_FALSE(v->LEDGyro->Value());
    EXPECT_TRUE(v->txtGyroPitch->text().isEmpty());

    // The next run hears only node 1: node 1 is marked and lit, and node 4's
    // boxes stay empty rather than showing the run before.
    control("fault 4:none\n");
    const int asked = requests("E4");
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(waitRequests("E4", asked, 1));
    v->flushDisplay();
    EXPECT_EQ(v->greenNode(), 1);
    EXPECT_TRUE(v->LEDGyro->Value());
    EXPECT_TRUE(v->txtGyroPitch->text().isEmpty()) << v->txtGyroPitch->text().toStdString();
    v->mnuSampleGyro_Click();
}

} // namespace
