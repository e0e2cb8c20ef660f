// The data-file writer: save dialog, header lines, the row of a reply.
#include "platform/qt/common_dialog.h"
#include "common/panels/lost_rows.h"
#include "common/replies/reply_kinds.h"
#include "common/shell/datafile.h"
#include "tests/common/support/desktop_env.h"
#include "common/shell/general.h"
#include "tests/common/support/scripted_seam.h"
#include "common/shell/shared_state.h"
#include "platform/qt/app_error.h"
#include "tests/common/support/view_test_support.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using orbisk::shared;

namespace {

class DataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates the home folders the tests rely on, among them "Data Files", which the cancel
        // test lists and the save dialog opens in.
        env.makeFolders();
        // Fills the shared version text that the first header line carries.
        General::GetAppVersion();
        // Makes the header's short date and 12-hour time come out in US English form, as the
        // expected header spells them; TearDown puts the C locale back so no later test inherits
        // this one.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The created-at stamp every header gets; the append test moves it on by an hour to show
        // that a rewritten header keeps the stamp it was first made with.
        clock.wallTime = QDateTime(QDate(2008, 6, 3), QTime(14, 5, 9));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Files the tests write or expect, under the folder the save dialog opens in.
    QString dataPath(const QString& name) const { return env.homePath("Data Files/" + name); }
    // The error log, where a failed create or a lost row leaves a record with its Source and
    // Screen lines.
    QByteArray log() const { return env.errorLog(); }

    orbtest::DesktopEnv env;
    // Scripts the save dialog's answer and records every request and message box, so a test can
    // check what was asked and shown.
    orbtest::ScriptedSeam seam;
    orbtest::FakeClock clock;
    // CreateDataFile reads and sets this dialog's FileName: it is cleared on cancel and holds the
    // chosen path on success.
    CommonDialog dialog;
};

TEST_F(DataFile, ColumnLineOfEveryType)
{
    // One case per type a view passes; the header is version, date, time, type and column line, so
    // index 3 is the type and index 4 the columns.
    const struct {
        const char* type;
        const char* columns;
    } cases[] = {
        {"Vectors", "Time(Seconds),MagX,MagY,MagZ,AccX,AccY,AccZ,AngRateX,AngRateY,AngRateZ,TimerTicks"},
        {"Quaternions", "Time(Seconds),Quat0,Quat1,Quat2,Quat3,TimerTicks"},
        {"Matrix", "Time(Seconds),M11,M21,M31,M12,M22,M32,M13,M23,M33,TimerTicks"},
        {"Sensor Bits",
         "Time(Seconds),Mag1,Mag2,Mag3,Acc1,Acc2,Acc3,AngRate1,AngRate2,AngRate3,TimerTicks"},
        {"Angles", "Time(Seconds),Pitch,Yaw,Roll,TimerTicks"},
        {"QuatVecs", "Time(Seconds),Quat0,Quat1,Quat2,Quat3,MagX,MagY,MagZ,AccX,AccY,AccZ,AngRateX,"
                     "AngRateY,AngRateZ,TimerTicks"},
        {"AnglesAccRateVector",
         "Time(Seconds),Roll,Pitch,Yaw,AccX,AccY,AccZ,AngRateX,AngRateY,AngRateZ,TimerTicks"},
    };
    for (const auto& c : cases) {
        const QStringList header = General::DataFileHeader(c.type, clock.wallTime);
        // ASSERT stops at a wrong size, so the indexing of header[4] below never runs past the
        // end.
        ASSERT_EQ(header.size(), 5) << c.type;
        EXPECT_EQ(header[3], c.type);
        // The column order differs by type: Angles reads Pitch,Yaw,Roll, but AnglesAccRateVector
        // reads Roll,Pitch,Yaw, matching the row tests below.
        EXPECT_EQ(header[4], c.columns) << c.type;
    }
    // A type no view passes: the header ends after the type line.
    EXPECT_EQ(General::DataFileHeader("Temperature", clock.wallTime).size(), 4);
}

