// The hard-iron calibration window against the emulator.
#include "orbdesk/config/hardiron/hard_iron_cal.h"
#include "orbdesk/config/register_calibration.h"
#include "common/replies/decoders.h"
#include "common/shell/form_activation.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "common/shell/number_text.h"
#include "common/shell/reply_deadline.h"
#include "common/shell/shared_state.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "tests/common/support/frame_moves.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <gtest/gtest.h>

using orbisk::MDIForm1;
using orbisk::ReplyDeadline;
using namespace orbdesk;

using orbisk::shared;
using orbtest::SensorLink;
using orbtest::waitUntil;

namespace {

// A stop leaves the last collect request outstanding. Its reply, on its way
// while a Compute opens the port right after (quicker than any hand), would
// be read as the Compute's: wait until the emulator has dealt with it (a
// reply, or none on purpose).
bool lastRequestAnswered(const SensorLink& link)
{
    // Walks the emulator log in order. A line whose second field is "rx" marks a request as open;
    // a "tx" line or a " no reply" line closes it. The wait ends once the last request is closed.
    return waitUntil([&] {
        bool open = false;
        for (const QString& line : link.sim.log().split(QLatin1Char('\n'))) {
            const QString kind = line.section(QLatin1Char(' '), 1, 1);
            if (kind == QLatin1String("rx")) open = true;
            else if (kind == QLatin1String("tx") || line.contains(QLatin1String(" no reply"))) open = false;
        }
        return !open;
    });
}

// The exact gate text the window's own firmware check prompts; the test counts how often it
// appears.
const QString kGateMessage = QStringLiteral(
    "Orbisk firmware version 3.1.01 has been detected! Hard Iron Calibration requires firmware version 3.1.01 "
    "or higher. Please contact Talvane to upggrade.");

// The words of the last reply the emulator sent to cmd (from its log).
QList<int> lastReplyWords(const SensorLink& link, unsigned cmd)
{
    QList<int> words;
    // Reads the whole log file at each call, so each call sees every line written so far.
    const QString log = QString::fromStdString(orbtest::readFile(link.sim.logPath()));
    for (const QString& line : log.split('\n')) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        // Keeps only "tx" lines whose first byte, in hex, equals cmd.
        if (parts.size() < 3 || parts[1] != QLatin1String("tx") || parts[2].toUInt(nullptr, 16) != cmd) continue;
        QList<int> bytes;
        // Collects hex bytes from the header on, stopping at "#" where a trailing note begins.
        for (int i = 2; i < parts.size() && parts[i] != QLatin1String("#"); ++i) bytes << int(parts[i].toUInt(nullptr, 16));
        // Cleared on each matching line, so only the last reply to cmd remains.
        words.clear();
        for (int i = 1; i + 1 < bytes.size(); i += 2) {
            // Pairs the bytes after the header high byte first and reads them as signed: bytes FF
            // FE give 65534 - 65536 = -2. An odd trailing byte is dropped.
            const int w = bytes[i] * 256 + bytes[i + 1];
            words << (w > 32767 ? w - 65536 : w);
        }
    }
    return words;
}

// Added to or taken from the fake clock to move reply deadlines out of reach or past them.
constexpr qint64 kHourNs = 3600LL * 1000000000LL;

