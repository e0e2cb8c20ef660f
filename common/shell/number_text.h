#pragma once

#include <QString>
#include <QtGlobal>

// The programs' number texts and roundings, in one place.
//
// Three text forms of a number, each with at most 15 significant digits, no
// trailing zeros, no group separators, and -0 written as 0:
//   Plain        text boxes and messages: "0.5", "-0.4", "12", the user's
//                decimal separator
//   Value        data-file rows: "." always, a leading blank when not
//                negative, no 0 before the point below 1: " .5", "-.4", " 0"
//   TrimmedValue the same without the blank: ".5", "-.4", "0"
// Magnitudes that 15 digits cannot show plainly take the exponent form
// ("1E+15", "1.5E-05").
namespace NumberText {

QString Plain(double x);
QString Value(double x);
QString TrimmedValue(double x);

// Rounds half to even at the given number of decimals, deciding on the
// number's 15-significant-digit decimal form: 298.15 to one decimal is 298.2
// (the binary value lies just below .15), 0.125 to two is 0.12, 2.5 to none
// is 2. -0 comes back as 0.
double RoundHalfEven(double x, int decimals);

// A number as a 16-bit integer, rounded half to even. Throws
// orbisk::AppError 6 "Overflow" outside -32768..32767.
qint16 ToInteger16(double x);

// A text as a 16-bit integer: surrounding blanks ignored, a decimal number
// (fraction and exponent allowed), rounded half to even. Throws
// orbisk::AppError 13 "Type mismatch" when the text is not a number, 6
// "Overflow" outside the range.
qint16 ToInteger16(const QString& text);

// The number a text begins with: blanks anywhere are skipped, then an
// optional sign, digits with at most one point, an optional exponent;
// reading stops at the first other character. 0 when there is none
// ("3.1.01" gives 3.1, "abc" gives 0).
double Val(const QString& text);

} // namespace NumberText
