// The data-file writer: save dialog, header lines, row writers.
#include "platform/qt/common_dialog.h"
#include "desktop/shell/datafile/datafile.h"
#include "tests/desktop/support/desktop_env.h"
#include "desktop/shell/general.h"
#include "tests/desktop/support/scripted_seam.h"
#include "desktop/shell/shared_state.h"
#include "tests/desktop/views/view_test_support.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using orbisk::shared;

namespace {

// Each test gets fresh folders, a fake clock at a fixed wall time and a US English locale, so
// header dates and times have a known form. TearDown restores the C locale so later tests do not
// inherit it.
class DataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        General::GetAppVersion();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // CreateDataFile builds the header's date and time lines from this fixed wall time.
        clock.wallTime = QDateTime(QDate(2008, 6, 3), QTime(14, 5, 9));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString dataPath(const QString& name) const { return env.homePath("Data Files/" + name); }
    QByteArray log() const { return env.errorLog(); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::FakeClock clock;
    CommonDialog dialog;
};

TEST_F(DataFile, ColumnLineOfEveryType)
{
    // Each view's type name, paired with the column line its header must end with.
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
        // The header has five lines: version, date, time, type and columns, so index 3 holds the
        // type and index 4 the columns.
        ASSERT_EQ(header.size(), 5) << c.type;
        EXPECT_EQ(header[3], c.type);
        EXPECT_EQ(header[4], c.columns) << c.type;
    }
    // A type no view passes: the header ends after the type line.
    EXPECT_EQ(General::DataFileHeader("Temperature", clock.wallTime).size(), 4);
}

