/*
 * Runs one orbsim emulator for a whole suite and reads its log incrementally to count the requests
 * it received and the control files it applied. SetUpSuiteWith starts it on COM1 of the suite's
 * port folder. Each SetUp checks that it still runs before resetting shared state. readLog is the
 * only reader of the log: it moves logOffset_ past complete lines and feeds requests_, order_ and
 * applied_, and control, requests and requestOrder each call it before looking at them.
 */
#include "tests/desktop/views/sim_view_test.h"

#include "desktop/shell/general.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/sampling_view.h"
#include "tests/desktop/views/view_test_support.h"
#include "platform/qt/clock.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <cstdio>

namespace viewtest {

// These are static because the emulator and its folders outlive each test and serve the whole
// suite.
std::unique_ptr<orbtest::DesktopEnv> SimViewTest::env_;
std::unique_ptr<orbtest::OrbsimProcess> SimViewTest::sim_;
std::string SimViewTest::logPath_;
std::string SimViewTest::controlPath_;
qint64 SimViewTest::logOffset_ = 0;
QHash<QString, int> SimViewTest::requests_;
QStringList SimViewTest::order_;
int SimViewTest::applied_ = 0;

void SimViewTest::SetUpTestSuite()
{
    SetUpSuiteWith({});
}

void SimViewTest::SetUpSuiteWith(const std::vector<std::string>& extra)
{
    env_ = std::make_unique<orbtest::DesktopEnv>();
    env_->makeFolders();
    logPath_ = env_->homePath("orbsim.log").toStdString();
    controlPath_ = env_->homePath("orbsim.control").toStdString();
    // Statics keep their values from an earlier suite in the same binary, so they are reset here.
    logOffset_ = 0;
    requests_.clear();
    order_.clear();
    applied_ = 0;
    // The control file exists, empty, before the emulator is pointed at it with --control.
    orbtest::writeFile(controlPath_, "");
    sim_ = std::make_unique<orbtest::OrbsimProcess>();
    // Prescaler and postscaler at their largest: one tick in minutes, so the
    // ticks word keeps the value a test sets.
    std::vector<std::string> args = {"--no-pacing", "--still", "--log", logPath_, "--control", controlPath_,
                                     "--set", "238=65535", "--set", "240=65535"};
    args.insert(args.end(), extra.begin(), extra.end());
    const bool started = sim_->start(env_->portsDir(), 1, args);
    // ASSERT only returns from this function; the check in SetUp then fails every test of the
    // suite.
    ASSERT_TRUE(started) << sim_->error();
}

void SimViewTest::TearDownTestSuite()
{
    sim_.reset();
    env_.reset();
}

void SimViewTest::SetUp()
{
    ASSERT_TRUE(sim_ && sim_->running());
    orbisk::resetShared();
    General::GetAppVersion();
    orbisk::SharedState& s = orbisk::shared();
    s.CurrentCommPort = 1;
    s.CurrentCommSettings = "38400,n,8,1";
    s.CounterFrequency = orbisk::clock().counterFrequency();
    // A test that reads the error log then sees only what was logged during that test.
    QFile::remove(env().homePath("Logs/error.log"));
}

void SimViewTest::TearDown()
{
    // A test's words, faults or ticks then never reach the next test.
    control("");
}

void SimViewTest::readLog()
{
    QFile f(QString::fromStdString(logPath_));
    // If the log is missing or unreadable, the offset and counters stay as they are.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(logOffset_)) return;
    const QByteArray more = f.readAll();
    // A trailing partial line waits for the next call. For example, with offset 0 and "a\nb rx 0"
    // read, end is 1, the offset becomes 2 and only "a" is parsed.
    const int end = more.lastIndexOf('\n');
    if (end < 0) return;
    logOffset_ += end + 1;
    for (const QByteArray& line : more.left(end).split('\n')) {
        const int rx = line.indexOf(" rx ");
        if (rx >= 0) {
            // The two characters after " rx " are the command byte, so "… rx 0E 00" counts under
            // "0E".
            const QString hex = QString::fromLatin1(line.mid(rx + 4, 2));
            ++requests_[hex];
            order_ << hex;
        }
        else if (line.contains("control settings applied")) ++applied_;
    }
}

void SimViewTest::control(const std::string& text)
{
    readLog();
    // The log is read first, so only applications after the rename can raise applied_ past before.
    const int before = applied_;
    const std::string tmp = controlPath_ + ".new";
    // A comment that differs each time: the file always changes.
    orbtest::writeFile(tmp, "# " + std::to_string(before) + "\n" + text);
    // The rename replaces the control file with a fully written one, so the emulator never reads a
    // half-written file.
    ASSERT_EQ(std::rename(tmp.c_str(), controlPath_.c_str()), 0);
    ASSERT_TRUE(orbtest::waitUntil([&] {
        readLog();
        return applied_ > before;
    }));
}

int SimViewTest::requests(const char* hex)
{
    readLog();
    return requests_.value(QLatin1String(hex));
}

QStringList SimViewTest::requestOrder()
{
    readLog();
    return order_;
}

bool SimViewTest::waitRequests(const char* hex, int before, int more, int timeoutMs)
{
    // With before 4 and more 2, the wait ends once the count reaches 6.
    return orbtest::waitUntil([&] { return requests(hex) >= before + more; }, timeoutMs);
}

QString SimViewTest::dataPath(const QString& name)
{
    return env().homePath("Data Files/" + name);
}

QString SimViewTest::startSaving(orbisk::views::SamplingView* view, const QString& name)
{
    const QString path = dataPath(name);
    // The path is queued as the answer to the save dialog that mnuSave_Click shows.
    seam.saveAs(path);
    view->mnuSave_Click();
    EXPECT_TRUE(view->saving());
    return path;
}

QStringList SimViewTest::runRows(orbisk::views::SamplingView* view, int mode, const QString& path, int rows)
{
    // Rows are counted before sampling starts, so only the rows of this run are returned.
    const int before = dataRows(path).size();
    view->sampleClick(mode);
    const bool written = orbtest::waitUntil([&] { return dataRows(path).size() >= before + rows; });
    // The second click runs even if the wait timed out, so the view is never left sampling; the
    // expectation is checked afterwards.
    view->sampleClick(mode);
    EXPECT_TRUE(written);
    return dataRows(path).mid(before);
}

QStringList SimViewTest::texts(const QList<QLineEdit*>& boxes)
{
    QStringList out;
    for (QLineEdit* b : boxes) out << b->text();
    return out;
}

bool SimViewTest::allEmpty(const QList<QLineEdit*>& boxes)
{
    for (QLineEdit* b : boxes)
        if (!b->text().isEmpty()) return false;
    return true;
}

} // namespace viewtest
