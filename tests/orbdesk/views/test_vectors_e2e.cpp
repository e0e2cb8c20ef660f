// The Vectors view against the emulator: values in both modes, rejected and
// missing replies, the write rate across the ticks wrap, the data file byte
// for byte, Capture Bias, Return, and two views saving at once.
#include "common/shell/communication.h"
#include "platform/controls/cwbutton.h"
#include "tests/common/support/desktop_env.h"
#include "tests/platform_qt/emulator_clock.h"
#include "common/shell/general.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "tests/common/support/sim_sensor.h"
#include "tests/common/support/scripted_seam.h"
#include "orbdesk/shell/writerate/set_write_rate.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/angles.h"
#include "orbdesk/views/vectors.h"
#include "tests/common/support/view_test_support.h"

#include "platform/controls/cwnumedit.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace orbdesk;

using orbisk::shared;

namespace {

// Gyro-stabilized words: field, acceleration and rate X, Y, Z.
const char* const GyroWords = "2=0x4000,0xC000,0x8000,0x7FFF,0x4000,0xC000,0x8000,0x7FFF,0";
const QStringList GyroTexts = {"1", "-1", "-2", "1.9999", "1", "-1", "-2", "1.9999", "0"};
// Instantaneous words, in another order so that a box in the wrong place shows.
const char* const InstantWords = "3=0x7FFF,0x8000,0xC000,0x4000,0,0x4000,0xC000,0x8000,0x7FFF";
const QStringList InstantTexts = {"1.9999", "-2", "-1", "1", "0", "1", "-1", "-2", "1.9999"};

class VectorsE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        General::GetAppVersion();
        viewtest::sensorOnCom1();
    }
    void TearDown() override
    {
        for (QPointer<Vectors>& v : views) delete v.data();
        sim.stop();
    }

    void startSim(std::vector<std::string> extra = {})
    {
        for (const std::string& a : {std::string("--words"), std::string(GyroWords), std::string("--words"),
                                     std::string(InstantWords), std::string("--still")})
            extra.push_back(a);
        ASSERT_TRUE(sim.start(extra)) << sim.error();
        clock.watch(sim.pid());
    }
    // Changes the emulator's settings and waits until it took them.
    void control(const std::string& text) { ASSERT_TRUE(sim.control(text)); }
    // Requests with this command byte the emulator received.
    int requests(const char* hex) const { return sim.requests(hex); }

    Vectors* newView()
    {
        auto* v = new Vectors;
        views << v;
        return v;
    }
    static QStringList texts(const QList<QLineEdit*>& boxes)
    {
        QStringList out;
        for (QLineEdit* b : boxes) out << b->text();
        return out;
    }
    static QList<QLineEdit*> gyroValues(Vectors* v)
    {
        return {v->txtStabMagFieldX, v->txtStabMagFieldY, v->txtStabMagFieldZ,
                v->txtStabAccelX,    v->txtStabAccelY,    v->txtStabAccelZ,
                v->txtCompAngRateX,  v->txtCompAngRateY,  v->txtCompAngRateZ};
    }
    static QList<QLineEdit*> instantValues(Vectors* v)
    {
        return {v->txtMagX, v->txtMagY, v->txtMagZ, v->txtAccX, v->txtAccY, v->txtAccZ,
                v->txtAngRateX, v->txtAngRateY, v->txtAngRateZ};
    }
    // Runs the event loop until the view has shown `replies` more gyro-stabilized replies.
    bool sampleGyro(Vectors* v, int replies)
    {
        for (int i = 0; i < replies; ++i) {
            v->txtTimerTicks->setText("-");
            if (!orbtest::waitUntil([&] { return v->txtTimerTicks->text() != "-"; }, 3000)) return false;
        }
        return true;
    }
    bool portIsFree()
    {
        MSComm probe;
        Communication::OpenCommPort(probe, "Main");
        return probe.PortOpen();
    }
    QString dataPath(const QString& name) const { return env.homePath("Data Files/" + name); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    // The view's waits count only time in which the emulator was idle, so a
    // loaded machine does not make a reply miss its window.
    orbtest::EmulatorClock clock;
    orbtest::SimSensor sim{env};
    QList<QPointer<Vectors>> views;
};

