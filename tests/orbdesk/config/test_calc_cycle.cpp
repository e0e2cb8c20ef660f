// The calculation-cycle window against the emulator, with the time-tick
// table in the program's Logs folder.
#include "orbdesk/config/calccycle/calc_cycle.h"

#include "orbdesk/config/ticktable/time_tick_table.h"
#include "common/eeprom/eeprom_walk.h"
#include "common/eeprom/eeprom_commands.h"
#include "common/shell/reply_deadline.h"
#include "platform/controls/cwnumedit.h"
#include "platform/controls/cwslide.h"
#include "platform/qt/mscomm.h"
#include "tests/orbdesk/config/framed_windows.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using orbisk::ReplyDeadline;
using namespace orbdesk;

using orbtest::SensorLink;
using orbtest::waitUntil;

namespace {

// The prompt the window gives when it cannot find the table file. It is expected when the window
// opens without a file, and on a return from the main window once the file is gone.
const char kNotFound[] = "Time Tick Table not found in Logs directory!";

// Creates the Logs folder under the link's home and writes content as the table file, truncating
// any earlier one. An ASSERT that fails here returns only from this helper, so the calling test
// goes on.
void writeTable(const SensorLink& link, const std::string& content)
{
    QDir().mkpath(link.env.homePath("Logs"));
    QFile f(link.env.homePath("Logs/TimeTickTable.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.data(), qint64(content.size()));
}

// The shipped table with the row of key replaced.
std::string tableWithRow(const std::string& key, const std::string& row)
{
    // A row is found by "\r\n", the key and a comma, so only a row after the first line can match.
    // at + 2 is the row's first character and end is its closing "\r\n", which is kept. For key
    // "10.00" the whole line "10.00,..." becomes row, which must be given without a line ending.
    std::string t = orbdesk::generateTimeTickTable();
    const auto at = t.find("\r\n" + key + ",");
    const auto end = t.find("\r\n", at + 2);
    return t.substr(0, at + 2) + row + t.substr(end);
}

// The four words the calculation-cycle window edits, in EEPROM address order 238, 240, 242 and
// 246. They are compared as a whole, so one EXPECT_EQ covers either the window or the sensor.
struct Setting {
    int prescaler, postscaler, compare, ticks;
    bool operator==(const Setting& o) const
    {
        return prescaler == o.prescaler && postscaler == o.postscaler && compare == o.compare && ticks == o.ticks;
    }
};

// What the window shows: the prescaler from its choice and the three numeric edits, whose double
// values are truncated to int.
Setting shown(const CalcCycle& w)
{
    return {w.prescaler(), int(w.NumEdit240->Value()), int(w.NumEdit242->Value()), int(w.NumEdit246->Value())};
}

// The same four words as the emulator's EEPROM holds them. Word 244 lies between them and is
// checked on its own.
Setting stored(const SensorLink& link)
{
    return {link.eepromWord(238), link.eepromWord(240), link.eepromWord(242), link.eepromWord(246)};
}

// True once the EEPROM walk has stopped and the cycle item is unchecked; the item stays checked
// while a write waits for replies. False after 5000 ms without that.
bool idle(const CalcCycle& w)
{
    return waitUntil([&] { return !w.walk()->running() && !w.mnuCalcCycle->isChecked(); }, 5000);
}

// The boxes about the table. A reply later than the read walk's 100 ms timer
// (a busy machine) adds the walk's own box, answered Retry, before it; that
// box is the walk's matter, not the table's.
QStringList tablePrompts(const QStringList& prompts)
{
    // The messages of the three read-check failures. Any prompt equal to one of them is dropped,
    // and the rest keep their order.
    QStringList walk;
    for (auto check : {orbisk::EEPROMReadCheck::HeaderFailed, orbisk::EEPROMReadCheck::LengthFailed,
                       orbisk::EEPROMReadCheck::ChecksumFailed})
        walk << QString::fromLatin1(orbisk::eepromReadCheckMessage(check));
    QStringList out;
    for (const QString& p : prompts)
        if (!walk.contains(p)) out << p;
    return out;
}

// Simulator options giving the defaults 16, 16, 256 and 1 to the four words, plus 77 at word 244,
// so a write that touched that word would show.
const std::vector<std::string> kDefaults = {"--set", "238=16", "--set", "240=16", "--set", "242=256",
                                            "--set", "244=77", "--set", "246=1"};

} // namespace

TEST(CalcCycleE2E, OpensOnTheSensorsCycleThenSetsARowOfTheTableAndTheDefault)
{
    SensorLink link;
    ASSERT_TRUE(link.start(kDefaults)) << link.sim.error();
    writeTable(link, orbdesk::generateTimeTickTable());
    orbtest::FramedWindows windows;
    // Each box shown runs the framed windows' open-and-close step while it is up. The write below
    // checks that a completion box closing this way does not count as an activation.
    link.seam.whileBoxOpen = [&](const orbtest::ShownBox&) { windows.boxOpensAndCloses(); };
    auto* w = qobject_cast<CalcCycle*>(windows.open(QStringLiteral("mnuSetCalcCycle")));
    ASSERT_TRUE(w);
    // The window reads the sensor as soon as it opens, so idle() waits for that read before
    // anything is checked.
    ASSERT_TRUE(idle(*w));
    EXPECT_TRUE(w->mnuCalcCycle->isEnabled());
    EXPECT_EQ(shown(*w), (Setting{16, 16, 256, 1}));
    // 6.5536 is 16 × 16 × 256 × 1 × 0.0001, the factor that every text case at the end of this
    // file fits.
    EXPECT_EQ(w->txtCC->text(), "6.5536");
    // Five requests of code 0x28 go out while the window opens. Later checks compare against this
    // count to show that nothing more is read.
    EXPECT_EQ(link.sim.requestCount(0x28), 5);
    // The loaded table has 231 rows; the next test shows that 230 rows fail to load.
    EXPECT_EQ(w->TimeTickTable().rows.size(), 231u);
    EXPECT_TRUE(w->fraCalc1->isEnabled());
    EXPECT_TRUE(link.seam.prompts().isEmpty());

    // The row for key 1000 is the one the slider value 10.0 selects, as the fields expected after
    // the slider move show.
    const orbdesk::TimerSetting row = *orbdesk::timeTickSettingFor(1000);
    w->CWSlide1->setValue(10.0);
    EXPECT_EQ(w->lblSlider->text(), "10.00");
    EXPECT_EQ(shown(*w), (Setting{row.prescaler, row.postscaler, row.compare, row.ticksInterval}));
    // A good row's interval is shown with four decimals.
    EXPECT_EQ(w->txtCC->text(), "10.0000");

    // Without its table the window would say so on the next activation; a
    // completion box closing is none.
    QFile::remove(link.env.homePath("Logs/TimeTickTable.txt"));
    // Counting from here keeps the requests made before the write out of the comparison.
    const int writesBefore = link.sim.requestCount(0x29);   // the polled-mode switch
    w->mnuCalcCycle->trigger();
    ASSERT_TRUE(idle(*w));
    EXPECT_EQ(link.seam.prompts(), QStringList{"Set Calc Cycle succeeded!"});
    // Four write requests go out for this click, one for each word in stored().
    EXPECT_EQ(link.sim.requestCount(0x29) - writesBefore, 4);
    EXPECT_EQ(stored(link), (Setting{row.prescaler, row.postscaler, row.compare, row.ticksInterval}));
    // Word 244, which is not among the four, keeps its 77.
    EXPECT_EQ(link.eepromWord(244), 77);
    EXPECT_TRUE(w->mnuCalcCycleDefault->isEnabled());
    // The port is closed again once the write is done.
    EXPECT_FALSE(w->MSComm1->PortOpen());

    link.seam.clear();
    // The default item writes 16, 16, 256 and 1 and sets the window to the same, so both the shown
    // and the stored values must match.
    w->mnuCalcCycleDefault->trigger();
    ASSERT_TRUE(idle(*w));
    EXPECT_EQ(link.seam.prompts(), QStringList{"Set Calc Cycle succeeded!"});
    EXPECT_EQ(shown(*w), (Setting{16, 16, 256, 1}));
    EXPECT_EQ(w->txtCC->text(), "6.5536");
    EXPECT_EQ(stored(link), (Setting{16, 16, 256, 1}));
    EXPECT_EQ(link.sim.requestCount(0x28), 5);   // read only when the window opened

    // Back from the main window: the table is loaded again, and missing.
    link.seam.clear();
    windows.returnFromMain(w);
    EXPECT_EQ(link.seam.prompts(), QStringList{kNotFound});
    EXPECT_FALSE(w->fraCalc1->isEnabled());
    // Once off, Auto Set stays off, even when the table is back.
    writeTable(link, orbdesk::generateTimeTickTable());
    // The seam was not cleared since the previous return. A list still holding a single kNotFound
    // therefore means this return showed no box at all.
    windows.returnFromMain(w);
    EXPECT_EQ(link.seam.prompts(), QStringList{kNotFound});
    EXPECT_FALSE(w->fraCalc1->isEnabled());
    // Neither return reads the sensor again.
    EXPECT_EQ(link.sim.requestCount(0x28), 5);
    EXPECT_TRUE(link.errorLog().isEmpty());
}

TEST(CalcCycleE2E, ABadTableIsToldAndABadRowSendsNothing)
{
    SensorLink link;
    ASSERT_TRUE(link.start(kDefaults)) << link.sim.error();
    const std::string good = orbdesk::generateTimeTickTable();
    // rfind, starting three characters before the end, skips a final line ending and finds the one
    // before the last row. Keeping that one (+ 2) drops exactly one row, leaving 230.
    std::string shortTable = good.substr(0, good.rfind("\r\n", good.size() - 3) + 2);
    // The junk case gives length 9 so that its leading NUL byte is kept. The last three rows load
    // but give no usable setting: 16 × 16 × 256 × 2 × 0.0001 is 13.1072, not 10.00; 12.5 is not a
    // whole number; and the third passes another limit.
    const struct {
        const char* name;
        std::string content;   // empty: no file
        const char* message;   // null: the table loads
    } cases[] = {
        {"missing", "", kNotFound},
        {"header with a trailing blank", "Talvane Orbisk Time Tick Table 3.1.01 " + good.substr(good.find("\r\n")),
         "Time Tick Table not valid!"},
        {"230 rows", shortTable, "Time Tick Table loading failed!"},
        {"a row with three commas", tableWithRow("3.00", "3.00,16,16,117"), "Time Tick Table loading failed!"},
        {"binary junk", std::string("\0\xff\r\n,,,,\n", 9), "Time Tick Table not valid!"},
        {"bad row", tableWithRow("10.00", "10.00,16,16,256,2"), nullptr},
        {"row not whole", tableWithRow("10.00", "10.00,4,12.5,250,8"), nullptr},
        {"row beyond a limit", tableWithRow("10.00", "10.00,1,1,1000,100"), nullptr},
    };
    // Each case reuses the running simulator but opens a fresh window, so the table is loaded anew
    // from whatever file the case left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first ensures the "missing" case has no file left over from an earlier
        // case.
        QFile::remove(link.env.homePath("Logs/TimeTickTable.txt"));
        if (!c.content.empty()) writeTable(link, c.content);
        link.seam.clear();
        orbtest::FramedWindows windows;
        auto* w = qobject_cast<CalcCycle*>(windows.open(QStringLiteral("mnuSetCalcCycle")));
        ASSERT_TRUE(w);
        ASSERT_TRUE(idle(*w));
        if (c.message) {
            // Walk boxes from a slow reply are filtered out; on failure the full prompt list is
            // printed.
            EXPECT_EQ(tablePrompts(link.seam.prompts()), QStringList{c.message})
                << link.seam.prompts().join(" | ").toStdString();
            EXPECT_FALSE(w->fraCalc1->isEnabled());
            continue;
        }
        EXPECT_TRUE(tablePrompts(link.seam.prompts()).isEmpty()) << link.seam.prompts().join(" | ").toStdString();
        EXPECT_TRUE(w->fraCalc1->isEnabled());
        // Selecting rows must send nothing. The count taken here is compared after the event loop
        // has run.
        const int requests = link.requests().size();
        w->CWSlide1->setValue(10.0);
        // The bad row gives "Calc errored!" and leaves the fields at the defaults read on opening.
        EXPECT_EQ(w->txtCC->text(), "Calc errored!");
        EXPECT_EQ(shown(*w), (Setting{16, 16, 256, 1}));
        // A good row next to it still applies.
        w->CWSlide1->setValue(10.1);
        EXPECT_EQ(w->txtCC->text(), "10.1000");
        // Running the event loop for 200 ms lets any queued send go out before the count is
        // compared.
        orbtest::runEventLoop(200);
        EXPECT_EQ(link.requests().size(), requests);
        // The EEPROM still holds the defaults.
        EXPECT_EQ(stored(link), (Setting{16, 16, 256, 1}));
    }
    EXPECT_TRUE(link.errorLog().isEmpty());
}

TEST(CalcCycleE2E, NoPrescalerSelectedRefusesToWrite)
{
    SensorLink link;
    // Word 238 = 3 matches no prescaler option, so prescaler() gives 0 while the postscaler 2
    // still shows.
    ASSERT_TRUE(link.start({"--set", "238=3", "--set", "240=2"})) << link.sim.error();
    writeTable(link, orbdesk::generateTimeTickTable());
    CalcCycle w;
    // The window lives on the stack here, so deletion on close must be off.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(w.prescaler(), 0);
    EXPECT_EQ(w.NumEdit240->Value(), 2);
    EXPECT_EQ(w.txtCC->text(), "0.0000");   // no prescaler counts as 0
    const int requests = link.requests().size();
    // Without a prescaler the write is refused before any request: one box, the item unchecked,
    // and the default item left enabled.
    w.mnuCalcCycle->trigger();
    EXPECT_EQ(link.seam.prompts(), QStringList{CalcCycle::kNoPrescalerMessage});
    EXPECT_FALSE(w.mnuCalcCycle->isChecked());
    EXPECT_TRUE(w.mnuCalcCycleDefault->isEnabled());
    // The wait lets any queued request go out before the count is compared.
    orbtest::runEventLoop(200);
    EXPECT_EQ(link.requests().size(), requests);
}

TEST(CalcCycleE2E, WriteRepliesAndASecondClick)
{
    // Each fault spec is passed to the simulator with --fault. A bad checksum gives its own
    // message, while extra or missing reply bytes give the header message.
    const struct {
        const char* fault;
        const char* message;
    } cases[] = {
        {"checksum:4@0x29", "Set Calc Cycle failed checksum!"},
        {"extra:4@0x29", "Return bytes and/or header failed!"},
        {"echo:3@0x29", "Return bytes and/or header failed!"},
    };
    for (const auto& c : cases) {
        SensorLink link;
        ASSERT_TRUE(link.start({"--set", "238=4", "--fault", c.fault})) << link.sim.error();
        CalcCycle w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(w.prescaler(), 4);
        w.mnuCalcCycle->trigger();
        ASSERT_TRUE(idle(w)) << c.fault;
        EXPECT_EQ(link.seam.prompts(), QStringList{c.message}) << c.fault;
        EXPECT_TRUE(w.mnuCalcCycleDefault->isEnabled());
        // All four writes are still sent when their replies are bad.
        EXPECT_EQ(link.sim.requestCount(0x29), 4);
    }

    // No reply: a second click gives up without a message.
    SensorLink link;
    // A silent simulator answers nothing, so the read on opening fails. Five Cancel answers are
    // queued for the boxes that this read raises.
    ASSERT_TRUE(link.start({"--silent"})) << link.sim.error();
    CalcCycle w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int i = 0; i < 5; ++i) link.seam.answer(orbisk::MsgBoxResult::Cancel);
    // Only the walk is awaited here, because the cycle item was never checked.
    ASSERT_TRUE(waitUntil([&] { return !w.walk()->running(); }, 5000));
    link.seam.clear();
    // A prescaler is chosen so that the write is not refused as in the previous test.
    w.opt16->setChecked(true);
    orbtest::FakeClock clock;
    w.mnuCalcCycle->trigger();
    // The replies' deadline an hour away: the second click comes first.
    clock.counterOffset -= 3600LL * 1000000000LL;
    // The item is checked and the default item disabled, because the write is waiting for replies.
    EXPECT_TRUE(w.mnuCalcCycle->isChecked());
    EXPECT_FALSE(w.mnuCalcCycleDefault->isEnabled());
    orbtest::runEventLoop(200);
    // Clicking the checked item again ends the wait: the item is unchecked, the default item comes
    // back, the port closes, and no box is shown.
    w.mnuCalcCycle->trigger();
    EXPECT_FALSE(w.mnuCalcCycle->isChecked());
    EXPECT_TRUE(w.mnuCalcCycleDefault->isEnabled());
    EXPECT_FALSE(w.MSComm1->PortOpen());
    EXPECT_TRUE(link.seam.prompts().isEmpty());
}

