/*
 * Hosts a Main form in an MDIForm1 frame for the config-window tests and replays the focus moves
 * that make a framed window lose and regain activation. The constructor registers the config
 * windows, enables the Tools menu and shows the frame with Main inside; open() then triggers a
 * menu action by object name and asks Main for the window it made.
 */
#include "tests/desktop/config/framed_windows.h"

#include "desktop/config/eeprommap/register_config.h"
#include "desktop/shell/main/main_window.h"
#include "tests/desktop/dialogs/sensor_link.h"
#include "tests/desktop/support/desktop_env.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace orbtest {

namespace {

QMdiSubWindow* subWindowOf(MDIForm1& frame, QWidget* form)
{
    for (QMdiSubWindow* s : frame.mdiArea()->subWindowList())
        if (s->widget() == form) return s;
    return nullptr;
}

} // namespace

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
    // The action opens its window from its handler; the short event loop lets that settle before
    // Main is asked for it.
    action->trigger();
    runEventLoop(20);
    return main->openWindow(item);
}

void FramedWindows::returnFromMain(QWidget* form)
{
    orbtest::returnFromMain(frame, main, form);
}

void returnFromMain(MDIForm1& frame, QWidget* main, QWidget* form)
{
    QMdiSubWindow* mainSub = subWindowOf(frame, main);
    QMdiSubWindow* own = subWindowOf(frame, form);
    // Nothing happens unless both are framed; activating main's sub-window and then the form's
    // makes the form lose and regain activation.
    if (!mainSub || !own) return;
    frame.mdiArea()->setActiveSubWindow(mainSub);
    frame.mdiArea()->setActiveSubWindow(own);
    runEventLoop(20);
}

int requestCount(const SensorLink& link, unsigned cmd)
{
    int n = 0;
    for (const QByteArray& r : link.requests())
        if (!r.isEmpty() && quint8(r[0]) == cmd) ++n;
    return n;
}

void FramedWindows::boxOpensAndCloses()
{
    orbtest::boxOpensAndCloses(frame);
}

void boxOpensAndCloses(MDIForm1& frame)
{
    QDialog box;
    box.setAttribute(Qt::WA_ShowWithoutActivating);
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::setActiveWindow(&frame);
    QMdiSubWindow* own = frame.mdiArea()->activeSubWindow();
    frame.mdiArea()->setActiveSubWindow(nullptr);
    frame.mdiArea()->setActiveSubWindow(own);
    runEventLoop(20);
}

} // namespace orbtest
