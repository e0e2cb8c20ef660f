// NetworkVectors and QuatVectors against the emulator playing nodes 1 and 4
// (pacing off, still, ticks frozen): each node's vectors take that node's
// gain scales.
#include "common/shell/shared_state.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/views/network_vectors.h"
#include "orbnet/views/quat_vectors.h"
#include "platform/controls/cwbutton.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "tests/orbnet/views/network_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

using orbisk::shared;
using orbnet::network;
using viewtest::dataRows;

namespace {

// Each kind's words: 0x4000, 0xC000, 0x7FFF.
const char* const VectorWords = "0x4000 0xC000 0x7FFF 0x4000 0xC000 0x7FFF 0x4000 0xC000 0x7FFF";
// Node 1 with gain scales of 1000; node 4 with magnetometer 2000,
// accelerometer 500 and gyro 4000.
const QStringList Node1Row = {".5", "-.5", "1", ".5", "-.5", "1", ".5", "-.5", "1"};
const QStringList Node4Row = {"1", "-1", "1.9999", ".25", "-.25", ".5", "2", "-2", "3.9999"};
const QStringList Node1Boxes = {"0.5", "-0.5", "1", "0.5", "-0.5", "1", "0.5", "-0.5", "1"};
const QStringList Node4Boxes = {"1", "-1", "1.9999", "0.25", "-0.25", "0.5", "2", "-2", "3.9999"};

class NetworkVectorsTest : public viewtest::NetworkViewTest {
protected:
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        orbnet::NetworkState& n = network();
        for (auto* t : {&n.Nodes.MagGainScales, &n.Nodes.AccelGainScales, &n.Nodes.GyroGainScales})
            (*t)[1] = 1000;
        n.Nodes.MagGainScales[4] = 2000;
        n.Nodes.AccelGainScales[4] = 500;
        n.Nodes.GyroGainScales[4] = 4000;
        const std::string w = VectorWords;
        words = "words 0x02 " + w + "\nwords 0x03 " + w + "\nwords 0x0C 0x2000 0 0 0xE000 " + w + "\n";
        control(words);
    }

    std::string words;

    // Waits for `count` rows, then checks each has `fields` fields and each
    // node's values at their places.
    static void checkRows(const QString& path, int fields, int quaternion, const QStringList& node1,
                          const QStringList& node4)
    {
        ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 3; }, 5000));
        const int part = (fields - 1) / 2;
        for (const QString& r : dataRows(path)) {
            const QStringList f = r.split(',');
            ASSERT_EQ(f.size(), fields) << r.toStdString();
            EXPECT_EQ(f.mid(1 + quaternion, 9), node1) << r.toStdString();
            EXPECT_EQ(f.mid(1 + part + quaternion, 9), node4) << r.toStdString();
        }
    }

    static QStringList values(const QList<QLineEdit*>& boxes, int from)
    {
        return texts(boxes.mid(from, 9));
    }

};

TEST_F(NetworkVectorsTest, EachNodesVectorsTakeItsOwnGainScalesShownAndSaved)
{
    auto* v = open<orbnet::NetworkVectors>();
    const QString path = save(v, "vectors.csv");
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->modeBoxes(0)[1]->text() == "0.5"; }));
    EXPECT_EQ(values(v->modeBoxes(0), 1), Node1Boxes);
    EXPECT_EQ(v->modeBoxes(0)[0]->text(), "2");
    // Showing node 4 changes what is shown, not how node 1 converts.
    v->Option1[4]->click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->modeBoxes(0)[1]->text() == "1"; }));
    EXPECT_EQ(values(v->modeBoxes(0), 1), Node4Boxes);
    checkRows(path, 21, 0, Node1Row, Node4Row);
    v->mnuSampleGyro_Click();
    for (int m : {0, 1})
        EXPECT_TRUE(allEmpty(v->modeBoxes(m)));
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// A node whose gain scale reads 0 keeps the pass going, but nothing is made
// up for it: its values of that kind stay empty in the boxes and the rows
// (which keep their columns), its light shows the failure, and the user is
// told once.
TEST_F(NetworkVectorsTest, NodeWithGainScaleZeroIsLeftEmptyWithoutStallingThePassReportedOnce)
{
    network().Nodes.MagGainScales[4] = 0;
    auto* v = open<orbnet::NetworkVectors>();
    const QString path = save(v, "zero.csv");
    v->Option1[4]->click();
    v->mnuSampleInstant_Click();
    QStringList node4 = Node4Row;
    for (int i = 0; i < 3; ++i) node4[i] = "";
    checkRows(path, 21, 0, Node1Row, node4);
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->greenNode() == 4; }, 5000));
    EXPECT_FALSE(v->LEDInstant->Value());
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->greenNode() == 1; }, 5000));
    EXPECT_TRUE(v->LEDInstant->Value());
    v->flushDisplay();
    QStringList shown = Node4Boxes;
    for (int i = 0; i < 3; ++i) shown[i] = "";
    EXPECT_EQ(values(v->modeBoxes(1), 1), shown);
    v->mnuSampleInstant_Click();
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(seam.prompts().first(), "Node 4 has a gain scale of 0: its vectors are left empty.");
}

