/*
 * Builds a German numeric locale in the given folder with localedef and points LOCPATH at it. It
 * then switches the C library's LC_NUMERIC and Qt's default locale to German. The destructor puts
 * back the Qt default, LC_NUMERIC and LOCPATH as they were before.
 */
#include "tests/common/support/comma_locale.h"

#include "tests/support/tempdir.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace orbtest {

CommaLocale::CommaLocale(const std::string& folder) : before_(QLocale())
{
    if (const char* p = std::getenv("LOCPATH")) {
        locpath_ = p;
        hadLocpath_ = true;
    }
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    savedNumeric_ = std::setlocale(LC_NUMERIC, nullptr);
    writeFile(folder + "/numeric.src", "LC_NUMERIC\ncopy \"de_DE\"\nEND LC_NUMERIC\n");
    // Only the numeric category is defined: localedef warns about the others.
    const std::string make = "localedef -c -i '" + folder + "/numeric.src' -f ISO-8859-1 '" + folder +
                             "/de_DE' >/dev/null 2>&1";
    if (std::system(make.c_str()) == -1) return;
    setenv("LOCPATH", folder.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE")) return;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    // "%.1f" prints 1.5 as "1,5" only when the decimal separator really is a comma, so ok_ is true
    // only then.
    ok_ = std::string(text) == "1,5";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

CommaLocale::~CommaLocale()
{
    QLocale::setDefault(before_);
    std::setlocale(LC_NUMERIC, savedNumeric_.c_str());
    if (hadLocpath_) setenv("LOCPATH", locpath_.c_str(), 1);
    else unsetenv("LOCPATH");
}

} // namespace orbtest
