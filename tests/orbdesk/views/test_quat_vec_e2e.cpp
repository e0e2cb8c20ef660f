// The quaternion and vectors view against the emulator: the worked example in
// both groups, the stop, rejected reads drained and asked again, the nudge of
// the frame window, a failing receive step, and the rows of each mode.
#include "common/shell/frame.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/quat_vec.h"
#include "platform/controls/cwbutton.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>

using orbisk::MDIForm1;
using namespace orbdesk;

using orbisk::shared;

namespace {

// The frame window's horizontal positions, one per move.
class MoveRecorder : public QObject {
public:
    // The recorder installs itself as an event filter on the widget. Returning false lets every
    // move still reach the widget, so recording never changes what the frame does.
    explicit MoveRecorder(QWidget* w) : w_(w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move) xs << w_->x();
        return false;
    }
    // Holds the widget's x after each Move event, in the order the moves came.
    QList<int> xs;

private:
    QWidget* w_;
};

// The gain scales of 8192 turn the example words into the worked values. The frame is shown at a
// known place, so later moves can be compared with its x, and the view lives inside it through
// showForm.
class QuatVecE2E : public viewtest::SimViewTest {
protected:
    void SetUp() override
    {
        SimViewTest::SetUp();
        shared().MagGainScale = shared().AccelGainScale = shared().GyroGainScale = 8192;
        frame.resize(800, 600);
        frame.move(100, 100);
        frame.show();
        view = new QuatVec;
        frame.showForm(view);
    }
    void TearDown() override
    {
        // The QPointer is null once the view is gone, so unloadForm only runs for a view that
        // still exists.
        if (view) frame.unloadForm(view);
        SimViewTest::TearDown();
    }
    static QList<QLineEdit*> gyroBoxes(QuatVec* v)
    {
        // There are sixteen gyro boxes, in the same order as exampleTexts: header, four quaternion
        // parts, field, acceleration, rate, ticks and checksum.
        return {v->txtHeader, v->txtStabQuat0, v->txtStabQuat1, v->txtStabQuat2, v->txtStabQuat3, v->txtMagX,
                v->txtMagY,   v->txtMagZ,      v->txtAccX,      v->txtAccY,      v->txtAccZ,      v->txtARX,
                v->txtARY,    v->txtARZ,       v->txtTimerTicks, v->txtCS};
    }
    static QList<QLineEdit*> instantBoxes(QuatVec* v)
    {
        return {v->txtHeaderI, v->txtQuat0, v->txtQuat1, v->txtQuat2, v->txtQuat3, v->txtIMagX,
                v->txtIMagY,   v->txtIMagZ, v->txtIAccX, v->txtIAccY, v->txtIAccZ, v->txtIARX,
                v->txtIARY,    v->txtIARZ,  v->txtTimerTicksI, v->txtCSI};
    }

    MDIForm1 frame;
    QPointer<QuatVec> view;
};

// The worked example: q0 1, q1 -1, magnetic field X 1, acceleration Z -1,
// angular rate X 0.025 with all gain scales 8192; ticks 0x1234.
const char* const ExampleWords = "0x2000 0xE000 0 0 0x0FA0 0 0 0 0 0xF060 0x0064 0 0";
// The default ticks, 4660, are 0x1234 in decimal.
std::string example(const char* command, const char* ticks = "4660")
{
    return std::string("words ") + command + " " + ExampleWords + "\nticks " + ticks + "\n";
}
QStringList exampleTexts(const char* header, const char* checksum)
{
    // Only the header and checksum change with the command. The header is "18" for 0x12 and "12"
    // for 0x0C.
    return {header, "1", "-1", "0", "0", "1", "0", "0", "0", "0", "-1", "0.025", "0", "0", "4660", checksum};
}

