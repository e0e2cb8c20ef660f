// The module General: error logger, version text, elapsed time.
#include "platform/qt/app_error.h"
#include "common/shell/app_profile.h"
#include "tests/common/support/desktop_env.h"
#include "common/shell/general.h"
#include "tests/common/support/scripted_seam.h"
#include "common/shell/shared_state.h"
#include "common/shell/reply_time.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

using orbisk::MsgBoxResult;
using orbisk::shared;

namespace {

// The wall time the fake clock reports unless a test moves it.
const QDateTime kWhen(QDate(2008, 6, 3), QTime(14, 5, 9));

// The record of failure 8018 "T" in mnuSample_Click on the SensorBits window
// at kWhen, each line ended.
const char kRecord[] =
    "Date: 03/06/2008 02:05:09 pm\r\n"
    "Number: 8018\r\n"
    "Source: mnuSample_Click\r\n"
    "Screen: SensorBits\r\n"
    "Description: T\r\n"
    "Application: orbdesk\r\n"
    "Version: 2.0.5\r\n";

class ErrorLogger : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        // Every record's Date line is taken from this clock, so the expected text is fixed.
        clock.wallTime = kWhen;
    }
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::FakeClock clock;
};

TEST_F(ErrorLogger, AppendsTheRecordByteForByte)
{
    General::SimpleErrorHandler(8018, "mnuSample_Click", "SensorBits", "T");
    // Each record is framed by a dashed line before and after it and followed by a blank line, and
    // every line ends in CRLF.
    const QByteArray record = QByteArray("----------\r\n") + kRecord + "----------\r\n\r\n";
    EXPECT_EQ(env.errorLog(), record);

    clock.wallTime = QDateTime(QDate(2008, 12, 31), QTime(0, 7, 8));
    // A negative number, and a description with letters outside ASCII.
    General::SimpleErrorHandler(-5, "OpenCommPort", "Vectors", QString::fromUtf8("Temp\xC3\xA9rature \xE2\x82\xAC"));
    const QByteArray second =
        "----------\r\n"
        "Date: 31/12/2008 12:07:08 am\r\n"
        "Number: -5\r\n"
        "Source: OpenCommPort\r\n"
        "Screen: Vectors\r\n"
        "Description: Temp\xE9rature \x80\r\n"
        "Application: orbdesk\r\n"
        "Version: 2.0.5\r\n"
        "----------\r\n"
        "\r\n";
    // The log is appended to, not replaced, and written in Windows-1252: é becomes byte E9 and the
    // euro sign byte 80; the hour after midnight shows as 12 with a lowercase am.
    EXPECT_EQ(env.errorLog(), record + second) << "two records, Windows-1252";
}

TEST(ErrorLoggerDate, FourDigitYearWithTheUsersSeparators)
{
    struct Case { QLocale locale; const char* logDate; const char* headerDate; };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "03/06/2008 02:05:09 pm", "6/3/2008"},
        {QLocale(QLocale::German, QLocale::Germany), "03.06.2008 02:05:09 pm", "03.06.2008"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "03-06-2008 02:05:09 pm", "03-06-2008"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "03/06/2008 02:05:09 pm", "03/06/2008"},
    };
    // The default locale is put back after the loop; EXPECT does not end the loop early, so this
    // restore always runs.
    const QLocale before;
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        // The log date always has day first, two-digit day and month, and a four-digit year, with
        // only the separator taken from the locale; under US English the header date is month
        // first with no zeros, but the log date is not.
        EXPECT_EQ(General::ErrorRecordDate(kWhen), c.logDate) << c.locale.name().toStdString();
        EXPECT_EQ(General::ShortDateText(kWhen.date()), c.headerDate) << c.locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

