// The analog-output window against the emulator.
#include "orbdesk/config/analog/analog.h"

#include "common/eeprom/eeprom_walk.h"
#include "common/eeprom/eeprom_commands.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/mscomm.h"
#include "tests/orbdesk/config/framed_windows.h"
#include "tests/orbdesk/config/lost_line.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace orbdesk;

using orbisk::MsgBoxResult;
using orbtest::SensorLink;
using orbtest::waitUntil;

namespace {

// The text of the checksum-failure box, counted below against the replies the emulator is told to
// spoil.
const QString kChecksum = QString::fromLatin1(orbisk::eepromReadCheckMessage(orbisk::EEPROMReadCheck::ChecksumFailed));

// Reads the emulator's EEPROM at every even address from 0 to 254, giving 128 words where index i
// holds address 2*i; so index 101 is word 202 and index 106 is word 212.
QVector<int> emulatorWords(const SensorLink& link)
{
    QVector<int> words;
    for (int a = 0; a <= 254; a += 2) words << link.eepromWord(a);
    return words;
}

// Counts matches among the prompts since the seam was last cleared, so a test that waits for a
// second completion clears the seam first. It gives up after 10000 ms.
bool waitForCompletions(const SensorLink& link, const QString& text, int count)
{
    return waitUntil([&] { return link.seam.prompts().count(text) >= count; }, 10000);
}

// Keys of the fields a user may edit; the expected lists in the tests are written as ascending
// addresses.
QList<int> enabledFields(const Analog& w)
{
    QList<int> on;
    for (auto it = w.NumEdit.cbegin(); it != w.NumEdit.cend(); ++it)
        if (it.value()->isEnabled()) on << it.key();
    return on;
}

} // namespace

