// The views behind the main window's items: the Display views and Tools >
// Set Data Acquisition Sampling Rate.
#include "platform/controls/cwnumedit.h"
#include "tests/common/support/desktop_env.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "tests/common/support/pty_port.h"
#include "orbdesk/views/register_views.h"
#include "tests/common/support/scripted_seam.h"
#include "orbdesk/shell/writerate/set_write_rate.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/angles.h"
#include "orbdesk/views/angles_acc_rate.h"
#include "orbdesk/views/quat_vec.h"
#include "orbdesk/views/matrices.h"
#include "orbdesk/views/quaternions.h"
#include "orbdesk/views/sensor_bits.h"
#include "orbdesk/views/ac_instruments.h"
#include "orbdesk/views/self_test.h"
#include "orbdesk/views/vectors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

using orbisk::MDIForm1;
using namespace orbdesk;

using orbisk::shared;

namespace {

// The fixture shows a main window inside the frame with the view windows registered and a
// pseudo-terminal on port 1, so each test can trigger menu items and read what the program writes
// to the port.
class ViewWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        ASSERT_TRUE(pty.ok());
        // Port 1 matches the number pty is created with, so the program's writes reach pty.
        shared().CurrentCommPort = 1;
        shared().CurrentCommSettings = "38400,n,8,1";
        main = new Main;
        frame.showForm(main);
        registerViewWindows(*main);
        main->mnuTools->setEnabled(true);
        main->mnuDisplay->setEnabled(true);
    }

    // env is declared before pty because members are built in declaration order and pty needs
    // env.portsDir().
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::PtyPort pty{env.portsDir(), 1};
    MDIForm1 frame;
    Main* main = nullptr;
};

TEST_F(ViewWindows, DisplayVectorsOpensOneViewAfterThePolledModeSwitch)
{
    main->mnuVectors->trigger();
    // openWindow finds the window by the name of the menu item that opened it; the cast gives null
    // unless that window is a Vectors.
    auto* v = qobject_cast<Vectors*>(main->openWindow("mnuVectors"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(frame.activeForm(), v);
    EXPECT_EQ(pty.receive(500).left(1), QByteArray("\x29"));   // the polled-mode write

    // A second trigger brings back the same Vectors window instead of opening another, yet the
    // polled-mode write still goes out again.
    main->mnuVectors->trigger();
    EXPECT_EQ(main->openWindow("mnuVectors"), v);
    EXPECT_EQ(frame.findForm<Vectors>(), v);
    EXPECT_EQ(pty.receive(500).left(1), QByteArray("\x29"));
    // Neither trigger may have raised a message box.
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(ViewWindows, DisplayItemsOpenTheirViews)
{
    const struct {
        const char* item;
        const char* view;
        const char* title;
    } cases[] = {{"mnuAngles", "Angles", "Euler Angles"},
                 {"mnuAnglesAccRate", "AnglesAccRate", "Euler Angles, Accelerometer and Rate Vectors"},
                 {"mnuQuatVec", "QuatVec", "Quaternions and Vectors"},
                 {"mnuSensorBits", "SensorBits", "SensorBits"},
                 {"mnuQuaternions", "Quaternions", "Quaternions"},
                 {"mnuMatrices", "Matrices", "Orientation Matrix"}};
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the item name to every failure inside this pass of the loop.
        SCOPED_TRACE(c.item);
        main->item(c.item)->trigger();
        QWidget* v = main->openWindow(c.item);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->objectName(), c.view);
        EXPECT_EQ(v->windowTitle(), c.title);
        EXPECT_EQ(frame.activeForm(), v);
        EXPECT_EQ(pty.receive(500).left(1), QByteArray("\x29"));   // the polled-mode write
    }
    // After the loop all six windows are still open, each of its own class, each found by the item
    // name that opened it.
    EXPECT_NE(qobject_cast<Angles*>(main->openWindow("mnuAngles")), nullptr);
    EXPECT_NE(qobject_cast<AnglesAccRate*>(main->openWindow("mnuAnglesAccRate")), nullptr);
    EXPECT_NE(qobject_cast<QuatVec*>(main->openWindow("mnuQuatVec")), nullptr);
    EXPECT_NE(qobject_cast<SensorBits*>(main->openWindow("mnuSensorBits")), nullptr);
    EXPECT_NE(qobject_cast<Quaternions*>(main->openWindow("mnuQuaternions")), nullptr);
    EXPECT_NE(qobject_cast<Matrices*>(main->openWindow("mnuMatrices")), nullptr);
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(ViewWindows, InstrumentsAndSelfTestOpenOneViewEachAfterTheSwitch)
{
    const struct {
        const char* item;
        const char* caption;
    } items[] = {{"mnuAC", "Aircraft Instruments using Gyro-stabilized Euler Angles"}, {"mnuSelfTest", "Self Test"}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.item);
        main->item(i.item)->trigger();
        QWidget* v = main->openWindow(i.item);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->windowTitle(), i.caption);
        EXPECT_EQ(frame.activeForm(), v);
        EXPECT_EQ(pty.receive(500).left(1), QByteArray("\x29"));
        // Triggering the item again must return the window already open, and the write is sent
        // again.
        main->item(i.item)->trigger();
        EXPECT_EQ(main->openWindow(i.item), v);
        EXPECT_EQ(pty.receive(500).left(1), QByteArray("\x29"));
    }
    EXPECT_NE(qobject_cast<ACInstruments*>(main->openWindow("mnuAC")), nullptr);
    EXPECT_NE(qobject_cast<SelfTest*>(main->openWindow("mnuSelfTest")), nullptr);
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(ViewWindows, ToolsWriteRateOpensTheDialogWithoutTheSwitch)
{
    bool seen = false;
    // trigger() returns only once the modal dialog closes, so this zero-delay timer runs inside
    // the dialog's event loop, picks the visible SetWriteRate among the top-level windows, and
    // fills in and confirms it.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<SetWriteRate*>(w);
            if (!d || !d->isVisible()) continue;
            seen = true;
            d->chkUnrestricted->setChecked(false);
            d->NumEditRate->setValue(10);
            d->cmdOK_Click();
        }
    });
    main->mnuSetWriteRate->trigger();
    EXPECT_TRUE(seen);
    // 10 a second gives 1000 / 10 / 6.5536 = 15.2587890625 ticks.
    EXPECT_DOUBLE_EQ(shared().WriteIntervalTicks, 15.2587890625);
    // Unlike the Display items, this item writes nothing to the port.
    EXPECT_TRUE(pty.receive(100).isEmpty());
}

} // namespace