// Rounding half away from zero, as the sensor rounds.
int roundAway(double x)
{
    // 2.5 gives 3 and -2.5 gives -3, unlike half-to-even rounding.
    return int(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

class HardIron : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A gain of 2000 and firmware word 3101 let the window's own gate pass, so every item is
        // usable.
        shared().MagGainScale = 2000;
        shared().FirmwareVersion = QStringLiteral("3.1.01");
        shared().FirmwareVersionNumber = 3101;
    }
    bool open(const std::vector<std::string>& extra = {})
    {
        if (!link.start(extra, true)) return false;
        w = new HardIronCal;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // Activation runs the window's gate, so the window is made active here as a user would.
        QApplication::setActiveWindow(w);
        return true;
    }
    void TearDown() override
    {
        if (w) w->close();
    }
    bool waitForPrompt(const QString& text, int timeoutMs = 5000)
    {
        return waitUntil([&] { return link.seam.prompts().contains(text); }, timeoutMs);
    }
    QStringList minMaxTexts() const
    {
        QStringList out;
        // Order: minimum X, Y, Z, then maximum X, Y, Z; index i and i + 3 are the same axis.
        for (QLineEdit* t : {w->txtMagFieldMinX, w->txtMagFieldMinY, w->txtMagFieldMinZ, w->txtMagFieldMaxX,
                             w->txtMagFieldMaxY, w->txtMagFieldMaxZ})
            out << t->text();
        return out;
    }
    // Collects until the sensor has answered `replies` more collect requests.
    void collect(int replies)
    {
        const int before = link.sim.requestCount(ORB_CMD_HARD_IRON_COLLECT);
        w->mnuCollect->trigger();
        // Waits both for the requests and for the light, which shows at least one good reply.
        ASSERT_TRUE(waitUntil([&] { return link.sim.requestCount(ORB_CMD_HARD_IRON_COLLECT) >= before + replies; }));
        ASSERT_TRUE(waitUntil([&] { return w->LED->Value(); }));
        w->mnuCollect->trigger();
        EXPECT_FALSE(w->mnuCollect->isChecked());
        EXPECT_FALSE(w->MSComm2->PortOpen());
        // Must hold before a Compute opens the port, or the late collect reply would be taken as
        // the Compute's.
        EXPECT_TRUE(lastRequestAnswered(link));
    }
    void compute()
    {
        // Prompts are cleared first, so the success wait cannot match an earlier Compute.
        link.seam.clear();
        w->mnuCompute->trigger();
        ASSERT_TRUE(waitForPrompt(QStringLiteral("Compute Parameter succeeded!")));
        EXPECT_FALSE(w->mnuCompute->isChecked());
        EXPECT_FALSE(w->MSComm3->PortOpen());
    }

    SensorLink link;
    QPointer<HardIronCal> w;
};

} // namespace

TEST(HardIronWords, VerticalFieldWord)
{
    const struct {
        double gauss;
        unsigned word;
    } cases[] = {{0.52, 520},  {-0.52, 65016}, {5, 5000},   {-5, 60536},    {-0.0006, 65535},
                 {-0.0005, 0}, {-0.0001, 0},   {0, 0},      {0.0005, 0},    {0.0015, 2}};
    // The word is the field in thousandths of a gauss as 16-bit two's complement: 0.52 gives 520,
    // -0.52 gives 65536 - 520 = 65016, and -0.0006 gives -1, that is 65535. Values within half a
    // thousandth of zero give 0.
    for (const auto& c : cases) EXPECT_EQ(HardIronCal::VerticalFieldWord(c.gauss), c.word) << c.gauss;
}

TEST_F(HardIron, InitializeAndEraseReportWithTheirOwnTexts)
{
    ASSERT_TRUE(open());
    w->mnuInit->trigger();
    ASSERT_TRUE(waitForPrompt(QStringLiteral("Initialization succeeded!")));
    w->mnuErase->trigger();
    ASSERT_TRUE(waitForPrompt(QStringLiteral("Erase succeeded!")));
    link.seam.clear();
    w->mnuInit->trigger();
    ASSERT_TRUE(waitForPrompt(QStringLiteral("Initialization succeeded!")));
    // Initialize and Erase send the same request bytes, so three exchanges give three of them.
    EXPECT_EQ(link.requests().count(QByteArray::fromHex("40A5C3")), 3);
    for (QAction* a : {w->mnuErase, w->mnuInit, w->mnuCollect, w->mnuCompute}) {
        EXPECT_TRUE(a->isEnabled());
        EXPECT_FALSE(a->isChecked());
    }
    EXPECT_FALSE(w->MSComm1->PortOpen());
}

