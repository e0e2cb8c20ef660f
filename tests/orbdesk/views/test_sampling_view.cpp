// The sampling view skeleton, driven through the Vectors view with the test
// playing the sensor on a pseudo-terminal: menus, stop, the save gate and
// the faults mended (a start whose port does not open, a data file that
// cannot be created or written). The loop's own rules are tested once, in
// tests/common.
#include "common/shell/communication.h"
#include "platform/controls/cwbutton.h"
#include "tests/common/support/comma_locale.h"
#include "tests/common/support/desktop_env.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "platform/qt/mscomm.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "common/shell/shared_state.h"
#include "platform/qt/timer.h"
#include "orbdesk/views/vectors.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using orbisk::MDIForm1;
using namespace orbdesk;

using orbisk::shared;
using viewtest::reply;

namespace {

using orbtest::CommaLocale;

class Skeleton : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        General::GetAppVersion();
        ASSERT_TRUE(pty.ok());
        orbisk::SharedState& s = shared();
        s.CurrentCommPort = 1;
        s.CurrentCommSettings = "38400,n,8,1";
        s.CounterFrequency = orbisk::clock().counterFrequency();
        s.MagGainScale = s.AccelGainScale = s.GyroGainScale = 2000;
        view = new Vectors;
        view->setDisplayInterval(0);   // every reply shown at once
    }
    void TearDown() override { delete view.data(); }

    // Sends a reply and returns what the view sent back (empty when nothing).
    QByteArray exchange(const QByteArray& r, int timeoutMs = 2000)
    {
        pty.send(r);
        QByteArray out;
        orbtest::waitUntil([&] { out += pty.receive(0); return !out.isEmpty(); }, timeoutMs);
        return out;
    }
    // A valid gyro-stabilized reply whose first word is `word`.
    static QByteArray gyro(quint16 ticks, quint16 word = 0x4000)
    {
        return reply(0x02, {word, 0, 0, 0, 0, 0, 0, 0, 0}, ticks);
    }
    static QByteArray instant(quint16 ticks, quint16 word = 0x4000)
    {
        return reply(0x03, {word, 0, 0, 0, 0, 0, 0, 0, 0}, ticks);
    }
    void startGyro()
    {
        view->mnuSampleGyro_Click();
        ASSERT_EQ(pty.receive(1000), QByteArray(1, '\x02'));
    }
    QString dataPath(const QString& name) const { return env.homePath("Data Files/" + name); }
    void saveTo(const QString& path)
    {
        seam.saveAs(path);
        view->mnuSave_Click();
    }
    // The menus, groups, timers and ports of a state: idle (-1) or the mode
    // that samples (0 gyro-stabilized, 1 instantaneous).
    void expectState(int sampling)
    {
        SCOPED_TRACE(sampling < 0 ? "idle" : sampling == 0 ? "gyro-stabilized" : "instantaneous");
        EXPECT_EQ(view->mnuSave->isEnabled(), sampling < 0);
        EXPECT_EQ(view->mnuSampleGyro->isChecked(), sampling == 0);
        EXPECT_EQ(view->mnuSampleInstant->isChecked(), sampling == 1);
        EXPECT_EQ(view->mnuSampleGyro->isEnabled(), sampling != 1);
        EXPECT_EQ(view->mnuSampleInstant->isEnabled(), sampling != 0);
        EXPECT_EQ(view->fraGyro->isEnabled(), sampling != 1);
        EXPECT_EQ(view->fraInstant->isEnabled(), sampling != 0);
        EXPECT_TRUE(view->mnuCaptureBias->isEnabled());
        EXPECT_EQ(view->TimerSamplingGyro->Enabled(), sampling == 0);
        EXPECT_EQ(view->TimerSamplingInstant->Enabled(), sampling == 1);
        EXPECT_EQ(view->MSComm1->PortOpen(), sampling == 0);
        EXPECT_EQ(view->MSComm2->PortOpen(), sampling == 1);
    }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::PtyPort pty{env.portsDir(), 1};
    QPointer<Vectors> view;
};

