/*
 * Checks how each window sits in the frame as a user would see it, returning one text line for
 * each fault found. laidOut picks the visible labels, controls and group boxes that the window's
 * layout places, leaving out the inner parts of composite controls. The overlap, size and caption
 * checks all measure that list in window coordinates. captionsOf pairs each label with its nearest
 * aligned control as the window opens, and captionGapFaults judges those pairs again after the
 * window is maximised. WindowsInFrame opens each item's window through the given callback, runs
 * the checks on it and closes it before opening the next.
 */
#include "tests/common/support/window_fit.h"

#include "common/shell/frame.h"
#include "platform/qt/seam.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

using orbisk::CaptionSpace;
using orbisk::MDIForm1;
using orbisk::captionSpace;
using orbisk::formMenuBar;

namespace orbtest {

namespace {

QString name(const QWidget* w)
{
    // Builds a readable name for fault text from the class, the object name and up to 40
    // characters of visible text, e.g. QLabel labelPort "Port:".
    const QString n = w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName();
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
    text = text.left(40);
    return QStringLiteral("%1 %2%3").arg(QLatin1String(w->metaObject()->className()), n,
                                          text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

QString rectText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Widgets a user reads or works: they must neither overlap nor be squeezed.
bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           w->inherits("CWButton") || w->inherits("CWGraph") || w->inherits("CWKnob") ||
           w->inherits("CWSlide") || w->inherits("Air");
}

// A part of a control (the line edit of a spin box, the dial of a knob)
// belongs to the control, not to the window's layout.
bool isPartOfControl(const QWidget* w, const QWidget* window)
{
    // The walk stops at the window, so only controls inside it count. For example, the line edit
    // inside a spin box finds the spin box and is therefore skipped.
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p)) return true;
    return false;
}

// The size the layout must give a widget for its contents to show whole.
QSize neededSize(const QWidget* w)
{
    // Starts from the layout hint and lets an explicit minimum override it per dimension. A
    // dimension whose policy is Ignored may be shrunk to nothing by the layout, so it needs 0. For
    // example, a hint of 80x20 with a minimum of 100x0 gives 100x20. The result is capped at the
    // maximum size, so a widget never needs more than it is allowed to have.
    QSize need = w->minimumSizeHint();
    const QSize set = w->minimumSize();
    if (set.width() > 0) need.setWidth(set.width());
    if (set.height() > 0) need.setHeight(set.height());
    if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) need.setWidth(0);
    if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored) need.setHeight(0);
    return need.expandedTo(QSize(0, 0)).boundedTo(w->maximumSize());
}

// The labels, controls and group boxes the window's layout places.
QList<QWidget*> laidOut(QWidget* window)
{
    QList<QWidget*> items;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Hidden widgets and separate windows such as dialogs take no room in this window's
        // layout.
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        if (!isControl(w) && !qobject_cast<QGroupBox*>(w)) continue;
        if (isPartOfControl(w, window)) continue;
        items << w;
    }
    return items;
}

QRect rectIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Where a label's text is drawn: a label stretched by its layout keeps its
// text where its alignment puts it, which is what a user sees.
QRect textRect(const QLabel* l, const QWidget* window)
{
    // Measures only the box the characters fill inside the contents less the margin, so a label
    // stretched wide reports where its text really is. Rich text is reduced to plain text first so
    // that its tags add no width.
    const int m = l->margin();
    const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
    QString text = l->text();
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // visualAlignment turns leading and trailing alignment into left and right for the layout
    // direction, as the label paints it.
    const int flags = int(QStyle::visualAlignment(l->layoutDirection(), l->alignment())) | Qt::TextShowMnemonic |
                      (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    return QFontMetrics(l->font()).boundingRect(room, flags, text).translated(l->mapTo(window, QPoint(0, 0)));
}

// The empty space between two rectangles, 0 when they touch or overlap.
int gapBetween(const QRect& a, const QRect& b)
{
    // right() is left()+width()-1, hence the -1, so rectangles sharing an edge give 0. For
    // example, a spanning x 0..9 and b starting at x 15 give dx = 15-9-1 = 5. When both dx and dy
    // are set the result is the diagonal: dx 3 and dy 4 give 5.
    const int dx = qMax(0, qMax(a.left() - b.right() - 1, b.left() - a.right() - 1));
    const int dy = qMax(0, qMax(a.top() - b.bottom() - 1, b.top() - a.bottom() - 1));
    return int(std::lround(std::hypot(dx, dy)));
}

// The group a widget sits in: its nearest group box, or the window.
QWidget* groupOf(const QWidget* w, QWidget* window)
{
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p)) return p;
    return window;
}

