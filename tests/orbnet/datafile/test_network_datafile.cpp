// orbnet's data file: its header with the nodes line, the number form of its
// rows (also under a decimal-comma locale), the row of one pass over the
// nodes, and the failures of Save and of a row.
#include "common/replies/reply_kinds.h"
#include "common/shell/app_profile.h"
#include "common/shell/general.h"
#include "common/shell/shared_state.h"
#include "orbnet/datafile/network_general.h"
#include "orbnet/nodes/network_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/common_dialog.h"
#include "tests/common/support/comma_locale.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/common/support/view_test_support.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <gtest/gtest.h>

using orbisk::shared;
using orbnet::network;
using orbisk::replies::Reply;
using namespace orbnet;

namespace {

// orbnet's row layout of a data-file type text.
const orbisk::replies::RowLayout& rowOf(const char* type)
{
    const orbisk::replies::ReplyKind* kind = orbisk::replies::kindOfNetworkFile(type);
    if (!kind) throw std::invalid_argument(std::string("no reply kind writes ") + type);
    return kind->orbnet;
}

using viewtest::replyOf;

class NetworkDataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        orbnet::resetNetwork();
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        env.makeFolders();
        General::GetAppVersion();
    }
    void TearDown() override { orbnet::resetNetwork(); }

    QString dataPath(const QString& name) const { return env.homePath("Data Files/" + name); }

    // Nodes at addresses 2 and 9 with serial numbers 1021 and 1187.
    static void twoNodes()
    {
        orbnet::NetworkState& n = network();
        n.Nodes.SerialNumbers[2] = 1021;
        n.Nodes.SerialNumbers[9] = 1187;
        n.ActiveNodes = orbnet::NodeList({2, 9});
    }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    CommonDialog dialog;
};

TEST_F(NetworkDataFile, HeaderForTwoNodesByteExact)
{
    twoNodes();
    const QString path = dataPath("net.csv");
    seam.saveAs(path);
    const QString nodes = NetworkGeneral::NodesLine(network().Nodes);
    EXPECT_EQ(NetworkGeneral::CreateDataFile(dialog, "Euler Angles", nodes),
              General::DataFileResult::Created);
    EXPECT_EQ(dialog.FileName(), path);
    EXPECT_EQ(viewtest::readFile(path),
              QByteArray("Talvane Orbisk RS-485 Network Data File Version 2.0.5\r\n"
                         "Nodes in Network: 0 1021 0 0 0 0 0 0 1187 0 0 0 0 0 0 \r\n"
                         "Euler Angles\r\n"
                         "\r\n"
                         "Time(Seconds),Pitch,Yaw,Roll,Ticks\r\n"));

    ASSERT_EQ(seam.saveDialogs().size(), 1);
    const orbisk::SaveDialogRequest& req = seam.saveDialogs()[0];
    EXPECT_EQ(req.filter, "All Files (*.*)|*.*|Text Files(*.txt)|*.txt|CSV Files (*.csv)|*.csv");
    EXPECT_EQ(req.filterIndex, 3);
    EXPECT_EQ(req.initDir, env.homePath("Data Files"));
    EXPECT_TRUE(req.overwritePrompt);
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(NetworkDataFile, ColumnLineOfEveryType)
{
    const struct {
        const char* type;
        const char* columns;
    } cases[] = {
        {"Euler Angles", "Time(Seconds),Pitch,Yaw,Roll,Ticks"},
        {"Vectors", "Time(Seconds),MagX,MagY,MagZ,AccX,AccY,AccZ,AngRateX,AngRateY,AngRateZ,Ticks"},
        {"Quaternions", "Time(Seconds),Quat0,Quat1,Quat2,Quat3,Ticks"},
        {"Matrix", "Time(Seconds),M11,M21,M31,M12,M22,M32,M13,M23,M33,Ticks"},
        {"Sensor Bits", "Time(Seconds),Mag1,Mag2,Mag3,Acc1,Acc2,Acc3,AR1,AR2,AR3,Ticks"},
        {"QuatVectors", "Time(Seconds),Quat0,Quat1,Quat2,Quat3,MagX,MagY,MagZ,AccX,AccY,AccZ,"
                        "AngRateX,AngRateY,AngRateZ,Ticks"},
    };
    for (const auto& c : cases) {
        const QStringList header = NetworkGeneral::DataFileHeader(c.type, "Nodes in Network: ");
        ASSERT_EQ(header.size(), 5) << c.type;
        EXPECT_EQ(header[2], c.type);
        EXPECT_EQ(header[3], "");
        EXPECT_EQ(header[4], c.columns) << c.type;
        // One node's group: the row values and the ticks.
        EXPECT_EQ(rowOf(c.type).valueCount() + 2, header[4].count(',') + 1) << c.type;
    }
}

// The number form of rows, checked as the program starts (C locale) and
// again with a decimal comma: the digits never take the locale's separator.
void expectRowNumbers()
{
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0.5, ".5"},
        {-0.4, "-.4"},
        {0.0, "0"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {-92.3, "-92.3"},
        {0.0001, ".0001"},
        {-0.25, "-.25"},
        {32767, "32767"},
        {-32768, "-32768"},
        {65535, "65535"},
        {1234567.25, "1234567.25"},             // no group separators
        {0.1 + 0.2, ".3"},                       // 15 significant digits
        {1.23456789012345678, "1.23456789012346"},
    };
    for (const auto& c : cases) EXPECT_EQ(NetworkGeneral::RowNumber(c.x), c.text) << c.x;
}