TEST_F(QuatVecE2E, WorkedExampleInEachFrameAndAStopEmptiesBoth)
{
    QuatVec* v = view;
    // Both commands' words are loaded at once. Instant mode asks with 0x12 and gyro mode with
    // 0x0C, so each group gets its own header.
    control(example("0x12") + example("0x0C"));
    v->mnuSampleInstant_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return texts(instantBoxes(v)) == exampleTexts("18", "4778"); }))
        << texts(instantBoxes(v)).join(' ').toStdString();
    EXPECT_TRUE(v->LEDI->Value());
    // While one mode samples, the other mode's frame and menu item are disabled.
    EXPECT_FALSE(v->fraGyro->isEnabled());
    EXPECT_FALSE(v->mnuSampleGyro->isEnabled());
    EXPECT_TRUE(allEmpty(gyroBoxes(v)));
    v->mnuSampleInstant_Click();
    EXPECT_TRUE(allEmpty(instantBoxes(v)));

    // The same words with 0x0C: the gyro frame.
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return texts(gyroBoxes(v)) == exampleTexts("12", "4772"); }))
        << texts(gyroBoxes(v)).join(' ').toStdString();
    EXPECT_FALSE(v->fraInstant->isEnabled());

    // A stop empties the 0x12 group first, then the 0x0C group.
    for (QLineEdit* b : instantBoxes(v)) b->setText("x");
    // The instant boxes were first set to "x", so clearing them is a real change that textChanged
    // reports. Each box that empties adds its name, so order records which group was cleared
    // first.
    QStringList order;
    for (QLineEdit* b : gyroBoxes(v) + instantBoxes(v))
        QObject::connect(b, &QLineEdit::textChanged, [&order, b](const QString& t) {
            if (t.isEmpty()) order << b->objectName();
        });
    v->mnuSampleGyro_Click();
    EXPECT_TRUE(allEmpty(gyroBoxes(v)) && allEmpty(instantBoxes(v)));
    // Both groups have sixteen boxes, so indices 0 to 15 must be the instant group and index 16
    // the first gyro box.
    ASSERT_EQ(order.size(), 32);
    EXPECT_EQ(order.first(), "txtHeaderI");
    EXPECT_EQ(order.at(15), "txtCSI");
    EXPECT_EQ(order.at(16), "txtHeader");
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(QuatVecE2E, RejectedReadsAreDrainedAndAskedAgainAndALongOneNudgesTheFrame)
{
    QuatVec* v = view;
    const struct {
        const char* fault;   // "short": 30 bytes (no event of their own), "extra": 32
        bool maximised;
        bool nudged;
    } cases[] = {{"short", false, false}, {"extra", false, true}, {"extra", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.maximised ? " maximised" : ""));
        if (c.maximised) frame.showMaximized();
        else frame.showNormal();
        orbtest::runEventLoop(20);
        control(example("0x12"));
        v->mnuSampleInstant_Click();
        ASSERT_TRUE(orbtest::waitUntil([&] { return texts(instantBoxes(v)) == exampleTexts("18", "4778"); }));

        // Other words from now on, every reply a byte short or long.
        control("words 0x12 1 1 1 1 1 1 1 1 1 1 1 1 1\nfault " + std::string(c.fault) + "\n");
        MoveRecorder moves(&frame);
        const int x = frame.x();
        if (std::string(c.fault) == "short") {
            // 30 bytes raise no event; another event of the port reads them.
            // Without events the watchdog would restart the mode after its
            // interval, which a loaded machine can take to get this far.
            v->loop().timer(v->samplingMode())->setEnabled(false);
            // Waits until exactly the short reply's 30 bytes sit in the port.
            ASSERT_TRUE(orbtest::waitUntil([&] { return v->MSComm2->InBufferCount() == 30; }));
            const int asked = requests("12");
            // This call stands in for another port event. It should drain the 30 bytes and send
            // exactly one new request, with no further request within 100 ms.
            v->MSComm2_OnComm();
            EXPECT_TRUE(waitRequests("12", asked, 1));
            orbtest::runEventLoop(100);
            EXPECT_EQ(requests("12"), asked + 1);
        } else {
            // Each rejected long reply sends a new request by itself. The test waits for three
            // more.
            EXPECT_TRUE(waitRequests("12", requests("12"), 3));
        }
        v->flushDisplay();
        EXPECT_EQ(texts(instantBoxes(v)), exampleTexts("18", "4778"));
        EXPECT_TRUE(v->LEDI->Value());
        // The frame always ends where it was. When nudged, its first move goes to the right of x
        // and its second comes back to x.
        EXPECT_EQ(frame.x(), x);
        if (c.nudged) {
            ASSERT_GE(moves.xs.size(), 4);
            EXPECT_GT(moves.xs[0], x);
            EXPECT_EQ(moves.xs[1], x);
        } else {
            EXPECT_TRUE(moves.xs.isEmpty());
        }
        v->mnuSampleInstant_Click();
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(QuatVecE2E, AFailingReceiveStepNudgesThenReportsAndSendsNothing)
{
    QuatVec* v = view;
    // After the example words the emulator falls silent, so the start's request gets no reply.
    control(example("0x0C") + "fault none\n");
    MoveRecorder moves(&frame);
    QList<int> movesWhileBoxOpen;
    seam.whileBoxOpen = [&](const orbtest::ShownBox&) { movesWhileBoxOpen << moves.xs.size(); };
    // Expects exactly one new request: the one that starting the mode sends.
    const int asked = requests("0C") + 1;
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(waitRequests("0C", asked, 0));
    // An event with nothing waiting.
    seam.answer(orbisk::MsgBoxResult::Retry);
    v->MSComm1_OnComm();
    // By the time the box opened, both moves of the nudge (out and back) had already been made.
    EXPECT_EQ(movesWhileBoxOpen, QList<int>{2});
    EXPECT_TRUE(env().errorLog().contains("Source: MSComm1_OnComm\r\n"));
    orbtest::runEventLoop(300);
    // After the failure, no further request goes out.
    EXPECT_EQ(requests("0C"), asked);
    v->mnuSampleGyro_Click();
}

TEST_F(QuatVecE2E, RowsOfEachModeWithItsRateAndTicks)
{
    QuatVec* v = view;
    const QString path = startSaving(v, "quatvec.csv");
    // The instantaneous rate X 0.05, the compensated one 0.025.
    const std::string words = example("0x0C") + "words 0x12 0x2000 0xE000 0 0 0x0FA0 0 0 0 0 0xF060 0x00C8 0 0\n";
    const struct {
        int mode;
        const char* ticks;
        QString row;
    } runs[] = {{0, "1000", " 1,-1, 0, 0, 1, 0, 0, 0, 0,-1, .025, 0, 0, 1000"},
                {1, "2000", " 1,-1, 0, 0, 1, 0, 0, 0, 0,-1, .05, 0, 0, 2000"}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.mode);
        control(words + "ticks " + r.ticks + "\n");
        // runRows samples one mode and returns the rows it wrote. section(',', 1) drops the time
        // column before comparing.
        for (const QString& row : runRows(v, r.mode, path)) EXPECT_EQ(row.section(',', 1), r.row) << row.toStdString();
    }
    const QStringList lines = QString::fromLatin1(viewtest::readFile(path)).split("\r\n");
    EXPECT_EQ(lines.value(3), "QuatVecs");
    EXPECT_EQ(lines.value(4), "Time(Seconds),Quat0,Quat1,Quat2,Quat3,MagX,MagY,MagZ,AccX,AccY,AccZ,AngRateX,AngRateY,"
                              "AngRateZ,TimerTicks");
    EXPECT_TRUE(seam.boxes().isEmpty());
}

} // namespace