// What a caption can caption: the controls of its own group, not labels.
QList<QWidget*> controlsBeside(const QLabel* label, QWidget* window)
{
    QList<QWidget*> out;
    QWidget* group = groupOf(label, window);
    // Other labels and group boxes are left out, so a label can only caption a control of its own
    // group.
    for (QWidget* w : laidOut(window))
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QGroupBox*>(w) && groupOf(w, window) == group) out << w;
    return out;
}

bool inRowOrColumn(const QRect& a, const QRect& b)
{
    // Bounds are inclusive, so rectangles that share even one pixel row count as a row, and one
    // shared pixel column counts as a column.
    const bool row = a.top() <= b.bottom() && b.top() <= a.bottom();
    const bool column = a.left() <= b.right() && b.left() <= a.right();
    return row || column;
}

// The control nearest a rectangle, but `except`, and its distance; with
// `aligned`, only those in its row or column.
std::pair<QWidget*, int> nearest(const QRect& r, const QList<QWidget*>& controls, const QWidget* window,
                                 const QWidget* except = nullptr, bool aligned = false)
{
    // The search starts at the largest int so that any control beats it. With no candidate the
    // result is nullptr and that maximum. On a tie the control earlier in the list stays, since
    // only a strictly smaller gap replaces it.
    std::pair<QWidget*, int> best{nullptr, std::numeric_limits<int>::max()};
    for (QWidget* c : controls) {
        if (c == except) continue;
        const QRect at = rectIn(c, window);
        if (aligned && !inRowOrColumn(r, at)) continue;
        const int gap = gapBetween(r, at);
        if (gap < best.second) best = {c, gap};
    }
    return best;
}

} // namespace

QList<Caption> captionsOf(QWidget* window)
{
    QList<Caption> out;
    for (QWidget* w : laidOut(window)) {
        auto* label = qobject_cast<QLabel*>(w);
        // Blank labels caption nothing. A label with no control of its group in line with its text
        // gets no Caption.
        if (!label || label->text().trimmed().isEmpty()) continue;
        const auto own = nearest(textRect(label, window), controlsBeside(label, window), window, nullptr, true);
        if (own.first) out << Caption{label, own.first, own.second};
    }
    return out;
}

QStringList captionGapFaults(QWidget* window, const QList<Caption>& opened)
{
    // Layouts round their shares of the extra space.
    const int slack = 4;
    QStringList faults;
    for (const Caption& c : opened) {
        if (!c.label->isVisibleTo(window) || !c.own->isVisibleTo(window)) continue;
        const QList<QWidget*> controls = controlsBeside(c.label, window);
        const QRect text = textRect(c.label, window);
        const QRect own = rectIn(c.own, window);
        const int gap = gapBetween(text, own);
        // A caption that moved no more than the slack beyond its opening gap passes without
        // further checks.
        if (gap <= c.gap + slack) continue;
        // other is the nearest control to the text other than its own. neighbour is the nearest
        // control to the captioned control, which stands for the spacing of the row or column. The
        // first fault is a text now at least as close to another control as to its own. The second
        // is a gap grown past that spacing plus slack: an opening gap of 6, a gap of 30 now and a
        // neighbour 10 px away give 30 > 14, which is reported.
        const auto other = nearest(text, controls, window, c.own);
        const auto neighbour = nearest(own, controls, window, c.own);
        if (other.first && other.second <= gap)
            faults << QStringLiteral("%1 at %2 is %3 px from %4, no farther than from its own %5 (%6 px)")
                          .arg(name(c.label), rectText(text)).arg(other.second)
                          .arg(name(other.first), name(c.own)).arg(gap);
        else if (gap > (neighbour.first ? neighbour.second : 0) + slack)
            faults << QStringLiteral("%1 at %2 is %3 px from its %4 %5 (%6 px where the window opened, "
                                     "%7 px between that and its next control)")
                          .arg(name(c.label), rectText(text)).arg(gap).arg(name(c.own), rectText(own))
                          .arg(c.gap).arg(neighbour.first ? neighbour.second : 0);
    }
    return faults;
}

