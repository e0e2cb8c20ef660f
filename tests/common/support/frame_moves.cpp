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
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

using orbisk::MDIForm1;
using orbisk::titleBarOption;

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

bool activateByClick(MDIForm1& frame, QWidget* form)
{
    QMdiSubWindow* sub = subWindowOf(frame, form);
    if (!sub) return false;
    // Beside the caption, clear of the buttons at either end.
    const QPoint onTitle(sub->width() / 3, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) / 2);
    QTest::mouseClick(sub, Qt::LeftButton, {}, onTitle);
    return waitUntil([&] { return frame.activeForm() == form; });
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

bool clickCloseButton(QMdiSubWindow* sub)
{
    // The title bar as the child window lays it out: inside its border,
    // the close button there only with the system menu.
    if (!(sub->windowFlags() & Qt::WindowSystemMenuHint)) return false;
    QStyleOptionTitleBar opt = titleBarOption(sub);
    QStyle* style = sub->style();
    const int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &opt, sub) ? 0 : 4;
    opt.rect.adjust(border, border, -border, 0);
    const QRect button = style->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
    if (button.isEmpty()) return false;
    // The pointer comes from inside the window over the button: the title
    // bar's buttons take a press only when hovered, and none while the
    // pointer still means to move the window.
    for (const QPoint at : {sub->rect().center(), button.center()}) {
        QMouseEvent move(QEvent::MouseMove, at, sub->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sub, &move);
    }
    QTest::mouseClick(sub, Qt::LeftButton, {}, button.center());
    return true;
}

} // namespace orbtest
