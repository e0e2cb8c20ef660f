// A data file that goes while a view saves (its folder deleted, or the file
// itself): orbdesk's Vectors view and orbnet's Euler view. The file is begun
// again whole, header first, once a row can be written; one box says so and
// sampling goes on under it; the rows lost meanwhile are told as ever.
#include "orbdesk/views/vectors.h"
#include "orbnet/views/network_angles.h"
#include "tests/common/support/view_test_support.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/orbnet/views/network_view_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace orbdesk;

using viewtest::dataRows;
using viewtest::rowTimes;

namespace {

enum class Gone { Folder, File };

QStringList lines(const QString& path)
{
    QStringList out = QString::fromLatin1(viewtest::readFile(path)).split("\r\n");
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

// Saving into <folder>/rows.csv while `what` is deleted and, for a folder,
// made again: the file begins again with the header it was created with,
// then its rows, whose time goes on.
void saveWhileTheFileGoes(Gone what, orbisk::panels::PollingWindow* v, orbtest::ScriptedSeam& seam,
                          const QString& folder, int fields,
                          const std::function<void()>& startStop)
{
    const QString path = folder + "/rows.csv";
    ASSERT_TRUE(QDir().mkpath(folder));
    seam.clear();
    seam.saveAs(path);
    v->mnuSave_Click();
    ASSERT_TRUE(v->saving());
    const QStringList header = lines(path);
    ASSERT_EQ(header.size(), 5);

    // Sampling goes on under the box that tells of the new file.
    int rowsUnderTheBox = -1;
    seam.whileBoxOpen = [&](const orbtest::ShownBox& box) {
        if (box.icon != orbisk::MsgBoxIcon::Information) return;
        const int before = dataRows(path).size();
        orbtest::waitUntil([&] { return dataRows(path).size() >= before + 2; });
        rowsUnderTheBox = dataRows(path).size() - before;
    };

    startStop();
    // Long enough that a time column starting again would show.
    ASSERT_TRUE(orbtest::waitUntil(
        [&] { return !dataRows(path).isEmpty() && rowTimes(dataRows(path)).last() >= 0.3; }));
    const double timeBefore = rowTimes(dataRows(path)).last();
    if (what == Gone::Folder) {
        ASSERT_TRUE(QDir(folder).removeRecursively());
        // Rows lost while the folder is missing: the first told, the rest counted.
        ASSERT_TRUE(orbtest::waitUntil([&] { return v->lostRows() >= 3; }));
        ASSERT_TRUE(QDir().mkpath(folder));
    } else {
        ASSERT_TRUE(QFile::remove(path));
    }
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 3 && rowsUnderTheBox >= 0; }))
        << lines(path).mid(0, 8).join("\n").toStdString();
    startStop();
    seam.whileBoxOpen = nullptr;

    const QStringList now = lines(path);
    EXPECT_EQ(now.mid(0, 5), header) << now.join("\n").toStdString();
    const QStringList rows = now.mid(5);
    for (const QString& row : rows) EXPECT_EQ(row.split(',').size(), fields) << row.toStdString();
    // The time column goes on from the run's start, not from the new file.
    const QList<double> t = rowTimes(rows);
    ASSERT_FALSE(t.isEmpty());
    for (int i = 1; i < t.size(); ++i) EXPECT_GE(t[i], t[i - 1]);
    EXPECT_GE(t.first(), timeBefore);

    QStringList told;
    for (const orbtest::ShownBox& box : seam.boxes())
        if (box.icon == orbisk::MsgBoxIcon::Information) told << box.prompt;
    ASSERT_EQ(told.size(), 1) << seam.prompts().join("\n----\n").toStdString();
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(path))) << told[0].toStdString();
    EXPECT_GE(rowsUnderTheBox, 2);

    // A missing folder loses rows as any failing write does: one error box.
    const int errorBoxes = seam.boxes().size() - told.size();
    EXPECT_EQ(errorBoxes, what == Gone::Folder ? 1 : 0) << seam.prompts().join("\n----\n").toStdString();
    EXPECT_EQ(v->lostRows(), 0);
    EXPECT_TRUE(v->saving());
    v->mnuSave_Click();
}

const struct {
    Gone what;
    const char* folder;
} cases[] = {
    {Gone::Folder, "folder deleted"},
    {Gone::File, "file deleted"},
};

class DataFileGoneVectors : public viewtest::SimViewTest {};

TEST_F(DataFileGoneVectors, TheFileBeginsAgainWithItsHeader)
{
    QPointer<Vectors> v = new Vectors;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Time, nine values, ticks.
        saveWhileTheFileGoes(c.what, v, seam, dataPath(c.folder), 11, [&] { v->mnuSampleGyro_Click(); });
    }
    delete v.data();
}

class DataFileGoneNetworkAngles : public viewtest::NetworkViewTest {};

TEST_F(DataFileGoneNetworkAngles, TheFileBeginsAgainWithItsHeader)
{
    auto* v = open<orbnet::NetworkAngles>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Time, then pitch, yaw, roll and ticks of each of the two nodes.
        saveWhileTheFileGoes(c.what, v, seam, dataPath(c.folder), 9, [&] { v->mnuSampleGyro_Click(); });
    }
}

} // namespace