TEST_F(VectorsE2E, ValuesInTheirBoxesInBothModes)
{
    startSim();
    Vectors* v = newView();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(sampleGyro(v, 2));
    EXPECT_EQ(texts(gyroValues(v)), GyroTexts);
    EXPECT_EQ(v->txtHeader->text(), "2");
    EXPECT_TRUE(v->LED->Value());
    // The checksum box shows the received word: 2 + the nine words + ticks.
    const int ticks = v->txtTimerTicks->text().toInt();
    const int sum = 2 + 0x4000 + 0xC000 + 0x8000 + 0x7FFF + 0x4000 + 0xC000 + 0x8000 + 0x7FFF + ticks;
    EXPECT_EQ(v->txtCS->text(), QString::number(sum % 65536));
    for (const QString& t : texts(instantValues(v))) EXPECT_TRUE(t.isEmpty());

    v->mnuSampleGyro_Click();
    v->mnuSampleInstant_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->txtTimerTicksI->text().isEmpty(); }));
    EXPECT_EQ(texts(instantValues(v)), InstantTexts);
    EXPECT_EQ(v->txtHeaderI->text(), "3");
    EXPECT_TRUE(v->LEDI->Value());
    EXPECT_TRUE(v->txtStabMagFieldX->text().isEmpty());
    v->mnuSampleInstant_Click();
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(VectorsE2E, RejectedRepliesAreAskedForAgain)
{
    const struct {
        const char* fault;
        bool ledAfter;   // a bad checksum puts the light out; a wrong echo is not decoded at all
    } cases[] = {{"checksum", false}, {"echo", true}};
    startSim();
    Vectors* v = newView();
    v->mnuSampleGyro_Click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        control("");
        ASSERT_TRUE(sampleGyro(v, 2));
        ASSERT_TRUE(v->LED->Value());

        // Other words from now on, every reply spoilt.
        control(std::string("words 2 1 1 1 1 1 1 1 1 1\nfault ") + c.fault + "\n");
        const int before = requests("02");
        ASSERT_TRUE(orbtest::waitUntil([&] { return requests("02") >= before + 2; }));
        v->flushDisplay();   // a good reply before the fault may still wait to be shown
        const QString shownTicks = v->txtTimerTicks->text();
        ASSERT_TRUE(orbtest::waitUntil([&] { return requests("02") >= before + 7; }));
        EXPECT_EQ(v->LED->Value(), c.ledAfter);
        EXPECT_EQ(texts(gyroValues(v)), GyroTexts);
        EXPECT_EQ(v->txtTimerTicks->text(), shownTicks);
        EXPECT_TRUE(v->lblWarning->isHidden());

        // Good replies again: shown at once.
        control("words 2 1 1 1 1 1 1 1 1 1\n");
        ASSERT_TRUE(orbtest::waitUntil([&] { return v->txtStabMagFieldX->text() == "0.0001"; }));
        EXPECT_TRUE(v->LED->Value());
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// A read that takes part of a reply: the rest comes in after the command is
// asked again, ahead of the new reply. If the command went at once, every
// later read would take the end of one reply and the start of the next, and be
// rejected in turn, without a warning, as each rejected read counts as a sign
// of life. The rest is let in and thrown away first: a reply or two later the
// view reads in step again.
TEST_F(VectorsE2E, APartReadDoesNotLeaveTheRepliesOutOfStep)
{
    startSim({"--gap-ms", "500"});
    Vectors* v = newView();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(sampleGyro(v, 2));

    // Half a reply waits, its other half half a second away.
    control("fault split\n");
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->MSComm1->InBufferCount() == 11; }));
    control("");
    // No restart by the watchdog on a slow machine: a new start would begin in step.
    v->loop().timer(0)->setEnabled(false);
    v->MSComm1_OnComm();

    // The replies sent from the split one on, by their ticks.
    const auto repliesSinceSplit = [&] {
        QStringList ticks;
        bool split = false;
        for (const QString& line : sim.log().split('\n')) {
            if (!line.contains(" tx 02 ")) continue;
            split = split || line.contains("# fault split");
            const QStringList bytes = line.section(" tx ", 1).section(" #", 0, 0).split(' ');
            if (split && bytes.size() == 23) ticks << QString::number((bytes[19] + bytes[20]).toInt(nullptr, 16));
        }
        return ticks;
    };
    // Few went by before one was shown again (the display lags a few behind).
    ASSERT_TRUE(orbtest::waitUntil([&] { return repliesSinceSplit().mid(1).contains(v->txtTimerTicks->text()); }));
    EXPECT_LE(repliesSinceSplit().indexOf(v->txtTimerTicks->text()), 5);
    EXPECT_TRUE(sampleGyro(v, 5));
    EXPECT_TRUE(v->lblWarning->isHidden());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(VectorsE2E, SilenceShowsTheWarningAndSamplingRecovers)
{
    startSim();
    Vectors* v = newView();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(sampleGyro(v, 2));

    // The warning comes with the first watchdog tick that finds the last
    // reply two whole seconds old: up to three seconds, more on a busy machine.
    control("fault none\n");
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->lblWarning->isHidden(); }, 8000));
    EXPECT_EQ(v->lblWarning->text(), "Comm failure: attempting re-sample");
    orbtest::runEventLoop(3000);
    EXPECT_FALSE(v->lblWarning->isHidden());
    EXPECT_TRUE(v->mnuSampleGyro->isChecked());

    control("");
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->lblWarning->isHidden() && v->LED->Value(); }, 8000));
    EXPECT_TRUE(sampleGyro(v, 3));
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(VectorsE2E, TenRowsASecondAcrossTheTicksWrap)
{
    startSim({"--ticks", "1000"});
    {
        SetWriteRate dialog;
        dialog.chkUnrestricted->setChecked(false);
        dialog.NumEditRate->setValue(10);
        dialog.cmdOK_Click();
    }
    ASSERT_DOUBLE_EQ(shared().WriteIntervalTicks, 15.2587890625);

    Vectors* v = newView();
    const QString path = dataPath("rate.csv");
    seam.saveAs(path);
    v->mnuSave_Click();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !viewtest::dataRows(path).isEmpty(); }));

    // From now on the ticks word is about 1.5 s before its wrap. The rows
    // that count start with the first one near the wrap, however long the
    // way there took.
    constexpr int NearWrap = 65300;
    control("ticks " + std::to_string(NearWrap) + "\n");
    struct Row {
        double time;
        int ticks;
    };
    auto rowsNearWrap = [&] {
        std::vector<Row> out;
        for (const QString& r : viewtest::dataRows(path)) {
            const int ticks = r.section(',', -1).trimmed().toInt();
            if (out.empty() && ticks < NearWrap) continue;
            out.push_back({r.section(',', 0, 0).toDouble(), ticks});
        }
        return out;
    };
    auto wrapped = [](const std::vector<Row>& rows) {
        for (size_t i = 1; i < rows.size(); ++i)
            if (rows[i].ticks < rows[i - 1].ticks) return true;
        return false;
    };
    ASSERT_TRUE(orbtest::waitUntil(
        [&] {
            const std::vector<Row> rows = rowsNearWrap();
            return rows.size() >= 25 && wrapped(rows);
        },
        15000));
    v->mnuSampleGyro_Click();

    // Judged by the sensor's ticks, which the machine's load cannot bend
    // (the time column follows the program's clock, which a busy machine
    // holds back): every row is the first reply at least the interval after
    // the row before it, across the wrap too.
    const std::vector<Row> rows = rowsNearWrap();
    std::vector<int> replied;   // ticks of every gyro-stabilized reply sent, in order
    for (const QString& line : sim.log().split('\n')) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (f.size() == 25 && f[1] == "tx" && f[2] == "02") replied.push_back((f[21] + f[22]).toInt(nullptr, 16));
    }
    auto after = [](int from, int to) { return to >= from ? to - from : to + 65536 - from; };
    auto describe = [&] {
        std::string out;
        for (const Row& r : rows) out += std::to_string(r.time) + "/" + std::to_string(r.ticks) + " ";
        return out;
    };
    SCOPED_TRACE("rows (time/ticks): " + describe());
    size_t at = 0;   // the reply of the row before
    while (at < replied.size() && replied[at] != rows.front().ticks) ++at;
    ASSERT_LT(at, replied.size()) << "the first row's reply is not in the emulator's log";
    for (size_t i = 1; i < rows.size(); ++i) {
        const int last = rows[i - 1].ticks;
        size_t next = at + 1;
        while (next < replied.size() && after(last, replied[next]) < 15.2587890625) ++next;
        ASSERT_LT(next, replied.size()) << "no reply behind row " << i;
        EXPECT_EQ(rows[i].ticks, replied[next]) << "row " << i << " is not the first reply past the interval";
        EXPECT_GE(rows[i].time, rows[i - 1].time) << "row " << i;
        at = next;
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(VectorsE2E, DataFileByteForByte)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    orbtest::FakeClock fakeClock;
    fakeClock.wallTime = QDateTime(QDate(2008, 6, 3), QTime(14, 5, 9));
    startSim();
    Vectors* v = newView();
    const QString path = dataPath("vectors.csv");
    seam.saveAs(path);
    v->mnuSave_Click();
    ASSERT_TRUE(v->saving());
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return viewtest::dataRows(path).size() >= 5; }));
    v->mnuSampleGyro_Click();
    QLocale::setDefault(QLocale::c());

    const QByteArray bytes = viewtest::readFile(path);
    const QByteArray header = "Talvane Orbisk Data File Version 2.0.5\r\n"
                              "Date file created: 6/3/2008\r\n"
                              "Time file created: 2:05:09 PM\r\n"
                              "Vectors\r\n"
                              "Time(Seconds),MagX,MagY,MagZ,AccX,AccY,AccZ,AngRateX,AngRateY,AngRateZ,TimerTicks\r\n";
    ASSERT_TRUE(bytes.startsWith(header));
    // Every row: the trimmed time, the nine values and the ticks in the value text.
    const QRegularExpression row(R"(^((?:\d+)?(?:\.\d{1,2})?), 1,-1,-2, 1\.9999, 1,-1,-2, 1\.9999, 0, (\d+)\r\n)");
    QByteArray rest = bytes.mid(header.size());
    int rows = 0;
    while (!rest.isEmpty()) {
        const QRegularExpressionMatch m = row.match(QString::fromLatin1(rest));
        ASSERT_TRUE(m.hasMatch()) << rest.left(120).toStdString();
        EXPECT_FALSE(m.captured(1).isEmpty());
        EXPECT_FALSE(m.captured(1).startsWith("0.")) << m.captured(1).toStdString();
        rest = rest.mid(m.capturedLength(0));
        ++rows;
    }
    EXPECT_GE(rows, 5);
    EXPECT_TRUE(viewtest::dataRows(path).first().startsWith("."));   // the first rows come below a second
}