TEST_F(NetworkDataFile, NumberFormOfRows)
{
    expectRowNumbers();
}

TEST_F(NetworkDataFile, NumberFormOfRowsUnderACommaLocale)
{
    orbtest::TempDir folder("netcomma");
    orbtest::CommaLocale comma(folder.path());
    if (!comma.ok()) GTEST_SKIP() << "no German numeric locale can be made here (localedef)";
    expectRowNumbers();

    // A whole row of a pass, too.
    std::string line;
    EXPECT_TRUE(NetworkGeneral::AddNodeToRow(rowOf("Quaternions"), replyOf({0.7072, -0.5, 0, 1}, 4660), ".05", 1, 1,
                                             line));
    EXPECT_EQ(line, ".05,.7072,-.5,0,1,4660");
}

// The row of one pass: the elapsed time of the first node's reply, then each
// node's values and ticks; whole after the last node only.
TEST_F(NetworkDataFile, OneRowPerPassOverAllNodes)
{
    std::string line;
    const auto reply = [&](int position, const char* time, double pitch, double yaw, double roll,
                           double ticks) {
        // The sensor sends roll, pitch, yaw.
        return NetworkGeneral::AddNodeToRow(rowOf("Euler Angles"), replyOf({roll, pitch, yaw}, ticks), time,
                                            position, 2, line);
    };
    EXPECT_FALSE(reply(1, "3.25", 10.5, -3.2, 170.1, 4711));
    EXPECT_TRUE(reply(2, "3.3", -0.4, 0, -92.3, 18022));
    EXPECT_EQ(line, "3.25,10.5,-3.2,170.1,4711,-.4,0,-92.3,18022");
    EXPECT_FALSE(reply(1, "3.5", 1, 2, 3, 4));
    EXPECT_TRUE(reply(2, "3.55", 5, 6, 7, 8));
    EXPECT_EQ(line, "3.5,1,2,3,4,5,6,7,8");
}