TEST_F(HardIron, ASecondClickCancelsAnInitializeThatGetsNoReply)
{
    ASSERT_TRUE(open({"--fault", "none@0x40"}));
    orbtest::FakeClock clock;
    // Erase runs through the Initialize item: it checks mnuInit and leaves Erase disabled.
    w->mnuErase->trigger();
    // The reply's deadline an hour away: the click comes first.
    clock.counterOffset -= kHourNs;
    EXPECT_TRUE(w->mnuInit->isChecked());
    EXPECT_FALSE(w->mnuErase->isEnabled());
    EXPECT_FALSE(w->mnuCollect->isEnabled());
    EXPECT_TRUE(w->MSComm1->PortOpen());
    ASSERT_TRUE(waitUntil([&] { return link.sim.requestCount(ORB_CMD_HARD_IRON_INIT) == 1; }));
    // A second click on the checked item cancels at once: the port closes, EraseFlag is cleared
    // and no box appears.
    w->mnuInit->trigger();
    EXPECT_FALSE(w->mnuInit->isChecked());
    EXPECT_FALSE(w->MSComm1->PortOpen());
    EXPECT_FALSE(w->EraseFlag);
    for (QAction* a : {w->mnuErase, w->mnuCollect, w->mnuCompute}) EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(link.seam.prompts().isEmpty());
}

TEST_F(HardIron, CollectionShowsChangingMinimaAndMaxima)
{
    ASSERT_TRUE(open());
    w->mnuCollect->trigger();
    EXPECT_TRUE(w->mnuCollect->isChecked());
    for (QAction* a : {w->mnuErase, w->mnuInit, w->mnuCompute}) EXPECT_FALSE(a->isEnabled());
    // Waits until the light is on and the minimum box has text, so a reply has been shown.
    ASSERT_TRUE(waitUntil([&] { return w->LED->Value() && !w->txtMagFieldMinX->text().isEmpty(); }));
    const QStringList first = minMaxTexts();
    EXPECT_EQ(w->txtHeader->text(), QStringLiteral("65"));
    orbtest::runEventLoop(2000);
    const QStringList later = minMaxTexts();
    // Samples change while collecting, so the extremes shown two seconds later must differ.
    EXPECT_NE(first, later);
    // Minima never rise and maxima never fall.
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(later[i].toDouble(), first[i].toDouble());
        EXPECT_GE(later[i + 3].toDouble(), first[i + 3].toDouble());
    }
    // Collection keeps asking without pause; over 20 requests pass in the time waited.
    EXPECT_GT(link.sim.requestCount(ORB_CMD_HARD_IRON_COLLECT), 20);
    EXPECT_TRUE(w->lblWarning->isHidden());
    w->mnuCollect->trigger();
    EXPECT_FALSE(w->TimerSampling->Enabled());
    EXPECT_FALSE(w->LED->Value());
    for (QAction* a : {w->mnuErase, w->mnuInit, w->mnuCollect, w->mnuCompute}) EXPECT_TRUE(a->isEnabled());
}

