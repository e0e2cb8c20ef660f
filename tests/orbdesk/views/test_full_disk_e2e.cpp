// A data file on a disk that fills up and empties again while a view saves:
// orbdesk's Vectors view and orbnet's Euler view. A row that met the full
// disk is lost whole; every line in the file is a whole row. One full disk
// is told once, however many rows it takes and however long the box is read.
#include "common/shell/shared_state.h"
#include "orbdesk/views/vectors.h"
#include "orbnet/views/network_angles.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/orbnet/views/network_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace orbdesk;

using viewtest::dataRows;

namespace {

// A 64 KiB file system on "Data Files" for one test (root may mount one).
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=64k") == 0)
            mounted_ = true;
        else
            why_ = std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Takes every free block; false if the disk never became full.
    bool fill()
    {
        const int fd = ::open((folder_ + "/filler").constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const QByteArray block(4096, 'x');
        bool full = false;
        for (int i = 0; i < 64 && !full; ++i) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            full = n < ssize_t(block.size());
        }
        // The last free bytes of the filler's own block.
        while (full && ::write(fd, "x", 1) == 1) {}
        ::close(fd);
        return full;
    }
    void empty() { ::unlink((folder_ + "/filler").constData()); }

private:
    QByteArray folder_;
    bool mounted_ = false;
    std::string why_;
};

// Rows of the file that do not hold `fields` numbers.
QStringList brokenLines(const QString& path, int fields)
{
    QStringList lines = QString::fromLatin1(viewtest::readFile(path)).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() < 5) return {"no header: " + lines.join(" | ")};
    QStringList broken;
    for (const QString& row : lines.mid(5)) {
        const QStringList parts = row.split(',');
        bool ok = parts.size() == fields;
        for (const QString& p : parts) {
            bool number = false;
            p.trimmed().toDouble(&number);
            ok = ok && number;
        }
        if (!ok) broken << row;
    }
    return broken;
}

// Saving through a disk that fills and empties: rows before, failures while
// full, rows again afterwards, and nothing but whole rows in the file.
void saveThroughAFullDisk(SmallDisk& disk, orbtest::ScriptedSeam& seam, const QString& path, int fields,
                          const std::function<void()>& startStop)
{
    startStop();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 3; }));
    ASSERT_TRUE(disk.fill()) << "the small disk did not fill";
    // The first row that meets the full disk is told (answered Retry).
    const int rowsAtFull = dataRows(path).size();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !seam.boxes().isEmpty(); }, 20000))
        << "rows in the file: " << rowsAtFull << " when full, " << dataRows(path).size() << " now, "
        << viewtest::readFile(path).size() << " bytes";
    const int rowsWhileFull = dataRows(path).size();
    disk.empty();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= rowsWhileFull + 3; }))
        << "saving did not go on once space came back";
    startStop();

    const QStringList broken = brokenLines(path, fields);
    EXPECT_TRUE(broken.isEmpty()) << "broken lines:\n" << broken.join("\n").toStdString();
    EXPECT_TRUE(seam.boxes().first().prompt.startsWith("The error shown below has occurred!"))
        << seam.boxes().first().prompt.toStdString();
}

// The data file turned into /dev/full while the view saves: every row meets
// a full disk. The user reads the box a while (replies come under it); the
// disk is told in one box and one error-log record, under the row writer's
// name, and the rows lost are counted.
void loseRowsToAFullDisk(orbtest::ScriptedSeam& seam, const orbtest::DesktopEnv& env,
                         orbisk::panels::PollingWindow* v, const QString& path, const char* source,
                         const std::function<void()>& startStop)
{
    startStop();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 2; }));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link("/dev/full", path));
    seam.holdBoxesMs = 500;
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->lostRows() >= 10; }));
    startStop();
    seam.holdBoxesMs = 0;

    ASSERT_EQ(seam.boxes().size(), 1) << seam.prompts().join("\n----\n").toStdString();
    EXPECT_TRUE(seam.boxes()[0].prompt.contains(QString("Source: %1\r\n").arg(source)));
    const QByteArray log = env.errorLog();
    EXPECT_EQ(log.count("Date: "), 1) << log.constData();
    EXPECT_TRUE(log.contains("Description: Disk full\r\n")) << log.constData();
    EXPECT_FALSE(v->lblLostRows->isHidden());
}

class FullDiskVectors : public viewtest::SimViewTest {};

TEST_F(FullDiskVectors, OnlyWholeRowsWhenTheDiskFillsAndEmpties)
{
    SmallDisk disk(dataPath(QString()));
    if (!disk.mounted()) GTEST_SKIP() << "no small file system could be mounted here: " << disk.why();
    orbisk::shared().MagGainScale = orbisk::shared().AccelGainScale = orbisk::shared().GyroGainScale = 2000;
    QPointer<Vectors> v = new Vectors;
    const QString path = startSaving(v, "vectors.csv");
    // Time, nine values, ticks.
    saveThroughAFullDisk(disk, seam, path, 11, [&] { v->mnuSampleGyro_Click(); });
    delete v.data();
}

TEST_F(FullDiskVectors, OneFullDiskIsOneBoxAndOneRecord)
{
    QPointer<Vectors> v = new Vectors;
    const QString path = startSaving(v, "vectors.csv");
    loseRowsToAFullDisk(seam, env(), v, path, "WriteVectorsToFile", [&] { v->mnuSampleGyro_Click(); });
    delete v.data();
}

class FullDiskNetworkAngles : public viewtest::NetworkViewTest {};

TEST_F(FullDiskNetworkAngles, OneFullDiskIsOneBoxAndOneRecord)
{
    auto* v = open<orbnet::NetworkAngles>();
    const QString path = save(v, "angles.csv");
    loseRowsToAFullDisk(seam, env(), v, path, "WriteToFile", [&] { v->mnuSampleGyro_Click(); });
}

TEST_F(FullDiskNetworkAngles, OnlyWholeRowsWhenTheDiskFillsAndEmpties)
{
    SmallDisk disk(dataPath(QString()));
    if (!disk.mounted()) GTEST_SKIP() << "no small file system could be mounted here: " << disk.why();
    auto* v = open<orbnet::NetworkAngles>();
    const QString path = save(v, "angles.csv");
    // Time, then pitch, yaw, roll and ticks of each of the two nodes.
    saveThroughAFullDisk(disk, seam, path, 9, [&] { v->mnuSampleGyro_Click(); });
}

} // namespace