TEST_F(ErrorLogger, ShowsTheRecordInARetryCancelBox)
{
    General::SimpleErrorHandler(8018, "mnuSample_Click", "SensorBits", "T");
    ASSERT_EQ(seam.boxes().size(), 1);
    const orbtest::ShownBox& box = seam.boxes()[0];
    // The prompt is the record with no dashed lines, between a fixed preamble and the lines
    // explaining Retry and Cancel.
    EXPECT_EQ(box.prompt,
              QString("The error shown below has occurred!\r\n"
                      "The data being generated at this time may have been corrupted.\r\n"
                      "Please correct the error or contact Talvane for customer support.\r\n"
                      "\r\n") +
                  kRecord +
                  "\r\n"
                  "RETRY will allow application to continue.\r\n"
                  "CANCEL will terminate application.\r\n");
    EXPECT_EQ(box.title, "Orbisk");
    EXPECT_EQ(box.buttons, orbisk::MsgBoxButtons::RetryCancel);
    EXPECT_EQ(box.icon, orbisk::MsgBoxIcon::None);
    // Retry is button 1, so pressing Enter lets the program go on.
    EXPECT_EQ(box.defaultButton, 1) << "Retry is the default";
}

TEST_F(ErrorLogger, RetryReturnsAndTheProgramGoesOn)
{
    seam.answer(MsgBoxResult::Retry);
    General::SimpleErrorHandler(1, "a", "b", "c");
    EXPECT_EQ(seam.boxes().size(), 1);
    // Retry neither asks the seam to end the program nor marks it ended.
    EXPECT_FALSE(seam.endRequested());
    EXPECT_FALSE(orbisk::programEnded());
}

TEST_F(ErrorLogger, CancelEndsTheProgramAfterItsBox)
{
    seam.answer(MsgBoxResult::Cancel);
    General::SimpleErrorHandler(1, "a", "b", "c");
    // Cancel shows a second, OK-only box before ending, and the end is requested once.
    ASSERT_EQ(seam.boxes().size(), 2);
    EXPECT_EQ(seam.boxes()[1].prompt, "Application will terminate; correct error cause and run application again!");
    EXPECT_EQ(seam.boxes()[1].title, "Orbisk");
    EXPECT_EQ(seam.boxes()[1].buttons, orbisk::MsgBoxButtons::OKOnly);
    EXPECT_EQ(seam.endRequests(), 1);
    EXPECT_TRUE(orbisk::programEnded());
}

TEST_F(ErrorLogger, MissingLogsFolderShowsOnlyItsOwnFailure)
{
    QDir(env.homePath("Logs")).removeRecursively();
    General::SimpleErrorHandler(1, "a", "b", "c");
    // When the log cannot be written, the record's box is not shown, only one OK box about the
    // handler's own failure, and the program is not ended.
    EXPECT_EQ(seam.prompts(), QStringList{"The SimpleErrorHandler sub routine has errored!"});
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk");
    EXPECT_EQ(seam.boxes()[0].buttons, orbisk::MsgBoxButtons::OKOnly);
    EXPECT_FALSE(seam.endRequested());
    // The handler writes into an existing Logs folder and never makes one.
    EXPECT_FALSE(QDir(env.homePath("Logs")).exists()) << "the logger creates no folder";
}

TEST_F(ErrorLogger, LogThatCannotBeOpenedShowsItsOwnFailure)
{
    // Something that is no file stands where the log goes (root writes
    // read-only files, so a folder stands in for them).
    QDir(env.homePath("Logs")).mkdir("error.log");
    // Opening a folder as the log fails, which takes the same path as a missing folder.
    General::SimpleErrorHandler(2, "a", "b", "c");
    EXPECT_EQ(seam.prompts(), QStringList{"The SimpleErrorHandler sub routine has errored!"});
    EXPECT_FALSE(seam.endRequested());
}

TEST_F(ErrorLogger, NetworkProgramUsesItsOwnTitleAndName)
{
    // The profile gives the title of every box and the Application line of the record.
    orbisk::setProfile(orbisk::AppProfile::orbnet());
    seam.answer(MsgBoxResult::Cancel);
    General::SimpleErrorHandler(5, "cmdOK_Click", "Devices", "x");
    ASSERT_EQ(seam.boxes().size(), 2);
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk RS-485 Network");
    EXPECT_EQ(seam.boxes()[1].title, "Orbisk RS-485 Network");
    EXPECT_TRUE(env.errorLog().contains("Application: orbnet\r\n"));
}

