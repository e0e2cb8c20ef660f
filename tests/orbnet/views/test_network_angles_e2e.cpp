// The network polling skeleton and NetworkAngles against the emulator playing
// nodes 1 and 4 (pacing off, still, ticks frozen).
#include "common/shell/communication.h"
#include "common/shell/shared_state.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/network_main.h"
#include "orbnet/node_boxes.h"
#include "orbnet/views/network_angles.h"
#include "orbnet/views/register_network_views.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwknob.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>

using orbisk::shared;
using orbnet::network;
using orbnet::NetworkAngles;
using viewtest::dataRows;
using namespace orbnet;

namespace {

class NetworkAnglesTest : public viewtest::SimViewTest {
protected:
    static void SetUpTestSuite() { SetUpSuiteWith({"--network", "1,4"}); }

    void SetUp() override
    {
        SimViewTest::SetUp();
        shared().CurrentCommSettings = "38400,m,8,1";
        orbnet::resetNetwork();
        orbnet::NetworkState& n = network();
        n.ActiveNodes = orbnet::NodeList({1, 4});
        n.Nodes.SerialNumbers[1] = 2101;
        n.Nodes.SerialNumbers[4] = 2104;
        for (int a : {1, 4}) {
            n.Nodes.GyroGainScales[a] = 1;
            n.Nodes.AccelGainScales[a] = 1;
            n.Nodes.MagGainScales[a] = 1;
        }
        // Roll 11.25 -> 11.2, pitch 22.5, yaw 45 in both modes.
        control("words 0x0E 0x0800 0x1000 0x2000\nwords 0x0D 0x0800 0x1000 0x2000\n");
    }

    void TearDown() override
    {
        for (QPointer<NetworkAngles>& v : views)
            if (v) {
                v->close();
                delete v.data();
            }
        SimViewTest::TearDown();
    }

    NetworkAngles* open()
    {
        auto* v = new NetworkAngles;
        views << v;
        return v;
    }

    QString save(NetworkAngles* v, const QString& name)
    {
        const QString path = dataPath(name);
        seam.saveAs(path);
        v->mnuSave_Click();
        EXPECT_TRUE(v->saving());
        return path;
    }

    static bool wholeRows(const QStringList& rows)
    {
        for (const QString& r : rows)
            if (r.split(',').size() != 9) return false;
        return true;
    }

    QList<QPointer<NetworkAngles>> views;
};

TEST_F(NetworkAnglesTest, SavingGyroStabilizedAnglesWritesOneRowPerPassInPitchYawRollTicksOrder)
{
    // Node 4 answers words and ticks of its own: roll -11.25, pitch 5.625,
    // yaw -45.
    control("words 0x0E 0x0800 0x1000 0x2000\nwords 4:0x0E 0xF800 0x0400 0xE000\nticks 1000\nticks 4:2000\n");
    NetworkAngles* v = open();
    const QString path = save(v, "angles.csv");
    const int from = requestOrder().size();
    QElapsedTimer t;
    t.start();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return t.elapsed() >= 1000 && dataRows(path).size() >= 3; }, 5000));
    // The node that answered last is green, the other black; the selected
    // node 1's values are in the gyro boxes and on the dials.
    EXPECT_TRUE(v->greenNode() == 1 || v->greenNode() == 4);
    EXPECT_EQ(v->txtGyroPitch->text(), "22.5");
    EXPECT_EQ(v->txtGyroYaw->text(), "45");
    EXPECT_EQ(v->txtGyroRoll->text(), "11.2");
    EXPECT_DOUBLE_EQ(v->dialPitch->Value(), 22.5);
    EXPECT_DOUBLE_EQ(v->dialRoll->Value(), 11.2);
    EXPECT_DOUBLE_EQ(v->dialYaw->Value(), 45);
    EXPECT_TRUE(v->LEDGyro->Value());
    EXPECT_FALSE(v->mnuSave->isEnabled());
    EXPECT_FALSE(v->mnuSampleInstant->isEnabled());
    EXPECT_FALSE(v->fraInstant->isEnabled());
    v->mnuSampleGyro_Click();

    const QStringList rows = dataRows(path);
    ASSERT_GE(rows.size(), 3);
    for (const QString& r : rows) {
        const QStringList f = r.split(',');
        ASSERT_EQ(f.size(), 9) << r.toStdString();
        EXPECT_EQ(f.mid(1, 4), (QStringList{"22.5", "45", "11.2", "1000"})) << r.toStdString();
        EXPECT_EQ(f.mid(5, 4), (QStringList{"5.6", "-45", "-11.2", "2000"})) << r.toStdString();
    }
    const QStringList head = QString::fromLatin1(viewtest::readFile(path)).split("\r\n").mid(1, 4);
    EXPECT_EQ(head[0], "Nodes in Network: 2101 0 0 2104 0 0 0 0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(head[1], "Euler Angles");
    EXPECT_EQ(head[3], "Time(Seconds),Pitch,Yaw,Roll,Ticks");

    const QStringList sent = sentSince(from);
    ASSERT_GE(sent.size(), 6);
    for (int i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], i % 2 == 0 ? "E1" : "E4") << i;

    // The stop empties every box, turns the dials to 0 and blackens the boxes.
    for (int m : {0, 1})
        EXPECT_TRUE(allEmpty(v->modeBoxes(m)));
    EXPECT_DOUBLE_EQ(v->dialPitch->Value(), 0);
    EXPECT_DOUBLE_EQ(v->dialYaw->Value(), 0);
    EXPECT_EQ(v->greenNode(), 0);
    EXPECT_TRUE(v->mnuSave->isEnabled());
    EXPECT_TRUE(v->fraInstant->isEnabled());
    EXPECT_FALSE(v->MSComm1->PortOpen());
}

