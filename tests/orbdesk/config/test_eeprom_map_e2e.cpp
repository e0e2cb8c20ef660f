// The EEPROM map, its log, the matrix viewer and the walk against orbsim;
// a write cut off by a lost line (the map and Analog Output) and one stopped
// by Return say how far they came.
#include "orbdesk/config/analog/analog.h"
#include "common/eeprom/eeprom_map.h"
#include "orbdesk/config/register_config.h"
#include "common/eeprom/view_matrix.h"

#include "common/eeprom/eeprom_field_table.h"
#include "orbdesk/shell/main/main_window.h"
#include "common/shell/communication.h"
#include "common/shell/shared_state.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "tests/orbdesk/config/lost_line.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using orbisk::EEPROMWalk;
using orbisk::EEPROMWordWalk;
using orbisk::EEPROMmap;
using orbisk::ViewMatrix;
using namespace orbdesk;

using orbisk::MsgBoxResult;
using orbtest::SensorLink;

namespace {

// Shown after the completion prompt when a write follows a read, as in the first test; the write
// with no read before it, in the third test, gets only the completion prompt.
const char kBaudMessage[] =
    "BAUD RATE changes will not take effect until 1) the program is exited/re-started and 2) the "
    "Orbisk power is cycled!";
// These are the walk's Retry/Cancel prompts, compared whole against what the seam recorded, so any
// change to their wording must be made here too.
const char kLength[] =
    "Read EEPROM Error: packet length is <> 7 bytes! Click Retry to attempt re-read or Cancel to skip over.";
const char kChecksum[] =
    "Read EEPROM Error: checksum failed! Click Retry to attempt re-read or Cancel to skip over.";
const char kNoAnswer[] =
    "Read EEPROM Error: the Orbisk did not answer! Click Retry to attempt re-read or Cancel to skip over.";

// The 128 words as the emulator holds them, unsigned.
QVector<int> emulatorWords(const SensorLink& link)
{
    // Byte addresses 0, 2, …, 254 give 128 words, so index i holds the word at byte address 2 * i;
    // the whole file relies on this mapping.
    QVector<int> words;
    for (int a = 0; a <= 254; a += 2) words << link.eepromWord(a);
    return words;
}

// Runs a walk of the map to its end (a full read takes about 13 s).
bool waitForWalk(EEPROMmap& map, int timeoutMs = 60000)
{
    // The timeout is in milliseconds, and waitUntil's result is passed back, so false means the
    // walk was still running when the time ran out.
    orbtest::runEventLoop(10);
    return orbtest::waitUntil([&] { return !map.walk()->running(); }, timeoutMs);
}

std::unique_ptr<EEPROMmap> openMap()
{
    auto map = std::make_unique<EEPROMmap>();
    // Qt must not delete the window on close, because the returned unique_ptr owns it and would
    // otherwise delete it a second time.
    map->setAttribute(Qt::WA_DeleteOnClose, false);
    map->show();
    return map;
}

} // namespace

