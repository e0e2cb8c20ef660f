// The Matrices view against the emulator: elements divided by the matrix's
// determinant and placed by row and column in both modes; an all-zero
// matrix rejected silently; rows in the reply's column order with the
// replying mode's ticks.
#include "orbdesk/views/matrices.h"
#include "platform/controls/cwbutton.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QGroupBox>
#include <QLayout>
#include <QPointer>

using namespace orbdesk;

using orbisk::shared;

namespace {

class MatricesE2E : public viewtest::SimWordsTest {
protected:
    void TearDown() override
    {
        delete view.data();
        SimWordsTest::TearDown();
    }
    // The grid by row: M11, M12, M13, M21, ...
    QList<QLineEdit*> grid(int mode) const
    {
        // Mode 0 gives the gyro-stabilized txtS boxes and any other mode the instantaneous ones.
        // Both lists are in row order (M11, M12, M13, M21, …), so they compare directly with a
        // case's byRow list and not with the wire's column order.
        if (mode == 0)
            return {view->txtS11, view->txtS12, view->txtS13, view->txtS21, view->txtS22,
                    view->txtS23, view->txtS31, view->txtS32, view->txtS33};
        return {view->txt11, view->txt12, view->txt13, view->txt21, view->txt22,
                view->txt23, view->txt31, view->txt32, view->txt33};
    }
    // Appends the header, timer ticks and checksum boxes to the nine grid boxes. The tests below
    // read those three as f[9], f[10] and f[11].
    QList<QLineEdit*> group(int mode) const
    {
        QList<QLineEdit*> all = grid(mode);
        if (mode == 0) return all << view->txtHeader << view->txtTimerTicks << view->txtCS;
        return all << view->txtHeaderI << view->txtTimerTicksI << view->txtCSI;
    }
    // Builds an emulator control line in decimal. For example, words(0x0B, {1, 2}) gives "words 11
    // 1 2\n".
    static std::string words(int command, std::initializer_list<int> w)
    {
        std::string out = "words " + std::to_string(command);
        for (int x : w) out += " " + std::to_string(x);
        return out + "\n";
    }

    QPointer<Matrices> view;
};

// These are the two modes' commands: Gyro for mode 0 and Instant for mode 1. In the header box
// they appear in decimal, as 11 and 10.
const int Gyro = 0x0B;
const int Instant = 0x0A;

TEST_F(MatricesE2E, ElementsDividedByTheDeterminantAndPlacedByRow)
{
    // In every case 0x2000 on the wire shows as 1, and each shown element is divided by the
    // determinant. For example, 0x4000 shows as 2, so D = 2·2·2 = 8 and 2/8 = 0.25. With 3 on the
    // diagonal, 3/27 shows as 0.1111.
    const struct {
        const char* name;
        std::initializer_list<int> wire;   // M11, M21, M31, M12, M22, M32, M13, M23, M33
        QStringList byRow;                 // M11, M12, M13, M21, M22, M23, M31, M32, M33
    } cases[] = {
        {"identity", {0x2000, 0, 0, 0, 0x2000, 0, 0, 0, 0x2000}, {"1", "0", "0", "0", "1", "0", "0", "0", "1"}},
        {"diagonal 2, D = 8",
         {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000},
         {"0.25", "0", "0", "0", "0.25", "0", "0", "0", "0.25"}},
        {"diagonal 3, D = 27",
         {0x6000, 0, 0, 0, 0x6000, 0, 0, 0, 0x6000},
         {"0.1111", "0", "0", "0", "0.1111", "0", "0", "0", "0.1111"}},
        {"30 degrees about the first axis",
         {0x2000, 0, 0, 0, 0x1BB6, 0x1000, 0, 0xF000, 0x1BB6},
         {"1.0001", "0", "0", "0", "0.8661", "-0.5001", "0", "0.5001", "0.8661"}},
        {"90 degrees about the third axis",
         {0, 0x2000, 0, 0xE000, 0, 0, 0, 0, 0x2000},
         {"0", "-1", "0", "1", "0", "0", "0", "0", "1"}},
    };
    // Ticks are held at 0, so the ticks box reads "0" and every expected checksum is taken with
    // ticks 0.
    startSim({"--ticks", "0"});
    view = new Matrices;
    EXPECT_EQ(view->windowTitle(), "Orientation Matrix");
    EXPECT_EQ(view->fraGyro->title(), "Gyro-Stabilized Matrix");
    EXPECT_EQ(view->fraInstant->title(), "Instantaneous Matrix");

    for (int mode : {0, 1}) {
        const int command = mode == 0 ? Gyro : Instant;
        // The emulator answers with the identity before the mode starts, so the first reply is
        // known. Each case then swaps the words while the mode keeps sampling.
        control(words(command, cases[0].wire));
        view->sampleClick(mode);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(mode == 0 ? "gyro-stabilized: " : "instantaneous: ") + c.name);
            control(words(command, c.wire));
            // Replies come in asynchronously, so the test waits for the grid rather than reading
            // it at once. On timeout the message prints what the grid holds.
            EXPECT_TRUE(orbtest::waitUntil([&] { return texts(grid(mode)) == c.byRow; }))
                << texts(grid(mode)).join(' ').toStdString();
            const QList<QLineEdit*> f = group(mode);
            EXPECT_EQ(f[9]->text(), QString::number(command));
            EXPECT_EQ(f[10]->text(), "0");
            EXPECT_EQ(f[11]->text(), checksum(command, c.wire, 0));
        }
        // While one mode samples, its indicator is lit and the other group stays empty. A second
        // click stops the mode and empties both groups.
        EXPECT_TRUE(view->modeIndicator(mode)->Value());
        EXPECT_TRUE(allEmpty(group(1 - mode)));
        view->sampleClick(mode);
        EXPECT_TRUE(allEmpty(group(0)));
        EXPECT_TRUE(allEmpty(group(1)));
    }
    // The sum of the 0x6000 diagonal wraps: 0x1200B.
    EXPECT_EQ(checksum(Gyro, cases[2].wire, 0), QString::number(0x200B));

    // M12 stands right of M11, M21 below it.
    view->show();
    // The layout is activated so that mapTo returns the laid-out positions and not the positions
    // from before the window was shown.
    view->layout()->activate();
    const QPoint m11 = view->txtS11->mapTo(view, QPoint());
    EXPECT_GT(view->txtS12->mapTo(view, QPoint()).x(), m11.x());
    EXPECT_EQ(view->txtS12->mapTo(view, QPoint()).y(), m11.y());
    EXPECT_GT(view->txtS21->mapTo(view, QPoint()).y(), m11.y());
    EXPECT_EQ(view->txtS21->mapTo(view, QPoint()).x(), m11.x());
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_TRUE(env.errorLog().isEmpty());
}