TEST_F(NetworkAnglesTest, InstantaneousShowsTheSelectedNodeOnTheSameDials)
{
    NetworkAngles* v = open();
    v->Option1[4]->click();
    EXPECT_EQ(v->selectedIndex(), 2);
    const int from = requestOrder().size();
    v->mnuSampleInstant_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->txtInstantPitch->text() == "22.5"; }));
    ASSERT_TRUE(waitRequests("D4", 0, 2));
    v->mnuSampleInstant_Click();
    EXPECT_DOUBLE_EQ(v->dialPitch->Value(), 0);
    EXPECT_TRUE(v->txtGyroPitch->text().isEmpty());
    EXPECT_EQ(sentSince(from).mid(0, 2), (QStringList{"D1", "D4"}));
}

TEST_F(NetworkAnglesTest, BadChecksumFromNode4IsAskedAgainAndRowsStayWhole)
{
    control("words 0x0E 0x0800 0x1000 0x2000\nfault 4:checksum:3\n");
    NetworkAngles* v = open();
    const QString path = save(v, "checksum.csv");
    const int from = requestOrder().size();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 6; }));
    v->mnuSampleGyro_Click();
    EXPECT_TRUE(wholeRows(dataRows(path)));
    const QString sent = sentSince(from).join(' ');
    EXPECT_TRUE(sent.contains("E4 E4 E1")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("E1 E1"));
}

TEST_F(NetworkAnglesTest, SilentNode4ShowsTheWarningAndRestartsThePassWithoutHalfRows)
{
    NetworkAngles* v = open();
    const QString path = save(v, "silent.csv");
    v->TimerSamplingGyro->setInterval(200);   // the silence rule, not the period, is under test
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 2; }));
    control("words 0x0E 0x0800 0x1000 0x2000\nfault 4:none\n");
    const int rowsBefore = dataRows(path).size();
    const int from = requestOrder().size();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->lblWarning->isHidden(); }, 8000));
    // The restart polls node 1 again from the start of the pass.
    ASSERT_TRUE(orbtest::waitUntil([&] { return sentSince(from).contains("E1"); }, 10000))
        << sentSince(from).join(' ').toStdString() << seam.prompts().join('|').toStdString();
    EXPECT_TRUE(v->mnuSampleGyro->isChecked());
    EXPECT_LE(dataRows(path).size(), rowsBefore + 1);   // a pass may have been completing
    control("words 0x0E 0x0800 0x1000 0x2000\n");
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= rowsBefore + 3; }, 8000));
    EXPECT_TRUE(orbtest::waitUntil([&] { return v->lblWarning->isHidden(); }));
    v->mnuSampleGyro_Click();
    EXPECT_TRUE(wholeRows(dataRows(path)));
}