TEST(GetAppVersion, JoinsTheThreeNumbers)
{
    orbtest::DesktopEnv env;
    General::GetAppVersion();
    EXPECT_EQ(shared().AppVersion, "2.0.5");
    orbisk::AppProfile p = orbisk::AppProfile::orbdesk();
    // The revision is joined as a plain decimal with no padding, so 10 gives "2.0.10".
    p.versionRevision = 10;
    orbisk::setProfile(p);
    General::GetAppVersion();
    EXPECT_EQ(shared().AppVersion, "2.0.10");
}

// The reply stamp is kept while the second lasts; any other second, later
// or earlier (a wall clock set back), another day or a time just before the
// epoch, gives its own whole second.
TEST(ReplyTime, StampsTheCurrentWholeSecondWhicheverWayTheClockMoves)
{
    orbtest::FakeClock clock;
    const QDate day(2026, 12, 14);
    struct Case {
        QDateTime now;
        QDateTime stamp;
    };
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0);
    // Each stamp is the current time cut down to its second, toward the earlier time: at
    // 10:00:05.999 it is 10:00:05, and one millisecond before the epoch it is one second before
    // it, while 1001 ms before gives two.
    const Case cases[] = {
        {QDateTime(day, QTime(10, 0, 5, 0)), QDateTime(day, QTime(10, 0, 5))},
        {QDateTime(day, QTime(10, 0, 5, 999)), QDateTime(day, QTime(10, 0, 5))},
        {QDateTime(day, QTime(10, 0, 6, 1)), QDateTime(day, QTime(10, 0, 6))},
        {QDateTime(day, QTime(10, 0, 4, 500)), QDateTime(day, QTime(10, 0, 4))},
        {QDateTime(day.addDays(1), QTime(10, 0, 4, 500)), QDateTime(day.addDays(1), QTime(10, 0, 4))},
        {epoch.addMSecs(-1), epoch.addSecs(-1)},
        {epoch.addMSecs(-1000), epoch.addSecs(-1)},
        {epoch.addMSecs(-1001), epoch.addSecs(-2)},
    };
    for (const Case& c : cases) {
        clock.wallTime = c.now;
        // The stamp follows the clock back as well as forward: after 10:00:06.001 comes
        // 10:00:04.500, stamped 10:00:04.
        EXPECT_EQ(ReplyTime::NowToTheSecond(), c.stamp) << c.now.toString(Qt::ISODateWithMs).toStdString();
        // Taken straight after NowToTheSecond, no whole second has passed since the stamp.
        EXPECT_EQ(ReplyTime::WholeSecondsSince(c.stamp), 0) << c.now.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST(ElapsedSeconds, CountsFromTheStartRoundedToHundredths)
{
    orbtest::DesktopEnv env;
    orbtest::FakeClock clock;
    // With the counter frozen, each case's counterOffset is the reading ElapsedSeconds sees.
    clock.freezeCounter = true;
    clock.frequency = 10000000;
    // ElapsedSeconds divides by this shared frequency, so it must match the fake clock's.
    shared().CounterFrequency = clock.frequency;
    const qint64 start = 5000000;
    struct Case {
        qint64 now;
        double seconds;
    };
    // The result is (now - start) / frequency, rounded to hundredths: 250000 ticks at 10 MHz is
    // .025, which rounds to .02; a reading before the start gives a negative time.
    const Case cases[] = {
        {5000000, 0},
        {5100000, 0.01},
        {5250000, 0.02},     // .025: a tie goes to the even neighbour
        {17345000, 1.23},    // 1.2345 rounds to 1.23
        {17355000, 1.24},    // 1.2355 rounds to 1.24
        {4900000, -0.01},
    };
    for (const Case& c : cases) {
        clock.counterOffset = c.now;
        EXPECT_EQ(General::ElapsedSeconds(start), c.seconds) << c.now;
    }
    // A zero frequency must raise AppError with DivisionByZero instead of giving infinity.
    shared().CounterFrequency = 0;
    try {
        General::ElapsedSeconds(start);
        FAIL() << "no failure without a counter frequency";
    } catch (const orbisk::AppError& e) {
        EXPECT_EQ(e.number(), orbisk::ErrorNumber::DivisionByZero);
    }
}

} // namespace