TEST_F(DataFile, CreateAsksWithTheSaveDialogAndWritesTheHeader)
{
    const QString path = dataPath("run1.csv");
    // A name left over from earlier use; the request must still go out with an empty file name.
    dialog.setFileName("left over");
    seam.saveAs(path);
    EXPECT_EQ(General::CreateDataFile(dialog, "Angles"), General::DataFileResult::Created);

    ASSERT_EQ(seam.saveDialogs().size(), 1);
    const orbisk::SaveDialogRequest& req = seam.saveDialogs()[0];
    // Description and pattern pairs separated by bars; with three pairs, index 3 can only be the
    // CSV pair, counting from one.
    EXPECT_EQ(req.filter, "All Files (*.*)|*.*|Text Files(*.txt)|*.txt|CSV Files (*.csv)|*.csv");
    EXPECT_EQ(req.filterIndex, 3);
    EXPECT_EQ(req.initDir, env.homePath("Data Files"));
    EXPECT_TRUE(req.fileName.isEmpty());
    // The dialog itself asks before replacing, so CreateDataFile truncates a chosen file without
    // asking again.
    EXPECT_TRUE(req.overwritePrompt);

    EXPECT_EQ(dialog.FileName(), path);
    // Every header line ends in CRLF, the last one too, so rows can be appended straight after it;
    // the date has no leading zeros and the time carries seconds and PM.
    EXPECT_EQ(viewtest::readFile(path), QByteArray("Talvane Orbisk Data File Version 2.0.5\r\n"
                                        "Date file created: 6/3/2008\r\n"
                                        "Time file created: 2:05:09 PM\r\n"
                                        "Angles\r\n"
                                        "Time(Seconds),Pitch,Yaw,Roll,TimerTicks\r\n"));
    // A created file shows no message box.
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(DataFile, CreateReplacesAnExistingFile)
{
    const QString path = dataPath("old.csv");
    // Old content that must not survive: the file is rewritten from the start, not appended to.
    orbtest::writeFile(path.toStdString(), "old rows\r\nmore\r\n");
    seam.saveAs(path);
    ASSERT_EQ(General::CreateDataFile(dialog, "Quaternions"), General::DataFileResult::Created);
    EXPECT_TRUE(viewtest::readFile(path).startsWith("Talvane Orbisk Data File Version 2.0.5\r\n"));
    EXPECT_FALSE(viewtest::readFile(path).contains("old rows"));
}

TEST_F(DataFile, CancelWritesNothing)
{
    dialog.setFileName("left over");
    // An empty answer from the save dialog is a cancel.
    seam.saveAs(QString());
    EXPECT_EQ(General::CreateDataFile(dialog, "Vectors"), General::DataFileResult::Cancelled);
    // The leftover name is cleared on cancel, not kept.
    EXPECT_TRUE(dialog.FileName().isEmpty());
    EXPECT_TRUE(QDir(env.homePath("Data Files")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(DataFile, AFileThatCannotBeCreatedIsReportedOnce)
{
    // The dialog's answer lies in a folder that does not exist, so creating the file fails.
    seam.saveAs(env.homePath("no such folder/run.csv"));
    EXPECT_EQ(General::CreateDataFile(dialog, "Vectors"), General::DataFileResult::Failed);
    // Exactly one box: the failure is reported where it happens, and the error log names
    // CreateDataFile as the Source.
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_TRUE(log().contains("Source: CreateDataFile\r\nScreen: General\r\n"));
}

using orbisk::replies::Kind;
using orbisk::replies::Reply;
using viewtest::replyOf;

// The row layout from the kind table's orbdesk entry, which gives the columns, their order and the
// writer's name for that kind.
const orbisk::replies::RowLayout& rowOf(Kind kind)
{
    return orbisk::replies::replyKind(kind).orbdesk;
}

TEST_F(DataFile, RowsTakeTheValuesOfTheirKindInItsColumnOrder)
{
    // Nine values and a tick count of 32768, shared by the Vectors case.
    const Reply vectors = replyOf({.1, .2, .3, 1.1, 1.2, 1.3, -2.1, -2.2, -2.3}, 32768);
    const struct {
        Kind kind;
        Reply reply;
        const char* row;
    } cases[] = {
        // Roll 0, pitch 12.5, yaw -0.5: the file's order is pitch, yaw, roll.
        {Kind::Angles, replyOf({0, 12.5, -0.5}, 512), "1.37, 12.5,-.5, 0, 512"},
        {Kind::Vectors, vectors, "1.37, .1, .2, .3, 1.1, 1.2, 1.3,-2.1,-2.2,-2.3, 32768"},
        {Kind::Quaternions, replyOf({1, 0, -0.5, 0.25}, 512), "1.37, 1, 0,-.5, .25, 512"},
        {Kind::Matrices, replyOf({1, 2, 3, 4, 5, 6, 7, 8, 9}, 512), "1.37, 1, 2, 3, 4, 5, 6, 7, 8, 9, 512"},
        {Kind::QuatVec, replyOf({.5, -1, 0, 3.9999, -.1, -.2, -.3, -1.1, -1.2, -1.3, 2.1, 2.2, 2.3}, 0),
         "1.37, .5,-1, 0, 3.9999,-.1,-.2,-.3,-1.1,-1.2,-1.3, 2.1, 2.2, 2.3, 0"},
        {Kind::SensorBits, replyOf({65535, 65534, 65533, 65532, 65531, 65530, 65529, 65528, 65527}, 512),
         "1.37, 65535, 65534, 65533, 65532, 65531, 65530, 65529, 65528, 65527, 512"},
        // No leading blanks at all; roll, pitch, yaw first.
        {Kind::AnglesAccRate, replyOf({0, 12.5, -.5, -1.1, -1.2, -1.3, 2.1, 2.2, 2.3}, 512),
         "1.37,0,12.5,-.5,-1.1,-1.2,-1.3,2.1,2.2,2.3,512"},
    };
    // Each row is the time text as given, then the values in the layout's order, then the ticks; a
    // value of zero or more gets a leading blank, a negative one its minus sign right after the
    // comma, and a leading zero is dropped (0.25 becomes " .25", -0.5 becomes "-.5").
    for (const auto& c : cases)
        EXPECT_EQ(General::DataRowText(rowOf(c.kind), c.reply, "1.37"), c.row) << int(c.kind);
}

TEST_F(DataFile, RowsAppendToTheirFileAndAFileThatIsGoneBeginsAgainWithItsHeader)
{
    seam.saveAs(dataPath("rows.csv"));
    // Filled by CreateDataFile with the path and the header lines, which AppendDataRow uses to
    // start the file again.
    General::DataFile file;
    ASSERT_EQ(General::CreateDataFile(dialog, "Angles", &file), General::DataFileResult::Created);
    EXPECT_EQ(file.path, dataPath("rows.csv"));
    const QByteArray header = viewtest::readFile(file.path);
    // The stored lines joined with CRLF plus a final CRLF are the file's bytes, so a rewritten
    // header matches the first one exactly.
    EXPECT_EQ(file.header.join("\r\n") + "\r\n", QString::fromLatin1(header));

    const Reply angles = replyOf({0, 12.5, -0.5}, 512);
    // The file is there, so the row goes on its end.
    EXPECT_EQ(General::AppendDataRow(rowOf(Kind::Angles), angles, ".01", file), General::RowAppended::Continued);
    EXPECT_EQ(General::AppendDataRow(rowOf(Kind::Angles), replyOf({0, 12.5, -0.5}, 32768), ".02", file),
              General::RowAppended::Continued);
    // Rows follow the header in the order written, each ended by CRLF.
    EXPECT_EQ(viewtest::readFile(file.path), header + ".01, 12.5,-.5, 0, 512\r\n"
                                                      ".02, 12.5,-.5, 0, 32768\r\n");

    // The file deleted, later its folder too (made again after): the next row
    // that can be written begins the file again with the header it had,
    // the date and time it was created included.
    clock.wallTime = clock.wallTime.addSecs(3600);
    // Either the file alone, or its whole folder, disappears between two rows.
    const struct {
        const char* gone;
        std::function<void()> remove;
    } cases[] = {
        {"the file", [&] { QFile::remove(file.path); }},
        {"its folder", [&] { QDir(env.homePath("Data Files")).removeRecursively(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gone);
        c.remove();
        // Only in the folder case: with no folder, the row cannot be written and AppError is
        // thrown; the folder is made again so the next row can start the file.
        if (!QDir(env.homePath("Data Files")).exists()) {
            EXPECT_THROW(General::AppendDataRow(rowOf(Kind::Angles), angles, "1", file), orbisk::AppError);
            ASSERT_TRUE(QDir().mkpath(env.homePath("Data Files")));
        }
        // The file was missing, so it is written again as the stored header plus this row, and the
        // rows written before are gone.
        EXPECT_EQ(General::AppendDataRow(rowOf(Kind::Angles), angles, "1.5", file),
                  General::RowAppended::FileBegunAgain);
        EXPECT_EQ(General::AppendDataRow(rowOf(Kind::Angles), angles, "1.6", file), General::RowAppended::Continued);
        // The header is byte for byte the first one, though the clock has moved on an hour.
        EXPECT_EQ(viewtest::readFile(file.path), header + "1.5, 12.5,-.5, 0, 512\r\n"
                                                          "1.6, 12.5,-.5, 0, 512\r\n");
    }
    // No file, or one that cannot be written: thrown, nothing reported.
    EXPECT_THROW(General::AppendDataRow(rowOf(Kind::Angles), Reply(), "1", {}), orbisk::AppError);
    // A path in a missing folder with no header lines also throws.
    EXPECT_THROW(General::AppendDataRow(rowOf(Kind::Angles), Reply(), "1", {env.homePath("gone/rows.csv"), {}}),
                 orbisk::AppError);
    // AppendDataRow only throws; showing a box is left to the caller.
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// A row that cannot be written is lost under the name of its kind's row
// writer, from the kind table, as the views' lost-row policy reports it.
TEST_F(DataFile, EachKindsLostRowIsReportedUnderItsWritersName)
{
    const struct {
        Kind kind;
        const char* source;
    } cases[] = {
        {Kind::SensorBits, "WriteSensorBitsToFile"},
        {Kind::Vectors, "WriteVectorsToFile"},
        {Kind::Quaternions, "WriteQuaternionsToFile"},
        {Kind::Matrices, "WriteMatrixToFile"},
        {Kind::Angles, "WriteAnglesToFile"},
        {Kind::QuatVec, "WriteQuatVecsToFile"},
        {Kind::AnglesAccRate, "WriteAnglesAccRateVectorsToFile"},
    };
    // Every append to this path throws, since its folder is missing.
    const General::DataFile missing{env.homePath("gone/rows.csv"), {}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Cleared for each kind, so the count below is that kind's boxes alone.
        seam.clear();
        const orbisk::replies::RowLayout& row = rowOf(c.kind);
        // The writer's name comes from the kind table, not from the test.
        EXPECT_STREQ(row.writer, c.source);
        QWidget window;
        orbisk::panels::LostRows lost(&window);
        try {
            // Must throw; reaching the next line means a row was written where no folder exists.
            General::AppendDataRow(row, Reply(), ".5", missing);
            ADD_FAILURE() << "a row written to a missing folder";
        } catch (const orbisk::AppError& e) {
            // LostRows reports the error under the writer's name, which appears as the Source line
            // of the log record.
            lost.lost(e, QLatin1String(row.writer));
        }
        // One box per lost row, and a record whose Screen is General.
        EXPECT_EQ(seam.boxes().size(), 1);
        EXPECT_TRUE(log().contains(QByteArray("Source: ") + c.source + "\r\nScreen: General\r\n"));
    }
}

} // namespace