TEST_F(Skeleton, MenusFollowTheState)
{
    EXPECT_EQ(view->windowTitle(), "Vectors");
    EXPECT_TRUE(view->lblWarning->isHidden());
    QStringList items;
    for (QAction* a : view->mnuData->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, QStringList({"Sa&ve", "&Sample Gyro-Stabilized", "Sample &Instantaneous",
                                  "&Capture Bias", "-", "&Return"}));

    expectState(-1);

    startGyro();
    expectState(0);
    EXPECT_EQ(view->MSComm1->RThreshold(), 23);

    EXPECT_EQ(exchange(gyro(100)), QByteArray(1, '\x02'));
    EXPECT_TRUE(view->LED->Value());
    EXPECT_EQ(view->txtStabMagFieldX->text(), "1");
    EXPECT_EQ(view->txtTimerTicks->text(), "100");

    // Stop: port closed, menus back, both groups empty, indicator unlit.
    view->txtMagX->setText("left over");
    view->mnuSampleGyro_Click();
    expectState(-1);
    EXPECT_FALSE(view->LED->Value());
    EXPECT_TRUE(view->txtStabMagFieldX->text().isEmpty());
    EXPECT_TRUE(view->txtMagX->text().isEmpty());

    view->mnuSampleInstant_Click();
    EXPECT_EQ(pty.receive(1000), QByteArray(1, '\x03'));
    expectState(1);
    EXPECT_EQ(view->MSComm2->RThreshold(), 23);
    view->mnuSampleInstant_Click();
    expectState(-1);
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(Skeleton, ClickingTheItemStartsAndStops)
{
    view->mnuSampleInstant->trigger();
    EXPECT_EQ(pty.receive(1000), QByteArray(1, '\x03'));
    expectState(1);
    view->mnuSampleInstant->trigger();
    expectState(-1);
}

TEST_F(Skeleton, RejectedRepliesAreAskedForAgainAndChangeNothingElse)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool ledAfter;   // only a bad checksum puts the light out
    } cases[] = {
        {"a byte too many", gyro(7, 0xC000) + QByteArray(1, '\0'), true},
        {"wrong echo", instant(7, 0xC000), true},
        {"bad checksum", reply(0x02, {0xC000, 0, 0, 0, 0, 0, 0, 0, 0}, 7, +1), false},
    };
    startGyro();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(exchange(gyro(5)), QByteArray(1, '\x02'));
        ASSERT_EQ(view->txtTimerTicks->text(), "5");
        ASSERT_TRUE(view->LED->Value());

        EXPECT_EQ(exchange(c.bytes), QByteArray(1, '\x02'));
        EXPECT_EQ(view->LED->Value(), c.ledAfter);
        EXPECT_EQ(view->txtStabMagFieldX->text(), "1");
        EXPECT_EQ(view->txtTimerTicks->text(), "5");

        // Nothing of the rejected reply stays behind: the next one is taken whole.
        EXPECT_EQ(exchange(gyro(9, 0xC000)), QByteArray(1, '\x02'));
        EXPECT_EQ(view->txtStabMagFieldX->text(), "-1");
        EXPECT_EQ(view->txtTimerTicks->text(), "9");
        EXPECT_TRUE(view->LED->Value());
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
}

struct GateCase {
    const char* name;
    double interval;
    std::vector<quint16> ticks;        // replies in order
    std::vector<QString> rowTicks;     // ticks of the rows written
    double lastSaved;
};