TEST_F(NetworkDataFile, RowsOfEveryTypeCarryTheirNodeGroups)
{
    const Reply angles = replyOf({3, 1, 2}, 52);   // roll, pitch, yaw
    const Reply quaternion = replyOf({0.5, -0.5, 0.25, -0.25}, 52);
    const Reply matrix = replyOf({0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}, 52);
    const Reply bits = replyOf({65535, 65534, 65533, 65532, 65531, 65530, 65529, 65528, 65527}, 52);
    const Reply vectors = replyOf({-.1, -.2, -.3, -.4, -.5, -.6, -.7, -.8, -.9}, 52);
    const Reply quatVectors = replyOf({0.5, -0.5, 0.25, -0.25, -.1, -.2, -.3, -.4, -.5, -.6, -.7, -.8, -.9}, 52);
    const struct {
        const char* type;
        const Reply& reply;
        const char* part;
    } cases[] = {
        {"Euler Angles", angles, ",1,2,3,52"},
        {"Quaternions", quaternion, ",.5,-.5,.25,-.25,52"},
        {"Matrix", matrix, ",.5,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,52"},
        {"Sensor Bits", bits, ",65535,65534,65533,65532,65531,65530,65529,65528,65527,52"},
        {"Vectors", vectors, ",-.1,-.2,-.3,-.4,-.5,-.6,-.7,-.8,-.9,52"},
        {"QuatVectors", quatVectors, ",.5,-.5,.25,-.25,-.1,-.2,-.3,-.4,-.5,-.6,-.7,-.8,-.9,52"},
    };
    for (const auto& c : cases) EXPECT_EQ(NetworkGeneral::NodeRowPart(rowOf(c.type), c.reply), c.part) << c.type;

    // A two-node "Vectors" pass: 21 fields under a column line of 11 names.
    std::string line;
    NetworkGeneral::AddNodeToRow(rowOf("Vectors"), vectors, "1.5", 1, 2, line);
    NetworkGeneral::AddNodeToRow(rowOf("Vectors"), vectors, "1.5", 2, 2, line);
    EXPECT_EQ(std::count(line.begin(), line.end(), ',') + 1, 21) << line;
}

TEST_F(NetworkDataFile, CancelWritesNothing)
{
    seam.saveAs(QString());
    EXPECT_EQ(NetworkGeneral::CreateDataFile(dialog, "Vectors", "Nodes in Network: "),
              General::DataFileResult::Cancelled);
    EXPECT_TRUE(dialog.FileName().isEmpty());
    EXPECT_TRUE(QDir(env.homePath("Data Files")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// A header that cannot be written leaves saving off and says so once.
TEST_F(NetworkDataFile, AHeaderThatCannotBeWrittenIsReportedOnce)
{
    const QString path = env.homePath("no such folder/run.csv");
    seam.saveAs(path);
    EXPECT_EQ(NetworkGeneral::CreateDataFile(dialog, "Matrix", "Nodes in Network: "),
              General::DataFileResult::Failed);
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk RS-485 Network");
    EXPECT_TRUE(env.errorLog().contains("Source: CreateDataFile\r\nScreen: General\r\n"));
}

// The row writer only says it could not write; what becomes of the row is
// the window's lost-row policy. A file that is gone begins again with the
// header it was created with.
TEST_F(NetworkDataFile, ARowThatCannotBeAppendedThrowsAndAFileThatIsGoneBeginsAgain)
{
    const std::string row = "1,0,0,0,0";
    EXPECT_THROW(NetworkGeneral::WriteToFile(row, {env.homePath("no such folder/run.csv"), {}}), orbisk::AppError);
    EXPECT_THROW(NetworkGeneral::WriteToFile(row, {}), orbisk::AppError);
    EXPECT_TRUE(seam.boxes().isEmpty());

    twoNodes();
    seam.saveAs(dataPath("later.csv"));
    General::DataFile file;
    ASSERT_EQ(NetworkGeneral::CreateDataFile(dialog, "Euler Angles", NetworkGeneral::NodesLine(network().Nodes), &file),
              General::DataFileResult::Created);
    const QByteArray header = viewtest::readFile(file.path);
    EXPECT_EQ(NetworkGeneral::WriteToFile(row, file), General::RowAppended::Continued);
    // The nodes change meanwhile: the header begun again is the file's own.
    network().Nodes.SerialNumbers[9] = 0;
    ASSERT_TRUE(QFile::remove(file.path));
    EXPECT_EQ(NetworkGeneral::WriteToFile("2,0,0,0,0", file), General::RowAppended::FileBegunAgain);
    EXPECT_EQ(viewtest::readFile(file.path), header + "2,0,0,0,0\r\n");
}

} // namespace
