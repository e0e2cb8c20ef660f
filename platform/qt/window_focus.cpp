/*
 * Remembers, while a modal box is shown, which child window of a multiple-document area was active
 * and where the focus sat inside it, and restores both when the box closes. The constructor
 * records into a heap Kept of QPointers, which turn null if a widget is destroyed meanwhile, and
 * the destructor reactivates the child and picks a focus for it. A module counter tells whether
 * any keeper lives, so keepers may nest.
 */
#include "platform/qt/window_focus.h"

#include "platform/qt/seam.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace orbisk {

QWidget* firstTabControl(QWidget* window)
{
    // Walks the focus chain from the window until it wraps back to it; isEnabledTo excludes a
    // control inside a disabled parent.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabled() && w->isEnabledTo(window) &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

struct ActiveChildKeeper::Kept {
    QPointer<QMdiArea> area;
    QPointer<QMdiSubWindow> child;
    QPointer<QWidget> focus;
};

namespace {
int keeping = 0;
} // namespace

bool keepingActiveChild()
{
    return keeping > 0;
}

ActiveChildKeeper::ActiveChildKeeper() : kept_(new Kept)
{
    ++keeping;
    if (!qApp) return;
    // The active window's area; when the program is not the active one (the
    // user is in another application), the area of a visible window.
    QList<QWidget*> windows;
    if (QWidget* active = QApplication::activeWindow()) windows << active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !windows.contains(w)) windows << w;
    for (QWidget* window : windows) {
        for (QMdiArea* area : window->findChildren<QMdiArea*>()) {
            QMdiSubWindow* child = area->activeSubWindow();
            if (!child) continue;
            kept_->area = area;
            kept_->child = child;
            QWidget* focus = window->focusWidget();
            if (focus && child->isAncestorOf(focus)) kept_->focus = focus;
            return;
        }
    }
}

ActiveChildKeeper::~ActiveChildKeeper()
{
    // The pointers are copied before Kept is deleted, and the counter drops before any early
    // return.
    const Kept k = *kept_;
    delete kept_;
    --keeping;
    if (!k.area || !k.child || !k.child->isVisible() || programEnded()) return;
    if (k.area->activeSubWindow() != k.child) k.area->setActiveSubWindow(k.child);
    // The window's focus widget is what the window system's activation goes
    // back to.
    QWidget* focus = k.child->window()->focusWidget();
    // Focus already inside the child is where activation goes back to, so nothing more is needed.
    if (focus && k.child->isAncestorOf(focus)) return;
    if (k.focus && k.focus->isVisible() && k.focus->isEnabled()) {
        k.focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* first = k.child->widget() ? firstTabControl(k.child->widget()) : nullptr;
    if (first) first->setFocus(Qt::OtherFocusReason);
    else k.child->setFocus(Qt::OtherFocusReason);
}

} // namespace orbisk
