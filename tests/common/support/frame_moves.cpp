#include "tests/common/support/frame_moves.h"

#include "common/shell/frame.h"
#include "tests/common/support/desktop_env.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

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

} // namespace orbtest
