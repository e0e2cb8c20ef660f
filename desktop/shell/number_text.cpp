/*
 * Turns doubles into display text, and text into numbers, with digits that never depend on the
 * process's numeric locale. The display formatters all start from decimalForm (15 significant
 * digits, shortest form), and valueForm also trims the leading zero. RoundHalfEven rounds by
 * editing those 15 decimal digits as text and parsing the result back. ToInteger16 rounds half to
 * even, then range-checks; Val reads only a leading number and never fails. Errors are thrown as
 * orbisk::AppError carrying the Overflow or TypeMismatch number.
 */
#include "desktop/shell/number_text.h"

#include "platform/qt/app_error.h"

#include <QLocale>
#include <charconv>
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
std::string formatDouble(double x, std::chars_format fmt, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, fmt, precision);
    return std::string(buf, r.ptr);
}

double parseDouble(const char* first, const char* last, const char** end = nullptr)
{
    // Built once on first use and kept for the process, so every parse takes '.' as the decimal
    // point.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const std::string text(first, last);   // strtod_l wants a terminated string
    char* stop = nullptr;
    const double v = strtod_l(text.c_str(), &stop, c);
    if (end) *end = first + (stop - text.c_str());
    return v;
}

// 15 significant digits, shortest form: "12.5", "0.25", "1.5E-05", "1E+15".
std::string decimalForm(double x)
{
    // Zero is tested first so that -0 prints as "0" rather than "-0".
    if (x == 0.0) return "0";   // also -0
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
    // As with printf's %.15g, trailing zeros are dropped and small or large values switch to
    // exponent form: 0.000015 gives "1.5e-05", which becomes "1.5E-05" below.
    std::string s = formatDouble(x, std::chars_format::general, 15);
    const auto e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    return s;
}

std::string valueForm(double x)
{
    std::string s = decimalForm(x);
    // "0.25" becomes ".25" and "-0.25" becomes "-.25"; "10.5" is left as it is.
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
    // Non-negative values get a blank where the sign would be, so 0.25 gives " .25" and -3 gives
    // "-3".
    return QString::fromStdString(s[0] == '-' ? s : " " + s);
}

double RoundHalfEven(double x, int decimals)
{
    if (!std::isfinite(x) || x == 0.0) return x == 0.0 ? 0.0 : x;
    const std::string sci = formatDouble(x, std::chars_format::scientific, 14);
    const char* p = sci.c_str();   // [-]d.dddddddddddddde[+-]XX
    const bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = int(parseDouble(p + 1, sci.c_str() + sci.size()));
    // digits = 15 significant digits; the first stands for 10^exponent.
    const int keep = exponent + 1 + decimals;   // digits before the rounding place
    if (keep >= int(digits.size())) return x;
    // The rounding place lies more than one position above the leading digit: 0.004 to 1 decimal
    // has exponent -3, so keep is -1 and the result is 0.
    if (keep < 0) return 0.0;

    const int next = digits[size_t(keep)] - '0';
    bool restNonZero = false;
    for (size_t i = size_t(keep) + 1; i < digits.size(); ++i)
        if (digits[i] != '0') restNonZero = true;
    // With keep 0 no digit is kept, and the kept value counts as an even 0: an exact half rounds
    // down, while 0.06 to 1 decimal rounds up to 0.1.
    const int last = keep > 0 ? digits[size_t(keep) - 1] - '0' : 0;
    const bool up = next > 5 || (next == 5 && (restNonZero || last % 2 == 1));

    std::string kept = digits.substr(0, size_t(keep));
    if (kept.empty()) kept = "0";
    if (up) {
        // The carry runs through trailing nines. For 9.96 to 1 decimal, "99" becomes "100", that
        // is 10.0; a run made only of nines gains a leading 1.
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[size_t(i)];
    }
    // kept holds the value in units of 10^-decimals.
    const std::string text = (negative ? "-" : "") + kept + "e" + std::to_string(-decimals);
    const double r = parseDouble(text.c_str(), text.c_str() + text.size());
    // A negative value that rounds to nothing, such as -0.04 to 1 decimal, parses as -0.0 and is
    // returned as +0.0.
    return r == 0.0 ? 0.0 : r;
}

qint16 ToInteger16(double x)
{
    if (std::isnan(x)) throw overflow();
    const double r = RoundHalfEven(x, 0);
    // Rounding comes first, so 32767.5 becomes 32768 and overflows, while -32768.5 rounds to the
    // even -32768 and fits.
    if (r < -32768.0 || r > 32767.0) throw overflow();
    return qint16(r);
}

qint16 ToInteger16(const QString& text)
{
    const QByteArray t = text.trimmed().toLatin1();
    const orbisk::AppError mismatch(orbisk::ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    if (t.isEmpty()) throw mismatch;
    // Only a plain decimal number: sign, digits, point, exponent.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            throw mismatch;
    const char* end = nullptr;
    const double x = parseDouble(t.constData(), t.constData() + t.size(), &end);
    // Rejects text that strtod_l reads only in part, such as "1-2" or "1e", and text it cannot
    // read at all, such as ".".
    if (end != t.constData() + t.size()) throw mismatch;
    return ToInteger16(x);
}

double Val(const QString& text)
{
    // Blanks, tabs and line breaks are removed wherever they occur, and non-ASCII characters
    // become a control byte that ends the number. So "  1 2.5x" gives 12.5, and text with no
    // leading digit gives 0.
    std::string s;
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
    // 'd' or 'D' also marks an exponent and is rewritten as 'e', so "1.5D2" gives 150; a marker
    // with no digits after it is dropped.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        const size_t digitsStart = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++];
        if (j > digitsStart) num += exp;
    }
    const double v = parseDouble(num.c_str(), num.c_str() + num.size());
    return v == 0.0 ? 0.0 : v;
}

} // namespace NumberText
