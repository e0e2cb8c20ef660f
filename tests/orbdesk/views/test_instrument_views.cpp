// The Aircraft instruments and Self test views on a port the test plays:
// their menus and controls, what a good, a spoilt and a rejected reply
// change, the shift command, and what a stop and a restart keep.
#include "common/shell/shared_state.h"
#include "orbdesk/views/ac_instruments.h"
#include "orbdesk/views/self_test.h"
#include "platform/controls/air.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwgraph.h"
#include "platform/qt/clock.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

using namespace orbdesk;

using orbisk::shared;
using viewtest::reply;

namespace {

const QByteArray Euler(1, '\x0E');
const QByteArray RawBits(1, '\x01');

QStringList menuTexts(QMenu* menu)
{
    QStringList items;
    for (QAction* a : menu->actions()) items << (a->isSeparator() ? "-" : a->text());
    return items;
}

QStringList texts(const QList<QLineEdit*>& boxes)
{
    QStringList out;
    for (QLineEdit* b : boxes) out << b->text();
    return out;
}

// The caption beside a text box (its label in the same grid row).
QString captionOf(QLineEdit* box)
{
    for (QLabel* l : box->parentWidget()->findChildren<QLabel*>())
        if (std::abs(l->geometry().center().y() - box->geometry().center().y()) < 4 && l->x() > box->x())
            return l->text();
    return {};
}

class InstrumentViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        ASSERT_TRUE(pty.ok());
        viewtest::sensorOnCom1();
    }
    void TearDown() override
    {
        for (QPointer<QWidget>& w : windows) delete w.data();
    }
    template <typename View>
    View* open()
    {
        auto* v = new View;
        v->resize(v->sizeHint());
        v->show();   // lays the boxes out beside their captions
        windows << v;
        return v;
    }
    // Sends a reply and gives the next request the view sent.
    QByteArray exchange(const QByteArray& r) { return viewtest::exchange(pty, r); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::PtyPort pty{env.portsDir(), 1};
    QList<QPointer<QWidget>> windows;
};

// ---- Aircraft instruments ----

TEST_F(InstrumentViews, AircraftInstrumentsIsAReducedSingleModeView)
{
    auto* v = open<ACInstruments>();
    EXPECT_EQ(v->windowTitle(), "Aircraft Instruments using Gyro-stabilized Euler Angles");
    ASSERT_NE(v->mnuData, nullptr);
    EXPECT_EQ(v->mnuData->title(), "&Data");
    EXPECT_EQ(menuTexts(v->mnuData), QStringList({"&Sample", "-", "&Return"}));
    EXPECT_EQ(v->mnuSave, nullptr);
    EXPECT_EQ(v->mnuCaptureBias, nullptr);
    EXPECT_EQ(v->LED, nullptr);
    EXPECT_EQ(v->MSComm2, nullptr);
    EXPECT_FALSE(v->TimerSampling->Enabled());
    EXPECT_TRUE(v->lblWarning->isHidden());
    EXPECT_EQ(v->fraAttitude->title(), "Attitude (Pitch and Roll)");
    EXPECT_EQ(v->Air1->instrument(), Air::AttitudeInstrument);
    EXPECT_EQ(v->Air1->parentWidget(), v->fraAttitude);
    EXPECT_EQ(v->fraHeading->title(), "Heading (Yaw)");
    EXPECT_EQ(v->Air2->instrument(), Air::HeadingInstrument);
    EXPECT_EQ(v->Air2->parentWidget(), v->fraHeading);
    EXPECT_EQ(v->fraAngles->title(), "Angles");
    EXPECT_EQ(captionOf(v->txtPitch), "Pitch");
    EXPECT_EQ(captionOf(v->txtRoll), "Roll");
    EXPECT_EQ(captionOf(v->txtYaw), "Yaw");
}

