// The number texts and roundings.
#include "platform/qt/app_error.h"
#include "common/shell/number_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One number and its three expected texts. Per the rows, Value puts a space before a non-negative
// number and drops the zero before the point (0.5 gives " .5"). TrimmedValue is Value without that
// space.
struct TextCase {
    double x;
    const char* plain;
    const char* value;
    const char* trimmed;
};

TEST(NumberText, ThreeFormsOfOneNumber)
{
    // -0.0 gives the same texts as 0.0. 1e15 and -1.5e-5 switch to exponent form, with a sign and
    // at least two exponent digits.
    const TextCase cases[] = {
        {0.5, "0.5", " .5", ".5"},
        {-0.4, "-0.4", "-.4", "-.4"},
        {-0.0, "0", " 0", "0"},
        {0.0, "0", " 0", "0"},
        {12.5, "12.5", " 12.5", "12.5"},
        {0.25, "0.25", " .25", ".25"},
        {-0.25, "-0.25", "-.25", "-.25"},
        {32768, "32768", " 32768", "32768"},
        {65535, "65535", " 65535", "65535"},
        {-1.5, "-1.5", "-1.5", "-1.5"},
        {1.37, "1.37", " 1.37", "1.37"},
        {0.01, "0.01", " .01", ".01"},
        {-179.99, "-179.99", "-179.99", "-179.99"},
        {1234567.25, "1234567.25", " 1234567.25", "1234567.25"},   // no group separators
        {0.1 + 0.2, "0.3", " .3", ".3"},                              // 15 significant digits
        {1e15, "1E+15", " 1E+15", "1E+15"},
        {-1.5e-5, "-1.5E-05", "-1.5E-05", "-1.5E-05"},
    };
    // The streamed x names the failing row, since the loop shares one test.
    for (const TextCase& c : cases) {
        EXPECT_EQ(NumberText::Plain(c.x), c.plain) << c.x;
        EXPECT_EQ(NumberText::Value(c.x), c.value) << c.x;
        EXPECT_EQ(NumberText::TrimmedValue(c.x), c.trimmed) << c.x;
    }
}

TEST(NumberText, RoundsHalfToEvenOnTheDecimalForm)
{
    struct Case {
        double x;
        int decimals;
        double expected;
    };
    // Ties go to the even digit: 2.5 gives 2, 3.5 gives 4, and -0.05 to one decimal gives 0. Ties
    // are judged on the decimal form, so 0.135 counts as a tie and gives 0.14.
    const Case cases[] = {
        {298.15, 1, 298.2},   // binary 298.15 lies below .15; its decimal form is a tie
        {298.25, 1, 298.2},
        {0.125, 2, 0.12},
        {0.135, 2, 0.14},
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {-0.05, 1, 0},
        {0.05, 1, 0},
        {0.06, 1, 0.1},
        {0.004, 1, 0},
        {9.96, 1, 10},
        {179.995, 2, 180},
        {1.23456, 4, 1.2346},
        {1.23455, 4, 1.2346},
        {-1.23445, 4, -1.2344},
        {12.3, 4, 12.3},
        {359.99999999999994, 1, 360},
        {1e20, 2, 1e20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberText::RoundHalfEven(c.x, c.decimals), c.expected) << c.x << " to " << c.decimals;
    // Rounding -0.01 to one decimal must give positive zero, not -0.
    EXPECT_FALSE(std::signbit(NumberText::RoundHalfEven(-0.01, 1))) << "-0 comes back as 0";
    // The data-row text of a rounded value.
    EXPECT_EQ(NumberText::Value(NumberText::RoundHalfEven(-0.04, 1)), " 0");
}

TEST(NumberText, TextToInteger16)
{
    struct Case {
        const char* text;
        int expected;   // or an error number when error is set
        bool error;
    };
    // The text rounds half to even as RoundHalfEven does with no decimals ("2.5" gives 2).
    // Surrounding spaces and an exponent are accepted. Outside -32768 to 32767 gives Overflow; no
    // number, or trailing characters, gives TypeMismatch.
    const Case cases[] = {
        {"1", 1, false},
        {"3", 3, false},
        {" 3 ", 3, false},
        {"3.5", 4, false},
        {"2.5", 2, false},
        {"-32768", -32768, false},
        {"32767", 32767, false},
        {"1e2", 100, false},
        {"abc", orbisk::ErrorNumber::TypeMismatch, true},
        {"", orbisk::ErrorNumber::TypeMismatch, true},
        {"3x", orbisk::ErrorNumber::TypeMismatch, true},
        {"40000", orbisk::ErrorNumber::Overflow, true},
        {"-32769", orbisk::ErrorNumber::Overflow, true},
    };
    for (const Case& c : cases) {
        // A row holds either by returning with error false and the expected value, or by throwing
        // an AppError whose number is expected with error true.
        try {
            const int v = NumberText::ToInteger16(QString(c.text));
            EXPECT_FALSE(c.error) << c.text << " gave " << v;
            EXPECT_EQ(v, c.expected) << c.text;
        } catch (const orbisk::AppError& e) {
            EXPECT_TRUE(c.error) << c.text << " raised " << e.number();
            EXPECT_EQ(e.number(), c.expected) << c.text;
        }
    }
}

TEST(NumberText, LeadingNumberOfAText)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Val reads the longest leading number and skips spaces inside it (" 2 5" gives 25). It stops
    // at a second point ("3.1.01" gives 3.1) and at an "e" without exponent digits ("7e" gives 7).
    // With no leading digits it gives 0.
    const Case cases[] = {
        {"3.1.01", 3.1}, {"10.1.23", 10.1}, {"", 0},     {"abc", 0}, {"3.5", 3.5},
        {" 2 5", 25},    {"-4x", -4},       {"1e2", 100}, {"7e", 7},  {".5", 0.5},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText::Val(c.text), c.expected) << c.text;
}

} // namespace
