#pragma once

#include <QLocale>
#include <string>

namespace orbtest {

// Numbers in a German locale (decimal comma) for its lifetime: the C
// library's LC_NUMERIC, as a QApplication takes it from LC_ALL or LANG at
// start, and Qt's default locale. The locale is built into `folder`; ok() is
// false when that cannot be done here.
class CommaLocale {
public:
    explicit CommaLocale(const std::string& folder);
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool ok() const { return ok_; }

private:
    QLocale before_;
    std::string savedNumeric_;
    std::string locpath_;
    bool hadLocpath_ = false;
    bool ok_ = false;
};

} // namespace orbtest