TEST_F(MatricesE2E, AllZeroMatrixRejectedSilentlyAndRowsKeepTheColumnOrder)
{
    // The two modes are preloaded with different matrices and a fixed tick count of 100. Command
    // 11 (gyro) gets the 90-degree matrix and command 10 (instant) gets the 30-degree one.
    startSim({"--words", "11=0,0x2000,0,0xE000,0,0,0,0,0x2000", "--words",
              "10=0x2000,0,0,0,0x1BB6,0x1000,0,0xF000,0x1BB6", "--ticks", "100"});
    view = new Matrices;
    // Port events are counted from here on; moreEvents(20) below relies on that count.
    countEvents(view->MSComm1);
    const QString path = dataPath("matrix.csv");
    // The save dialog's answer is scripted, so mnuSave_Click saves to this path without a real
    // dialog.
    seam.saveAs(path);
    view->mnuSave_Click();
    ASSERT_TRUE(view->saving());

    view->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return viewtest::dataRows(path).size() >= 3; }));
    // Three rows are written before the grid is read, and flushDisplay brings the shown texts up
    // to date first.
    view->flushDisplay();
    const QStringList shown = texts(grid(0));
    EXPECT_EQ(shown, QStringList({"0", "-1", "0", "1", "0", "0", "0", "0", "1"}));

    // D = 0: the light goes out, nothing shown, written or reported.
    control(words(Gyro, {0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(orbtest::waitUntil([&] { return !view->LED->Value(); }));
    const int rows = viewtest::dataRows(path).size();
    // Twenty more replies pass with D = 0. This shows the rejection holds for every zero reply and
    // not just the first: the grid, the file and the sampling state all stay as they were.
    ASSERT_TRUE(moreEvents(20));
    EXPECT_FALSE(view->LED->Value());
    EXPECT_EQ(texts(grid(0)), shown);
    EXPECT_EQ(viewtest::dataRows(path).size(), rows);
    EXPECT_TRUE(view->mnuSampleGyro->isChecked());
    view->mnuSampleGyro_Click();

    // The instantaneous mode's rows carry its own ticks.
    control("ticks 200\n");
    view->mnuSampleInstant_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return viewtest::dataRows(path).size() >= rows + 3; }));
    view->mnuSampleInstant_Click();

    const QStringList lines = QString::fromLatin1(viewtest::readFile(path)).split("\r\n");
    EXPECT_EQ(lines.value(3), "Matrix");
    EXPECT_EQ(lines.value(4), "Time(Seconds),M11,M21,M31,M12,M22,M32,M13,M23,M33,TimerTicks");
    const QStringList all = viewtest::dataRows(path);
    for (int i = 0; i < all.size(); ++i) {
        // Rows before `rows` come from gyro mode and the rest from instant mode. Rows are written
        // in column order with leading zeros dropped. So the 30-degree matrix's M32 shows as .5001
        // and M23 as -.5001, while the grid shows M23 as -0.5001 in its second row.
        const QString want = i < rows ? ", 0, 1, 0,-1, 0, 0, 0, 0, 1, 100"
                                      : ", 1.0001, 0, 0, 0, .8661, .5001, 0,-.5001, .8661, 200";
        EXPECT_TRUE(all[i].endsWith(want)) << i << ": " << all[i].toStdString();
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_TRUE(env.errorLog().isEmpty());
}

} // namespace
