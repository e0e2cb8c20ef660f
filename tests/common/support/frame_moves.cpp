#include "tests/common/support/frame_moves.h"

#include "common/shell/frame.h"
#include "tests/common/support/desktop_env.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using orbisk::MDIForm1;

namespace orbtest {

namespace {

QMdiSubWindow* subWindowOf(MDIForm1& frame, QWidget* form)
{
    for (QMdiSubWindow* s : frame.mdiArea()->subWindowList())
        if (s->widget() == form) return s;
    return nullptr;
}

} // namespace

void returnFromMain(MDIForm1& frame, QWidget* main, QWidget* form, int settleMs)
{
    QMdiSubWindow* mainSub = subWindowOf(frame, main);
    QMdiSubWindow* own = subWindowOf(frame, form);
    if (!mainSub || !own) return;
    frame.mdiArea()->setActiveSubWindow(mainSub);
    frame.mdiArea()->setActiveSubWindow(own);
    runEventLoop(settleMs);
}

void boxOpensAndCloses(MDIForm1& frame, int settleMs)
{
    QDialog box;
    box.setAttribute(Qt::WA_ShowWithoutActivating);
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::setActiveWindow(&frame);
    QMdiSubWindow* own = frame.mdiArea()->activeSubWindow();
    frame.mdiArea()->setActiveSubWindow(nullptr);
    frame.mdiArea()->setActiveSubWindow(own);
    runEventLoop(settleMs);
}

bool chooseWithMouse(MDIForm1& frame, QAction* item)
{
    QMenuBar* bar = frame.menuBar();
    QMenu* menu = nullptr;
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->actions().contains(item)) {
            menu = a->menu();
            title = a;
        }
    if (!menu) return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    if (!waitUntil([&] { return menu->isVisible() && !menu->actionGeometry(item).isEmpty(); })) return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    // The offscreen platform's late activation of the popup first; then, as
    // the X server does once the popup is gone, the activation goes from the
    // frame and comes back to it.
    runEventLoop(20);
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&frame);
    return true;
}

} // namespace orbtest
