// The Euler angles, acceleration and rate view against the emulator: the
// unsigned yaw, the two vectors with their gain scales and decimals, the
// stop, and the trimmed rows.
#include "common/shell/shared_state.h"
#include "orbdesk/views/angles_acc_rate.h"
#include "platform/controls/cwbutton.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>

using namespace orbdesk;

using orbisk::shared;

namespace {

class AnglesAccRateE2E : public viewtest::SimViewTest {
protected:
    void TearDown() override
    {
        delete view.data();
        SimViewTest::TearDown();
    }
    static QList<QLineEdit*> boxes(AnglesAccRate* v)
    {
        return {v->txtHeader, v->txtRoll,     v->txtPitch,    v->txtYaw,      v->txtAccX,      v->txtAccY,
                v->txtAccZ,   v->txtAngRateX, v->txtAngRateY, v->txtAngRateZ, v->txtTimerTicks, v->txtCS};
    }

    QPointer<AnglesAccRate> view = new AnglesAccRate;
};

// Roll, pitch, yaw, acceleration X Y Z, angular rate X Y Z.
const quint16 Words[] = {0x8000, 0x0800, 0xFFFF, 0x7FFF, 0x8000, 0x4000, 0x7FFF, 0x8000, 0x0001};
const char* const Control = "words 0x31 0x8000 0x0800 0xFFFF 0x7FFF 0x8000 0x4000 0x7FFF 0x8000 0x0001\nticks 500\n";

QString expectedChecksum()
{
    unsigned sum = 0x31 + 500;
    for (quint16 w : Words) sum += w;
    return QString::number(sum % 65536);
}

TEST_F(AnglesAccRateE2E, ValuesWithTheirGainScalesAndAStopEmptiesEveryBox)
{
    const struct {
        double gain;   // acceleration and gyro gain scale
        QStringList texts;
    } cases[] = {
        {2000, {"49", "-180", "11.2", "360", "1.9999", "-2", "1", "2", "-2", "0", "500", expectedChecksum()}},
        // A gain scale that changes while sampling counts from the next reply.
        {0, {"49", "-180", "11.2", "360", "0", "0", "0", "0", "0", "0", "500", expectedChecksum()}},
    };
    control(Control);
    AnglesAccRate* v = view;
    v->mnuSample_Click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        shared().AccelGainScale = shared().GyroGainScale = c.gain;
        ASSERT_TRUE(orbtest::waitUntil([&] { return texts(boxes(v)) == c.texts; }))
            << texts(boxes(v)).join(' ').toStdString();
        EXPECT_TRUE(v->LED->Value());
    }
    v->mnuSample_Click();
    EXPECT_TRUE(allEmpty(boxes(v)));
    EXPECT_FALSE(v->LED->Value());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(AnglesAccRateE2E, RowsInTheTrimmedValueText)
{
    control(Control);
    shared().AccelGainScale = shared().GyroGainScale = 2000;
    AnglesAccRate* v = view;
    const QString path = startSaving(v, "aar.csv");
    const QStringList rows = runRows(v, 0, path);

    const QStringList lines = QString::fromLatin1(viewtest::readFile(path)).split("\r\n");
    EXPECT_EQ(lines.value(3), "AnglesAccRateVector");
    EXPECT_EQ(lines.value(4), "Time(Seconds),Roll,Pitch,Yaw,AccX,AccY,AccZ,AngRateX,AngRateY,AngRateZ,TimerTicks");
    for (const QString& row : rows) {
        EXPECT_EQ(row.section(',', 1), "-180,11.2,360,1.9999,-2,1,2,-2,0,500") << row.toStdString();
        EXPECT_FALSE(row.startsWith(' ')) << row.toStdString();
    }
    EXPECT_TRUE(seam.boxes().isEmpty());
}

} // namespace