TEST(CalcCycleE2E, NoAnswerToTheWritesIsToldAndTheItemsComeBack)
{
    // With none@0x29 none of the four writes is answered and the no-answer message is expected;
    // the second case answers three of them.
    const struct {
        const char* fault;
        const char* message;
    } cases[] = {
        {"none@0x29", "Set Calc Cycle failed: the Orbisk did not answer!"},
        // Three of the four writes answered: judged as the replies.
        {"none+3@0x29", "Return bytes and/or header failed!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SensorLink link;
        ASSERT_TRUE(link.start({"--set", "238=4", "--fault", c.fault})) << link.sim.error();
        CalcCycle w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(idle(w));
        orbtest::FakeClock clock;
        w.mnuCalcCycle->trigger();
        // Waits until all four writes have gone out before moving the clock, so the deadline
        // counts from the writes.
        ASSERT_TRUE(waitUntil([&] { return link.sim.requestCount(0x29) == 4; }));
        EXPECT_TRUE(w.mnuCalcCycle->isChecked());
        // The clock counter is in nanoseconds, as the multipliers show. Two seconds plus
        // ReplyDeadline::kWaitMs milliseconds puts it past the reply deadline.
        clock.counterOffset += 2 * 1000000000LL + ReplyDeadline::kWaitMs * 1000000LL;
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(link.seam.prompts(), QStringList{c.message});
        EXPECT_TRUE(w.mnuCalcCycleDefault->isEnabled());
        EXPECT_FALSE(w.MSComm1->PortOpen());
        EXPECT_TRUE(link.errorLog().isEmpty());
    }
}

TEST(CalcCycleText, TheIntervalHasAtLeastFourDecimals)
{
    // Each expected text equals the product of the four values times 0.0001. For example, 4 × 5 ×
    // 50 × 1 = 1000 gives .1000, and 16 × 16 × 125 × 20 = 640000 gives 64.0000.
    const struct {
        int prescaler;
        double postscaler, compare, ticks;
        const char* text;
    } cases[] = {
        {16, 16, 256, 1, "6.5536"},
        {1, 1, 100, 1, ".0100"},
        {16, 16, 256, 100, "655.3600"},
        {1, 1, 1, 1, ".0001"},
        {4, 5, 50, 1, ".1000"},
        {16, 16, 125, 20, "64.0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcCycle::PadDecimals(CalcCycle::TickInterval(c.prescaler, c.postscaler, c.compare, c.ticks)),
                  c.text);
    // PadDecimals pads to four decimals and drops the leading zero below 1. It keeps a fifth
    // decimal rather than rounding 1.23456.
    EXPECT_EQ(CalcCycle::PadDecimals(1), "1.0000");
    EXPECT_EQ(CalcCycle::PadDecimals(0.01), ".0100");
    EXPECT_EQ(CalcCycle::PadDecimals(1.23456), "1.23456");
}