TEST_F(NetworkAnglesTest, CaptureBiasWhileIdleAsksEveryNodeAndFreesThePort)
{
    NetworkAngles* v = open();
    const int from = requestOrder().size();
    v->mnuCaptureBias_Click();
    EXPECT_TRUE(v->mnuCaptureBias->isChecked());
    EXPECT_FALSE(v->mnuSave->isEnabled());
    EXPECT_FALSE(v->mnuSampleGyro->isEnabled());
    EXPECT_FALSE(v->fraBias->isEnabled());
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->mnuCaptureBias->isChecked(); }));
    EXPECT_EQ(sentSince(from), (QStringList{"61", "64"}));
    EXPECT_FALSE(v->MSCommBias->PortOpen());
    EXPECT_TRUE(v->mnuSave->isEnabled());
    EXPECT_TRUE(v->mnuSampleGyro->isEnabled());
    EXPECT_TRUE(v->mnuSampleInstant->isEnabled());
    EXPECT_TRUE(v->fraGyro->isEnabled());
    EXPECT_TRUE(v->fraBias->isEnabled());
    EXPECT_FALSE(v->LEDBias->Value());
    EXPECT_TRUE(v->txtBiasTicks->text().isEmpty());
    EXPECT_EQ(v->networkMode(), "BiasBoth");
    // The port is free for another control.
    MSComm other;
    Communication::OpenCommPortOrThrow(other);
    EXPECT_TRUE(other.PortOpen());
}

TEST_F(NetworkAnglesTest, CaptureBiasDuringSamplingResumesPollingWithTheViewsOwnRequest)
{
    NetworkAngles* v = open();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(waitRequests("E4", requests("E4"), 2));
    const int from = requestOrder().size();
    v->mnuCaptureBias_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->mnuCaptureBias->isChecked(); }));
    ASSERT_TRUE(orbtest::waitUntil([&] { return sentSince(from).count("E4") >= 1; }));
    EXPECT_EQ(v->networkMode(), "Poll");
    EXPECT_TRUE(v->LEDBias->Value());
    // A late sampling reply read as a bias reply asks the same node again:
    // repeats of a bias request are folded.
    QStringList sent;
    for (const QString& b : sentSince(from))
        if (sent.isEmpty() || b != sent.last() || !b.startsWith('6')) sent << b;
    const int bias = sent.indexOf("61");
    ASSERT_GE(bias, 0);
    EXPECT_EQ(sent.mid(bias, 3), (QStringList{"61", "64", "E1"})) << sentSince(from).join(' ').toStdString();
    v->mnuSampleGyro_Click();
}

// A bias reply with a bad checksum, or a byte too many (its rest thrown away
// with it), is asked again of the same node; the pass then goes on. So on
// the idle port and on a sampling port alike, where sampling then resumes.
TEST_F(NetworkAnglesTest, BadBiasReplyIsAskedAgainOfTheSameNode)
{
    NetworkAngles* v = open();
    for (const bool sampling : {false, true}) {
        for (const char* fault : {"checksum", "extra"}) {
            SCOPED_TRACE(std::string(sampling ? "sampling, " : "idle, ") + fault);
            if (sampling) {
                v->mnuSampleGyro_Click();
                ASSERT_TRUE(waitRequests("E4", requests("E4"), 1));
            }
            control(std::string("fault 1:") + fault + ":2@6\n");
            const int from = requestOrder().size();
            for (int i = 0; i < 2; ++i) {
                v->mnuCaptureBias_Click();
                ASSERT_TRUE(orbtest::waitUntil([&] { return !v->mnuCaptureBias->isChecked(); }))
                    << sentSince(from).join(' ').toStdString() << " " << v->txtBiasTicks->text().toStdString();
            }
            // A late sampling reply read as a bias reply asks node 1 again too.
            const QString sent = sentSince(from, 'E').join(' ');
            EXPECT_TRUE(QRegularExpression("61 61( 61)* 64").match(sent).hasMatch()) << sent.toStdString();
            if (sampling) {
                EXPECT_EQ(v->networkMode(), "Poll");
                ASSERT_TRUE(waitRequests("E4", requests("E4"), 1));
                v->mnuSampleGyro_Click();
            }
        }
    }
}

