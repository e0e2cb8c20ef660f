/*
 * Tests for CWNumEdit, a numeric field. Values set by the program are kept unrounded and unclamped
 * and shown with the set decimals, while typed values and arrow steps are clamped to the range.
 * ValueChanged comes only on a change and after the text shows it, and LostFocus handlers may set
 * the value again. Numbers are read in the default locale, which the C locale environment fixes
 * except in the German fixture.
 */
#include "platform/controls/cwnumedit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the field's text as std::string, so expectations can compare it with string literals.
std::string shown(const CWNumEdit& e)
{
    return e.text().toStdString();
}

// Replaces the field's text by typing, as a user does, then presses Enter.
void typeAndEnter(CWNumEdit& e, const QString& text)
{
    // Clearing by selection and Backspace, not setText, so the field sees only key events, as from
    // a user.
    e.selectAll();
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClicks(&e, text);
    QTest::keyClick(&e, Qt::Key_Return);
}

// --- values set by the program -------------------------------------------

struct SetCase {
    double min, max;
    // -1 shows the value in full, as the cases show; 2 rounds only the shown text, so
    // 15.2587890625 shows "15.26" while Value() keeps every digit.
    int decimals;
    double set;
    // The text expected in the field afterwards.
    const char* text;
};

class NumEditProgramSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(NumEditProgramSet, ShowsValueUnclampedAndKeepsItUnrounded)
{
    const SetCase c = GetParam();
    CWNumEdit e;
    e.setRange(c.min, c.max);
    e.setDecimals(c.decimals);
    e.setValue(c.set);
    // Exact equality: neither the range nor the decimals may alter the stored value.
    EXPECT_EQ(e.Value(), c.set);
    EXPECT_EQ(shown(e), c.text);
}

// Signs and separators: -0.001 at 2 decimals shows "0.00" and -0.0 shows "0", both without a
// minus; 65535 is shown with no group separator.
INSTANTIATE_TEST_SUITE_P(
    Values, NumEditProgramSet,
    ::testing::Values(SetCase{0.01, 157, -1, 0.0, "0"},         // below the minimum
                      SetCase{1, 16, -1, 0.0, "0"},
                      SetCase{0, 65535, -1, 70000.0, "70000"},    // above the maximum
                      SetCase{0, 65535, -1, 65535.0, "65535"},    // no group separator
                      SetCase{0.01, 157, -1, 15.2587890625, "15.2587890625"},
                      SetCase{0.01, 157, 2, 15.2587890625, "15.26"}, // shown rounded only
                      SetCase{-5, 5, 2, 0.52, "0.52"},
                      SetCase{-5, 5, 2, -0.001, "0.00"},
                      SetCase{-5, 5, -1, -0.0, "0"}));

TEST(CWNumEdit, UntouchedFieldKeepsProgramValueWhenLeftOrEntered)
{
    CWNumEdit e;
    e.setRange(0.01, 157);
    e.setDecimals(2);
    // 0.0 lies below the minimum 0.01; pressing Enter and leaving without typing must not clamp
    // it.
    e.setValue(0.0);
    QTest::keyClick(&e, Qt::Key_Return);
    // Focus loss is sent as an event, since the field is never shown and cannot lose real focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&e, &out);
    EXPECT_EQ(e.Value(), 0.0);
    // Leaving must not read back the rounded text "15.26" as the new value.
    e.setValue(15.2587890625);
    QApplication::sendEvent(&e, &out);
    EXPECT_EQ(e.Value(), 15.2587890625);
}

// --- what the user enters --------------------------------------------------

struct TypeCase {
    double min, max, start;
    const char* typed;
    double value;
    const char* text;
};

class NumEditUserTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(NumEditUserTypes, IsClampedToTheLimits)
{
    const TypeCase c = GetParam();
    CWNumEdit e;
    e.setRange(c.min, c.max);
    e.setValue(c.start);
    typeAndEnter(e, c.typed);
    EXPECT_EQ(e.Value(), c.value);
    EXPECT_EQ(shown(e), c.text);
}

// Typed 500 becomes 157, and -3 and 0 become 0.01; "1e" and an empty field are not numbers, so 10
// stays and is shown again.
INSTANTIATE_TEST_SUITE_P(
    Typed, NumEditUserTypes,
    ::testing::Values(TypeCase{0.01, 157, 10, "500", 157, "157"},
                      TypeCase{0.01, 157, 10, "-3", 0.01, "0.01"},
                      TypeCase{0.01, 157, 10, "0", 0.01, "0.01"},
                      TypeCase{0.01, 157, 10, "2.5", 2.5, "2.5"},
                      TypeCase{1, 16, 16, "7", 7, "7"},
                      TypeCase{-5, 5, 0.52, "-5.5", -5, "-5"},
                      TypeCase{0.01, 157, 10, "1e", 10, "10"},  // not a number: unchanged
                      TypeCase{0.01, 157, 10, "", 10, "10"}));

struct StepCase {
    double min, max, inc, start;
    Qt::Key key;
    double value;
};

class NumEditUserSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(NumEditUserSteps, StepsStayWithinTheLimits)
{
    const StepCase c = GetParam();
    CWNumEdit e;
    e.setRange(c.min, c.max);
    e.setIncrement(c.inc);
    e.setValue(c.start);
    QTest::keyClick(&e, c.key);
    EXPECT_EQ(e.Value(), c.value);
}

// Steps are clamped, but a value already below the minimum is not raised by Down: 0 up gives 1 and
// 0 down stays 0, 156.5 up stops at 157, and 20 down lands on 16, not 19.
INSTANTIATE_TEST_SUITE_P(
    Arrows, NumEditUserSteps,
    ::testing::Values(StepCase{0.01, 157, 1, 0, Qt::Key_Up, 1},   // from below the minimum
                      StepCase{0.01, 157, 1, 0, Qt::Key_Down, 0}, // already under it
                      StepCase{0.01, 157, 1, 156.5, Qt::Key_Up, 157},
                      StepCase{1, 16, 1, 16, Qt::Key_Up, 16},
                      StepCase{1, 16, 1, 20, Qt::Key_Down, 16},   // from above the maximum
                      StepCase{-5, 5, 0.01, 0.52, Qt::Key_Up, 0.53},
                      StepCase{-5, 5, 0.01, 0.52, Qt::Key_Down, 0.51}));

// --- events ----------------------------------------------------------------

TEST(CWNumEdit, EventsFollowChangesInOrder)
{
    CWNumEdit e;
    e.setRange(0, 255);
    std::vector<std::string> log;
    // Each entry records the value passed and the text shown at the moment the handler runs.
    QObject::connect(&e, &CWNumEdit::ValueChanged, [&](double v) {
        // The text already shows the new value when the handler runs.
        log.push_back("value " + QString::number(v).toStdString() + " shown " + shown(e));
    });
    // Sets the value again from inside the LostFocus handler, to check the order of the events
    // that follow.
    QObject::connect(&e, &CWNumEdit::LostFocus, [&] {
        log.push_back("lost focus");
        if (e.Value() != 64) // a handler that corrects the value on leaving
            e.setValue(64);
    });

    e.setValue(129);
    e.setValue(129); // unchanged: no event
    e.selectAll();
    QTest::keyClick(&e, Qt::Key_Backspace);
    // Typing "300" raises nothing yet; the value is clamped and reported only when focus leaves.
    QTest::keyClicks(&e, "300");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&e, &out);

    // The clamped 255 is reported before "lost focus", and the handler's 64 after it.
    const std::vector<std::string> want{"value 129 shown 129", "value 255 shown 255", "lost focus",
                                        "value 64 shown 64"};
    EXPECT_EQ(log, want);
}

TEST(CWNumEdit, RaisesMouseOverWhenThePointerEnters)
{
    CWNumEdit e;
    int over = 0;
    QObject::connect(&e, &CWNumEdit::MouseOver, [&] { ++over; });
    // Sent as a raw Enter event, without moving a real pointer.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&e, &enter);
    EXPECT_EQ(over, 1);
}

TEST(CWNumEdit, BackColorTextHoldsWhileDisabled)
{
    CWNumEdit e;
    const QColor grey(224, 224, 224);
    e.setBackColorText(grey);
    e.setEnabled(false);
    EXPECT_EQ(e.BackColorText(), grey);
    // The colour reaches the palette's Base role for the disabled state, so a disabled field keeps
    // it.
    EXPECT_EQ(e.palette().color(QPalette::Disabled, QPalette::Base), grey);
    e.setValue(0.52);
    EXPECT_EQ(shown(e), "0.52");
}

// The user's decimal separator is used both ways.
class NumEditGermanLocale : public ::testing::Test {
protected:
    // German uses a comma for decimals; TearDown restores the C locale so later tests read numbers
    // as before.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(NumEditGermanLocale, ShowsAndReadsCommaDecimals)
{
    CWNumEdit e;
    e.setRange(-5, 5);
    e.setValue(0.52);
    EXPECT_EQ(shown(e), "0,52");
    typeAndEnter(e, "1,5");
    EXPECT_EQ(e.Value(), 1.5);
    e.setRange(0, 65535);
    e.setValue(65535);
    // No group separator here either, where German would write "65.535".
    EXPECT_EQ(shown(e), "65535");
}

TEST(CWNumEdit, FieldShowsTheLargestLimitInFull)
{
    // The write-rate field: 0.01 to 157.
    CWNumEdit e;
    e.setRange(0.01, 157);
    e.setValue(157);
    // Sized to its hint and shown, so the inner line edit has real geometry and margins to
    // measure.
    e.resize(e.sizeHint());
    e.show();
    QLineEdit* line = e.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "157");
    const int textWidth = line->fontMetrics().horizontalAdvance("157");
    // The room for text: the contents rectangle less the text margins.
    const QRect room = line->contentsRect().marginsRemoved(line->textMargins());
    EXPECT_GE(room.width(), textWidth);
    // The minimum hint stays within a pixel of the size hint, so a layout cannot shrink the field
    // below what shows "157".
    EXPECT_GE(e.minimumSizeHint().width(), e.sizeHint().width() - 1);
}

} // namespace
