/*
 * Runs the view fixtures against the emulator. SimViewTest creates one desktop environment and
 * emulator per suite in SetUpTestSuite and drops them in TearDownTestSuite. Before each test it
 * resets the shared state to port 1 at 38400 baud and removes the error log, and after each test
 * it clears the control text. Request helpers reduce the emulator's requests to their first byte
 * in hex, and the saving helpers drive the view's own Save and sample toggles. SimWordsTest sets
 * up the same shared state but starts its own emulator in each test through startSim.
 */
#include "tests/orbdesk/views/sim_view_test.h"

#include "common/shell/general.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/sampling_view.h"
#include "tests/common/support/view_test_support.h"
#include "platform/qt/clock.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"

#include <QFile>

using namespace orbdesk;

namespace viewtest {

std::unique_ptr<orbtest::DesktopEnv> SimViewTest::env_;
std::unique_ptr<orbtest::SimSensor> SimViewTest::sim_;

void SimViewTest::SetUpTestSuite()
{
    SetUpSuiteWith({});
}

void SimViewTest::SetUpSuiteWith(const std::vector<std::string>& extra)
{
    env_ = std::make_unique<orbtest::DesktopEnv>();
    env_->makeFolders();
    sim_ = std::make_unique<orbtest::SimSensor>(*env_);
    // The control file is emptied before the emulator starts, so it begins with only the command
    // line's settings.
    ASSERT_TRUE(sim_->control(""));
    // Prescaler and postscaler at their largest: one tick in minutes, so the
    // ticks word keeps the value a test sets.
    std::vector<std::string> args = {"--no-pacing", "--still", "--set", "238=65535", "--set", "240=65535"};
    // A suite's extra options follow the fixed ones.
    args.insert(args.end(), extra.begin(), extra.end());
    const bool started = sim_->start(args);
    ASSERT_TRUE(started) << sim_->error();
}

void SimViewTest::TearDownTestSuite()
{
    sim_.reset();
    env_.reset();
}

void SimViewTest::SetUp()
{
    // If the suite's setup failed, sim_ is null or stopped and every test of the suite fails here.
    ASSERT_TRUE(sim_ && sim_->running());
    orbisk::resetShared();
    General::GetAppVersion();
    orbisk::SharedState& s = orbisk::shared();
    s.CurrentCommPort = 1;
    s.CurrentCommSettings = "38400,n,8,1";
    s.CounterFrequency = orbisk::clock().counterFrequency();
    // Removing the error log leaves only what the current test logs.
    QFile::remove(env().homePath("Logs/error.log"));
}

void SimViewTest::TearDown()
{
    // An empty text returns the shared emulator to its command line's settings for the next test.
    control("");
}

QStringList SimViewTest::requestOrder()
{
    QStringList order;
    // Empty requests are skipped; every other request gives its first byte as two uppercase hex
    // digits, so a request starting with 0x0E gives "0E".
    for (const QByteArray& r : sim_->requests())
        if (!r.isEmpty()) order << QString::fromLatin1(r.left(1).toHex().toUpper());
    return order;
}

QStringList SimViewTest::sentSince(int from, QChar staleCode)
{
    QStringList sent = requestOrder().mid(from);
    while (!staleCode.isNull() && !sent.isEmpty() && sent.front().startsWith(staleCode)) sent.removeFirst();
    return sent;
}

QString SimViewTest::dataPath(const QString& name)
{
    return env().homePath("Data Files/" + name);
}

QString SimViewTest::startSaving(orbdesk::SamplingView* view, const QString& name)
{
    const QString path = dataPath(name);
    seam.saveAs(path);
    // Save takes the path the seam was told to answer, so saveAs has to come first.
    view->mnuSave_Click();
    EXPECT_TRUE(view->saving());
    return path;
}

QStringList SimViewTest::runRows(orbdesk::SamplingView* view, int mode, const QString& path, int rows)
{
    const int before = dataRows(path).size();
    view->sampleClick(mode);
    const bool written = orbtest::waitUntil([&] { return dataRows(path).size() >= before + rows; });
    // The second click stops the mode even when the wait timed out.
    view->sampleClick(mode);
    EXPECT_TRUE(written);
    return dataRows(path).mid(before);
}

QStringList SimTest::texts(const QList<QLineEdit*>& boxes)
{
    QStringList out;
    for (QLineEdit* b : boxes) out << b->text();
    return out;
}

bool SimTest::allEmpty(const QList<QLineEdit*>& boxes)
{
    for (QLineEdit* b : boxes)
        if (!b->text().isEmpty()) return false;
    return true;
}

QString SimTest::checksum(int header, std::initializer_list<int> words, int ticks)
{
    // With header 0x31 (49), words 1 and 2 and 500 ticks the sum is 552, giving "552"; a sum of
    // 65536 gives "0".
    int sum = header + ticks;
    for (int w : words) sum += w;
    return QString::number(sum % 65536);
}

void SimWordsTest::SetUp()
{
    env.makeFolders();
    General::GetAppVersion();
    orbisk::SharedState& s = orbisk::shared();
    s.CurrentCommPort = 1;
    s.CurrentCommSettings = "38400,n,8,1";
    s.CounterFrequency = orbisk::clock().counterFrequency();
}

void SimWordsTest::startSim(std::vector<std::string> extra)
{
    // A calculation cycle of some minutes: the ticks keep the value set.
    for (const std::string& a : {std::string("--set"), std::to_string(ORB_ADDR_TIMER_COMPARE) + "=65535",
                                 std::string("--set"), std::to_string(ORB_ADDR_TIMER_TICKS_INTERVAL) + "=65535",
                                 std::string("--no-pacing"), std::string("--still")})
        extra.push_back(a);
    ASSERT_TRUE(sim.start(extra)) << sim.error();
}

void SimWordsTest::countEvents(MSComm* port)
{
    QObject::connect(port, &MSComm::OnComm, [this] { ++events; });
}

bool SimWordsTest::moreEvents(int more)
{
    // The target counts from the events so far, so events that came before the call are not
    // counted.
    const int target = events + more;
    return orbtest::waitUntil([&] { return events >= target; });
}

} // namespace viewtest