TEST_F(Skeleton, SaveGateCountsTicksAcrossTheWrap)
{
    const GateCase cases[] = {
        {"every reply", 0, {10, 10, 11}, {" 10", " 10", " 11"}, 11},
        {"wrap, row due", 500, {65000, 100}, {" 65000", " 100"}, 100},
        {"wrap, not yet due", 1000, {65000, 100}, {" 65000"}, -536},
        // Right after a start LastSavedTicks is 0: ticks below the interval
        // are neither shown nor written.
        {"first reply too early", 15.2587890625, {10, 20, 30, 36}, {" 20", " 36"}, 36},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dataPath(QString("gate %1.csv").arg(c.name));
        shared().WriteIntervalTicks = c.interval;
        saveTo(path);
        ASSERT_TRUE(view->saving());
        startGyro();
        QString shownTicks;
        for (quint16 t : c.ticks) {
            const int rowsBefore = viewtest::dataRows(path).size();
            ASSERT_EQ(exchange(gyro(t)), QByteArray(1, '\x02'));
            const bool written = viewtest::dataRows(path).size() > rowsBefore;
            // The display follows the rows.
            if (written) shownTicks = QString::number(t);
            EXPECT_EQ(view->txtTimerTicks->text(), shownTicks) << t;
            EXPECT_TRUE(view->LED->Value());
        }
        std::vector<QString> got;
        for (const QString& row : viewtest::dataRows(path)) got.push_back(row.section(',', -1));
        EXPECT_EQ(got, c.rowTicks);
        EXPECT_EQ(view->lastSavedTicks(), c.lastSaved);
        view->mnuSampleGyro_Click();
        EXPECT_EQ(view->lastSavedTicks(), 0);
        view->mnuSave_Click();   // saving off again
        EXPECT_FALSE(view->saving());
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// A reply is shown and saved from its own value, at its elapsed time.
TEST_F(Skeleton, AReplyIsShownAndSavedFromItsValue)
{
    orbisk::SharedState& s = shared();
    orbtest::FakeClock clock;
    clock.freezeCounter = true;
    s.CounterFrequency = clock.counterFrequency();
    const QString path = dataPath("value.csv");
    saveTo(path);
    startGyro();
    clock.counterOffset += 1'234'567'890;
    ASSERT_EQ(exchange(gyro(1234)), QByteArray(1, '\x02'));

    EXPECT_EQ(view->txtStabMagFieldX->text(), "1");
    EXPECT_EQ(view->txtTimerTicks->text(), "1234");
    const QStringList rows = viewtest::dataRows(path);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].section(',', 1).toStdString(), " 1, 0, 0, 0, 0, 0, 0, 0, 0, 1234");
    // The time column is the reply's elapsed time.
    EXPECT_EQ(rows[0].section(',', 0, 0).toDouble(), 1.23);
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// Data files are read by programs: their numbers take a point whatever the
// user's locale (the text boxes show the user's own separator).
TEST_F(Skeleton, RowsTakeAPointUnderACommaLocale)
{
    orbtest::TempDir folder("orbloc");
    CommaLocale comma(folder.path());
    if (!comma.ok()) GTEST_SKIP() << "no German numeric locale can be made here (localedef)";

    const QString path = dataPath("comma.csv");
    saveTo(path);
    startGyro();
    // Gain 2000: 1.99993896... (rounded half to even), -1, 0.000061..., -0.5,
    // 0.20001220..., 0.
    ASSERT_EQ(exchange(reply(0x02, {0x7FFF, 0xC000, 0x0001, 0xFFFF, 0x2000, 0xE000, 0x0CCD, 0, 0x4000}, 1234)),
              QByteArray(1, '\x02'));
    const QStringList rows = viewtest::dataRows(path);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].section(',', 1).toStdString(), " 1.9999,-1, .0001,-.0001, .5,-.5, .2, 0, 1, 1234")
        << rows[0].toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^(\d+|\d*\.\d{1,2})$)").match(rows[0].section(',', 0, 0)).hasMatch())
        << rows[0].toStdString();
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(Skeleton, InstantModeGatesOnItsOwnTicks)
{
    const QString path = dataPath("instant.csv");
    shared().WriteIntervalTicks = 500;
    saveTo(path);
    view->mnuSampleInstant_Click();
    ASSERT_EQ(pty.receive(1000), QByteArray(1, '\x03'));
    ASSERT_EQ(exchange(instant(600, 0xC000)), QByteArray(1, '\x03'));
    ASSERT_EQ(exchange(instant(700)), QByteArray(1, '\x03'));
    ASSERT_EQ(exchange(instant(1100)), QByteArray(1, '\x03'));
    const QStringList rows = viewtest::dataRows(path);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].endsWith(",-1, 0, 0, 0, 0, 0, 0, 0, 0, 600")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].endsWith(", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1100")) << rows[1].toStdString();
    EXPECT_EQ(view->txtTimerTicksI->text(), "1100");
    EXPECT_TRUE(view->txtTimerTicks->text().isEmpty());
}