// The window covers the eleven words 202 to 222 in steps of 2, and word 202 selects the function;
// a stored 3 must open as function 3 with only 218 and 222 editable.
TEST(AnalogE2E, OpensOnWord202AndAWriteOfFunction7ChangesExactly202And212)
{
    SensorLink link;
    // Each --set pair preloads the emulator word at that address with that value before the window
    // opens.
    ASSERT_TRUE(link.start({"--set", "202=3", "--set", "212=500", "--set", "218=700", "--set", "222=2048"}))
        << link.sim.error();
    orbtest::FramedWindows windows;
    // Every box of the test opens over the window and closes again.
    link.seam.whileBoxOpen = [&](const orbtest::ShownBox&) { windows.boxOpensAndCloses(); };
    auto* w = qobject_cast<Analog*>(windows.open(QStringLiteral("mnuAnalog")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitForCompletions(link, "Read process has completed!", 1));
    // Fields are checked only once the walk has stopped, as well as after the completion box.
    ASSERT_TRUE(waitUntil([&] { return !w->walk()->running(); }));
    EXPECT_EQ(w->cmbFunction->currentIndex(), 3);
    EXPECT_EQ(w->cmbFunction->currentText(), "Gyro-Stabilized Euler Angles");
    EXPECT_EQ(w->NumEdit[202]->Value(), 3);
    EXPECT_EQ(w->NumEdit[218]->Value(), 700);
    EXPECT_EQ(w->NumEdit[222]->Value(), 2048);
    EXPECT_EQ(enabledFields(*w), (QList<int>{218, 222}));
    EXPECT_EQ(w->NumEdit[204]->BackColorText(), Analog::lockedColour());
    EXPECT_TRUE(w->mnuWrite->isEnabled());
    EXPECT_EQ(w->fraPB->title(), "Progress");
    // One 0x28 read per word: (222 - 202) / 2 + 1 = 11.
    EXPECT_EQ(link.sim.requestCount(0x28), 11);   // the box closing started no read

    // Function 7 by hand, then a new scale factor.
    w->cmbFunction->setCurrentIndex(7);
    // The handler is called directly after the index is set; it puts 7 into the command-byte field
    // and unlocks 212 and 222.
    w->cmbFunction_Click();
    EXPECT_EQ(enabledFields(*w), (QList<int>{212, 222}));
    EXPECT_EQ(w->NumEdit[202]->Value(), 7);
    w->NumEdit[212]->setValue(1234);
    // Snapshot of the whole EEPROM, so the write can be shown to change nothing outside the words
    // it should.
    const QVector<int> before = emulatorWords(link);
    link.seam.clear();
    // Writes are counted as a difference from here, so 0x29 requests sent before this point are
    // left out.
    const int writesBefore = link.sim.requestCount(0x29);   // the polled-mode switch
    w->mnuWrite->trigger();
    ASSERT_TRUE(waitForCompletions(link, "Read process has completed!", 1));
    ASSERT_TRUE(waitUntil([&] { return !w->walk()->running(); }));
    // The read-back follows the write; no reply of the write is taken for a
    // read.
    EXPECT_EQ(link.seam.prompts(), (QStringList{"Write process has completed!", "Read process has completed!"}));
    // All eleven words are written, then read back with eleven more reads: 11 + 11 = 22.
    EXPECT_EQ(link.sim.requestCount(0x29) - writesBefore, 11);
    EXPECT_EQ(link.sim.requestCount(0x28), 22);
    const QVector<int> after = emulatorWords(link);
    QList<int> changed;
    // Although all eleven words went out, only 202 (3 to 7) and 212 (500 to 1234) differ, since
    // the other nine were written with the values already stored.
    for (int i = 0; i < 128; ++i)
        if (after[i] != before[i]) changed << 2 * i;
    EXPECT_EQ(changed, (QList<int>{202, 212}));
    EXPECT_EQ(link.eepromWord(212), 1234);
    EXPECT_EQ(w->cmbFunction->currentIndex(), 7);
    EXPECT_EQ(w->NumEdit[212]->Value(), 1234);

    // Back from the main window: a new read.
    windows.returnFromMain(w);
    // Coming back from the main window starts a third read of eleven words: 22 + 11 = 33.
    ASSERT_TRUE(waitUntil([&] { return link.sim.requestCount(0x28) == 33 && !w->walk()->running(); }, 10000));
    EXPECT_FALSE(w->MSComm1->PortOpen());
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// A stored 40 matches none of the fixed functions, so the window shows Custom Configuration, with
// the command byte's minimum at 12 and all eleven fields editable.
TEST(AnalogE2E, AStored40ShowsCustomConfiguration)
{
    SensorLink link;
    ASSERT_TRUE(link.start({"--set", "202=40"})) << link.sim.error();
    orbtest::FramedWindows windows;
    auto* w = qobject_cast<Analog*>(windows.open(QStringLiteral("mnuAnalog")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitForCompletions(link, "Read process has completed!", 1));
    EXPECT_EQ(w->cmbFunction->currentText(), "Custom Configuration");
    EXPECT_EQ(w->NumEdit[202]->Value(), 40);
    EXPECT_EQ(w->NumEdit[202]->Minimum(), 12);
    EXPECT_EQ(w->lblCommandByte->text(), "12->");
    EXPECT_EQ(enabledFields(*w).size(), 11);
}

// Three Cancel answers are queued, one for each checksum box the read is expected to raise; a
// cancelled word stays unread, so wordsRead() is false and Write stays off.
TEST(AnalogE2E, ACancelledReadKeepsWriteDisabledUntilAReadOfAllElevenWords)
{
    SensorLink link;
    // Every third read reply has a wrong checksum.
    ASSERT_TRUE(link.start({"--fault", "checksum:3@0x28", "--set", "202=1", "--set", "204=100"}))
        << link.sim.error();
    Analog w;
    // Keeps Qt from deleting this stack-held window when it closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int i = 0; i < 3; ++i) link.seam.answer(MsgBoxResult::Cancel);
    w.mnuRead_Click();
    ASSERT_TRUE(waitForCompletions(link, "Read process has completed!", 1));
    EXPECT_EQ(link.seam.prompts().count(kChecksum), 3);
    EXPECT_FALSE(w.wordsRead());
    EXPECT_FALSE(w.mnuWrite->isEnabled());
    EXPECT_TRUE(w.mnuRead->isEnabled());
    // A write asked for anyway sends nothing.
    const int writes = link.sim.requestCount(0x29);
    w.mnuWrite_Click();
    // Gives a stray write 300 ms to reach the emulator before the count is compared.
    orbtest::runEventLoop(300);
    EXPECT_EQ(link.sim.requestCount(0x29), writes);

    // Retry gets every word: Write comes back.
    link.seam.clear();
    // Four Retry answers are queued, so every spoiled reply in this read is asked again and the
    // read ends with all eleven words.
    for (int i = 0; i < 4; ++i) link.seam.answer(MsgBoxResult::Retry);
    w.mnuRead_Click();
    ASSERT_TRUE(waitForCompletions(link, "Read process has completed!", 1));
    EXPECT_TRUE(w.wordsRead());
    EXPECT_TRUE(w.mnuWrite->isEnabled());
    EXPECT_EQ(w.NumEdit[204]->Value(), 100);
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// "none@0x29" leaves every write unanswered, failing all 11 words; "eeprom-echo@0x29/212" spoils
// only word 212, giving 1 of 11 and the singular "was".
TEST(AnalogE2E, AWriteTheSensorDidNotTakeSaysHowManyWordsAndKeepsTheFields)
{
    const struct {
        const char* fault;
        const char* message;
    } cases[] = {
        {"none@0x29", "Write process failed: 11 of 11 words were not written!"},
        {"eeprom-echo@0x29/212", "Write process failed: 1 of 11 words was not written!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SensorLink link;
        ASSERT_TRUE(link.start({"--fault", c.fault, "--set", "202=7"})) << link.sim.error();
        Analog w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.mnuRead_Click();
        ASSERT_TRUE(waitForCompletions(link, "Read process has completed!", 1));
        ASSERT_TRUE(waitUntil([&] { return !w.walk()->running(); }));
        link.seam.clear();
        const int reads = link.sim.requestCount(0x28);
        w.NumEdit[212]->setValue(1234);
        w.mnuWrite_Click();
        ASSERT_TRUE(waitUntil([&] { return !w.walk()->running(); }, 10000));
        // Lets any late box or read-back arrive before the prompts and read count are checked.
        orbtest::runEventLoop(300);
        EXPECT_EQ(link.seam.prompts(), QStringList{c.message}) << link.sim.log().toStdString();
        // No read-back puts the sensor's words over the values still to write.
        EXPECT_EQ(link.sim.requestCount(0x28), reads);
        EXPECT_EQ(w.NumEdit[212]->Value(), 1234);
        EXPECT_TRUE(w.mnuWrite->isEnabled());
        EXPECT_TRUE(w.mnuRead->isEnabled());
        EXPECT_EQ(w.fraPB->title(), "Progress");
        EXPECT_TRUE(link.errorLog().isEmpty());
    }
}

// The emulator is stopped after at least three requests, part way through the read. The window
// must end with a single lost-line box beyond any "did not answer" box, one error-log record
// naming mnuRead_Click, Read enabled again and no override cursor left.
TEST(AnalogE2E, ASensorLostDuringAReadGivesOneBoxAndTheWindowBack)
{
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    Analog w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.mnuRead_Click();
    ASSERT_TRUE(w.walk()->running());
    ASSERT_TRUE(waitUntil([&] { return link.requests().size() >= 3; }, 10000));
    link.sim.stop();
    ASSERT_TRUE(waitUntil([&] { return !w.walk()->running(); }, 10000));
    orbtest::runEventLoop(500);
    EXPECT_EQ(orbtest::boxesBeyondAWaitingWord(link.seam).size(), 1)
        << link.seam.prompts().join("\n").toStdString();
    EXPECT_TRUE(link.errorLog().contains("Source: mnuRead_Click")) << link.errorLog().toStdString();
    EXPECT_TRUE(w.mnuRead->isEnabled());
    EXPECT_EQ(w.fraPB->title(), "Progress");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(AnalogFunctions, EachFunctionEnablesItsFields)
{
    // No sensor is started; only the combo box handler and field locking are exercised.
    orbtest::DesktopEnv env;
    Analog w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // Thirteen entries, 0 to 12, the last being Custom; a fresh window has none chosen and cannot
    // write.
    EXPECT_EQ(w.cmbFunction->count(), 13);
    EXPECT_EQ(w.cmbFunction->currentIndex(), -1);
    EXPECT_FALSE(w.mnuWrite->isEnabled());
    const struct {
        int function;
        QList<int> enabled;
    } cases[] = {
        {0, {}},          {1, {204, 206, 208, 210}}, {2, {218, 222}},  {3, {218, 222}}, {4, {220, 222}},
        {5, {220, 222}},  {6, {212, 222}},           {7, {212, 222}},  {8, {214, 222}}, {9, {214, 222}},
        {10, {216, 222}}, {11, {216, 222}},
        {12, {202, 204, 206, 208, 210, 212, 214, 216, 218, 220, 222}},
        {4, {220, 222}},  // after Custom: the command byte is locked again
    };
    // For each function the command-byte field takes the function number, its minimum is 12 only
    // under Custom, and every field not enabled shows the locked colour. The final case, 4 after
    // 12, checks that leaving Custom locks the command byte again.
    for (const auto& c : cases) {
        w.cmbFunction->setCurrentIndex(c.function);
        w.cmbFunction_Click();
        EXPECT_EQ(enabledFields(w), c.enabled) << c.function;
        const bool custom = c.function == Analog::kCustom;
        EXPECT_EQ(w.NumEdit[202]->Value(), c.function);
        EXPECT_EQ(w.NumEdit[202]->Minimum(), custom ? 12 : 0);
        EXPECT_EQ(w.lblCommandByte->text(), custom ? "12->" : "0-11");
        for (auto it = w.NumEdit.cbegin(); it != w.NumEdit.cend(); ++it)
            EXPECT_EQ(it.value()->BackColorText() == Analog::lockedColour(), !c.enabled.contains(it.key()))
                << c.function << " " << it.key();
    }
}