TEST_F(VectorsE2E, CaptureBiasWhileSamplingAndWhileIdle)
{
    startSim();
    Vectors* v = newView();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(sampleGyro(v, 2));

    v->mnuCaptureBias_Click();
    EXPECT_EQ(v->MSComm1->RThreshold(), 23);
    EXPECT_TRUE(orbtest::waitUntil([&] { return requests("06") == 1; }));
    const int after = requests("02");
    ASSERT_TRUE(sampleGyro(v, 3));   // sampling resumed by itself
    EXPECT_GT(requests("02"), after);
    v->mnuSampleGyro_Click();

    v->mnuCaptureBias_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return requests("06") == 2; }));
    EXPECT_FALSE(v->MSComm1->PortOpen());
    EXPECT_TRUE(portIsFree());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// The emulator goes away while the view saves and comes back: one box for
// the outage, sampling resumes by itself and the same file goes on with
// whole rows.
TEST_F(VectorsE2E, SavingResumesByItselfWhenTheSensorComesBack)
{
    startSim();
    Vectors* v = newView();
    const QString path = dataPath("outage.csv");
    seam.saveAs(path);
    v->mnuSave_Click();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return viewtest::dataRows(path).size() >= 3; }, 5000));

    sim.stop();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !v->lblWarning->isHidden(); }, 8000));
    orbtest::runEventLoop(1500);   // the watchdog keeps trying meanwhile
    EXPECT_TRUE(v->mnuSampleGyro->isChecked());
    const int rowsBefore = viewtest::dataRows(path).size();

    startSim();
    ASSERT_TRUE(orbtest::waitUntil([&] { return viewtest::dataRows(path).size() >= rowsBefore + 3; }, 10000));
    EXPECT_TRUE(orbtest::waitUntil([&] { return v->lblWarning->isHidden(); }, 10000));
    EXPECT_TRUE(v->saving());
    EXPECT_EQ(seam.boxes().size(), 1);
    const QRegularExpression whole(R"(^[0-9.]+(,[ -][0-9.]+){10}$)");
    for (const QString& row : viewtest::dataRows(path))
        EXPECT_TRUE(whole.match(row).hasMatch()) << row.toStdString();
    v->mnuSampleGyro_Click();
}

