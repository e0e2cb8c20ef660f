// The EEPROM map window and the matrix viewer, with a scripted walk in place
// of the sensor.
#include "common/eeprom/eeprom_map.h"
#include "common/eeprom/view_matrix.h"

#include "common/shell/app_profile.h"
#include "common/shell/shared_state.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/textfile.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <gtest/gtest.h>

using orbisk::EEPROMWordWalk;
using orbisk::EEPROMmap;
using orbisk::ViewMatrix;
using Outcome = EEPROMWordWalk::Outcome;

namespace {

// The box shown after a write that included word 44, the baud rate field.
const char kBaudMessage[] =
    "BAUD RATE changes will not take effect until 1) the program is exited/re-started and 2) the "
    "Orbisk power is cycled!";

// A walk that answers at once from a table: a read stores every word (the
// word of `words`, else 0) except the cancelled addresses and ends with
// readOutcome; a write records each address with its value, the refused ones
// not written. A held walk starts and keeps running until stopped, its steps
// kept for the test to drive.
class ScriptedWalk : public EEPROMWordWalk {
public:
    // The word for each address a read stores; an address missing here stores 0 through
    // QMap::value.
    QMap<int, unsigned> words;
    // Addresses a read skips, so their fields keep what they showed before.
    QSet<int> cancelled;
    // Addresses a write reports as not done.
    QSet<int> refused;
    Outcome readOutcome = Outcome::Completed;
    // Each address written, with the value the window gave for it, in send order.
    QList<QPair<int, double>> written;
    // Every address reported as progress; the last address of a walk is never reported.
    QList<int> progress;
    // The addresses of the latest start, kept for a held walk as well.
    QVector<int> lastAddresses;
    int stops = 0;
    bool hold = false;
    // The steps of a held write, kept so a test can call done() for chosen addresses.
    WriteSteps heldWrite;
    // Checked while the walk runs: what the window shows meanwhile.
    std::function<void()> during;

    // Runs the whole read inside the call and reports ended before returning. After mnuRead_Click
    // the window is therefore already in its finished state.
    bool startRead(const QVector<int>& addresses, ReadSteps steps) override
    {
        lastAddresses = addresses;
        // A held read reports nothing, not even ended, so the window stays in its reading state
        // until the walk is stopped.
        if (hold) return running_ = true;
        // Runs before the first store, while the window is in its reading state.
        if (during) during();
        for (int a : addresses) {
            if (!cancelled.contains(a)) steps.store(a, words.value(a));
            if (a != addresses.last()) steps.progress(a), progress << a;
        }
        steps.ended(readOutcome);
        return true;
    }
    // Writes, like reads, finish inside the call. Each address is recorded with steps.value(a),
    // sent is called only when it is set, and done reports false for a refused address.
    bool startWrite(const QVector<int>& addresses, WriteSteps steps) override
    {
        lastAddresses = addresses;
        if (hold) {
            // The steps are copied so the test can later call done for the first addresses, as the
            // Return test does.
            heldWrite = steps;
            return running_ = true;
        }
        if (during) during();
        for (int a : addresses) {
            written << qMakePair(a, steps.value(a));
            if (steps.sent) steps.sent(a);
            steps.done(a, !refused.contains(a));
            if (a != addresses.last()) steps.progress(a), progress << a;
        }
        steps.ended(Outcome::Completed);
        return true;
    }
    // Only counts the stop and clears running_. It calls no step, so a stopped walk never reports
    // ended.
    void stop() override
    {
        ++stops;
        running_ = false;
    }
    bool running() const override { return running_; }

private:
    bool running_ = false;
};

// Params whose walk is a ScriptedWalk, handed out through `walk`.
EEPROMmap::Params scriptedParams(ScriptedWalk*& walk)
{
    EEPROMmap::Params p;
    p.makeWalk = [&walk](MSComm&, QWidget* window) {
        walk = new ScriptedWalk;
        walk->setParent(window);
        return walk;
    };
    return p;
}

// Members are destroyed in reverse order, so the map and its walk go before the seam and the
// environment.
struct MapFixture {
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    ScriptedWalk* walk = nullptr;
    std::unique_ptr<EEPROMmap> map;

