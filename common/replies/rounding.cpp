/*
 * Rounds doubles and writes them as text, deciding both on the 15-significant-digit decimal form
 * rather than the exact binary value. Formatting goes through std::to_chars and parsing through
 * strtod_l with a C numeric locale, so the process locale never changes the digits. roundHalfEven
 * writes the number in scientific form, decides on the digit string, and parses the kept digits
 * back with a decimal exponent.
 */
#include "common/replies/rounding.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace orbisk::replies {

namespace {

// printf and strtod follow the process locale; these never do, so a comma
// locale cannot leak into the digits.
std::string formatDouble(double x, std::chars_format fmt, int precision)
{
    char buf[64];
    // In scientific form the precision counts digits after the point, so 14 gives 15 significant
    // digits; in general form it counts significant digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, x, fmt, precision);
    return std::string(buf, r.ptr);
}

double parseDouble(const std::string& text)
{
    // Made once, on the first call, and kept for the rest of the process.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return strtod_l(text.c_str(), nullptr, c);
}

} // namespace

std::string decimalForm(double x)
{
    if (x == 0.0) return "0";   // also -0
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
    std::string s = formatDouble(x, std::chars_format::general, 15);
    const auto e = s.find('e');
    // The general form writes "1.5e-05"; only the letter changes, giving "1.5E-05".
    if (e != std::string::npos) s[e] = 'E';
    return s;
}

double roundHalfEven(double x, int decimals)
{
    // NaN and infinities come back unchanged; -0 comes back as +0.
    if (!std::isfinite(x) || x == 0.0) return x == 0.0 ? 0.0 : x;
    const std::string sci = formatDouble(x, std::chars_format::scientific, 14);
    const char* p = sci.c_str();   // [-]d.dddddddddddddde[+-]XX
    const bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    // digits = 15 significant digits; the first stands for 10^exponent.
    const int keep = exponent + 1 + decimals;   // digits before the rounding place
    // Example: 298.15 to 1 decimal has digits "298150000000000", exponent 2 and keep 4; when keep
    // reaches 15 nothing lies past the rounding place.
    if (keep >= int(digits.size())) return x;
    // The rounding place lies above the first digit, so the value is below half a unit: 0.0004 to
    // 2 decimals gives keep -1 and 0.
    if (keep < 0) return 0.0;

    const int next = digits[size_t(keep)] - '0';
    bool restNonZero = false;
    for (size_t i = size_t(keep) + 1; i < digits.size(); ++i)
        if (digits[i] != '0') restNonZero = true;
    // With keep 0 there is no kept digit and it counts as an even 0, so 0.005 to 2 decimals rounds
    // down to 0.
    const int last = keep > 0 ? digits[size_t(keep) - 1] - '0' : 0;
    // For 298.15: next is 5, the rest is zero, last is the odd 1, so it rounds up and "2981"
    // becomes "2982", parsed as 298.2.
    const bool up = next > 5 || (next == 5 && (restNonZero || last % 2 == 1));

    std::string kept = digits.substr(0, size_t(keep));
    if (kept.empty()) kept = "0";
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[size_t(i)];
    }
    // kept holds the value in units of 10^-decimals.
    const double r = parseDouble((negative ? "-" : "") + kept + "e" + std::to_string(-decimals));
    // Parsing "-0e-2" gives -0, which is returned as +0.
    return r == 0.0 ? 0.0 : r;
}

} // namespace orbisk::replies
