// The SensorBits view against the emulator: counts shown unsigned in the
// boxes and on the slides, a stop that empties both, a receive event after
// the stop passed over, a bad checksum, and rows of the counts.
#include "orbdesk/views/sensor_bits.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwslide.h"
#include "platform/qt/mscomm.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>

using namespace orbdesk;

using orbisk::shared;

namespace {

// The nine words the emulator is started with, in decimal and in box order. 0xFFFF must show as
// 65535 and 0x8000 as 32768, where a signed reading would give negative numbers.
const QStringList Counts = {"65535", "32768", "0", "1", "2", "3", "32767", "32769", "65534"};

// Keeps the view in a QPointer so that teardown can delete it whether or not a test has already
// destroyed it.
class SensorBitsE2E : public viewtest::SimWordsTest {
protected:
    void TearDown() override
    {
        // If the view is already gone, the QPointer is null and this delete does nothing.
        delete view.data();
        SimWordsTest::TearDown();
    }
    void open()
    {
        startSim({"--words", "1=0xFFFF,0x8000,0,1,2,3,0x7FFF,0x8001,0xFFFE", "--ticks", "7"});
        view = new SensorBits;
        countEvents(view->MSComm1);
    }
    QList<QLineEdit*> countBoxes() const
    {
        // Same order as Counts and the slides: magnetic, then acceleration, then angular rate,
        // each 1 to 3.
        return {view->txtRawMag1, view->txtRawMag2, view->txtRawMag3, view->txtRawAcc1,    view->txtRawAcc2,
                view->txtRawAcc3, view->txtRawAngRate1, view->txtRawAngRate2, view->txtRawAngRate3};
    }
    QList<QLineEdit*> allBoxes() const
    {
        // Adds the header, ticks and checksum boxes so that the emptiness checks after a stop
        // cover all twelve boxes.
        return countBoxes() << view->txtHeader << view->txtTimerTicks << view->txtCS;
    }
    QList<double> slideValues() const
    {
        QList<double> out;
        for (CWSlide* s : view->slides()) out << s->Value();
        return out;
    }
    QPointer<SensorBits> view;
};

TEST_F(SensorBitsE2E, CountsUnsignedOnBoxesAndSlidesAndAStopEmptiesBoth)
{
    open();
    QStringList items;
    for (QAction* a : view->mnuData->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, QStringList({"Sa&ve", "&Sample", "-", "&Return"}));
    EXPECT_EQ(view->mnuCaptureBias, nullptr);
    EXPECT_EQ(view->windowTitle(), "SensorBits");
    // Each slide spans the full unsigned 16-bit range, so 0xFFFF sits at the top and not below
    // zero.
    for (CWSlide* s : view->slides()) {
        EXPECT_EQ(s->Minimum(), 0);
        EXPECT_EQ(s->Maximum(), 65535);
    }

    view->mnuSample_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return texts(countBoxes()) == Counts; }));
    EXPECT_EQ(view->txtHeader->text(), "1");
    EXPECT_EQ(view->txtTimerTicks->text(), "7");
    EXPECT_EQ(view->txtCS->text(), checksum(1, {0xFFFF, 0x8000, 0, 1, 2, 3, 0x7FFF, 0x8001, 0xFFFE}, 7));
    EXPECT_EQ(slideValues(), (QList<double>{65535, 32768, 0, 1, 2, 3, 32767, 32769, 65534}));
    EXPECT_EQ(view->SlideMag1->HandleValue(), 65535);   // the top of the scale
    EXPECT_TRUE(view->LED->Value());
    EXPECT_FALSE(view->mnuSave->isEnabled());

    view->mnuSample_Click();
    EXPECT_TRUE(allEmpty(allBoxes()));
    EXPECT_EQ(slideValues(), (QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(view->LED->Value());
    EXPECT_FALSE(view->MSComm1->PortOpen());
    EXPECT_TRUE(view->mnuSave->isEnabled());

    // A receive event still pending after the stop: stamped, the warning
    // hidden, nothing else and nothing reported.
    view->lblWarning->show();
    view->loop().setLastReplyTime(QDateTime());
    // The receive handler is called directly, as a queued event would reach it after the stop.
    view->MSComm1_OnComm();
    EXPECT_TRUE(view->lblWarning->isHidden());
    EXPECT_TRUE(view->loop().lastReplyTime().isValid());
    EXPECT_TRUE(allEmpty(allBoxes()));
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_TRUE(env.errorLog().isEmpty());
}

TEST_F(SensorBitsE2E, BadChecksumKeepsTheDisplayAndRowsHoldTheCounts)
{
    open();
    const QString path = dataPath("bits.csv");
    seam.saveAs(path);
    view->mnuSave_Click();
    ASSERT_TRUE(view->saving());
    view->mnuSample_Click();
    // Waits for at least three rows, so that some rows were written before the fault starts.
    ASSERT_TRUE(orbtest::waitUntil([&] { return viewtest::dataRows(path).size() >= 3; }));
    // Shows any reply still waiting to be displayed before the boxes are compared.
    view->flushDisplay();
    ASSERT_EQ(texts(countBoxes()), Counts);

    // From now on every word is 1 and every reply fails its checksum, so showing or saving one
    // would change the boxes and the rows.
    control("words 1 1 1 1 1 1 1 1 1 1\nfault checksum\n");
    ASSERT_TRUE(orbtest::waitUntil([&] { return !view->LED->Value(); }));
    const int rows = viewtest::dataRows(path).size();
    // After twenty more port events, the display, the slides and the row count must still be
    // unchanged.
    ASSERT_TRUE(moreEvents(20));
    EXPECT_FALSE(view->LED->Value());
    EXPECT_EQ(texts(countBoxes()), Counts);
    EXPECT_EQ(slideValues().first(), 65535);
    EXPECT_EQ(viewtest::dataRows(path).size(), rows);
    view->mnuSample_Click();

    const QStringList lines = QString::fromLatin1(viewtest::readFile(path)).split("\r\n");
    EXPECT_EQ(lines.value(3), "Sensor Bits");
    EXPECT_EQ(lines.value(4), "Time(Seconds),Mag1,Mag2,Mag3,Acc1,Acc2,Acc3,AngRate1,AngRate2,AngRate3,TimerTicks");
    for (const QString& r : viewtest::dataRows(path))
        EXPECT_TRUE(r.endsWith(", 65535, 32768, 0, 1, 2, 3, 32767, 32769, 65534, 7")) << r.toStdString();
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_TRUE(env.errorLog().isEmpty());
}

} // namespace