TEST_F(NetworkAnglesTest, SecondClickAbortsTheCaptureAtOnce)
{
    control("words 0x0E 0x0800 0x1000 0x2000\nfault 4:none@6\n");
    NetworkAngles* v = open();
    // Idle: the bias port is closed at once.
    v->mnuCaptureBias_Click();
    ASSERT_TRUE(waitRequests("64", requests("64"), 1));
    v->mnuCaptureBias_Click();
    EXPECT_FALSE(v->mnuCaptureBias->isChecked());
    EXPECT_FALSE(v->MSCommBias->PortOpen());
    EXPECT_TRUE(v->mnuSampleGyro->isEnabled());

    // Sampling: polling resumes at the first node.
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(waitRequests("E4", requests("E4"), 1));
    v->mnuCaptureBias_Click();
    ASSERT_TRUE(waitRequests("64", requests("64"), 1));
    const int from = requestOrder().size();
    v->mnuCaptureBias_Click();
    EXPECT_EQ(v->networkMode(), "Poll");
    ASSERT_TRUE(orbtest::waitUntil([&] { return sentSince(from, '6').size() >= 2; }));
    EXPECT_EQ(sentSince(from, '6').mid(0, 2), (QStringList{"E1", "E4"}));
    v->mnuSampleGyro_Click();
}

// Closing the window during an idle capture closes the bias port and stops
// its watchdog at once.
TEST_F(NetworkAnglesTest, ClosingDuringAnIdleCaptureFreesThePort)
{
    control("fault 4:none@6\n");
    NetworkAngles* v = open();
    v->mnuCaptureBias_Click();
    ASSERT_TRUE(waitRequests("64", requests("64"), 1));
    ASSERT_TRUE(v->MSCommBias->PortOpen());
    v->close();
    EXPECT_FALSE(v->MSCommBias->PortOpen());
    EXPECT_FALSE(v->TimerSamplingBias->Enabled());
    MSComm other;
    Communication::OpenCommPortOrThrow(other);
    EXPECT_TRUE(other.PortOpen());
}

TEST_F(NetworkAnglesTest, StoppingAModeDuringACaptureEndsTheCapture)
{
    control("fault 4:none@6\n");
    NetworkAngles* v = open();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(waitRequests("E4", requests("E4"), 1));
    v->mnuCaptureBias_Click();
    ASSERT_TRUE(waitRequests("64", requests("64"), 1));
    v->mnuSampleGyro_Click();
    EXPECT_FALSE(v->mnuCaptureBias->isChecked());
    EXPECT_EQ(v->networkMode(), "Poll");
    // A new capture then runs on the idle port.
    control("");
    v->mnuCaptureBias_Click();
    EXPECT_EQ(v->networkMode(), "BiasBoth");
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->mnuCaptureBias->isChecked(); }));
}

// The idle capture's watchdog: with a reply within the second it restarts
// nothing, and leaves a warning on while the pass waits at a silent node;
// after silence it shows it and starts the capture over from the first node.
TEST_F(NetworkAnglesTest, BiasWatchdogStartsASilentCaptureOverFromTheFirstNode)
{
    control("fault 4:none@6\n");
    NetworkAngles* v = open();
    EXPECT_FALSE(v->TimerSamplingBias->Enabled());
    v->mnuCaptureBias_Click();
    EXPECT_TRUE(v->TimerSamplingBias->Enabled());
    ASSERT_TRUE(waitRequests("64", requests("64"), 1));
    // Node 1 answered, node 4 does not.
    v->lblWarning->show();
    v->TimerSamplingBias_Timer();
    EXPECT_FALSE(v->lblWarning->isHidden());
    EXPECT_TRUE(v->TimerSamplingBias->Enabled());

    const int from = requestOrder().size();
    v->loop().setLastReplyTime(QDateTime());
    v->TimerSamplingBias_Timer();
    EXPECT_FALSE(v->lblWarning->isHidden());
    EXPECT_TRUE(v->mnuCaptureBias->isChecked());
    EXPECT_TRUE(v->TimerSamplingBias->Enabled());
    EXPECT_TRUE(v->MSCommBias->PortOpen());
    EXPECT_EQ(v->networkMode(), "BiasBoth");
    ASSERT_TRUE(orbtest::waitUntil([&] { return sentSince(from).size() >= 2; }));
    EXPECT_EQ(sentSince(from).mid(0, 2), (QStringList{"61", "64"})) << sentSince(from).join(' ').toStdString();
    v->mnuCaptureBias_Click();
    EXPECT_FALSE(v->TimerSamplingBias->Enabled());
    EXPECT_FALSE(v->MSCommBias->PortOpen());
}