TEST_F(HardIron, SilenceShowsTheWarningAndCollectionResumes)
{
    // A control file the emulator watches; it changes faults while running.
    const QString control = link.env.ports() + "/control.txt";
    ASSERT_TRUE(open({"--control", control.toStdString()}));
    w->mnuCollect->trigger();
    ASSERT_TRUE(waitUntil([&] { return w->LED->Value(); }));
    const QString tmp = control + ".tmp";
    {
        QFile f(tmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fault none@0x41\n");
    }
    // Written under a temporary name and renamed, so the emulator never reads a half-written file.
    ASSERT_TRUE(QFile::rename(tmp, control));
    ASSERT_TRUE(waitUntil([&] { return !w->lblWarning->isHidden(); }, 6000));
    // From here on the collect requests get no reply; the count shows that requests go on anyway.
    const int restarts = link.sim.requestCount(ORB_CMD_HARD_IRON_COLLECT);
    orbtest::runEventLoop(3000);
    EXPECT_FALSE(w->lblWarning->isHidden());
    EXPECT_TRUE(w->mnuCollect->isChecked());
    // The watchdog asked again meanwhile.
    EXPECT_GT(link.sim.requestCount(ORB_CMD_HARD_IRON_COLLECT), restarts);
    // Removing the control file lifts the fault, and replies come back.
    ASSERT_TRUE(QFile::remove(control));
    ASSERT_TRUE(waitUntil([&] { return w->lblWarning->isHidden() && w->LED->Value(); }, 6000));
    w->collectLoop().flushDisplay();   // the display follows at its own pace
    EXPECT_FALSE(w->txtMagFieldX->text().isEmpty());
    EXPECT_TRUE(w->mnuCollect->isChecked());
    EXPECT_TRUE(link.errorLog().isEmpty());
}

TEST_F(HardIron, ComputeGivesTheSensorModelsOffsetsIn3DAnd2D)
{
    ASSERT_TRUE(open({"--still"}));
    w->mnuInit->trigger();
    ASSERT_TRUE(waitForPrompt(QStringLiteral("Initialization succeeded!")));
    collect(5);
    // The last collect reply the emulator sent, as signed words.
    const QList<int> collected = lastReplyWords(link, ORB_CMD_HARD_IRON_COLLECT);
    // Words 3 to 5 are the minima and 6 to 8 the maxima.
    ASSERT_EQ(collected.size(), 11);  // field, minima, maxima, ticks, checksum

    auto expectOffsets = [&](const QList<int>& expected) {
        const QList<int> sent = lastReplyWords(link, ORB_CMD_HARD_IRON_COMPUTE);
        ASSERT_EQ(sent.size(), 5);
        QLineEdit* boxes[3] = {w->txtHardIronOffsetX, w->txtHardIronOffsetY, w->txtHardIronOffsetZ};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sent[i], expected[i]) << i;
            // Each box shows the offset word scaled by the gain, through the same number
            // formatting as the window.
            EXPECT_EQ(boxes[i]->text(), NumberText::Plain(orbisk::replies::vectorValue(expected[i] & 0xFFFF, shared().MagGainScale)));
        }
        EXPECT_EQ(w->txtHeader1->text(), QStringLiteral("66"));
        // The sensor stores the X offset as a word at byte address 172.
        EXPECT_EQ(link.eepromWord(172), expected[0] & 0xFFFF);
    };
    QList<int> mid;
    // In 2D each offset is the midpoint of minimum and maximum, rounded half away from zero: -3
    // and 4 give 0.5, which becomes 1.
    for (int i = 0; i < 3; ++i) mid << roundAway((collected[3 + i] + collected[6 + i]) / 2.0);

    // Index 1 is 2D, which disables the vertical field entry; the request then carries 00 where 3D
    // carries 01.
    w->cmbType->setCurrentIndex(1);
    EXPECT_FALSE(w->NumEditMagZ->isEnabled());
    compute();
    EXPECT_EQ(link.requests().last(), QByteArray::fromHex("42A5C3000208"));
    expectOffsets(mid);

    w->cmbType->setCurrentIndex(0);
    EXPECT_TRUE(w->NumEditMagZ->isEnabled());
    w->NumEditMagZ->setValue(0.52);
    compute();
    EXPECT_EQ(link.requests().last(), QByteArray::fromHex("42A5C3010208"));
    // In 3D the Z offset is the midpoint less the vertical field in counts: 520 × 32768 / 2000 =
    // 8519.68.
    const double z = (collected[5] + collected[8]) / 2.0 - 520.0 * 32768.0 / 2000.0;
    expectOffsets({mid[0], mid[1], roundAway(z)});
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// The boxes against numbers worked by hand: gauss = MagGainScale x signed
// word / 32768000, rounded half to even to 4 decimals.
TEST(HardIronScaling, CollectedAndComputedWordsShowTheirGaussWorkedByHand)
{
    struct Case {
        double gain;
        const char* collect;   // field X Y Z, minimum X Y Z, maximum X Y Z
        const char* compute;   // offset X Y Z
        QStringList collected;
        QStringList offsets;
    };
    const Case cases[] = {
        // 2000 / 32768000 = 1 / 16384:
        //   8192 -> 0.5; -8192 -> -0.5; 1 -> 0.000061 -> 0.0001;
        //   512 -> 0.03125 -> 0.0312 (tie, 2 is even); 1536 -> 0.09375 -> 0.0938
        //   (tie, 7 is odd); -32768 -> -2; 32767 -> 1.999939 -> 1.9999;
        //   100 -> 0.006104 -> 0.0061; -100 -> -0.0061;
        //   4915 -> 0.299988 -> 0.3; 16384 -> 1; -1 -> -0.000061 -> -0.0001
        {2000, "0x41=8192,-8192,1,512,1536,-32768,32767,100,-100", "0x42=4915,16384,-1",
         {"0.5", "-0.5", "0.0001", "0.0312", "0.0938", "-2", "1.9999", "0.0061", "-0.0061"},
         {"0.3", "1", "-0.0001"}},
        // 1500 / 32768000 = 3 / 65536:
        //   1000 -> 0.045776 -> 0.0458; -1000 -> -0.0458; 21845 -> 0.999985 -> 1;
        //   1024 -> 0.046875 -> 0.0469; 2048 -> 0.09375 -> 0.0938 (tie, odd);
        //   6144 -> 0.28125 -> 0.2812 (tie, even); 4096 -> 0.1875; 0 -> 0;
        //   -21845 -> -1; 3 -> 0.000137 -> 0.0001; -3 -> -0.0001;
        //   10923 -> 0.500015 -> 0.5
        {1500, "0x41=1000,-1000,21845,1024,2048,6144,4096,0,-21845", "0x42=3,-3,10923",
         {"0.0458", "-0.0458", "1", "0.0469", "0.0938", "0.2812", "0.1875", "0", "-1"},
         {"0.0001", "-0.0001", "0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        SensorLink link;
        // The emulator answers collect and compute with these fixed words, so the box texts can be
        // checked exactly.
        ASSERT_TRUE(link.start({"--words", c.collect, "--words", c.compute}));
        // Set after the link starts and before the window is built, so each case uses its own
        // gain.
        shared().MagGainScale = c.gain;
        shared().FirmwareVersionNumber = 3101;
        HardIronCal w;
        w.mnuCollect->trigger();
        ASSERT_TRUE(waitUntil([&] { return w.LED->Value() && !w.txtMagFieldMaxZ->text().isEmpty(); }));
        w.mnuCollect->trigger();
        // The last collect reply must be dealt with before Compute, as in the fixture's collect.
        ASSERT_TRUE(lastRequestAnswered(link));
        QStringList collected;
        for (QLineEdit* t : {w.txtMagFieldX, w.txtMagFieldY, w.txtMagFieldZ, w.txtMagFieldMinX, w.txtMagFieldMinY,
                             w.txtMagFieldMinZ, w.txtMagFieldMaxX, w.txtMagFieldMaxY, w.txtMagFieldMaxZ})
            collected << t->text();
        EXPECT_EQ(collected, c.collected) << collected.join(' ').toStdString();

        w.mnuCompute->trigger();
        ASSERT_TRUE(waitUntil([&] { return link.seam.prompts().contains("Compute Parameter succeeded!"); }));
        const QStringList offsets = {w.txtHardIronOffsetX->text(), w.txtHardIronOffsetY->text(),
                                     w.txtHardIronOffsetZ->text()};
        EXPECT_EQ(offsets, c.offsets) << offsets.join(' ').toStdString();
    }
}

TEST_F(HardIron, AVerticalFieldJustBelowZeroSendsTheWordZero)
{
    ASSERT_TRUE(open({"--still"}));
    w->NumEditMagZ->setValue(-0.0005);
    compute();
    // 3D sends 01, and -0.0005 rounds to the word 0000 rather than to 65535.
    EXPECT_EQ(link.requests().last(), QByteArray::fromHex("42A5C3010000"));
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// The main window's gate reads the text, the window's own gate the word.
TEST(HardIronGate, AWordBelow3100ThatPassesTheMainGateShowsTheWindowsOwnGateOncePerActivation)
{
    SensorLink link;
    ASSERT_TRUE(link.start());
    shared().FirmwareVersion = QStringLiteral("3.1.01");
    // The main window's gate reads the version text, which passes; the window's own gate reads
    // this word and fails below 3100.
    shared().FirmwareVersionNumber = 3000;
    MDIForm1 frame;
    auto* main = new Main;
    registerCalibrationWindows(*main);
    main->mnuTools->setEnabled(true);
    frame.showForm(main);
    frame.show();

    main->mnuHardIronCal->trigger();
    auto* w = qobject_cast<HardIronCal*>(main->openWindow(QStringLiteral("mnuHardIronCal")));
    ASSERT_TRUE(w);
    // The window's gate runs on the activation that opens it, so exactly one prompt appears.
    ASSERT_TRUE(waitUntil([&] { return link.seam.prompts().count(kGateMessage) == 1; }));
    EXPECT_TRUE(w->gateFailed());
    // A failed gate disables every item, Erase included.
    for (QAction* a : {w->mnuErase, w->mnuInit, w->mnuCollect, w->mnuCompute}) EXPECT_FALSE(a->isEnabled());

    // A box or dialog over the window closes: the frame and the window are
    // active again, which is no new activation.
    orbtest::boxOpensAndCloses(frame, 100);
    EXPECT_EQ(link.seam.prompts().count(kGateMessage), 1);

    // Back from the main window: the gate runs again.
    orbtest::returnFromMain(frame, main, w, 100);
    // Each real activation from another window runs the gate again.
    EXPECT_EQ(link.seam.prompts().count(kGateMessage), 2);

    // A word of 3100 passes and gives the items back.
    shared().FirmwareVersionNumber = 3100;
    orbtest::returnFromMain(frame, main, w, 100);
    EXPECT_EQ(link.seam.prompts().count(kGateMessage), 2);
    // At exactly 3100 the gate passes, gives no prompt and enables the items again.
    for (QAction* a : {w->mnuErase, w->mnuInit, w->mnuCollect, w->mnuCompute}) EXPECT_TRUE(a->isEnabled());
}

TEST(HardIronGate, NoGateWhileAnExchangeRunsAndExchangesKeepAFailedGate)
{
    SensorLink link;
    ASSERT_TRUE(link.start({"--fault", "none@0x40"}));
    shared().FirmwareVersion = QStringLiteral("3.0.99");
    shared().FirmwareVersionNumber = 3101;
    QWidget other;
    // The other window shows without taking activation, so the test alone decides which window is
    // active.
    other.setAttribute(Qt::WA_ShowWithoutActivating);
    other.show();
    HardIronCal w;
    w.show();
    QApplication::setActiveWindow(&w);
    orbtest::FakeClock clock;
    // The reply never comes, and the clock moved back keeps the exchange running through the
    // activations below.
    w.mnuInit->trigger();
    ASSERT_TRUE(w.mnuInit->isChecked());
    clock.counterOffset -= kHourNs;   // no deadline while the test goes on

    // Activated from another window while initializing: nothing changes.
    shared().FirmwareVersionNumber = 3000;
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(link.seam.prompts().isEmpty());
    // While an exchange runs, activation skips the gate: no prompt even with a failing word.
    EXPECT_TRUE(w.mnuInit->isEnabled());

    // Cancelled: the items come back as the gate left them (passed).
    w.mnuInit->trigger();
    EXPECT_TRUE(w.mnuCollect->isEnabled());

    // Now the gate fails; no exchange can start again, Erase included.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&w);
    // Now idle, the next activation runs the gate with the word 3000 and prompts once.
    EXPECT_EQ(link.seam.prompts().size(), 1);
    for (QAction* a : {w.mnuErase, w.mnuInit, w.mnuCollect, w.mnuCompute}) EXPECT_FALSE(a->isEnabled());
}

TEST(HardIronReplies, BadRepliesGiveTheirMessagesAndReturnToIdle)
{
    struct Case {
        const char* fault;
        bool compute;
        bool erase;
        const char* message;
    };
    const Case cases[] = {
        {"checksum@0x40", false, false, "Initialization failed checksum!"},
        {"checksum@0x40", false, true, "Erase failed checksum!"},
        {"extra@0x40", false, false, "Return bytes and/or header failed!"},
        {"echo@0x40", false, true, "Return bytes and/or header failed!"},
        {"checksum@0x42", true, false, "Compute Parameter failed checksum!"},
        {"extra@0x42", true, false, "Return bytes and/or header failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SensorLink link;
        ASSERT_TRUE(link.start({"--fault", c.fault}));
        shared().MagGainScale = 2000;
        shared().FirmwareVersionNumber = 3101;
        HardIronCal w;
        // Stale text must be cleared by a failed exchange.
        w.txtHardIronOffsetX->setText(QStringLiteral("stale"));
        // Erase and Initialize share one request, so a fault on that request serves both.
        QAction* item = c.compute ? w.mnuCompute : c.erase ? w.mnuErase : w.mnuInit;
        item->trigger();
        ASSERT_TRUE(waitUntil([&] { return !link.seam.prompts().isEmpty(); }));
        EXPECT_EQ(link.seam.prompts(), QStringList{QLatin1String(c.message)});
        EXPECT_TRUE(w.txtHardIronOffsetX->text().isEmpty());
        EXPECT_FALSE(w.EraseFlag);
        for (QAction* a : {w.mnuErase, w.mnuInit, w.mnuCollect, w.mnuCompute}) {
            EXPECT_TRUE(a->isEnabled());
            EXPECT_FALSE(a->isChecked());
        }
        // Init and Erase use the first port and Compute the third; both must be closed after a
        // failure.
        for (MSComm* port : {w.MSComm1, w.MSComm3}) EXPECT_FALSE(port->PortOpen());
    }
}

TEST(HardIronReplies, NoAnswerToInitializeOrEraseIsToldAndTheWindowComesBack)
{
    struct Case {
        const char* fault;
        bool erase;
        const char* message;
    };
    const Case cases[] = {
        {"none@0x40", false, "Initialization failed: the Orbisk did not answer!"},
        {"none@0x40", true, "Erase failed: the Orbisk did not answer!"},
        // Part of a reply by the deadline is judged as a reply.
        {"short@0x40", true, "Return bytes and/or header failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault + std::string(c.erase ? " erase" : " initialize"));
        SensorLink link;
        ASSERT_TRUE(link.start({"--fault", c.fault}));
        shared().FirmwareVersionNumber = 3101;
        HardIronCal w;
        orbtest::FakeClock clock;
        (c.erase ? w.mnuErase : w.mnuInit)->trigger();
        // Erase is counted under the initialize request, as both send the same one.
        ASSERT_TRUE(waitUntil([&] { return link.sim.requestCount(ORB_CMD_HARD_IRON_INIT) == 1; }));
        EXPECT_TRUE(w.mnuInit->isChecked());
        // Moves the clock past the reply deadline: two seconds plus the deadline's own wait, in
        // nanoseconds.
        clock.counterOffset += 2 * 1000000000LL + ReplyDeadline::kWaitMs * 1000000LL;
        ASSERT_TRUE(waitUntil([&] { return !link.seam.prompts().isEmpty(); }));
        EXPECT_EQ(link.seam.prompts(), QStringList{QLatin1String(c.message)});
        EXPECT_FALSE(w.EraseFlag);
        for (QAction* a : {w.mnuErase, w.mnuInit, w.mnuCollect, w.mnuCompute}) {
            EXPECT_TRUE(a->isEnabled());
            EXPECT_FALSE(a->isChecked());
        }
        EXPECT_FALSE(w.MSComm1->PortOpen());
        EXPECT_TRUE(link.errorLog().isEmpty());
    }
}

TEST(HardIronReplies, BadCollectRepliesTurnTheLightOffAndTheLoopGoesOn)
{
    SensorLink link;
    ASSERT_TRUE(link.start({"--fault", "checksum:2@0x41"}));
    shared().MagGainScale = 2000;
    HardIronCal w;
    QList<bool> lights;
    // Records every change of the light, so on and off can be counted.
    QObject::connect(w.LED, &CWButton::ValueChanged, [&](bool lit) { lights << lit; });
    w.mnuCollect->trigger();
    // At least three offs and three ons show that bad replies dim the light and good ones light it
    // again, while the loop runs on.
    ASSERT_TRUE(waitUntil([&] { return lights.count(false) >= 3 && lights.count(true) >= 3; }));
    EXPECT_TRUE(w.mnuCollect->isChecked());
    // The display follows at its own pace; flushing makes the latest good sample show now.
    w.collectLoop().flushDisplay();   // the display follows at its own pace
    EXPECT_FALSE(w.txtMagFieldX->text().isEmpty());
    w.mnuCollect->trigger();
    // Bad collect replies never prompt; only the light reports them.
    EXPECT_TRUE(link.seam.prompts().isEmpty());
}