QWidget* firstTabControl(QWidget* window)
{
    // Follows the focus chain from the window and skips widgets outside it, hidden or disabled. A
    // widget with a focus proxy is passed over because its focus goes to the proxy. Reaching the
    // window again ends the walk with nullptr.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !w->isVisibleTo(window) || !w->isEnabled()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) return w;
    }
    return nullptr;
}

QStringList fitFaults(MDIForm1& frame, QWidget* form)
{
    QStringList faults;
    QMdiArea* area = frame.mdiArea();
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (!sub) return {QStringLiteral("not a child window of the frame")};
    // Both the child window's geometry and the first control's mapped rectangle below are compared
    // with this viewport rectangle.
    const QRect client = area->viewport()->rect();
    if (!client.contains(sub->geometry()))
        faults << QStringLiteral("window %1 outside the client area %2")
                      .arg(rectText(sub->geometry()), rectText(client));
    // Any scroll is a fault because scrolling can bring into view a window that lay outside the
    // area when it opened.
    if (area->horizontalScrollBar()->value() != area->horizontalScrollBar()->minimum() ||
        area->verticalScrollBar()->value() != area->verticalScrollBar()->minimum())
        faults << QStringLiteral("the client area is scrolled");
    // In each dimension the window cannot shrink below the larger of its layout hint and its
    // explicit minimum.
    const QSize minimum = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    if (minimum.width() > client.width() || minimum.height() > client.height())
        faults << QStringLiteral("the window needs %1x%2, the client area is %3x%4")
                      .arg(minimum.width()).arg(minimum.height()).arg(client.width()).arg(client.height());
    if (QWidget* first = firstTabControl(form)) {
        const QRect seen(first->mapTo(area->viewport(), QPoint(0, 0)), first->size());
        if (!client.contains(seen))
            faults << QStringLiteral("first control %1 at %2 out of view").arg(name(first), rectText(seen));
    }
    return faults;
}

QStringList captionFaults(QMdiSubWindow* sub)
{
    const CaptionSpace caption = captionSpace(sub);
    if (caption.needed > caption.place)
        return {QStringLiteral("caption \"%1\" needs %2 px, its place is %3 px")
                    .arg(sub->windowTitle()).arg(caption.needed).arg(caption.place)};
    return {};
}

QStringList sizeFaults(MDIForm1& frame, QMdiSubWindow* sub)
{
    QStringList faults;
    // Both the sub-window around the form and the form itself are measured, since either could be
    // held below its layout's minimum.
    for (QWidget* w : {static_cast<QWidget*>(sub), sub->widget()}) {
        const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
        if (w->width() < minimum.width() || w->height() < minimum.height())
            faults << QStringLiteral("%1 is %2x%3, its layout's minimum is %4x%5")
                          .arg(name(w)).arg(w->width()).arg(w->height()).arg(minimum.width()).arg(minimum.height());
    }
    // The wanted size is capped by the client area, so a window whose content asks for more only
    // has to fill the area.
    const QSize wanted = sub->sizeHint().boundedTo(frame.mdiArea()->viewport()->size());
    if (sub->width() < wanted.width() || sub->height() < wanted.height())
        faults << QStringLiteral("the window is %1x%2, its content needs %3x%4")
                      .arg(sub->width()).arg(sub->height()).arg(wanted.width()).arg(wanted.height());
    return faults;
}

