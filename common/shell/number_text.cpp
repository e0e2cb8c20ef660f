/*
 * Turns numbers into the programs' three text forms, rounds half to even, and reads numbers from
 * text. Every form starts from replies::decimalForm. valueForm drops the leading zero for the
 * data-file forms, and Plain alone puts in the user's decimal separator. Reading goes through
 * parseDouble, so the process locale never changes how digits are read.
 */
#include "common/shell/number_text.h"

#include "common/replies/rounding.h"
#include "platform/qt/app_error.h"

#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cmath>
#include <string>

namespace NumberText {

namespace {

// The C library's printf and strtod follow the process locale, which Qt sets
// from the environment; these never do, so a comma locale cannot leak into
// the digits (only Plain applies the user's separator, on purpose).
double parseDouble(const char* first, const char* last, const char** end = nullptr)
{
    // Created on the first call and kept for the life of the process.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const std::string text(first, last);   // strtod_l wants a terminated string
    char* stop = nullptr;
    const double v = strtod_l(text.c_str(), &stop, c);
    // The stop position is mapped from the copy back into the caller's range, so the caller can
    // compare it with its own end pointer.
    if (end) *end = first + (stop - text.c_str());
    return v;
}

using orbisk::replies::decimalForm;

std::string valueForm(double x)
{
    std::string s = decimalForm(x);
    // Only a leading "0." or "-0." loses its zero: "0.5" becomes ".5" and "-0.4" becomes "-.4",
    // while "0" and "10.5" stay as they are.
    if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    else if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
    return s;
}

orbisk::AppError overflow()
{
    return orbisk::AppError(orbisk::ErrorNumber::Overflow, QStringLiteral("Overflow"));
}

} // namespace

QString Plain(double x)
{
    QString s = QString::fromStdString(decimalForm(x));
    const QChar point = QLocale().decimalPoint();
    if (point != QLatin1Char('.')) s.replace(QLatin1Char('.'), point);
    return s;
}

QString TrimmedValue(double x)
{
    return QString::fromStdString(valueForm(x));
}

QString Value(double x)
{
    const std::string s = valueForm(x);
    return QString::fromStdString(s[0] == '-' ? s : " " + s);
}

double RoundHalfEven(double x, int decimals)
{
    return orbisk::replies::roundHalfEven(x, decimals);
}

qint16 ToInteger16(double x)
{
    // NaN fails every comparison, so without this test it would pass the range check below.
    if (std::isnan(x)) throw overflow();
    const double r = RoundHalfEven(x, 0);
    // The range is tested after rounding: 32767.4 rounds to 32767 and passes, while 32767.5 rounds
    // to the even 32768 and overflows.
    if (r < -32768.0 || r > 32767.0) throw overflow();
    return qint16(r);
}

qint16 ToInteger16(const QString& text)
{
    // toLatin1 turns characters outside Latin-1 into '?', which the character check then rejects.
    const QByteArray t = text.trimmed().toLatin1();
    const orbisk::AppError mismatch(orbisk::ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    if (t.isEmpty()) throw mismatch;
    // Only a plain decimal number: sign, digits, point, exponent.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            throw mismatch;
    const char* end = nullptr;
    const double x = parseDouble(t.constData(), t.constData() + t.size(), &end);
    // The character check lets texts such as "1-2" or "e5" through. strtod stops early on them,
    // and this end test turns that into a mismatch.
    if (end != t.constData() + t.size()) throw mismatch;
    return ToInteger16(x);
}

double Val(const QString& text)
{
    std::string s;
    // All blanks are dropped first, so "1 2" reads as 12. A non-ASCII character becomes a control
    // character, which stops the reading.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            s += c.unicode() < 128 ? char(c.unicode()) : '\x01';
    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    bool anyDigit = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') { num += s[i]; anyDigit = true; }
        else if (s[i] == '.' && !point) { num += '.'; point = true; }
        else break;
    }
    if (!anyDigit) return 0.0;
    // A D exponent is taken like E. The exponent is added only when digits follow, so both "2e"
    // and "2e+" read as 2.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        const size_t digitsStart = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++];
        if (j > digitsStart) num += exp;
    }
    const double v = parseDouble(num.c_str(), num.c_str() + num.size());
    // Turns the negative zero of "-0" into 0.
    return v == 0.0 ? 0.0 : v;
}

} // namespace NumberText