// Two windows: each its own selection, polling and saving.
TEST_F(NetworkAnglesTest, EachWindowKeepsItsOwnSelectionAndSaving)
{
    NetworkAngles* first = open();
    first->Option1[4]->click();
    const QString path = save(first, "first.csv");
    NetworkAngles* second = open();
    EXPECT_EQ(first->selectedIndex(), 2);
    EXPECT_EQ(second->selectedIndex(), 1);
    EXPECT_TRUE(second->Check1[4]->isChecked());
    EXPECT_FALSE(second->Check1[2]->isEnabled());
    EXPECT_FALSE(second->saving());
    second->mnuReturn_Click();
    EXPECT_TRUE(first->saving());
    EXPECT_EQ(first->dataFile(), path);

    // Closing by the close button is Return: saving ends.
    first->close();
    EXPECT_FALSE(first->saving());
}

// A port held elsewhere is reported under the window's name; the mode stays
// on, warned, for its watchdog to try again.
TEST_F(NetworkAnglesTest, StartOnAPortThatDoesNotOpenKeepsTheModeOnAndWarns)
{
    MSComm holder;
    Communication::OpenCommPortOrThrow(holder);
    NetworkAngles* v = open();
    v->mnuSampleGyro_Click();
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_TRUE(env().errorLog().contains("Source: OpenCommPort\r\nScreen: NetworkAngles\r\n"));
    EXPECT_TRUE(v->mnuSampleGyro->isChecked());
    EXPECT_TRUE(v->TimerSamplingGyro->Enabled());
    EXPECT_FALSE(v->lblWarning->isHidden());
    v->mnuSampleGyro_Click();
}

// The ticks box shows the difference from the ticks shown before, across a
// change of the selected node too.
TEST_F(NetworkAnglesTest, TicksBoxShowsTheDifferenceFromThePreviouslyShownTicks)
{
    control("words 0x0E 0x0800 0x1000 0x2000\nticks 1000\nticks 4:1500\n");
    NetworkAngles* v = open();
    QStringList shown;
    QObject::connect(v->txtGyroTicks, &QLineEdit::textChanged, v, [&](const QString& t) { shown << t; });
    v->mnuSampleGyro_Click();
    // The first shown reply takes its difference against 0, the next ones
    // against node 1's frozen word.
    ASSERT_TRUE(orbtest::waitUntil([&] { return shown.size() >= 2; })) << shown.join(' ').toStdString();
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"1000", "0"}));
    // Node 4's first shown reply against node 1's ticks, then against its own.
    shown.clear();
    v->Option1[4]->click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return shown.size() >= 2; })) << shown.join(' ').toStdString();
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"500", "0"}));
    EXPECT_EQ(v->prevDisplayedTicks(), 1500);
    v->mnuSampleGyro_Click();
}

// The captions of absent addresses keep the greyed look of a disabled box
// after a stop, which blackens the captions: they never look available.
TEST_F(NetworkAnglesTest, AbsentAddressesKeepLookingDisabledAfterAStop)
{
    QCheckBox probe;
    probe.setEnabled(false);
    const QColor disabled = probe.palette().color(QPalette::WindowText);
    ASSERT_NE(disabled, QColor(Qt::black));
    NetworkAngles* v = open();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->greenNode() != 0; }));
    v->mnuSampleGyro_Click();
    for (int a = 1; a <= 15; ++a) {
        const QColor seen = v->Check1[a]->palette().color(QPalette::WindowText);
        EXPECT_EQ(seen, a == 1 || a == 4 ? QColor(Qt::black) : disabled) << a << " " << seen.name().toStdString();
    }
}