TEST_F(Skeleton, SaveCancelledLeavesSavingOff)
{
    seam.saveAs(QString());
    view->mnuSave_Click();
    EXPECT_FALSE(view->mnuSave->isChecked());
    EXPECT_FALSE(view->saving());
    EXPECT_TRUE(QDir(env.homePath("Data Files")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(Skeleton, DataFileThatCannotBeCreatedIsReportedOnceAndSavingStaysOff)
{
    saveTo(env.homePath("missing folder/run.csv"));
    EXPECT_EQ(seam.boxes().size(), 1);
    EXPECT_FALSE(view->mnuSave->isChecked());
    EXPECT_FALSE(view->saving());

    startGyro();
    for (quint16 t : {1, 2, 3}) ASSERT_EQ(exchange(gyro(t)), QByteArray(1, '\x02'));
    EXPECT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(view->txtTimerTicks->text(), "3");
}

// A row that cannot be written is lost, but saving stays on: the first
// failure is reported, the lost rows are counted in the view, and the next
// row that can be written ends the count.
TEST_F(Skeleton, RowsThatCannotBeWrittenAreReportedOnceCountedAndTriedAgain)
{
    const QString folder = env.homePath("Data Files/run");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/rows.csv";
    saveTo(path);
    startGyro();
    ASSERT_EQ(exchange(gyro(1)), QByteArray(1, '\x02'));
    ASSERT_EQ(viewtest::dataRows(path).size(), 1);
    EXPECT_TRUE(view->lblLostRows->isHidden());

    ASSERT_TRUE(QDir(folder).removeRecursively());
    for (quint16 t : {2, 3, 4}) ASSERT_EQ(exchange(gyro(t)), QByteArray(1, '\x02'));
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_TRUE(env.errorLog().contains("Source: WriteVectorsToFile\r\nScreen: General\r\n"));
    EXPECT_TRUE(view->saving());
    EXPECT_TRUE(view->mnuSave->isChecked());
    EXPECT_EQ(view->lostRows(), 3);
    EXPECT_FALSE(view->lblLostRows->isHidden());
    EXPECT_EQ(view->lblLostRows->text(), "3 rows not saved to the data file");
    EXPECT_EQ(view->txtTimerTicks->text(), "4");

    // The folder is back: the next due row is written (in the file begun
    // again) and the note goes; the loss is not reported again.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(exchange(gyro(5)), QByteArray(1, '\x02'));
    EXPECT_TRUE(QString::fromLatin1(viewtest::readFile(path)).endsWith(", 5\r\n"));
    EXPECT_EQ(view->lostRows(), 0);
    EXPECT_TRUE(view->lblLostRows->isHidden());
    int errorBoxes = 0;
    for (const orbtest::ShownBox& box : seam.boxes()) errorBoxes += box.icon != orbisk::MsgBoxIcon::Information;
    EXPECT_EQ(errorBoxes, 1) << seam.prompts().join('|').toStdString();
}

// A port that does not open is reported under the view's name; the mode
// stays on, warned, with Save kept off, for its watchdog to try again.
TEST_F(Skeleton, StartOnAPortThatDoesNotOpenKeepsTheModeOnAndWarns)
{
    MSComm holder;   // another window holds the port
    Communication::OpenCommPort(holder, "Main");
    ASSERT_TRUE(holder.PortOpen());

    view->mnuSampleGyro_Click();
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_TRUE(env.errorLog().contains("Source: OpenCommPort\r\nScreen: Vectors\r\n"));
    EXPECT_TRUE(view->mnuSampleGyro->isChecked());
    EXPECT_FALSE(view->mnuSave->isEnabled());
    EXPECT_TRUE(view->TimerSamplingGyro->Enabled());
    EXPECT_FALSE(view->lblWarning->isHidden());   // "attempting re-sample", as it does
    view->mnuSampleGyro_Click();
}

// Capture Bias while idle on a port held elsewhere: each click is told once,
// by the port helper (its request, failing on the closed port, adds no box),
// and the port is left closed.
TEST_F(Skeleton, IdleCaptureBiasOnAHeldPortIsReportedOncePerClick)
{
    MSComm holder;   // another window holds the port
    Communication::OpenCommPort(holder, "Main");
    ASSERT_TRUE(holder.PortOpen());
    for (int click = 1; click <= 2; ++click) {
        view->mnuCaptureBias_Click();
        ASSERT_EQ(seam.boxes().size(), click) << seam.prompts().join('|').toStdString();
        EXPECT_FALSE(view->MSComm1->PortOpen());
    }
    const QString log = QString::fromLatin1(env.errorLog());
    EXPECT_EQ(log.count("Source: OpenCommPort\r\nScreen: Vectors\r\n"), 2) << log.toStdString();
    EXPECT_FALSE(log.contains("mnuCaptureBias_Click")) << log.toStdString();

    holder.setPortOpen(false);
    view->mnuCaptureBias_Click();
    EXPECT_EQ(pty.receive(1000), QByteArray(1, '\x06'));
    EXPECT_EQ(seam.boxes().size(), 2);
    EXPECT_FALSE(view->MSComm1->PortOpen());
}

// The port goes away while saving (a pulled cable) and comes back: one box
// for the outage, and the rows go on in the same file.
TEST_F(Skeleton, PortThatVanishesIsRetriedAndSavingGoesOnInTheSameFile)
{
    orbtest::FakeClock clock;
    clock.wallTime = QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0));
    const QString path = dataPath("outage.csv");
    saveTo(path);
    startGyro();
    ASSERT_EQ(exchange(gyro(1)), QByteArray(1, '\x02'));

    const std::string link = pty.linkPath();
    ASSERT_EQ(::unlink(link.c_str()), 0);
    for (int second = 3; second <= 6; ++second) {
        clock.wallTime = QDateTime(QDate(2024, 1, 1), QTime(12, 0, second));
        view->TimerSamplingGyro_Timer();
        EXPECT_TRUE(view->mnuSampleGyro->isChecked());
        EXPECT_FALSE(view->MSComm1->PortOpen());
        EXPECT_FALSE(view->lblWarning->isHidden());
    }
    ASSERT_EQ(seam.boxes().size(), 1);
    // As the help's messages table tells it.
    EXPECT_EQ(seam.boxes()[0].buttons, orbisk::MsgBoxButtons::RetryCancel);
    EXPECT_TRUE(seam.boxes()[0].prompt.contains("Number: 8002")) << seam.boxes()[0].prompt.toStdString();
    EXPECT_TRUE(seam.boxes()[0].prompt.contains("Description: Invalid port number"));

    ASSERT_EQ(::symlink(pty.devicePath().c_str(), link.c_str()), 0);
    clock.wallTime = QDateTime(QDate(2024, 1, 1), QTime(12, 0, 8));
    view->TimerSamplingGyro_Timer();
    QByteArray sent;
    ASSERT_TRUE(orbtest::waitUntil([&] { sent += pty.receive(0); return sent.contains('\x02'); }, 10000));
    EXPECT_EQ(exchange(gyro(2)), QByteArray(1, '\x02'));
    EXPECT_TRUE(view->lblWarning->isHidden());
    const QStringList rows = viewtest::dataRows(path);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].endsWith(", 2")) << rows[1].toStdString();
    EXPECT_EQ(seam.boxes().size(), 1);

    // A later outage is reported again.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    clock.wallTime = QDateTime(QDate(2024, 1, 1), QTime(12, 0, 12));
    view->TimerSamplingGyro_Timer();
    EXPECT_EQ(seam.boxes().size(), 2);
    ASSERT_EQ(::symlink(pty.devicePath().c_str(), link.c_str()), 0);
}

