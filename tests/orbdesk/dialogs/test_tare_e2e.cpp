// Tare and remove tare against the emulator, at the real one-second ticks.
#include "protocol/orbisk_protocol.h"
#include "tests/orbdesk/dialogs/tare_fixture.h"
#include "platform/qt/timer.h"

#include <gtest/gtest.h>

using namespace orbdesk;

using orbtest::SensorLink;
using orbtest::TareWindow;

namespace {

struct Command {
    unsigned char code;
    const char* item;
    const char* twin;
    const char* caption;
    const char* success;
    const char* stop;
    void (TareRuns::*click)();
    bool (TareRuns::*checked)() const;
    orbisk::Timer* TareRuns::*timer;
};

const Command kTare{ORB_CMD_TARE,
                    "mnuTare",
                    "mnuRemove",
                    "Keep Orbisk Stationary!",
                    "Tare Cooordinate System succeeded!",
                    "Tare Cooordinate System stopped by user!",
                    &TareRuns::mnuTare_Click,
                    &TareRuns::tareChecked,
                    &TareRuns::TimerTare};
const Command kRemove{ORB_CMD_REMOVE_TARE,
                      "mnuRemove",
                      "mnuTare",
                      "Removing Tare for Orbisk",
                      "Remove Tare Cooordinate System succeeded!",
                      "Remove Tare Cooordinate System stopped by user!",
                      &TareRuns::mnuRemove_Click,
                      &TareRuns::removeChecked,
                      &TareRuns::TimerRemove};

// The command byte and the three confirmation bytes.
QByteArray request(unsigned char code)
{
    const unsigned char r[] = {code, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2};
    return QByteArray(reinterpret_cast<const char*>(r), 4);
}

// The requests the emulator received after the first `before`, once count of
// them are there (or after a while).
QList<QByteArray> requestsAfter(const SensorLink& link, int before, int count)
{
    orbtest::waitUntil([&] { return link.requests().size() >= before + count; }, 5000);
    return link.requests().mid(before);
}

// The run of the command is over: no check mark, every item enabled, no
// Progress window, the timer off and the port closed.
void expectIdle(const TareWindow& main, const Command& c)
{
    const TareRuns& runs = *main.runs;
    EXPECT_FALSE((runs.*c.checked)());
    EXPECT_FALSE(main.items[c.item]->isChecked());
    EXPECT_TRUE(main.disabledNow().isEmpty());
    EXPECT_EQ(runs.progress(), nullptr);
    EXPECT_FALSE((runs.*c.timer)->Enabled());
    EXPECT_FALSE(main.port->PortOpen());
}

} // namespace

TEST(TareE2E, ALateReplyEndsTheRunWithSuccessAndEveryItemEnabledAgain)
{
    SensorLink link;
    ASSERT_TRUE(link.start({"--fault", "late@0x0F", "--fault", "late@0x11", "--late-ms", "2500"}))
        << link.sim.error();
    TareWindow main;
    TareRuns& runs = *main.runs;
    // Remove tare first: a tare run after it shows the frame's own caption again.
    for (const Command* c : {&kRemove, &kTare}) {
        SCOPED_TRACE(c->item);
        link.seam.clear();
        const int before = link.requests().size();
        (runs.*c->click)();

        EXPECT_EQ(requestsAfter(link, before, 2), (QList<QByteArray>{orbtest::polledModeWrite(), request(c->code)}));
        EXPECT_TRUE((runs.*c->checked)());
        EXPECT_TRUE(main.items[c->item]->isChecked());
        EXPECT_EQ(main.disabledNow(), orbtest::disabledDuringRun(c->twin));
        ASSERT_NE(runs.progress(), nullptr);
        EXPECT_TRUE(runs.progress()->isVisible());
        EXPECT_EQ(runs.progress()->windowTitle(), "Progress");
        EXPECT_EQ(runs.progress()->fraPB->title(), c->caption);
        EXPECT_EQ(runs.progress()->PBar->minimum(), 0);
        EXPECT_EQ(runs.progress()->PBar->maximum(), 11);
        EXPECT_EQ(runs.progress()->PBar->value(), 0);
        EXPECT_TRUE((runs.*c->timer)->Enabled());
        EXPECT_EQ((runs.*c->timer)->Interval(), 1000);
        EXPECT_TRUE(main.port->PortOpen());

        // The ticks before the reply (it comes after 2.5 s) find nothing and
        // step the bar; the tick after it ends the run.
        int stepped = 0;
        QObject::connect(runs.progress()->PBar, &QProgressBar::valueChanged, [&](int v) { stepped = v; });
        ASSERT_TRUE(orbtest::waitUntil([&] { return !link.seam.boxes().isEmpty(); }, 15000));
        EXPECT_GE(stepped, 1);
        EXPECT_EQ(link.seam.prompts(), QStringList{c->success});
        EXPECT_EQ(link.seam.boxes()[0].title, "Orbisk");
        EXPECT_EQ(link.seam.boxes()[0].buttons, orbisk::MsgBoxButtons::OKOnly);
        expectIdle(main, *c);
    }
    EXPECT_EQ(main.switches, 2);
    EXPECT_TRUE(link.errorLog().isEmpty());
}

TEST(TareE2E, ASecondClickStopsTheRunAfterThePolledModeWrite)
{
    SensorLink link;
    ASSERT_TRUE(link.start({"--fault", "none@0x0F", "--fault", "none@0x11"})) << link.sim.error();
    TareWindow main;
    TareRuns& runs = *main.runs;
    for (const Command* c : {&kTare, &kRemove}) {
        SCOPED_TRACE(c->item);
        link.seam.clear();
        const int before = link.requests().size();
        (runs.*c->click)();
        ASSERT_TRUE(orbtest::waitUntil([&] { return runs.progress() && runs.progress()->PBar->value() == 1; }, 10000));
        (runs.*c->click)();

        EXPECT_EQ(requestsAfter(link, before, 3),
                  (QList<QByteArray>{orbtest::polledModeWrite(), request(c->code), orbtest::polledModeWrite()}));
        EXPECT_EQ(link.seam.prompts(), QStringList{c->stop});
        expectIdle(main, *c);
        orbtest::runEventLoop(1200);
        EXPECT_EQ(link.seam.boxes().size(), 1);
    }
    EXPECT_TRUE(link.errorLog().isEmpty());
}