    explicit MapFixture(bool advanced = false)
    {
        env.makeFolders();
        // Set before the map is built, so the map sees the chosen mode from the start.
        orbisk::shared().AdvancedMode = advanced;
        map = std::make_unique<EEPROMmap>(scriptedParams(walk));
        // The map is owned by the unique_ptr, so closing it must not delete it.
        map->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Field i holds the word at address 2 × i: field 22 is address 44 and field 127 is address
    // 254.
    CWNumEdit* field(int i) const { return map->NumEdit[i]; }
    // Gives "none" when nothing is stored.
    QString storedSettings() const { return env.setting("CurrentCommSettings", "none"); }
};

// The indices of all 128 fields the map marks as changed, in index order.
QList<int> markedFields(const EEPROMmap& map)
{
    QList<int> out;
    for (int i = 0; i < 128; ++i)
        if (map.isMarked(i)) out << i;
    return out;
}

} // namespace

TEST(EEPROMmap, LoadsNamesLimitsAndTheViewOfTheMode)
{
    for (bool advanced : {false, true}) {
        SCOPED_TRACE(advanced ? "advanced" : "standard");
        MapFixture f(advanced);
        EXPECT_EQ(f.map->windowTitle(), "EEPROM Map");
        f.map->NumEdit_MouseOver(0);
        EXPECT_EQ(f.map->txtEEPROMName->text(), "Unused");
        f.map->NumEdit_MouseOver(22);
        EXPECT_EQ(f.map->txtEEPROMName->text(), "Baud Rate (129=19200, 64=38400, 21=115200)");
        EXPECT_EQ(f.field(32)->Maximum(), 15);
        // Field 28 is "Unused", with limits 0..0 under the default parameters.
        EXPECT_EQ(f.field(28)->Maximum(), 0);
        EXPECT_EQ(f.field(13)->Minimum(), 1);
        EXPECT_EQ(f.map->lblAddress[127]->text(), "254");
        // Log and its separator are visible only in the advanced view. Show Min stays hidden until
        // Shift+F11.
        EXPECT_EQ(f.map->mnuLog->isVisible(), advanced);
        EXPECT_EQ(f.map->mnuSep1->isVisible(), advanced);
        EXPECT_FALSE(f.map->mnuShowMin->isVisible());
        const orbisk::EEPROMFieldTable table;
        for (int i = 0; i < 128; ++i) {
            // The advanced view enables every field but 67 and 99, the serial number and the
            // firmware version; the standard view follows userModifiable. isEnabledTo checks the
            // field up to the map, so the window need not be shown.
            const bool want = advanced ? (i != 67 && i != 99) : table.userModifiable(i);
            EXPECT_EQ(f.field(i)->isEnabledTo(f.map.get()), want) << i;
        }
        EXPECT_TRUE(markedFields(*f.map).isEmpty());
    }
}

TEST(EEPROMmap, NetworkMaximaComeFromTheParameters)
{
    orbtest::DesktopEnv env;
    EEPROMmap::Params p;
    p.variant = orbisk::EEPROMVariant::Network;
    EEPROMmap map(p);
    // The network maxima are 14 at field 32 instead of 15, 65535 at field 28 instead of 0, and 0
    // at field 0.
    EXPECT_EQ(map.NumEdit[32]->Maximum(), 14);
    EXPECT_EQ(map.NumEdit[28]->Maximum(), 65535);
    EXPECT_EQ(map.NumEdit[0]->Maximum(), 0);
}

TEST(EEPROMmap, ShiftF11TogglesTheHiddenMinAndMaxItems)
{
    MapFixture f;
    // Neither F11 alone nor Shift+F10 reveals the items.
    f.map->Form_KeyDown(Qt::Key_F11, Qt::NoModifier);
    f.map->Form_KeyDown(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(f.map->mnuShowMin->isVisible());
    // Each Shift+F11 toggles both items together.
    f.map->Form_KeyDown(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_TRUE(f.map->mnuShowMin->isVisible());
    EXPECT_TRUE(f.map->mnuShowMax->isVisible());
    f.map->Form_KeyDown(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_FALSE(f.map->mnuShowMin->isVisible());
    EXPECT_FALSE(f.map->mnuShowMax->isVisible());
}

TEST(EEPROMmap, PointerOverAFieldDescribesItAndTheBackgroundEmptiesTheBoxes)
{
    MapFixture f;
    f.map->NumEdit_MouseOver(22);
    // The address box shows 2 × 22 = 44. The limits 21 and 129 are the smallest and the largest
    // baud codes in the name.
    EXPECT_EQ(f.map->txtEAdd->text(), "44");
    EXPECT_EQ(f.map->txtEEPROMName->text(), "Baud Rate (129=19200, 64=38400, 21=115200)");
    EXPECT_EQ(f.map->txtRemarks->text(), "User may modify.");
    EXPECT_EQ(f.map->txtMin->text(), "21");
    EXPECT_EQ(f.map->txtMax->text(), "129");
    // A field the user may not modify, with maximum 32767.
    f.map->NumEdit_MouseOver(67);
    EXPECT_EQ(f.map->txtRemarks->text(), "User may not modify.");
    EXPECT_EQ(f.map->txtMax->text(), "32767");
    // Moving over the form background empties all five boxes.
    f.map->Form_MouseMove();
    for (QLineEdit* box : {f.map->txtEAdd, f.map->txtEEPROMName, f.map->txtRemarks, f.map->txtMin, f.map->txtMax})
        EXPECT_TRUE(box->text().isEmpty());
}

TEST(EEPROMmap, LeavingTheBaudAndPrescalerFieldsCorrectsAndMarksThem)
{
    // Baud field 22 turns 100, which is not one of its codes, into 64 and keeps 129 and 21.
    // Prescaler field 119 turns 2 into 1 and keeps 16, and field 13 keeps 7. Each field is marked
    // because setValue changed it from 0.
    const struct {
        int index;
        double typed;
        double after;
        bool marked;
    } cases[] = {
        {22, 100, 64, true}, {22, 129, 129, true}, {22, 21, 21, true}, {119, 2, 1, true},
        {119, 16, 16, true}, {13, 7, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        MapFixture f;
        f.field(c.index)->setValue(c.typed);
        // The map is never shown, so this call stands for leaving the field.
        f.map->NumEdit_LostFocus(c.index);
        EXPECT_EQ(f.field(c.index)->Value(), c.after);
        EXPECT_EQ(markedFields(*f.map), QList<int>{c.index});
    }
    // A field left unchanged takes no mark, even when the correction finds
    // nothing to do.
    MapFixture f;
    f.field(22)->setValue(64);
    // Clearing the marks after the set makes 64 the unchanged value.
    f.map->ClearModifiedMarks();
    f.map->NumEdit_LostFocus(22);
    EXPECT_TRUE(markedFields(*f.map).isEmpty());
}

TEST(EEPROMmap, ReadStoresWordsWithSignsUnmarkedAndAsReadOutsideTheLimits)
{
    MapFixture f;
    f.field(13)->setValue(9);  // a mark from before: the read clears it
    ASSERT_EQ(markedFields(*f.map), QList<int>{13});
    // Address 66 (field 33) turns 65535 into -1, and address 68 (field 34) turns 32768 into
    // -32768. Address 2 keeps 40000 and address 196 keeps 65535. Address 56 keeps 1234 although
    // its limits are 0..0.
    f.walk->words = {{2, 40000}, {66, 65535}, {68, 32768}, {134, 2045}, {56, 1234}, {196, 65535}};
    bool disabledDuring = false;
    // Records whether, mid-read, Read, Write and the address frame are disabled, Return is enabled
    // and the bar is titled Reading.
    f.walk->during = [&] {
        disabledDuring = !f.map->mnuRead->isEnabled() && !f.map->mnuWrite->isEnabled() &&
                         !f.map->fraEEPROMAddresses->isEnabled() && f.map->mnuReturn->isEnabled() &&
                         f.map->fraPB->title() == "Reading";
    };
    f.map->mnuRead_Click();
    EXPECT_TRUE(disabledDuring);
    QVector<int> all;
    // The read covers addresses 2 to 254, which is 127 words; address 0 is not read.
    for (int a = 2; a <= 254; a += 2) all << a;
    EXPECT_EQ(f.walk->lastAddresses, all);
    EXPECT_EQ(f.field(1)->Value(), 40000);
    EXPECT_EQ(f.field(33)->Value(), -1);
    EXPECT_EQ(f.field(34)->Value(), -32768);
    EXPECT_EQ(f.field(67)->Value(), 2045);
    EXPECT_EQ(f.field(28)->Value(), 1234);   // "Unused", limits 0..0
    EXPECT_EQ(f.field(98)->Value(), 65535);
    // The read clears the earlier mark on field 13 and marks none of the fields it stores.
    EXPECT_TRUE(markedFields(*f.map).isEmpty());
    EXPECT_EQ(f.seam.prompts(), QStringList{"Read process has completed!"});
    EXPECT_FALSE(f.map->Reading);
    EXPECT_TRUE(f.map->mnuRead->isEnabled());
    EXPECT_TRUE(f.map->fraEEPROMAddresses->isEnabled());
    EXPECT_EQ(f.map->fraPB->title(), "Progress");
    // After the read the frame title and the bar return to their idle state.
    EXPECT_EQ(f.map->PBar->value(), 0);
    // A change the user makes afterwards marks the field.
    f.field(13)->setValue(200);
    EXPECT_EQ(markedFields(*f.map), QList<int>{13});
}

TEST(EEPROMmap, WriteSendsTheMarkedFieldsThenReportsStoresSettingsAndScales)
{
    MapFixture f;
    f.env.setSetting("CurrentCommSettings", "115200,n,8,1");
    // Reading first makes the baud word known as 64 and the gain words as 10000, 8500 and 2000.
    f.walk->words = {{44, 64}, {130, 10000}, {230, 8500}, {232, 2000}};
    f.map->mnuRead_Click();
    f.seam.clear();
    // The scales are set after the read, so their later values show that the write set them again.
    orbisk::shared().GyroGainScale = 1;
    orbisk::shared().AccelGainScale = 2;
    orbisk::shared().MagGainScale = 3;
    f.field(22)->setValue(129);
    f.field(60)->setValue(1);
    f.field(68)->setValue(-5);
    // Only the three changed fields go out, in index order, as address and value: 22 as 44, 60 as
    // 120, and 68 as 136.
    f.map->mnuWrite_Click();
    EXPECT_EQ(f.walk->written, (QList<QPair<int, double>>{{44, 129}, {120, 1}, {136, -5}}));
    EXPECT_EQ(f.seam.prompts(), (QStringList{"Write process has completed!", kBaudMessage}));
    // Baud code 129 gives 19200 in the stored settings, and the rest of the string is kept.
    EXPECT_EQ(f.storedSettings(), "19200,n,8,1");
    // The scales come from words 130, 230 and 232 as the sensor holds them.
    EXPECT_EQ(orbisk::shared().GyroGainScale, 10000);
    EXPECT_EQ(orbisk::shared().AccelGainScale, 8500);
    EXPECT_EQ(orbisk::shared().MagGainScale, 2000);
    EXPECT_TRUE(markedFields(*f.map).isEmpty());
    // BaudChanged is false again after the write.
    EXPECT_FALSE(f.map->BaudChanged);
    EXPECT_EQ(f.map->fraPB->title(), "Progress");

    // Without a write of word 44 there is no baud message; the settings
    // still follow the field.
    f.seam.clear();
    f.field(13)->setValue(5);
    // Only field 13 is marked now, so word 44 is not written.
    f.map->mnuWrite_Click();
    EXPECT_EQ(f.seam.prompts(), QStringList{"Write process has completed!"});
}

TEST(EEPROMmap, WriteAppliesTheCorrectionsOfFieldsThatStillHaveTheFocus)
{
    MapFixture f(true);   // the advanced view, where the prescaler may be edited
    f.walk->words = {{44, 64}};
    f.map->mnuRead_Click();
    // Field 22, typed as 100, is corrected to 64 at write time, and 119, typed as 3, becomes 1,
    // just as leaving the fields would have done.
    f.field(22)->setValue(100);   // typed, Write chosen before leaving the field
    f.field(119)->setValue(3);
    f.map->mnuWrite_Click();
    EXPECT_EQ(f.walk->written, (QList<QPair<int, double>>{{44, 64}, {238, 1}}));
    // 64 is the 38400 code, so the stored settings follow the corrected field.
    EXPECT_EQ(f.storedSettings(), "38400,n,8,1");
}

TEST(EEPROMmap, SettingsAndScalesComeOnlyFromFieldsReadOrEntered)
{
    // Only a read of baud code 129 changes the stored settings here. An unknown code (100) or a
    // code already matching them (21) leaves 115200. A cancelled word 230 keeps the accel scale at
    // 2.
    const struct {
        const char* what;
        bool read;
        QSet<int> cancelled;
        unsigned baudWord;
        QString stored;       // the stored settings after the write
        double accelScale;    // after the write (before: 2)
    } cases[] = {
        {"write before any read", false, {}, 64, "115200,n,8,1", 2},
        {"the words cancelled", true, {44, 230}, 64, "115200,n,8,1", 2},
        {"an unknown baud code read", true, {}, 100, "115200,n,8,1", 8500},
        {"a known code read", true, {}, 21, "115200,n,8,1", 8500},
        {"19200 read", true, {}, 129, "19200,n,8,1", 8500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapFixture f;
        f.env.setSetting("CurrentCommSettings", "115200,n,8,1");
        orbisk::shared().AccelGainScale = 2;
        orbisk::shared().MagGainScale = 3;
        orbisk::shared().GyroGainScale = 1;
        f.walk->words = {{44, c.baudWord}, {230, 8500}, {232, 2000}, {130, 10000}};
        f.walk->cancelled = c.cancelled;
        if (c.read) f.map->mnuRead_Click();
        f.seam.clear();
        f.map->mnuWrite_Click();   // nothing marked: no packet
        EXPECT_TRUE(f.walk->written.isEmpty());
        EXPECT_EQ(f.seam.prompts(), QStringList{"Write process has completed!"});
        EXPECT_EQ(f.storedSettings(), c.stored);
        EXPECT_EQ(orbisk::shared().AccelGainScale, c.accelScale);
        // The mag and gyro scales follow words 232 and 130 whenever a read ran, the cancelled case
        // included.
        EXPECT_EQ(orbisk::shared().MagGainScale, c.read ? 2000 : 3);
        EXPECT_EQ(orbisk::shared().GyroGainScale, c.read ? 10000 : 1);
    }
}

// Show Min and Show Max set and mark every field, disabled ones included;
// Write sends, in index order, only the changed fields the view lets the user
// edit: never the serial number (134) nor the firmware version (198).
TEST(EEPROMmap, ShowMinOrMaxThenWriteSendsOnlyTheChangedFieldsTheViewLetsTheUserEdit)
{
    const orbisk::EEPROMFieldTable table;
    for (bool advanced : {false, true}) {
        for (bool max : {false, true}) {
            SCOPED_TRACE(std::string(advanced ? "advanced, " : "standard, ") + (max ? "Show Max" : "Show Min"));
            MapFixture f(advanced);
            // As a read leaves them: the serial number and firmware version
            // among them.
            f.walk->words = {{134, 2045}, {198, 3101}, {26, 50}, {44, 64}};
            f.map->mnuRead_Click();
            // Shift+F11 comes first, so the Show items are visible when clicked.
            f.map->Form_KeyDown(Qt::Key_F11, Qt::ShiftModifier);
            if (max) f.map->mnuShowMax_Click();
            else f.map->mnuShowMin_Click();
            QList<int> changed, sent;
            for (int i = 0; i < 128; ++i) {
                // A field counts as changed when its minimum or maximum differs from the read word
                // converted to a field value; an unread address counts as 0.
                const int shown = max ? table.maximum(i) : table.minimum(i);
                if (shown == orbisk::eepromWordToValue(2 * i, f.walk->words.value(2 * i))) continue;
                changed << i;
                // Only fields the view lets the user edit are expected among the writes.
                if (table.editable(i, advanced)) sent << i;
            }
            EXPECT_EQ(markedFields(*f.map), changed);
            // Fields 67 and 99 change and are marked, yet they are never written in either view.
            ASSERT_TRUE(changed.contains(67) && changed.contains(99));
            f.map->mnuWrite_Click();
            ASSERT_EQ(f.walk->written.size(), sent.size());
            for (int k = 0; k < sent.size(); ++k) {
                EXPECT_EQ(f.walk->written[k].first, 2 * sent[k]);
                EXPECT_EQ(f.walk->written[k].second, max ? table.maximum(sent[k]) : table.minimum(sent[k]));
            }
            // Index 1 is checked because index 0 is the read's completion box.
            EXPECT_EQ(f.seam.prompts().value(1), "Write process has completed!");
        }
    }
    MapFixture f;
    // Without any read, Show Min still sets field 13 to its minimum of 1 and marks it.
    f.map->mnuShowMin_Click();
    EXPECT_EQ(f.field(13)->Value(), 1);
    EXPECT_TRUE(f.map->isMarked(13));
}

// After a write every field it did not include shows, unmarked, what the
// sensor holds (read, or 0 never read); a word it could not write keeps the
// shown value and its mark; the gain scales come from what the sensor holds.
TEST(EEPROMmap, AfterAWriteTheFieldsItDidNotIncludeShowWhatTheSensorHolds)
{
    const orbisk::EEPROMFieldTable table;
    const struct {
        const char* what;
        bool read;
        bool max;   // Show Max, else Show Min
        QSet<int> refused;
    } cases[] = {
        {"Show Max after a read", true, true, {}},
        {"Show Min after a read", true, false, {}},
        {"Show Max before any read", false, true, {}},
        {"Show Max after a read, a word refused", true, true, {26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapFixture f;   // the standard view: the gain scales may not be edited
        orbisk::shared().GyroGainScale = 1;
        orbisk::shared().AccelGainScale = 2;
        orbisk::shared().MagGainScale = 3;
        f.walk->words = {{134, 2045}, {198, 3101}, {26, 50}, {44, 64}, {130, 10000}, {230, 8500}, {232, 2000}};
        f.walk->refused = c.refused;
        if (c.read) f.map->mnuRead_Click();
        // The values before Show Max or Show Min, read or 0, are what the fields left out of the
        // write must show again.
        const QVector<double> before = f.map->fieldValues();
        if (c.max) f.map->mnuShowMax_Click();
        else f.map->mnuShowMin_Click();
        f.map->mnuWrite_Click();
        for (int i = 0; i < 128; ++i) {
            const double shown = c.max ? table.maximum(i) : table.minimum(i);
            // A field is written when the standard view lets the user edit it and its new value
            // differs.
            const bool included = table.editable(i, false) && shown != before[i];
            EXPECT_EQ(f.field(i)->Value(), included ? shown : before[i]) << 2 * i;
            // Only an included word that was refused stays marked.
            EXPECT_EQ(f.map->isMarked(i), included && c.refused.contains(2 * i)) << 2 * i;
        }
        // The scales follow the words read, or keep 1, 2 and 3 without a read; in the standard
        // view no write includes them.
        EXPECT_EQ(orbisk::shared().GyroGainScale, c.read ? 10000 : 1);
        EXPECT_EQ(orbisk::shared().AccelGainScale, c.read ? 8500 : 2);
        EXPECT_EQ(orbisk::shared().MagGainScale, c.read ? 2000 : 3);
    }
}

// The sensor keeps whole words: a typed fraction goes out rounded half to
// even, and the field shows what was written.
TEST(EEPROMmap, ATypedFractionIsWrittenAndShownAsTheWholeWord)
{
    // Half-way fractions round to the even whole number: 12.5 to 12, 13.5 to 14 and -2.5 to -2,
    // while 7.25 goes to 7.
    const struct {
        double typed;
        double written;
    } cases[] = {{12.5, 12}, {13.5, 14}, {-2.5, -2}, {7.25, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        MapFixture f(true);
        const int index = c.typed < 0 ? 33 : 13;   // a signed field for the negative one
        f.field(index)->setValue(c.typed);
        // A map with the scripted parameters writes without a read; only the typed field is
        // marked.
        f.map->mnuWrite_Click();
        ASSERT_EQ(f.walk->written.size(), 1);
        EXPECT_EQ(f.walk->written[0].second, c.written);
        EXPECT_EQ(f.field(index)->Value(), c.written);
        // Once written, the field shows the whole word and loses its mark.
        EXPECT_FALSE(f.map->isMarked(index));
    }
}

TEST(EEPROMmap, LogIsByteExactAndKeepsTheEarlierValueOfACancelledWord)
{
    MapFixture f(true);
    orbtest::FakeClock clock;
    // The fake wall time names the log file: month, day, year, hours, minutes and seconds give
    // 03152009143005.
    clock.wallTime = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 5));
    f.field(100)->setValue(1);                     // the value before the log
    f.walk->words = {{2, 7}, {66, 65000}, {200, 0}};
    // Address 200 (field 100) is not stored, so the log keeps its earlier 1.
    f.walk->cancelled = {200};
    f.map->mnuLog_Click();
    EXPECT_EQ(f.seam.prompts(), QStringList{"Log process has completed!"});
    EXPECT_FALSE(f.map->Logging);
    QFile file(f.env.homePath("Logs/EEPROM_log_03152009143005.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray want = "Orbisk EEPROM Log\r\nAddress,Value\r\n";
    for (int i = 0; i < 128; ++i) {
        // Field 33, at address 66, reads 65000 and is logged signed as 65000 − 65536 = −536. Field
        // 1 logs 7, and every other field logs 0, address 0 included.
        const int value = i == 1 ? 7 : i == 33 ? -536 : i == 100 ? 1 : 0;
        want += QByteArray::number(2 * i) + "," + QByteArray::number(value) + "\r\n";
    }
    // The file ends with an empty line after the last row.
    want += "\r\n";
    EXPECT_EQ(file.readAll(), want);
}

TEST(EEPROMmap, ALogThatCannotBeWrittenSaysItFailed)
{
    MapFixture f(true);
    orbtest::FakeClock clock;
    clock.wallTime = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 5));
    // A folder in the way of the file (the error log shares "Logs", so the
    // folder itself stays).
    ASSERT_TRUE(QDir().mkpath(f.env.homePath("Logs/EEPROM_log_03152009143005.csv")));
    f.map->mnuLog_Click();
    // Two boxes are shown: the logger's error first, then the failure message.
    ASSERT_EQ(f.seam.boxes().size(), 2);
    EXPECT_TRUE(f.seam.boxes()[0].prompt.contains("Logger"));
    EXPECT_EQ(f.seam.boxes()[1].prompt, "Log process has failed!");
    EXPECT_TRUE(QString::fromLatin1(f.env.errorLog()).contains("Source: Logger"));
}

TEST(EEPROMmap, ReturnAndClosingEndTheWalk)
{
    const struct {
        const char* what;
        bool write;
        int doneBeforeReturn;   // write: words known written when Return comes
        QStringList prompts;
    } cases[] = {
        // A write stopped so says how many words went out.
        {"idle", false, -1, {}},
        {"reading", false, 0, {}},
        {"writing, none written yet", true, 0, {"Write process stopped: 0 of 3 words were written!"}},
        {"writing, one written", true, 1, {"Write process stopped: 1 of 3 words was written!"}},
        {"writing, two written", true, 2, {"Write process stopped: 2 of 3 words were written!"}},
    };
    for (const auto& c : cases) {
        for (bool viaReturn : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (viaReturn ? ", Return" : ", closed"));
            MapFixture f;
            f.map->show();
            // -1 means idle: no walk is started before Return or close.
            if (c.doneBeforeReturn >= 0) {
                f.walk->hold = true;
                if (c.write) {
                    // Three fields, at addresses 26, 120 and 136, give three words to write.
                    for (int i : {13, 60, 68}) f.field(i)->setValue(1);
                    f.map->mnuWrite_Click();
                    // Reports the first k held addresses as written before Return comes.
                    for (int k = 0; k < c.doneBeforeReturn; ++k) f.walk->heldWrite.done(f.walk->lastAddresses[k], true);
                } else {
                    f.map->mnuRead_Click();
                }
                ASSERT_TRUE(f.walk->running());
            }
            if (viaReturn) f.map->mnuReturn_Click();
            else f.map->close();
            // Either path stops the walk and hides the map.
            EXPECT_FALSE(f.walk->running());
            EXPECT_FALSE(f.map->isVisible());
            // A stopped read says nothing. A stopped write counts the words done, with "was" for
            // one.
            EXPECT_EQ(f.seam.prompts(), c.prompts);
        }
    }
}

TEST(EEPROMmap, AWriteSaysItCompletedOnlyWhenEveryWordWasWritten)
{
    // A refused word 44 keeps the stored settings, and a refused word 230 keeps the accel scale at
    // 2. Refused words stay marked: address 120 is field 60 and address 230 is field 115.
    const struct {
        const char* what;
        QSet<int> refused;
        QStringList prompts;
        QList<int> marked;        // after the write
        QString stored;           // the line settings stored (before: 115200)
        double accelScale;        // before: 2
    } cases[] = {
        {"every word", {}, {"Write process has completed!", kBaudMessage}, {}, "19200,n,8,1", 9000},
        {"one refused", {120},
         {"Write process failed: 1 of 4 words was not written!", kBaudMessage}, {60}, "19200,n,8,1", 9000},
        {"the baud rate and a gain scale refused", {44, 230},
         {"Write process failed: 2 of 4 words were not written!"}, {22, 115}, "115200,n,8,1", 2},
        {"none written", {44, 120, 136, 230},
         {"Write process failed: 4 of 4 words were not written!"}, {22, 60, 68, 115}, "115200,n,8,1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapFixture f(true);   // the advanced view, where a gain scale may be edited
        f.env.setSetting("CurrentCommSettings", "115200,n,8,1");
        orbisk::shared().AccelGainScale = 2;
        f.walk->words = {{44, 64}, {230, 8500}};
        f.map->mnuRead_Click();
        f.seam.clear();
        f.walk->refused = c.refused;
        f.field(22)->setValue(129);
        f.field(60)->setValue(1);
        f.field(68)->setValue(-5);
        f.field(115)->setValue(9000);
        f.map->mnuWrite_Click();
        // The scripted walk records all four sends, whatever it refuses.
        EXPECT_EQ(f.walk->written.size(), 4);
        EXPECT_EQ(f.seam.prompts(), c.prompts);
        EXPECT_EQ(markedFields(*f.map), c.marked);
        EXPECT_EQ(f.storedSettings(), c.stored);
        EXPECT_EQ(orbisk::shared().AccelGainScale, c.accelScale);
        // Write is still offered after a failed write.
        EXPECT_TRUE(f.map->mnuWrite->isEnabled());
        EXPECT_EQ(f.map->fraPB->title(), "Progress");
    }
}

TEST(EEPROMmap, ActivationRunsTheGivenRule)
{
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    int activations = 0;
    ScriptedWalk* walk = nullptr;
    EEPROMmap::Params p = scriptedParams(walk);
    // The rule given in Params runs on activation.
    p.activated = [&](EEPROMmap&) { ++activations; };
    EEPROMmap map(p);
    map.Form_Activate();
    EXPECT_EQ(activations, 1);
    walk->hold = true;
    // A held read keeps the walk running, so the next activation does not run the rule.
    map.mnuRead_Click();
    map.Form_Activate();
    EXPECT_EQ(activations, 1);

    // The desktop map reads only when asked.
    ScriptedWalk* desktopWalk = nullptr;
    EEPROMmap desktopMap(scriptedParams(desktopWalk));
    desktopMap.Form_Activate();
    // Params without a rule start no walk on activation.
    EXPECT_TRUE(desktopWalk->lastAddresses.isEmpty());
    EXPECT_FALSE(desktopWalk->running());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST(EEPROMmap, WriteAfterAReadOnlyWhenTheParametersSaySo)
{
    const struct {
        const char* what;
        bool writeNeedsRead;
        bool read;
        Outcome readOutcome;
        bool writeOffered;
    } cases[] = {
        {"desktop, nothing read", false, false, Outcome::Completed, true},
        {"desktop, read failed", false, true, Outcome::PortFailed, true},
        {"network, nothing read", true, false, Outcome::Completed, false},
        {"network, port failed at the start", true, true, Outcome::PortFailed, false},
        {"network, port failed during the read", true, true, Outcome::LineFailed, false},
        {"network, read completed", true, true, Outcome::Completed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orbtest::DesktopEnv env;
        orbtest::ScriptedSeam seam;
        ScriptedWalk* walk = nullptr;
        EEPROMmap::Params p = scriptedParams(walk);
        // With writeNeedsRead set, Write is offered only after a completed read, and a failed port
        // or line keeps it off. Without it, Write stays offered even after a failed read.
        p.writeNeedsRead = c.writeNeedsRead;
        EEPROMmap map(p);
        walk->readOutcome = c.readOutcome;
        if (c.read) map.mnuRead_Click();
        EXPECT_EQ(map.mnuWrite->isEnabled(), c.writeOffered);
        EXPECT_TRUE(map.mnuRead->isEnabled());
        // A change to field 13 shows whether Write actually sends.
        map.NumEdit[13]->setValue(5);
        seam.clear();
        map.mnuWrite_Click();
        EXPECT_EQ(walk->written.size(), c.writeOffered ? 1 : 0);
        EXPECT_EQ(seam.prompts().contains("Write process has completed!"), c.writeOffered);
    }
}

TEST(ViewMatrix, ShowsTheChosenMatrixRowByRowAndStartsOnTheFirstOption)
{
    QVector<double> fields(128);
    // Each field holds 1000 plus its index, and field 70 holds a negative value, so a box's text
    // names the field it shows.
    for (int i = 0; i < 128; ++i) fields[i] = 1000 + i;
    fields[70] = -12;
    {
        ViewMatrix v(fields);
        EXPECT_EQ(v.windowTitle(), "View Matrix");
        EXPECT_TRUE(v.Option1->isChecked());
        EXPECT_EQ(v.fraMatrix->title(), "Accelerometer Orthogonality Matrix");
        // The first option shows fields 51 to 59.
        for (int k = 1; k <= 9; ++k) EXPECT_EQ(v.txtMatrix[k - 1]->text(), QString::number(1050 + k));
        v.Option5->click();
        EXPECT_EQ(v.fraMatrix->title(), "Tare Matrix");
        // In the Tare matrix, row 1 column 2 is field 71 and row 3 column 1 is field 70.
        EXPECT_EQ(v.box(1, 2)->text(), "1071");   // M12, field 71
        EXPECT_EQ(v.box(3, 1)->text(), "-12");    // M31, field 70
        v.Option6->click();
        EXPECT_EQ(v.fraMatrix->title(), "Iron Calibration Matrix");
        // In the Iron matrix, row 1 column 2 is field 80 and column 3 is field 83.
        EXPECT_EQ(v.box(1, 2)->text(), "1080");
        EXPECT_EQ(v.box(1, 3)->text(), "1083");
        // For the other three options, box (1,1) shows field first and box (3,3) shows field first
        // + 8.
        const struct {
            QRadioButton* option;
            const char* caption;
            int first;
        } cases[] = {{v.Option2, "Magnetometer Orthogonality Matrix", 33},
                     {v.Option3, "Gyroscope Orthogonality Matrix", 42},
                     {v.Option4, "Gyro Acceleration Sensitivity Matrix", 89}};
        for (const auto& c : cases) {
            c.option->click();
            EXPECT_EQ(v.fraMatrix->title(), c.caption);
            EXPECT_EQ(v.box(1, 1)->text(), QString::number(1000 + c.first));
            EXPECT_EQ(v.box(3, 3)->text(), QString::number(1008 + c.first));
        }
    }
    // A new viewer starts again on the first option; the earlier viewer's choice is not carried
    // over.
    ViewMatrix again(fields);
    EXPECT_TRUE(again.Option1->isChecked());
    EXPECT_EQ(again.fraMatrix->title(), "Accelerometer Orthogonality Matrix");
}

TEST(EEPROMmapPort, APortThatDoesNotOpenIsReportedOnceAndTheMapIsUsableAgain)
{
    orbtest::DesktopEnv env;
    env.makeFolders();
    orbtest::ScriptedSeam seam;
    orbisk::shared().CurrentCommPort = 9;   // no such port in the test's port folder
    orbisk::shared().CurrentCommSettings = QStringLiteral("38400,n,8,1");
    // Built without scripted Params, so its walk goes to the configured port.
    EEPROMmap map;
    map.setAttribute(Qt::WA_DeleteOnClose, false);
    map.NumEdit[13]->setValue(5);
    map.NumEdit[67]->setValue(5);   // the serial number, which no write includes
    // The write first: the read clears the marks at its start.
    for (void (EEPROMmap::*click)() : {&EEPROMmap::mnuWrite_Click, &EEPROMmap::mnuRead_Click}) {
        seam.clear();
        (map.*click)();
        // Lets the failed open and its box come through before the checks.
        orbtest::runEventLoop(300);
        if (click == &EEPROMmap::mnuWrite_Click) {
            EXPECT_TRUE(map.isMarked(13));   // nothing was written
            EXPECT_FALSE(map.isMarked(67));  // and what was not included shows what the sensor holds
            // Field 67 shows 0, because nothing was ever read.
            EXPECT_EQ(map.NumEdit[67]->Value(), 0);
        }
        EXPECT_FALSE(map.walk()->running());
        // One box per attempt, from the port helper.
        EXPECT_EQ(seam.boxes().size(), 1);   // the port helper's error box, nothing more
        EXPECT_TRUE(map.mnuRead->isEnabled());
        EXPECT_TRUE(map.mnuWrite->isEnabled());
        EXPECT_TRUE(map.fraEEPROMAddresses->isEnabled());
        EXPECT_EQ(map.fraPB->title(), "Progress");
        // No override cursor is left after the failed walk.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // One error-log entry per attempt, two in all.
    EXPECT_EQ(QString::fromLatin1(env.errorLog()).count("Source: OpenCommPort"), 2);
}