TEST_F(DataFile, CreateAsksWithTheSaveDialogAndWritesTheHeader)
{
    const QString path = dataPath("run1.csv");
    // The leftover name must not reach the save request; the test expects an empty fileName in it.
    dialog.setFileName("left over");
    seam.saveAs(path);
    EXPECT_EQ(General::CreateDataFile(dialog, "Angles"), General::DataFileResult::Created);

    ASSERT_EQ(seam.saveDialogs().size(), 1);
    const orbisk::SaveDialogRequest& req = seam.saveDialogs()[0];
    // The filter string holds three description|pattern pairs, and filterIndex 3 selects the
    // third, CSV Files.
    EXPECT_EQ(req.filter, "All Files (*.*)|*.*|Text Files(*.txt)|*.txt|CSV Files (*.csv)|*.csv");
    EXPECT_EQ(req.filterIndex, 3);
    EXPECT_EQ(req.initDir, env.homePath("Data Files"));
    EXPECT_TRUE(req.fileName.isEmpty());
    EXPECT_TRUE(req.overwritePrompt);

    EXPECT_EQ(shared().DataFileName, path);
    // The chosen path is stored in both the shared state and the dialog.
    EXPECT_EQ(dialog.FileName(), path);
    // Every line ends in CRLF. The date has no leading zeros, and the time is in 12-hour form with
    // AM or PM.
    EXPECT_EQ(viewtest::readFile(path), QByteArray("Talvane Orbisk Data File Version 2.0.5\r\n"
                                        "Date file created: 6/3/2008\r\n"
                                        "Time file created: 2:05:09 PM\r\n"
                                        "Angles\r\n"
                                        "Time(Seconds),Pitch,Yaw,Roll,TimerTicks\r\n"));
    // A successful create shows no message box.
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(DataFile, CreateReplacesAnExistingFile)
{
    const QString path = dataPath("old.csv");
    // The old rows must be replaced, not kept ahead of the new header.
    orbtest::writeFile(path.toStdString(), "old rows\r\nmore\r\n");
    seam.saveAs(path);
    ASSERT_EQ(General::CreateDataFile(dialog, "Quaternions"), General::DataFileResult::Created);
    EXPECT_TRUE(viewtest::readFile(path).startsWith("Talvane Orbisk Data File Version 2.0.5\r\n"));
    EXPECT_FALSE(viewtest::readFile(path).contains("old rows"));
}

TEST_F(DataFile, CancelWritesNothingAndKeepsTheFileName)
{
    shared().DataFileName = "/earlier/file.csv";
    dialog.setFileName("left over");
    // An empty answer from the save dialog counts as a cancel.
    seam.saveAs(QString());
    EXPECT_EQ(General::CreateDataFile(dialog, "Vectors"), General::DataFileResult::Cancelled);
    EXPECT_EQ(shared().DataFileName, "/earlier/file.csv");
    // A cancel clears the dialog's file name but keeps the earlier shared DataFileName.
    EXPECT_TRUE(dialog.FileName().isEmpty());
    EXPECT_TRUE(QDir(env.homePath("Data Files")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(DataFile, AFileThatCannotBeCreatedIsReportedOnce)
{
    // The parent folder does not exist, so the file cannot be created.
    seam.saveAs(env.homePath("no such folder/run.csv"));
    EXPECT_EQ(General::CreateDataFile(dialog, "Vectors"), General::DataFileResult::Failed);
    ASSERT_EQ(seam.boxes().size(), 1);
    // The error-log entry names CreateDataFile as the source and General as the screen.
    EXPECT_TRUE(log().contains("Source: CreateDataFile\r\nScreen: General\r\n"));
}

// Shared value sets with values that tell the sets apart.
void fillSets()
{
    // Each set has its own sign or magnitude, so a row built from the wrong set shows at once.
    // Stabilised and compensated values are mostly positive, instant ones negative, and the raw
    // bits count down from 65535.
    orbisk::SharedState& s = shared();
    s.StabMagField = {0.1, 0.2, 0.3};
    s.StabAccel = {1.1, 1.2, 1.3};
    s.CompAngRate = {2.1, 2.2, 2.3};
    s.InstantMagField = {-0.1, -0.2, -0.3};
    s.InstantAccel = {-1.1, -1.2, -1.3};
    s.InstantAngRate = {-2.1, -2.2, -2.3};
    s.StabQuaternion = {1, 0, -0.5, 0.25};
    s.InstantQuaternion = {0.5, -1, 0, 3.9999};
    for (int i = 0; i < 9; ++i) {
        s.StabMatrix[i] = i + 1;
        s.InstantMatrix[i] = -(i + 1);
        s.RawSensorBits[i] = 65535 - i;
    }
    s.EulerAngles = {12.5, -0.5, 0};   // Pitch, Yaw, Roll
    // Gyro rows end with ReplyTicks (512), Instant rows with InstantReplyTicks (32768).
    s.ReplyTicks = 512;
    s.InstantReplyTicks = 32768;
}

TEST_F(DataFile, RowsTakeTheirValuesFromTheSetsOfTheMode)
{
    fillSets();
    // Positive numbers get a leading blank and negative ones a minus sign in its place, with no
    // zero before the point: Angles/Gyro gives "1.37", " 12.5", "-.5", " 0", " 512". QuatVecs in
    // Gyro mode mixes sets: the stabilised quaternion, the instant magnetic and acceleration
    // values, and the compensated angular rate. The mode is case-sensitive, so "gyro" yields only
    // the time.
    const struct {
        const char* type;
        const char* mode;
        const char* row;
    } cases[] = {
        {"Angles", "Gyro", "1.37, 12.5,-.5, 0, 512"},
        {"Angles", "Instant", "1.37, 12.5,-.5, 0, 32768"},
        {"Vectors", "Gyro", "1.37, .1, .2, .3, 1.1, 1.2, 1.3, 2.1, 2.2, 2.3, 512"},
        {"Vectors", "Instant", "1.37,-.1,-.2,-.3,-1.1,-1.2,-1.3,-2.1,-2.2,-2.3, 32768"},
        {"Quaternions", "Gyro", "1.37, 1, 0,-.5, .25, 512"},
        {"Quaternions", "Instant", "1.37, .5,-1, 0, 3.9999, 32768"},
        {"Matrix", "Gyro", "1.37, 1, 2, 3, 4, 5, 6, 7, 8, 9, 512"},
        {"Matrix", "Instant", "1.37,-1,-2,-3,-4,-5,-6,-7,-8,-9, 32768"},
        {"QuatVecs", "Gyro", "1.37, 1, 0,-.5, .25,-.1,-.2,-.3,-1.1,-1.2,-1.3, 2.1, 2.2, 2.3, 512"},
        {"QuatVecs", "Instant",
         "1.37, .5,-1, 0, 3.9999,-.1,-.2,-.3,-1.1,-1.2,-1.3,-2.1,-2.2,-2.3, 32768"},
        {"Sensor Bits", "", "1.37, 65535, 65534, 65533, 65532, 65531, 65530, 65529, 65528, 65527, 512"},
        // No leading blanks at all; roll, pitch, yaw first.
        {"AnglesAccRateVector", "", "1.37,0,12.5,-.5,-1.1,-1.2,-1.3,2.1,2.2,2.3,512"},
        // A mode no view passes: the time alone.
        {"Vectors", "gyro", "1.37"},
    };
    // The time is passed as text and placed first in the row, unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(General::DataRowText(c.type, c.mode, "1.37"), c.row) << c.type << " " << c.mode;
}

TEST_F(DataFile, RowWritersAppendToTheirFile)
{
    fillSets();
    const QString path = dataPath("rows.csv");
    // Each call appends one CRLF-ended row, so the rows appear in call order.
    EXPECT_TRUE(General::WriteAnglesToFile("Gyro", ".01", path));
    EXPECT_TRUE(General::WriteAnglesToFile("Instant", ".02", path));
    EXPECT_TRUE(General::WriteSensorBitsToFile(".03", path));
    EXPECT_EQ(viewtest::readFile(path), QByteArray(".01, 12.5,-.5, 0, 512\r\n"
                                        ".02, 12.5,-.5, 0, 32768\r\n"
                                        ".03, 65535, 65534, 65533, 65532, 65531, 65530, 65529, "
                                        "65528, 65527, 512\r\n"));

    // A data file deleted while rows are saved: the next row makes a file
    // holding only rows.
    QFile::remove(path);
    // The recreated file gets the row only, with no header lines.
    EXPECT_TRUE(General::WriteAnglesToFile("Gyro", "1.5", path));
    EXPECT_EQ(viewtest::readFile(path), QByteArray("1.5, 12.5,-.5, 0, 512\r\n"));
    // Recreating a lost file shows no message box.
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(DataFile, AFailingRowWriterReportsWithItsNameAndReturnsFalse)
{
    using Writer = std::function<bool(const QString& path)>;
    // Each row writer is listed with its type and the source name its failure must log.
    const struct {
        const char* type;
        const char* source;
        Writer write;
    } cases[] = {
        {"Sensor Bits", "WriteSensorBitsToFile", [](const QString& p) { return General::WriteSensorBitsToFile(".5", p); }},
        {"Vectors", "WriteVectorsToFile", [](const QString& p) { return General::WriteVectorsToFile("Gyro", ".5", p); }},
        {"Quaternions", "WriteQuaternionsToFile",
         [](const QString& p) { return General::WriteQuaternionsToFile("Gyro", ".5", p); }},
        {"Matrix", "WriteMatrixToFile", [](const QString& p) { return General::WriteMatrixToFile("Gyro", ".5", p); }},
        {"Angles", "WriteAnglesToFile", [](const QString& p) { return General::WriteAnglesToFile("Gyro", ".5", p); }},
        {"QuatVecs", "WriteQuatVecsToFile",
         [](const QString& p) { return General::WriteQuatVecsToFile("Gyro", ".5", p); }},
        {"AnglesAccRateVector", "WriteAnglesAccRateVectorsToFile",
         [](const QString& p) { return General::WriteAnglesAccRateVectorsToFile(".5", p); }},
    };
    // The folder "gone" does not exist, so every writer fails to open its file.
    const QString missing = env.homePath("gone/rows.csv");
    for (const auto& c : cases) {
        // Clearing before each case makes the box count belong to one writer only.
        seam.clear();
        EXPECT_FALSE(c.write(missing)) << c.type;
        EXPECT_EQ(seam.boxes().size(), 1) << c.type;
        EXPECT_TRUE(log().contains(QByteArray("Source: ") + c.source + "\r\nScreen: General\r\n"))
            << c.type;
        // The views report a lost row under the same name.
        EXPECT_EQ(General::DataRowWriterName(c.type), c.source);
    }
    seam.clear();
    // An empty path also fails, with exactly one box.
    EXPECT_FALSE(General::WriteVectorsToFile("Gyro", ".5", QString()));   // no file chosen yet
    EXPECT_EQ(seam.boxes().size(), 1);
}

} // namespace