// A new ActiveNodes while sampling (OK of a new detection): the boxes follow
// it, the node shown stays while it is still there, and the pass starts
// again on the new list alone. The file's header lists the old nodes, so its
// saving ends there, told once, and it keeps only whole rows of the old list.
TEST_F(NetworkAnglesTest, NewActiveNodesRefreshTheBoxesAndTheNextPassPollsThem)
{
    control("words 0x0E 0x0800 0x1000 0x2000\nwords 4:0x0E 0xF800 0x0400 0xE000\n");
    NetworkAngles* v = open();
    v->Option1[4]->click();
    const QString path = save(v, "refresh.csv");
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !dataRows(path).isEmpty(); })) << dataRows(path).size();
    // As a detection leaves the tables: node 1 is gone.
    network().ActiveNodes = orbnet::NodeList({4});
    network().Nodes.SerialNumbers[1] = 0;
    orbnet::NodeTableSignals::instance().announceNewNodes();
    EXPECT_FALSE(v->Check1[1]->isEnabled());
    EXPECT_FALSE(v->Check1[1]->isChecked());
    EXPECT_FALSE(v->Option1[1]->isEnabled());
    EXPECT_TRUE(v->Check1[4]->isChecked());
    EXPECT_TRUE(v->Option1[4]->isChecked());
    EXPECT_EQ(v->selectedIndex(), 1);
    EXPECT_TRUE(v->mnuSampleGyro->isChecked());
    const int from = requestOrder().size();
    ASSERT_TRUE(orbtest::waitUntil([&] {
        const QStringList sent = sentSince(from);
        return sent.size() >= 4 && sent.mid(sent.size() - 4) == (QStringList{"E4", "E4", "E4", "E4"});
    })) << sentSince(from).join(' ').toStdString();
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->txtGyroPitch->text() == "5.6"; }));
    EXPECT_FALSE(v->saving());
    EXPECT_FALSE(v->mnuSave->isChecked());
    ASSERT_TRUE(orbtest::waitUntil([&] { return !seam.boxes().isEmpty(); }));
    v->mnuSampleGyro_Click();
    const QStringList expected{QStringLiteral("The network's nodes changed: saving to %1 has ended. "
                                              "Choose Save to start a new file.")
                                   .arg(path)};
    EXPECT_EQ(seam.prompts(), expected) << seam.prompts().join('|').toStdString();
    // Only rows of nodes 1 and 4, whole, as the header says.
    const QStringList rows = dataRows(path);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(wholeRows(rows)) << rows.join('|').toStdString();
    EXPECT_TRUE(env().errorLog().isEmpty()) << env().errorLog().toStdString();

    // Saving again starts a file whose header and rows are of node 4 alone.
    const QString again = save(v, "refresh-4.csv");
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(again).size() >= 2; })) << dataRows(again).size();
    v->mnuSampleGyro_Click();
    const QString head = QString::fromLatin1(viewtest::readFile(again)).split("\r\n").value(1);
    EXPECT_EQ(head, "Nodes in Network: 0 0 0 2104 0 0 0 0 0 0 0 0 0 0 0 ");
    for (const QString& r : dataRows(again)) {
        const QStringList f = r.split(',');
        ASSERT_EQ(f.size(), 5) << r.toStdString();
        EXPECT_EQ(f.mid(1, 3), (QStringList{"5.6", "-45", "-11.2"})) << r.toStdString();
    }
}

// Display, Euler Angles opens the view, one window however often it is chosen.
TEST_F(NetworkAnglesTest, DisplayItemOpensOneEulerAnglesWindow)
{
    NetworkMain main;
    registerNetworkViewWindows(main);
    main.mnuAngles->trigger();
    main.mnuAngles->trigger();
    QList<NetworkAngles*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<NetworkAngles*>(w)) found << a;
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->windowTitle(), "Euler Angles");
    views << found[0];
}

} // namespace