TEST(EEPROMmapE2E, ReadMatchesTheSensorThenAWriteChangesExactlyTheEditedWords)
{
    SensorLink link;
    // Byte addresses map to fields by halving: 56 is field 28, 142 is field 71 and 172 is field
    // 86, which the checks below read back.
    ASSERT_TRUE(link.start({"--set", "56=1234", "--set", "142=-300", "--set", "172=-737"})) << link.sim.error();
    auto map = openMap();
    map->mnuRead_Click();
    ASSERT_TRUE(waitForWalk(*map));
    EXPECT_EQ(link.seam.prompts(), QStringList{"Read process has completed!"});
    const QVector<int> before = emulatorWords(link);
    ASSERT_EQ(before.size(), 128);
    // Field 0 stays 0 because byte address 0 is never asked for, which is why the loop below
    // starts at 1.
    EXPECT_EQ(map->NumEdit[0]->Value(), 0);   // byte address 0 is never read
    for (int i = 1; i < 128; ++i)
        EXPECT_EQ(map->NumEdit[i]->Value(), orbisk::eepromWordToValue(2 * i, unsigned(before[i]))) << i;
    EXPECT_EQ(map->NumEdit[86]->Value(), -737);
    EXPECT_EQ(map->NumEdit[28]->Value(), 1234);   // outside its limits 0..0, shown as read
    EXPECT_TRUE(link.errorLog().isEmpty());

    // The viewer shows the map's fields: the tare matrix's M12 in row 1,
    // column 2.
    {
        // The viewer is built from the map's field values with the map as its parent, and it sits
        // in its own block so it is gone before the write starts.
        ViewMatrix viewer(map->fieldValues(), map.get());
        viewer.Option5->click();
        EXPECT_EQ(viewer.box(1, 2)->text(), "-300");
        EXPECT_EQ(viewer.box(1, 1)->text(), "8192");
    }

    // The read's prompt is cleared so that the check after the write sees only the write's own
    // prompts.
    link.seam.clear();
    // These scales differ from the sensor's words, so the checks after the write show that they
    // were loaded again from the words read (fields 65, 115 and 116).
    orbisk::shared().GyroGainScale = 1;
    orbisk::shared().AccelGainScale = 2;
    orbisk::shared().MagGainScale = 3;
    // Requests are counted from here so that only the write's packets count toward the two
    // expected below.
    const int requestsBefore = link.requests().size();
    // Field 13 is byte address 26 and field 22 is byte address 44; these are the only two
    // addresses the write may change.
    map->NumEdit[13]->setValue(200);
    map->NumEdit[22]->setValue(129);
    map->mnuWrite_Click();
    ASSERT_TRUE(waitForWalk(*map, 5000));
    EXPECT_EQ(link.seam.prompts(), (QStringList{"Write process has completed!", kBaudMessage}));
    // The walk can end before the emulator has stored the last word, so the snapshot waits until
    // address 44 holds 129.
    ASSERT_TRUE(link.waitForEepromWord(44, 129));
    const QVector<int> after = emulatorWords(link);
    QList<int> changed;
    for (int i = 0; i < 128; ++i)
        if (after[i] != before[i]) changed << 2 * i;
    EXPECT_EQ(changed, (QList<int>{26, 44}));
    EXPECT_EQ(after[13], 200);
    // Two edited words mean two packets: the write sends only the fields that changed and reads
    // nothing back.
    EXPECT_EQ(link.requests().size() - requestsBefore, 2);
    // After a write that followed a read, the setting reads as below; the third test shows that a
    // write with no read before it leaves the setting unchanged.
    EXPECT_EQ(link.env.setting("CurrentCommSettings"), "19200,n,8,1");
    EXPECT_EQ(orbisk::shared().AccelGainScale, before[115]);
    EXPECT_EQ(orbisk::shared().MagGainScale, before[116]);
    EXPECT_EQ(orbisk::shared().GyroGainScale, before[65]);
    EXPECT_EQ(orbisk::shared().AccelGainScale, 8500);
    // Every walk closes the port when it ends, which leaves the port free for the next window.
    EXPECT_FALSE(map->MSComm1->PortOpen());
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// Show Min or Show Max after a read, then Write: the words the view lets the
// user edit take the shown limits, every other word keeps its value; the
// serial number (134) and the firmware version (198) are never sent.
TEST(EEPROMmapE2E, ShowMinOrMaxThenWriteKeepsTheWordsTheViewDoesNotLetTheUserEdit)
{
    // There are two runs: the standard view with Show Min, and the advanced view with Show Max,
    // since which words may be edited depends on the mode.
    const struct {
        bool advanced;
        bool max;
    } cases[] = {{false, false}, {true, true}};
    // The table supplies each field's minimum, maximum and whether it can be edited in a given
    // mode; it is the reference that the sent addresses are checked against.
    const orbisk::EEPROMFieldTable table;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.advanced ? "advanced, " : "standard, ") + (c.max ? "Show Max" : "Show Min"));
        SensorLink link;
        ASSERT_TRUE(link.start()) << link.sim.error();
        // The mode is set before the map opens.
        orbisk::shared().AdvancedMode = c.advanced;
        auto map = openMap();
        map->mnuRead_Click();
        ASSERT_TRUE(waitForWalk(*map));
        // The words as read (the read matches the sensor), unsigned.
        QVector<int> before;
        // Field values are signed where their address makes them so; SignedToUnsigned turns them
        // back into raw 16-bit words that can be compared with the emulator's.
        for (double v : map->fieldValues()) before << int(Communication::SignedToUnsigned(v));
        // Field 67 is byte address 134, the serial number; its value is recorded so that the
        // checks after the write can show it was never sent.
        ASSERT_EQ(before[67], 2045);
        map->Form_KeyDown(Qt::Key_F11, Qt::ShiftModifier);
        if (c.max) map->mnuShowMax->trigger();
        else map->mnuShowMin->trigger();
        const int from = link.requests().size();
        map->mnuWrite_Click();
        ASSERT_TRUE(waitForWalk(*map, 30000));
        // The first prompt is the read's, so the write's prompt comes second; value(1) yields an
        // empty string instead of failing if that prompt is missing.
        EXPECT_EQ(link.seam.prompts().value(1), "Write process has completed!");

        QList<int> sent;
        for (const QByteArray& r : link.requests().mid(from))
            if (quint8(r[0]) == ORB_CMD_EEPROM_WRITE) sent << quint8(r[3]);
        EXPECT_FALSE(sent.contains(ORB_ADDR_SERIAL_NUMBER));
        EXPECT_FALSE(sent.contains(ORB_ADDR_FIRMWARE_VERSION));
        QList<int> expected;
        for (int i = 0; i < 128; ++i) {
            // A field is expected only if it can be edited in this mode and its shown limit
            // differs from the value read; the list is in ascending address order, so the sent
            // packets must come in that order too.
            const int shown = c.max ? table.maximum(i) : table.minimum(i);
            if (table.editable(i, c.advanced) && shown != orbisk::eepromWordToValue(2 * i, unsigned(before[i])))
                expected << 2 * i;
        }
        EXPECT_EQ(sent, expected);
        // Address 26 (field 13) gets its maximum 65535 or its minimum 1; waiting for it gives the
        // emulator time to store the writes before the snapshot.
        ASSERT_TRUE(link.waitForEepromWord(26, c.max ? 65535 : 1));
        const QVector<int> after = emulatorWords(link);
        for (int i = 0; i < 128; ++i) {
            // Limits are turned into raw words so they can be compared with the emulator's
            // unsigned words.
            const int shown = int(Communication::SignedToUnsigned(c.max ? table.maximum(i) : table.minimum(i)));
            EXPECT_EQ(after[i], expected.contains(2 * i) ? shown : before[i]) << 2 * i;
        }
        // Field 67 (address 134, serial number) and field 99 (address 198, firmware version) keep
        // the values they held before.
        EXPECT_EQ(after[67], 2045);
        EXPECT_EQ(after[99], before[99]);
        // The map shows what the sensor now holds, unmarked, and the scales
        // taken from it are the sensor's.
        for (int i = 0; i < 128; ++i) {
            EXPECT_EQ(map->fieldValue(i), orbisk::eepromWordToValue(2 * i, unsigned(after[i]))) << 2 * i;
            EXPECT_FALSE(map->isMarked(i)) << 2 * i;
        }
        EXPECT_EQ(orbisk::shared().GyroGainScale, after[EEPROMmap::GyroScaleIndex]);
        EXPECT_EQ(orbisk::shared().AccelGainScale, after[EEPROMmap::AccelScaleIndex]);
        EXPECT_EQ(orbisk::shared().MagGainScale, after[EEPROMmap::MagScaleIndex]);
        // A read then changes no field.
        const QVector<double> shown = map->fieldValues();
        map->mnuRead_Click();
        ASSERT_TRUE(waitForWalk(*map));
        EXPECT_EQ(map->fieldValues(), shown);
        EXPECT_TRUE(link.errorLog().isEmpty());
    }
}