TEST_F(InstrumentViews, AircraftInstrumentsTakeEveryGoodReplyAsItComes)
{
    // No save gate: a write interval holds nothing back.
    shared().WriteIntervalTicks = 60000;

    auto* v = open<ACInstruments>();
    v->mnuSample_Click();
    EXPECT_TRUE(v->mnuSample->isChecked());
    EXPECT_EQ(pty.receive(1000), Euler);
    EXPECT_EQ(v->MSComm1->RThreshold(), 11);
    EXPECT_TRUE(v->TimerSampling->Enabled());

    auto shown = [v] {
        v->flushDisplay();
        return QList<double>{v->Air1->Pitch(), v->Air1->Roll(), v->Air1->Heading(), v->Air2->Heading()};
    };
    auto boxes = [v] { return texts({v->txtPitch, v->txtRoll, v->txtYaw}); };

    // Roll 45, pitch -22.5, yaw -90: each instrument gets them unchanged.
    EXPECT_EQ(exchange(reply(0x0E, {0x2000, 0xF000, 0xC000}, 5)), Euler);
    EXPECT_EQ(shown(), (QList<double>{-22.5, 45, -90, -90}));
    EXPECT_EQ(boxes(), QStringList({"-22.5", "45", "-90"}));

    // A spoilt checksum and a rejected read change nothing and ask again.
    EXPECT_EQ(exchange(reply(0x0E, {0, 0, 0}, 6, 1)), Euler);
    EXPECT_EQ(exchange(reply(0x0E, {0, 0, 0}, 6) + QByteArray(1, '\0')), Euler);
    EXPECT_EQ(exchange(reply(0x0D, {0, 0, 0}, 6)), Euler);
    EXPECT_EQ(shown(), (QList<double>{-22.5, 45, -90, -90}));
    EXPECT_EQ(boxes(), QStringList({"-22.5", "45", "-90"}));

    // The most negative yaw stays -180; positive angles as they come.
    EXPECT_EQ(exchange(reply(0x0E, {0x8000, 0x1000, 0x7FFF}, 7)), Euler);
    EXPECT_EQ(shown(), (QList<double>{22.5, -180, 180, 180}));   // one decimal
    EXPECT_EQ(exchange(reply(0x0E, {0xE000, 0x0800, 0x8000}, 8)), Euler);
    EXPECT_EQ(shown(), (QList<double>{11.2, -45, -180, -180}));

    // A stop right after a reply that still waits to be drawn: it is drawn,
    // and the instruments and boxes keep it.
    v->setDisplayInterval(60000);
    EXPECT_EQ(exchange(reply(0x0E, {0x1000, 0x0000, 0x4000}, 9)), Euler);
    EXPECT_EQ(v->Air1->Roll(), -45);
    v->mnuSample_Click();
    EXPECT_FALSE(v->MSComm1->PortOpen());
    EXPECT_FALSE(v->TimerSampling->Enabled());
    EXPECT_EQ((QList<double>{v->Air1->Pitch(), v->Air1->Roll(), v->Air1->Heading(), v->Air2->Heading()}),
              (QList<double>{0, 22.5, 90, 90}));
    EXPECT_EQ(boxes(), QStringList({"0", "22.5", "90"}));

    EXPECT_TRUE(QDir(env.homePath("Data Files")).entryList(QDir::Files).isEmpty());
    v->mnuReturn_Click();
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// ---- Self test ----

TEST_F(InstrumentViews, SelfTestWindowAndChart)
{
    auto* v = open<SelfTest>();
    EXPECT_EQ(v->windowTitle(), "Self Test");
    ASSERT_NE(v->mnuFile, nullptr);
    EXPECT_EQ(v->mnuData, nullptr);
    EXPECT_EQ(v->mnuFile->title(), "&File");
    EXPECT_EQ(menuTexts(v->mnuFile), QStringList({"&Sample", "-", "&Return"}));
    EXPECT_EQ(v->mnuSave, nullptr);
    EXPECT_EQ(v->mnuCaptureBias, nullptr);
    ASSERT_NE(v->LED, nullptr);
    EXPECT_FALSE(v->LED->Value());

    EXPECT_EQ(v->fraBits->title(), "Raw Sensor Bits");
    const QList<QLineEdit*> boxes = {v->txtHeader,      v->txtRawMag1,     v->txtRawMag2,     v->txtRawMag3,
                                     v->txtRawAcc1,     v->txtRawAcc2,     v->txtRawAcc3,     v->txtRawAngRate1,
                                     v->txtRawAngRate2, v->txtRawAngRate3, v->txtTimerTicks,  v->txtCS};
    QStringList captions;
    for (QLineEdit* b : boxes) captions << captionOf(b);
    EXPECT_EQ(captions, QStringList({"Header", "Mag 1 (solid)", "Mag 2 (dash)", "Mag 3 (dot)", "Acc 1 (solid)",
                                     "Acc 2 (dash)", "Acc 3 (dot)", "Ang Rate 1 (solid)", "Ang Rate 2 (dash)",
                                     "Ang Rate 3 (dot)", "Timer Ticks", "Check Sum"}));

    EXPECT_EQ(v->fraShift->title(), "Shift");
    EXPECT_FALSE(v->fraShift->isEnabled());
    QStringList shiftCaptions;
    for (QCheckBox* c : {v->chk0, v->chk1, v->chk2, v->chk3}) {
        shiftCaptions << c->text();
        EXPECT_FALSE(c->isChecked());
    }
    EXPECT_EQ(shiftCaptions, QStringList({"Bit 0: Shift Gyros Negative", "Bit 1: Shift Gyros/Accels Positive",
                                          "Bit 2: Shift Mags", "Bit 3: Reverse Mags Shift"}));
    EXPECT_EQ(v->lblSelfTestByte->text(), "0");

    EXPECT_EQ(v->fraGraph->title(), "Graph");
    CWGraph* g = v->CWGraph1;
    EXPECT_EQ(g->PlotCount(), 9);
    EXPECT_EQ(g->YAxisMinimum(), 0);
    EXPECT_EQ(g->YAxisMaximum(), 65535);
    EXPECT_EQ(g->XAxisMinimum(), 0);
    EXPECT_EQ(g->XAxisMaximum(), 200);
    EXPECT_EQ(g->plot()->axisTitle(QwtPlot::xBottom).text(), "Reads");
    EXPECT_EQ(g->plot()->axisTitle(QwtPlot::yLeft).text(), "Bits");
    // Solid, dash, dot in each group of three; a colour per group.
    QList<QPen> pens;
    for (QwtPlotItem* item : g->plot()->itemList(QwtPlotItem::Rtti_PlotCurve))
        pens << static_cast<QwtPlotCurve*>(item)->pen();
    ASSERT_EQ(pens.size(), 9);
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(pens[k].style(), styles[k % 3]) << k + 1;
        EXPECT_EQ(pens[k].color(), pens[k - k % 3].color()) << k + 1;
    }
    EXPECT_NE(pens[0].color(), pens[3].color());
    EXPECT_NE(pens[3].color(), pens[6].color());
    EXPECT_NE(pens[0].color(), pens[6].color());
}