// A turn that fails its check is drawn, whatever the display's pace: the
// first draw after it shows its light out (and a node whose gain scale reads
// 0 marked, as it answered), the draw after that the latest turn. Drawn by
// the pace alone it showed only by chance, never when the passes kept step
// with the pace, and the failing node looked healthy. The display waits here
// for the test's own draws, each after some passes.
TEST_F(NetworkVectorsTest, AFailingTurnIsDrawnWhateverThePace)
{
    const struct {
        const char* name;
        const char* fault;
        int mark;   // the node marked when the failing turn is drawn
    } cases[] = {
        {"node 4's gain scale reads 0", "", 4},
        {"every second reply of node 4 fails its checksum", "fault 4:checksum:2\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        network().Nodes.MagGainScales[4] = c.mark == 4 ? 0 : 2000;
        control(words + c.fault);
        auto* v = open<orbnet::NetworkVectors>();
        v->setDisplayInterval(60 * 60 * 1000);
        v->mnuSampleInstant_Click();
        for (int draw = 0; draw < 20; ++draw) {
            ASSERT_TRUE(waitRequests("34", requests("34"), 4));
            v->flushDisplay();
            if (draw % 2 == 1) continue;   // the latest turn: either node
            EXPECT_FALSE(v->LEDInstant->Value()) << "draw " << draw;
            EXPECT_EQ(v->greenNode(), c.mark) << "draw " << draw;
        }
        v->mnuSampleInstant_Click();
        v->close();
    }
    control(words);
}

TEST_F(NetworkVectorsTest, QuaternionAndVectorsRowsHoldEachNodesOwnScaling)
{
    auto* v = open<orbnet::QuatVectors>();
    const QString path = save(v, "quatvec.csv");
    v->mnuSample_Click();
    // The start disables Save only.
    EXPECT_FALSE(v->mnuSave->isEnabled());
    EXPECT_TRUE(v->mnuCaptureBias->isEnabled());
    EXPECT_TRUE(v->fraGyro->isEnabled());
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->boxes()[1]->text() == "1"; }));
    EXPECT_EQ(texts(v->boxes().mid(0, 5)), (QStringList{"12", "1", "0", "0", "-1"}));
    EXPECT_EQ(values(v->boxes(), 5), Node1Boxes);
    checkRows(path, 29, 4, Node1Row, Node4Row);
    for (const QString& r : dataRows(path)) {
        const QStringList f = r.split(',');
        EXPECT_EQ(f.mid(1, 4), (QStringList{"1", "0", "0", "-1"})) << r.toStdString();
        EXPECT_EQ(f.mid(15, 4), (QStringList{"1", "0", "0", "-1"})) << r.toStdString();
    }
    v->mnuSample_Click();
    EXPECT_TRUE(allEmpty(v->boxes()));
    EXPECT_TRUE(v->mnuSave->isEnabled());
}

} // namespace

namespace {

// A capture on a sampling port ends, by its last node or by a second click,
// with polling resumed on that port at the first node with the view's own
// request, receive threshold and watchdog.
TEST_F(NetworkVectorsTest, CaptureOnASamplingPortResumesWithTheViewsOwnRequest)
{
    const struct {
        bool quatVectors;
        int mode;
        const char* poll;
        int length;
    } cases[] = {{false, 1, "3", 23}, {false, 0, "2", 23}, {true, 0, "C", 31}};
    for (const auto& c : cases) {
        orbnet::NetworkView* v = c.quatVectors ? static_cast<orbnet::NetworkView*>(open<orbnet::QuatVectors>())
                                               : open<orbnet::NetworkVectors>();
        SCOPED_TRACE(v->windowTitle().toStdString() + " mode " + std::to_string(c.mode));
        MSComm* port = v->modePort(c.mode);
        const QString first = QString::fromLatin1(c.poll) + "1", second = QString::fromLatin1(c.poll) + "4";
        const std::string secondHex = second.toStdString();
        v->sampleClick(c.mode);
        ASSERT_TRUE(waitRequests(secondHex.c_str(), requests(secondHex.c_str()), 1));

        int from = requestOrder().size();
        v->mnuCaptureBias_Click();
        EXPECT_EQ(v->networkMode(), c.mode == 1 ? "BiasInstant" : "BiasGyro");
        EXPECT_EQ(port->RThreshold(), 5);
        ASSERT_TRUE(orbtest::waitUntil([&] { return !v->mnuCaptureBias->isChecked(); }));
        EXPECT_EQ(v->networkMode(), "Poll");
        EXPECT_EQ(port->RThreshold(), c.length);
        EXPECT_TRUE(v->modeTimer(c.mode)->Enabled());
        // The sampling request outstanding at the capture may be logged late.
        const QChar polled = QLatin1Char(c.poll[0]);
        ASSERT_TRUE(orbtest::waitUntil([&] { return sentSince(from, polled).contains(second); }));
        // A late sampling reply read as a bias reply asks the same node
        // again: repeats of a bias request are folded.
        QStringList sent;
        for (const QString& b : sentSince(from, polled))
            if (sent.isEmpty() || b != sent.last() || !b.startsWith('6')) sent << b;
        const int bias = sent.indexOf("61");
        ASSERT_GE(bias, 0) << sentSince(from).join(' ').toStdString();
        EXPECT_EQ(sent.mid(bias, 4), (QStringList{"61", "64", first, second})) << sent.join(' ').toStdString();

        // Node 4 silent to the capture: the second click resumes at once.
        control(words + "fault 4:none@6\n");
        v->mnuCaptureBias_Click();
        ASSERT_TRUE(waitRequests("64", requests("64"), 1));
        from = requestOrder().size();
        v->mnuCaptureBias_Click();
        EXPECT_EQ(v->networkMode(), "Poll");
        EXPECT_EQ(port->RThreshold(), c.length);
        EXPECT_TRUE(v->modeTimer(c.mode)->Enabled());
        ASSERT_TRUE(orbtest::waitUntil([&] { return sentSince(from, '6').size() >= 2; }));
        EXPECT_EQ(sentSince(from, '6').mid(0, 2), (QStringList{first, second})) << sentSince(from).join(' ').toStdString();
        control(words);
        v->sampleClick(c.mode);
        v->mnuReturn_Click();
    }
}

} // namespace