TEST(EEPROMmapE2E, AWriteBeforeAnyReadLeavesScalesAndSettingsAlone)
{
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    // A setting different from the one a write after a read leaves behind, so any change to it
    // would show up below.
    link.env.setSetting("CurrentCommSettings", "115200,n,8,1");
    orbisk::shared().GyroGainScale = 10000;
    orbisk::shared().AccelGainScale = 8500;
    orbisk::shared().MagGainScale = 2000;
    auto map = openMap();
    // Field 13 is byte address 26, the only word this write sends.
    map->NumEdit[13]->setValue(300);
    map->mnuWrite_Click();
    ASSERT_TRUE(waitForWalk(*map, 5000));
    EXPECT_TRUE(link.waitForEepromWord(26, 300));
    // With no read before it, the write shows no baud-rate message.
    EXPECT_EQ(link.seam.prompts(), QStringList{"Write process has completed!"});
    EXPECT_EQ(link.env.setting("CurrentCommSettings"), "115200,n,8,1");
    EXPECT_EQ(orbisk::shared().GyroGainScale, 10000);
    EXPECT_EQ(orbisk::shared().AccelGainScale, 8500);
    EXPECT_EQ(orbisk::shared().MagGainScale, 2000);
}

TEST(EEPROMmapE2E, LogWithACancelledChecksumFaultIsByteExact)
{
    SensorLink link;
    // The 100th read reply (byte address 200) has a wrong checksum.
    ASSERT_TRUE(link.start({"--fault", "checksum:100@0x28", "--set", "200=0", "--set", "66=-2"}))
        << link.sim.error();
    orbisk::shared().AdvancedMode = true;
    orbtest::FakeClock clock;
    // The fake clock's wall time sets the log file's name read below.
    clock.wallTime = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 5));
    auto map = openMap();
    ASSERT_TRUE(map->mnuLog->isVisible());
    map->NumEdit[100]->setValue(1);   // the value before the log
    // Cancel skips the word with the bad checksum, so field 100 keeps the 1 it held and the log
    // records that 1.
    link.seam.answer(MsgBoxResult::Cancel);
    map->mnuLog_Click();
    ASSERT_TRUE(waitForWalk(*map));
    EXPECT_EQ(link.seam.prompts(), (QStringList{kChecksum, "Log process has completed!"}));
    const QVector<int> words = emulatorWords(link);
    QByteArray want = "Orbisk EEPROM Log\r\nAddress,Value\r\n";
    for (int i = 0; i < 128; ++i) {
        // The line for field 0 is 0 because address 0 is never read, and field 100 keeps its
        // earlier value; every other line is the emulator's word converted by its address.
        const int value = i == 0 ? 0 : i == 100 ? 1 : orbisk::eepromWordToValue(2 * i, unsigned(words[i]));
        want += QByteArray::number(2 * i) + "," + QByteArray::number(value) + "\r\n";
    }
    // The log ends with one blank line after the 128 address lines.
    want += "\r\n";
    EXPECT_TRUE(want.contains("\r\n66,-2\r\n"));
    // The log is written under the home path's Logs folder, named by the fake clock's time.
    QFile file(link.env.homePath("Logs/EEPROM_log_03152009143005.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), want);
    // Skipping a word leaves its field unchanged.
    EXPECT_EQ(map->NumEdit[100]->Value(), 1);
    EXPECT_TRUE(link.errorLog().isEmpty());
}

TEST(EEPROMmapE2E, ASilentSensorGivesTheWalksOwnRetryCancelNotTheErrorLogger)
{
    SensorLink link;
    ASSERT_TRUE(link.start({"--silent"})) << link.sim.error();
    QWidget window;
    // The walk runs on a plain window given the map's object name, with no map involved.
    window.setObjectName(QStringLiteral("EEPROMmap"));
    MSComm port(&window);
    EEPROMWalk walk(port, &window);
    QList<EEPROMWordWalk::Outcome> ended;
    EEPROMWordWalk::ReadSteps steps;
    int stored = 0;
    steps.store = [&](int, unsigned) { ++stored; };
    steps.ended = [&](EEPROMWordWalk::Outcome o) { ended << o; };
    // Three answers are queued: Retry resends address 2, Cancel skips 2, then Cancel skips 4, so
    // three boxes appear and no word is stored.
    link.seam.answer(MsgBoxResult::Retry);
    link.seam.answer(MsgBoxResult::Cancel);
    link.seam.answer(MsgBoxResult::Cancel);
    ASSERT_TRUE(walk.startRead({2, 4}, steps));
    ASSERT_TRUE(orbtest::waitUntil([&] { return !walk.running(); }, 5000));
    EXPECT_EQ(link.seam.prompts(), (QStringList{kNoAnswer, kNoAnswer, kNoAnswer}));
    for (const orbtest::ShownBox& b : link.seam.boxes())
        EXPECT_EQ(b.buttons, orbisk::MsgBoxButtons::RetryCancel);
    // A walk in which every word was skipped still ends Completed, and no error-log entry is made.
    EXPECT_EQ(ended, QList<EEPROMWordWalk::Outcome>{EEPROMWordWalk::Outcome::Completed});
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(link.errorLog().isEmpty());
    EXPECT_FALSE(link.seam.endRequested());
}

TEST(EEPROMmapE2E, AReplyOfTheWrongLengthKeepsItsOwnMessage)
{
    SensorLink link;
    // The fault shortens the read reply, so the box shows the length message and not the no-answer
    // message.
    ASSERT_TRUE(link.start({"--fault", "short@0x28"})) << link.sim.error();
    QWidget window;
    MSComm port(&window);
    EEPROMWalk walk(port, &window);
    link.seam.answer(MsgBoxResult::Cancel);
    // Default-built steps are used here; the test looks only at the prompt.
    ASSERT_TRUE(walk.startRead({2}, EEPROMWordWalk::ReadSteps()));
    ASSERT_TRUE(orbtest::waitUntil([&] { return !walk.running(); }, 5000));
    EXPECT_EQ(link.seam.prompts(), QStringList{kLength});
}

TEST(EEPROMmapE2E, AWriteTheSensorDidNotTakeIsNeverCalledCompleted)
{
    const struct {
        std::vector<std::string> sensor;
        const char* message;
        QList<int> marked;   // the fields still marked after the write
    } cases[] = {
        {{"--silent"}, "Write process failed: 2 of 2 words were not written!", {13, 60}},
        {{"--fault", "none@0x29"}, "Write process failed: 2 of 2 words were not written!", {13, 60}},
        {{"--fault", "eeprom-echo@0x29/120"}, "Write process failed: 1 of 2 words was not written!", {60}},
        {{}, "Write process has completed!", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SensorLink link;
        ASSERT_TRUE(link.start(c.sensor)) << link.sim.error();
        auto map = openMap();
        // Marked fields are the ones not yet confirmed on the sensor; after the write only words
        // whose write was not confirmed stay marked.
        map->NumEdit[13]->setValue(300);
        map->NumEdit[60]->setValue(1);
        map->mnuWrite_Click();
        ASSERT_TRUE(waitForWalk(*map, 5000));
        EXPECT_EQ(link.seam.prompts(), QStringList{c.message});
        QList<int> marked;
        for (int i = 0; i < 128; ++i)
            if (map->isMarked(i)) marked << i;
        EXPECT_EQ(marked, c.marked);
        // Whatever the outcome, the window gives Write back and resets the progress frame's title.
        EXPECT_TRUE(map->mnuWrite->isEnabled());
        EXPECT_EQ(map->fraPB->title(), "Progress");
        EXPECT_FALSE(map->MSComm1->PortOpen());
        EXPECT_TRUE(link.errorLog().isEmpty());
    }
}

TEST(EEPROMmapE2E, ASensorLostDuringAReadGivesOneBoxAndTheWindowBack)
{
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    auto map = openMap();
    map->mnuRead_Click();
    // The walk is already running when mnuRead_Click returns; the words are read on later ticks.
    ASSERT_TRUE(map->walk()->running());
    // The adapter goes away a few words in.
    ASSERT_TRUE(orbtest::waitUntil([&] { return link.requests().size() >= 4; }, 10000));
    // Stopping the emulator takes the line away while the walk is still running.
    link.sim.stop();
    ASSERT_TRUE(waitForWalk(*map, 10000));
    // Ticks that would have come meanwhile ask nothing more.
    orbtest::runEventLoop(500);
    // Only one box may appear beyond the one for a word left waiting; the prompts are printed if
    // this fails.
    EXPECT_EQ(orbtest::boxesBeyondAWaitingWord(link.seam).size(), 1)
        << link.seam.prompts().join("\n").toStdString();
    // The lost port is reported to the error log once, under the menu handler's name.
    EXPECT_TRUE(orbtest::reportedOnce(link.errorLog(), "mnuRead_Click"));
    EXPECT_TRUE(map->mnuRead->isEnabled());
    EXPECT_TRUE(map->fraEEPROMAddresses->isEnabled());
    EXPECT_EQ(map->fraPB->title(), "Progress");
    EXPECT_FALSE(map->MSComm1->PortOpen());
    // The busy cursor set for the walk is removed again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(link.seam.endRequested());
}

TEST(EEPROMmapE2E, AWriteCutOffByALostLineSaysHowFarItCame)
{
    // The map and Analog Output write; the emulator ends a few words in.
    struct Writer {
        // Each case gives the window together with its walk, menu items, progress frame and port,
        // so the checks below apply to both windows alike.
        std::unique_ptr<QWidget> window;
        EEPROMWordWalk* walk = nullptr;
        QList<QAction*> items;   // Read and Write, offered again after the end
        QGroupBox* progress = nullptr;
        MSComm* port = nullptr;
        std::function<int()> stillMarked;   // -1: the window marks nothing
    };
    const struct {
        const char* what;
        int total;
        std::function<Writer(SensorLink&)> write;
    } cases[] = {
        {"EEPROM Map", 30,
         [](SensorLink&) {
             // The advanced view, where the thirty matrix words may be edited.
             orbisk::shared().AdvancedMode = true;
             auto map = openMap();
             // Fields 68 to 97 are the thirty matrix words, byte addresses 136 to 194, which is
             // the total of 30 expected below.
             for (int i = 68; i < 98; ++i) map->NumEdit[i]->setValue(1);
             map->mnuWrite_Click();
             EEPROMmap* m = map.get();
             // m stays valid after the move, because moving a unique_ptr leaves the object where
             // it is.
             return Writer{std::move(map), m->walk(), {m->mnuRead, m->mnuWrite}, m->fraPB, m->MSComm1, [m] {
                               int marked = 0;
                               for (int i = 0; i < 128; ++i) marked += m->isMarked(i) ? 1 : 0;
                               return marked;
                           }};
         }},
        {"Analog Output", 11,
         [](SensorLink& link) {
             auto w = std::make_unique<Analog>();
             w->setAttribute(Qt::WA_DeleteOnClose, false);
             // Write is offered after a read of all eleven words.
             w->mnuRead_Click();
             // EXPECT is used because ASSERT cannot be used in a lambda that returns a Writer.
             EXPECT_TRUE(orbtest::waitUntil([&] { return !w->walk()->running(); }, 20000));
             // The read's prompt is cleared so that the two prompts counted below belong to the
             // write alone.
             link.seam.clear();
             w->mnuWrite_Click();
             Analog* a = w.get();
             return Writer{std::move(w), a->walk(), {a->mnuRead, a->mnuWrite}, a->fraPB, a->MSComm1, [] { return -1; }};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SensorLink link;
        ASSERT_TRUE(link.start()) << link.sim.error();
        // The count is taken before c.write, so the packets counted later include everything sent
        // from then on.
        const int before = link.requests().size();
        Writer w = c.write(link);
        ASSERT_TRUE(w.walk->running());
        ASSERT_TRUE(orbtest::waitUntil([&] { return link.requests().size() >= before + 4; }, 10000));
        link.sim.stop();
        ASSERT_TRUE(orbtest::waitUntil([&] { return !w.walk->running(); }, 10000));
        orbtest::runEventLoop(500);

        // The port's own report once, then how far the write came.
        const QStringList shown = link.seam.prompts();
        // Two prompts are expected: the port's report, then the write's summary, which
        // parseWriteFailure splits into counts.
        ASSERT_EQ(shown.size(), 2) << shown.join("\n").toStdString();
        EXPECT_TRUE(orbtest::reportedOnce(link.errorLog(), "mnuWrite_Click"));
        const orbtest::WriteFailure told = orbtest::parseWriteFailure(shown[1]);
        ASSERT_EQ(told.total, c.total) << shown[1].toStdString();
        // Every word said written reached the sensor, and every word the
        // sensor took is said written or not confirmed.
        const int taken = orbtest::countCommand(link.requests().mid(before), 0x29);
        EXPECT_GT(told.notWritten, 0);
        EXPECT_LE(told.written(), taken) << shown[1].toStdString();
        EXPECT_GE(told.written() + told.unconfirmed, taken) << shown[1].toStdString();
        // The map should leave marked exactly the words not written and the words not confirmed;
        // Analog returns -1 and skips this check.
        if (w.stillMarked() >= 0) { EXPECT_EQ(w.stillMarked(), told.notWritten + told.unconfirmed); }

        // The window is back.
        for (QAction* item : w.items) EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        EXPECT_EQ(w.progress->title(), "Progress");
        EXPECT_FALSE(w.port->PortOpen());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(link.seam.endRequested());
    }
}

TEST(EEPROMmapE2E, ReturnDuringAWriteCountsTheWordOnItsWay)
{
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    orbisk::shared().AdvancedMode = true;
    auto map = openMap();
    // Thirty words ensure the write is still going when Return arrives after five requests.
    for (int i = 68; i < 98; ++i) map->NumEdit[i]->setValue(1);
    const int before = link.requests().size();
    map->mnuWrite_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return link.requests().size() >= before + 5; }, 10000));
    // Return comes between two ticks, a packet's echo on its way.
    map->mnuReturn_Click();
    // Return shows its summary at once, before the test runs the event loop again.
    ASSERT_EQ(link.seam.prompts().size(), 1);
    const QString stopped = link.seam.prompts().first();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Write process stopped: (\\d+) of 30 words were written!$")).match(stopped);
    ASSERT_TRUE(m.hasMatch()) << stopped.toStdString();
    // The number said written must equal the number of write packets the sensor receives,
    // including the one whose echo was still on its way.
    const int said = m.captured(1).toInt();
    // As many as the sensor took and echoed.
    EXPECT_TRUE(orbtest::waitUntil(
        [&] { return orbtest::countCommand(link.requests().mid(before), 0x29) == said; }))
        << said << " said, " << orbtest::countCommand(link.requests().mid(before), 0x29) << " taken";
    // After a further 300 ms no more packets have gone out, so Return stopped the walk.
    orbtest::runEventLoop(300);
    EXPECT_EQ(orbtest::countCommand(link.requests().mid(before), 0x29), said);
    EXPECT_FALSE(map->walk()->running());
    EXPECT_TRUE(link.errorLog().isEmpty());
}

TEST(EEPROMmapE2E, TheToolsItemOpensOneMapAfterThePolledModeSwitch)
{
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    Main main;
    registerConfigWindows(main);
    main.mnuEEPROMmap->trigger();
    // openWindow looks the window up by its menu item's name, and the map is expected to be an
    // EEPROMmap.
    auto* map = qobject_cast<EEPROMmap*>(main.openWindow(QStringLiteral("mnuEEPROMmap")));
    ASSERT_NE(map, nullptr);
    // The first request on the line is the polled-mode write, sent before any read.
    EXPECT_EQ(link.requests().value(0), orbtest::polledModeWrite());
    main.mnuEEPROMmap->trigger();
    EXPECT_EQ(main.openWindow(QStringLiteral("mnuEEPROMmap")), map);
    // A second trigger brings back the same window and only sends the mode switch again, for two
    // requests in all.
    EXPECT_EQ(link.requests().size(), 2);   // the switch again, and no read
    map->close();
    orbtest::runEventLoop(20);
    EXPECT_TRUE(link.errorLog().isEmpty());
}