TEST_F(InstrumentViews, SelfTestShiftByteFromTheFourBoxes)
{
    auto* v = open<SelfTest>();
    // Idle: the boxes cannot be clicked, nothing is sent.
    v->chk0->click();
    EXPECT_FALSE(v->chk0->isChecked());
    EXPECT_TRUE(pty.receive(50).isEmpty());

    v->mnuSample_Click();
    ASSERT_EQ(pty.receive(1000), RawBits);
    EXPECT_TRUE(v->fraShift->isEnabled());
    const struct {
        QCheckBox* box;
        const char* label;
        quint8 byte;
    } clicks[] = {{v->chk0, "1", 0x01}, {v->chk2, "5", 0x05}, {v->chk1, "7", 0x07}, {v->chk3, "15", 0x0F},
                  {v->chk1, "13", 0x0D}, {v->chk0, "12", 0x0C}, {v->chk3, "4", 0x04}, {v->chk2, "0", 0x00}};
    for (const auto& c : clicks) {
        c.box->click();
        EXPECT_EQ(v->lblSelfTestByte->text(), c.label);
        EXPECT_EQ(pty.receive(1000), QByteArray("\x27", 1) + char(c.byte)) << c.label;
    }
    v->chk0->click();
    v->chk2->click();
    ASSERT_EQ(pty.receive(1000), QByteArray("\x27\x01\x27\x05", 4));
    EXPECT_EQ(v->SendShiftByte(), 5);
    EXPECT_EQ(pty.receive(1000), QByteArray("\x27\x05", 2));

    // A stop disables the boxes and keeps them; a start sends no shift.
    v->mnuSample_Click();
    EXPECT_FALSE(v->fraShift->isEnabled());
    EXPECT_TRUE(v->chk0->isChecked() && v->chk2->isChecked());
    // Sent on a closed port: the label follows, nothing goes out, nothing is reported.
    v->chk3->setChecked(true);
    EXPECT_EQ(v->SendShiftByte(), 0);
    EXPECT_EQ(v->lblSelfTestByte->text(), "13");
    v->mnuSample_Click();
    EXPECT_EQ(pty.receive(1000), RawBits);
    EXPECT_EQ(v->lblSelfTestByte->text(), "13");
    EXPECT_TRUE(v->chk3->isChecked());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(InstrumentViews, SelfTestChartsEachGoodReplyOnce)
{
    auto* v = open<SelfTest>();
    const QList<QLineEdit*> boxes = {v->txtHeader,      v->txtRawMag1,     v->txtRawMag2,     v->txtRawMag3,
                                     v->txtRawAcc1,     v->txtRawAcc2,     v->txtRawAcc3,     v->txtRawAngRate1,
                                     v->txtRawAngRate2, v->txtRawAngRate3, v->txtTimerTicks,  v->txtCS};
    auto points = [v] {
        QList<int> n;
        for (int k = 1; k <= 9; ++k) n << v->CWGraph1->PointCount(k);
        return n;
    };
    auto each = [](int n) { return QList<int>{n, n, n, n, n, n, n, n, n}; };

    v->mnuSample_Click();
    ASSERT_EQ(pty.receive(1000), RawBits);
    EXPECT_EQ(v->MSComm1->RThreshold(), 23);
    const QByteArray first = reply(0x01, {65535, 2, 3, 4, 5, 6, 7, 8, 0}, 100);
    EXPECT_EQ(exchange(first), RawBits);
    EXPECT_EQ(points(), each(1));
    v->flushDisplay();
    EXPECT_TRUE(v->LED->Value());
    const int sum = (1 + 65535 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 0 + 100) % 65536;
    const QStringList firstTexts = {"1", "65535", "2", "3", "4", "5", "6", "7", "8", "0", "100",
                                    QString::number(sum)};
    EXPECT_EQ(texts(boxes), firstTexts);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(v->CWGraph1->Points(k).front().x(), 0) << k;
    EXPECT_EQ(v->CWGraph1->Points(1).front().y(), 65535);   // at the top of the y axis
    EXPECT_EQ(v->CWGraph1->Points(9).front().y(), 0);

    // Spoilt, long, wrong echo: no point, the boxes stay; the light goes out on the checksum.
    EXPECT_EQ(exchange(reply(0x01, {9, 9, 9, 9, 9, 9, 9, 9, 9}, 101, 1)), RawBits);
    v->flushDisplay();
    EXPECT_FALSE(v->LED->Value());
    EXPECT_EQ(exchange(reply(0x01, {9, 9, 9, 9, 9, 9, 9, 9, 9}, 101) + QByteArray(1, '\0')), RawBits);
    EXPECT_EQ(exchange(reply(0x02, {9, 9, 9, 9, 9, 9, 9, 9, 9}, 101)), RawBits);
    v->flushDisplay();
    EXPECT_EQ(points(), each(1));
    EXPECT_EQ(texts(boxes), firstTexts);

    EXPECT_EQ(exchange(reply(0x01, {10, 20, 30, 40, 50, 60, 70, 80, 90}, 102)), RawBits);
    EXPECT_EQ(points(), each(2));
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(v->CWGraph1->Points(k).back(), QPointF(1, 10.0 * k)) << k;

    // A stop keeps the boxes and the chart, also a reply not drawn yet.
    v->flushDisplay();
    v->setDisplayInterval(60000);
    EXPECT_EQ(exchange(reply(0x01, {11, 21, 31, 41, 51, 61, 71, 81, 91}, 103)), RawBits);
    EXPECT_EQ(v->txtRawMag1->text(), "10");
    v->mnuSample_Click();
    EXPECT_FALSE(v->LED->Value());
    EXPECT_EQ(points(), each(3));
    EXPECT_EQ(v->txtRawMag1->text(), "11");
    EXPECT_EQ(v->txtTimerTicks->text(), "103");

    // An event still pending after the stop changes nothing and reports nothing.
    v->MSComm1_OnComm();
    EXPECT_EQ(points(), each(3));
    EXPECT_TRUE(pty.receive(50).isEmpty());

    // A start empties the boxes and the chart, the x axis back to 0..200.
    v->CWGraph1->setXAxisRange(40, 240);
    v->mnuSample_Click();
    EXPECT_EQ(pty.receive(1000), RawBits);
    EXPECT_EQ(points(), each(0));
    for (QLineEdit* b : boxes) EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    EXPECT_EQ(v->CWGraph1->XAxisMinimum(), 0);
    EXPECT_EQ(v->CWGraph1->XAxisMaximum(), 200);
    EXPECT_TRUE(seam.boxes().isEmpty());
}

// Bytes that arrive while a rejected read is handled go with it: kept, they
// would sit ahead of the next reply and spoil it too.
class SelfTestWithLine : public SelfTest {
public:
    orbtest::PtyPort* far = nullptr;
    QByteArray sendOnRejectedRead;

protected:
    void replyRead(int mode, const QByteArray& read) override
    {
        SelfTest::replyRead(mode, read);
        if (quint8(read.at(0)) == 0x01 || sendOnRejectedRead.isEmpty()) return;
        far->send(sendOnRejectedRead);
        // No events meanwhile: the bytes wait for this step to end.
        QElapsedTimer t;
        t.start();
        while (MSComm1->InBufferCount() < sendOnRejectedRead.size() && t.elapsed() < 2000) QThread::msleep(1);
        sendOnRejectedRead.clear();
    }
};

TEST_F(InstrumentViews, SelfTestThrowsAwayWhatArrivesWhileARejectedReadIsHandled)
{
    auto* v = open<SelfTestWithLine>();
    v->far = &pty;
    v->mnuSample_Click();
    ASSERT_EQ(pty.receive(1000), RawBits);
    v->sendOnRejectedRead = reply(0x01, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1);
    EXPECT_EQ(exchange(reply(0x02, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1)), RawBits);
    EXPECT_EQ(v->CWGraph1->PointCount(1), 0);
    // The next reply is taken whole.
    EXPECT_EQ(exchange(reply(0x01, {3, 3, 3, 3, 3, 3, 3, 3, 3}, 3)), RawBits);
    EXPECT_EQ(v->CWGraph1->Points(9), (QVector<QPointF>{{0, 3}}));
    EXPECT_TRUE(seam.boxes().isEmpty());
}

} // namespace