QStringList overlapFaults(QWidget* window)
{
    QStringList faults;
    const QList<QWidget*> items = laidOut(window);
    for (QWidget* w : items) {
        // Group boxes skip only the size check; they still take part in the overlap test below.
        if (qobject_cast<QGroupBox*>(w)) continue;
        const QSize need = neededSize(w);
        if (w->width() < need.width() || w->height() < need.height())
            faults << QStringLiteral("%1 is %2x%3, needs %4x%5")
                          .arg(name(w)).arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
    }
    for (int i = 0; i < items.size(); ++i) {
        const QRect a(items[i]->mapTo(window, QPoint(0, 0)), items[i]->size());
        for (int j = i + 1; j < items.size(); ++j) {
            // A widget inside a group box lies within the box by design, so a pair where one
            // contains the other is skipped. Because j starts after i, each other pair is tested
            // once.
            if (items[i]->isAncestorOf(items[j]) || items[j]->isAncestorOf(items[i])) continue;
            const QRect b(items[j]->mapTo(window, QPoint(0, 0)), items[j]->size());
            if (a.intersects(b))
                faults << QStringLiteral("%1 %2 overlaps %3 %4")
                              .arg(name(items[i]), rectText(a), name(items[j]), rectText(b));
        }
    }
    return faults;
}

namespace {

std::string lines(const QStringList& faults)
{
    // At most twelve faults are printed, followed by a count of the rest, which keeps the output
    // of a badly broken window short.
    const int shown = 12;
    QStringList out = faults.mid(0, shown);
    if (faults.size() > shown) out << QStringLiteral("... and %1 more").arg(faults.size() - shown);
    return out.join(QLatin1Char('\n')).toStdString();
}

std::string nameOf(const QWidget* w)
{
    return w ? w->objectName().toStdString() : std::string("nothing");
}

} // namespace

WindowsInFrame::WindowsInFrame(MDIForm1& frame, QWidget* main, QStringList items, Open open)
    : frame_(frame), main_(main), items_(std::move(items))
{
    // The wrapper calls the given opener, then activates the frame if no window is active, so the
    // later focus and menu checks start from an active frame.
    open_ = [this, open = std::move(open)](const QString& item, const std::function<void(QDialog*)>& onDialog) {
        QWidget* form = open(item, onDialog);
        // The offscreen platform hands the activation back to no window when
        // a modal dialog closes; a window manager gives it to the frame.
        if (!QApplication::activeWindow()) QApplication::setActiveWindow(&frame_);
        return form;
    };
}

void WindowsInFrame::close(QWidget* form)
{
    // The QPointer turns null once the form is destroyed, and the wait below ends only then.
    QPointer<QWidget> gone = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) sub->close();
    ASSERT_TRUE(waitUntil([&] { return gone.isNull(); })) << nameOf(form) << " did not close";
    QApplication::setActiveWindow(&frame_);
}

void WindowsInFrame::checkEveryWindowFits()
{
    // The main window opened with the program, before the frame was shown.
    checkWindow(main_);
    const QRect client = frame_.mdiArea()->viewport()->rect();
    for (const QString& item : items_) {
        SCOPED_TRACE(item.toStdString());
        QStringList dialogFaults;
        // The handler runs while the modal dialog is open. Twenty milliseconds of events let the
        // dialog lay itself out before it is measured.
        QWidget* form = open_(item, [&](QDialog* d) {
            runEventLoop(20);
            if (d->width() > client.width() || d->height() > client.height())
                dialogFaults << QStringLiteral("dialog %1 is %2x%3, larger than the client area")
                                    .arg(d->objectName()).arg(d->width()).arg(d->height());
            dialogFaults << overlapFaults(d);
        });
        EXPECT_TRUE(dialogFaults.isEmpty()) << lines(dialogFaults);
        // An item that opened no child window has only its dialogs checked.
        if (!form) continue;
        checkWindow(form);
        close(form);
    }
}