TEST_F(VectorsE2E, ReturnWhileSamplingFreesThePort)
{
    startSim();
    Vectors* v = newView();
    QPointer<Vectors> watch(v);
    seam.saveAs(dataPath("return.csv"));
    v->mnuSave_Click();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(sampleGyro(v, 2));
    v->mnuReturn->trigger();
    EXPECT_TRUE(portIsFree());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(VectorsE2E, TwoViewsSavingAtOnceEachWriteOnlyTheirOwnFile)
{
    startSim();
    Vectors* a = newView();
    Vectors* b = newView();
    const QString fileA = dataPath("a.csv");
    const QString fileB = dataPath("b.csv");
    seam.saveAs(fileA);
    a->mnuSave_Click();
    seam.saveAs(fileB);
    b->mnuSave_Click();
    ASSERT_TRUE(a->saving() && b->saving());

    auto run = [&](Vectors* v, int mode) {
        v->sampleClick(mode);
        QLineEdit* ticks = mode == 0 ? v->txtTimerTicks : v->txtTimerTicksI;
        ASSERT_TRUE(orbtest::waitUntil([&] { return !ticks->text().isEmpty(); }));
        orbtest::runEventLoop(200);
        v->sampleClick(mode);
    };
    // Rows of the gyro-stabilized words (a) and of the instantaneous words (b).
    auto onlyMode = [](const QString& path, const QString& values) {
        const QStringList rows = viewtest::dataRows(path);
        for (const QString& r : rows)
            if (!r.contains(values)) return -1;
        return int(rows.size());
    };
    const QString gyroRow = ", 1,-1,-2, 1.9999, 1,-1,-2, 1.9999, 0,";
    const QString instantRow = ", 1.9999,-2,-1, 1, 0, 1,-1,-2, 1.9999,";

    run(a, 0);
    const int rowsA = onlyMode(fileA, gyroRow);
    EXPECT_GT(rowsA, 0);
    EXPECT_EQ(onlyMode(fileB, instantRow), 0);
    run(b, 1);
    const int rowsB = onlyMode(fileB, instantRow);
    EXPECT_GT(rowsB, 0);
    EXPECT_EQ(onlyMode(fileA, gyroRow), rowsA);

    // Return in b ends only b's saving; a still writes to its own file,
    // although b created its file last.
    b->mnuReturn_Click();
    EXPECT_TRUE(a->saving());
    run(a, 0);
    EXPECT_GT(onlyMode(fileA, gyroRow), rowsA);
    EXPECT_EQ(onlyMode(fileB, instantRow), rowsB);
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// A view whose start is refused (the saving view holds the port) changes
// nothing of the saving view: its rows go on whole, and its time column keeps
// counting from its own start.
TEST_F(VectorsE2E, RefusedStartBesideASavingViewLeavesItsRowsAndTimeAlone)
{
    startSim();
    Vectors* saving = newView();
    const QString path = dataPath("saving.csv");
    seam.saveAs(path);
    saving->mnuSave_Click();
    ASSERT_TRUE(saving->saving());
    const auto times = [&] {
        QList<double> t;
        for (const QString& r : viewtest::dataRows(path)) t << r.section(',', 0, 0).toDouble();
        return t;
    };
    saving->sampleClick(0);
    // Long enough that a time column starting again would show.
    ASSERT_TRUE(orbtest::waitUntil([&] { return !times().isEmpty() && times().last() >= 0.5; }, 5000));
    QPointer<Angles> refused = new Angles;
    refused->mnuSampleGyro_Click();
    ASSERT_EQ(seam.boxes().size(), 1) << seam.prompts().join('|').toStdString();
    EXPECT_FALSE(refused->MSComm1->PortOpen());
    const int before = viewtest::dataRows(path).size();
    ASSERT_TRUE(orbtest::waitUntil([&] { return viewtest::dataRows(path).size() >= before + 5; }, 5000));
    refused->mnuSampleGyro_Click();
    saving->sampleClick(0);
    delete refused.data();

    const QStringList rows = viewtest::dataRows(path);
    const QList<double> t = times();
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(rows[i].contains(", 1,-1,-2, 1.9999, 1,-1,-2, 1.9999, 0,")) << rows[i].toStdString();
        if (i > 0) { EXPECT_GE(t[i], t[i - 1]) << rows[i - 1].toStdString() << " then " << rows[i].toStdString(); }
    }
}

} // namespace
