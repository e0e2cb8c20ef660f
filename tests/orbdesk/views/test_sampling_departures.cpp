// The skeleton's departures, through a bare single-mode view that takes them
// all: a request byte other than the echo (as on the RS-485 line), no
// indicator, no elapsed time, no save gate, a closed port passed over; and
// the hooks around start and receive.
#include "common/replies/reply_kinds.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/sampling_view.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

using namespace orbdesk;

using orbisk::shared;
using namespace orbisk::panels;
using viewtest::reply;

namespace {

constexpr quint8 Request = 0xE1;   // code 0x0E for node 1
constexpr quint8 Echo = 0x0E;

class Bare : public SamplingView {
public:
    static SamplingViewParams bareParams()
    {
        SamplingViewParams p;
        p.name = "Bare";
        p.caption = "Bare";
        SamplingViewParams::Mode m;
        m.caption = "&Sample";
        m.request = QByteArray(1, char(Request));
        m.echo = Echo;
        m.replyLength = 11;
        m.decode = orbisk::replies::replyKind(orbisk::replies::Kind::Angles).decode;
        p.modes = {m};
        p.indicator = false;
        p.elapsedTime = false;
        p.saveGate = false;
        p.passOverPortNotOpen = true;
        return p;
    }
    Bare() : SamplingView(bareParams()) { setDisplayInterval(0); }

    QStringList calls;
    QList<double> shownRoll;

protected:
    void captureDisplay(const Reply& reply) override { roll_ = reply.decoded.values[0]; }
    void updateDisplay(int) override { shownRoll << roll_; }
    void resetDisplays(int) override { calls << "reset"; }
    void startBegins(int) override { calls << "startBegins"; }
    void startSends(int) override { calls << "startSends"; }
    void replyRead(int, const QByteArray& read) override { calls << QString("read %1").arg(read.size()); }
    void receiveFails(int) override { calls << "receiveFails"; }

private:
    double roll_ = 0;
};

class Departures : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        ASSERT_TRUE(pty.ok());
        shared().CurrentCommPort = 1;
        shared().CurrentCommSettings = "38400,n,8,1";
        view = new Bare;
    }
    void TearDown() override { delete view.data(); }
    QByteArray exchange(const QByteArray& r) { return viewtest::exchange(pty, r); }
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::PtyPort pty{env.portsDir(), 1};
    QPointer<Bare> view;
};

TEST_F(Departures, SingleModeWithoutIndicatorElapsedTimeOrSaveGate)
{
    QStringList items;
    for (QAction* a : view->mnuData->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, QStringList({"&Sample", "-", "&Return"}));
    EXPECT_EQ(view->mnuSave, nullptr);
    EXPECT_EQ(view->LED, nullptr);
    EXPECT_EQ(view->MSComm2, nullptr);
    ASSERT_NE(view->TimerSampling, nullptr);
    EXPECT_THROW(view->controls(1), std::out_of_range);

    shared().WriteIntervalTicks = 60000;   // a gate would hold every reply back

    view->mnuSample_Click();
    EXPECT_EQ(view->calls, QStringList({"startBegins", "startSends"}));
    EXPECT_EQ(pty.receive(1000), QByteArray(1, char(Request)));
    EXPECT_EQ(view->MSComm1->RThreshold(), 11);

    // The echo, not the request byte, marks an accepted reply.
    EXPECT_EQ(exchange(reply(Echo, {0x8000, 0, 0}, 5)), QByteArray(1, char(Request)));
    EXPECT_EQ(exchange(reply(Echo, {0x0800, 0, 0}, 6)), QByteArray(1, char(Request)));
    EXPECT_EQ(view->shownRoll, (QList<double>{-180, 11.2}));
    EXPECT_EQ(exchange(reply(Request, {0x0800, 0, 0}, 7)), QByteArray(1, char(Request)));
    EXPECT_EQ(view->shownRoll.size(), 2);

    view->mnuSample_Click();
    EXPECT_TRUE(view->calls.contains("reset"));
    EXPECT_FALSE(view->MSComm1->PortOpen());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(Departures, ClosedPortPassedOverOtherFailuresReportedOnce)
{
    // An event still pending after the stop: nothing reported, nothing sent.
    view->loop().setLastReplyTime(QDateTime());
    view->MSComm1_OnComm();
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_TRUE(view->loop().lastReplyTime().isValid());
    EXPECT_FALSE(view->calls.contains("receiveFails"));

    // An event that finds nothing waiting is a failure of the step.
    view->mnuSample_Click();
    ASSERT_EQ(pty.receive(1000), QByteArray(1, char(Request)));
    view->MSComm1_OnComm();
    view->MSComm1_OnComm();
    EXPECT_EQ(view->calls.count("receiveFails"), 2);
    ASSERT_EQ(seam.boxes().size(), 1);   // once until the sensor answers
    EXPECT_TRUE(env.errorLog().contains("Source: MSComm1_OnComm\r\n"));
    view->mnuSample_Click();
}

} // namespace
