/*
 * Sets up a frame holding a main window with the configuration windows registered and Tools
 * enabled, and makes the frame active. Windows open by triggering the named Tools action; the
 * activation moves go to the shared frame helpers.
 */
#include "tests/orbdesk/config/framed_windows.h"

#include "orbdesk/config/register_config.h"
#include "orbdesk/shell/main/main_window.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/frame_moves.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

using namespace orbdesk;

namespace orbtest {

FramedWindows::FramedWindows() : main(new Main)
{
    registerConfigWindows(*main);
    main->mnuTools->setEnabled(true);
    frame.showForm(main);
    frame.show();
    QApplication::setActiveWindow(&frame);
}

FramedWindows::~FramedWindows() = default;

QWidget* FramedWindows::open(const QString& item)
{
    QAction* action = main->findChild<QAction*>(item);
    if (!action) return nullptr;
    action->trigger();
    // Triggering only queues the opening; 20 ms of event loop let the window be created before
    // openWindow looks it up. An unknown item name gives null without triggering anything.
    runEventLoop(20);
    return main->openWindow(item);
}

void FramedWindows::returnFromMain(QWidget* form)
{
    orbtest::returnFromMain(frame, main, form);
}

void FramedWindows::boxOpensAndCloses()
{
    orbtest::boxOpensAndCloses(frame);
}

} // namespace orbtest