// Replies come faster than the display is drawn: every row is written, and
// the display ends with the latest reply.
TEST_F(Skeleton, EveryRowIsWrittenWhileTheDisplayKeepsItsPace)
{
    view->setDisplayInterval(20);
    const QString path = dataPath("fast.csv");
    saveTo(path);
    startGyro();
    for (quint16 t = 1; t <= 10; ++t) ASSERT_EQ(exchange(gyro(t)), QByteArray(1, '\x02'));
    EXPECT_EQ(viewtest::dataRows(path).size(), 10);
    EXPECT_TRUE(orbtest::waitUntil([&] { return view->txtTimerTicks->text() == "10"; }, 10000));
    view->mnuSampleGyro_Click();
}

TEST_F(Skeleton, ClosingTheChildWindowFreesThePortAndEndsOnlyItsSaving)
{
    MDIForm1 frame;
    frame.showForm(view);
    QStringList menus;
    for (QAction* a : frame.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList{"&Data"});

    // Another view saves too; closing this one leaves it saving.
    Vectors other;
    seam.saveAs(dataPath("other.csv"));
    other.mnuSave_Click();
    saveTo(dataPath("closed.csv"));
    ASSERT_TRUE(view->saving() && other.saving());
    startGyro();
    ASSERT_EQ(exchange(gyro(1)), QByteArray(1, '\x02'));

    frame.unloadForm(view);
    MSComm probe;
    Communication::OpenCommPort(probe, "Main");
    EXPECT_TRUE(probe.PortOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(other.saving());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

} // namespace
