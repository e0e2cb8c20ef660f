// The controls' tests read numbers as the C locale writes them, whatever the
// machine's locale is.
#include <QLocale>
#include <gtest/gtest.h>

namespace {

class CLocale : public ::testing::Environment {
public:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

const ::testing::Environment* const cLocale = ::testing::AddGlobalTestEnvironment(new CLocale);

} // namespace