void WindowsInFrame::checkWindow(QWidget* form)
{
    SCOPED_TRACE(nameOf(form));
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(sub) << nameOf(form);
    // The message after each EXPECT is evaluated only when the check fails, so a check runs a
    // second time only to print its faults.
    EXPECT_TRUE(fitFaults(frame_, form).isEmpty()) << lines(fitFaults(frame_, form));
    EXPECT_TRUE(sizeFaults(frame_, sub).isEmpty()) << lines(sizeFaults(frame_, sub));
    EXPECT_TRUE(captionFaults(sub).isEmpty()) << lines(captionFaults(sub));
    EXPECT_TRUE(overlapFaults(form).isEmpty()) << lines(overlapFaults(form));

    // Captions are recorded before maximising so that the opening layout's gaps serve as the
    // reference.
    const QList<Caption> captions = captionsOf(form);
    sub->showMaximized();
    runEventLoop(20);
    EXPECT_TRUE(overlapFaults(form).isEmpty()) << "maximised:\n" << lines(overlapFaults(form));
    EXPECT_TRUE(captionGapFaults(form, captions).isEmpty()) << "maximised:\n" << lines(captionGapFaults(form, captions));
    // Restoring and running events leaves the window at its opening size for whatever comes after.
    sub->showNormal();
    runEventLoop(20);
}

void WindowsInFrame::checkFocusAndTab()
{
    for (const QString& item : items_) {
        SCOPED_TRACE(item.toStdString());
        QWidget* form = open_(item, {});
        if (!form) continue;
        // A window that reads first has its controls enabled when it is done.
        ASSERT_TRUE(waitUntil([&] { return firstTabControl(form) != nullptr; }, 10000));
        ASSERT_TRUE(waitUntil([&] { return form->isAncestorOf(QApplication::focusWidget()); }))
            << "active window: " << nameOf(QApplication::activeWindow()) << ", focus on "
            << nameOf(QApplication::focusWidget());
        QWidget* first = QApplication::focusWidget();
        EXPECT_EQ(first, firstTabControl(form)) << "focus on " << nameOf(first);
        // Once round the chain: every Tab stays in the window.
        for (int i = 0; i < 300; ++i) {
            // The loop ends when focus returns to the first control. The limit of 300 Tabs bounds
            // a chain that never comes back.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            ASSERT_TRUE(form->isAncestorOf(now)) << "Tab " << i + 1 << " went to " << nameOf(now);
            if (now == first) break;
        }
        EXPECT_EQ(frame_.activeForm(), form);
        close(form);
    }
}

void WindowsInFrame::expectActiveWithItsMenus(QWidget* form)
{
    // Waits for the frame to be active again, then lets pending events run before the active form,
    // the frame's menu bar and the focus are compared with the form.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &frame_; }));
    runEventLoop(20);
    EXPECT_EQ(frame_.activeForm(), form) << "active: " << nameOf(frame_.activeForm());
    EXPECT_EQ(frame_.menuBar()->actions(), formMenuBar(form)->actions());
    EXPECT_TRUE(form->isAncestorOf(QApplication::focusWidget()))
        << "focus on " << nameOf(QApplication::focusWidget());
}

void WindowsInFrame::checkActiveAfterABox(ScriptedSeam& seam)
{
    const bool real = seam.realBoxes;
    // realBoxes is switched on so the timer's box is really shown, and it is set back to the saved
    // value after the loop.
    seam.realBoxes = true;
    for (const QString& item : items_) {
        SCOPED_TRACE(item.toStdString());
        QWidget* form = open_(item, {});
        if (!form) continue;
        ASSERT_TRUE(waitUntil([&] { return firstTabControl(form) != nullptr; }, 10000));
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &frame_; }));
        const int before = seam.boxes().size();
        // The box is raised from a zero-delay timer owned by the form, so it runs from the event
        // loop after the form is open. It is dropped if the form is destroyed first.
        QTimer::singleShot(0, form, [] { orbisk::MsgBox(QStringLiteral("A box from a timer")); });
        ASSERT_TRUE(waitUntil([&] { return seam.boxes().size() > before; }));
        expectActiveWithItsMenus(form);
        close(form);
    }
    seam.realBoxes = real;
}

} // namespace orbtest
