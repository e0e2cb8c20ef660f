#include "common/shell/form_activation.h"

#include "common/shell/frame.h"
#include "platform/qt/window_focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace orbisk {

namespace {

// Follows which form of the program is active, for every form (the main
// window too), and tells a watched form when it becomes the active one.
class Tracker : public QObject {
public:
    static Tracker& instance()
    {
        static Tracker* t = [] {
            auto* tracker = new Tracker;
            qApp->installEventFilter(tracker);
            return tracker;
        }();
        return *t;
    }

    void add(FormActivation* w) { watches_.insert(w); }
    void remove(FormActivation* w) { watches_.remove(w); }

    void hookArea(QMdiArea* area)
    {
        if (!area || areas_.contains(area)) return;
        areas_.insert(area);
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub) noteActive(sub->widget());
        });
        connect(area, &QObject::destroyed, this, [this, area] { areas_.remove(area); });
    }

    // The area whose child window holds form, or nullptr.
    static QMdiArea* areaOf(QWidget* form)
    {
        for (QWidget* p = form ? form->parentWidget() : nullptr; p; p = p->parentWidget())
            if (auto* area = qobject_cast<QMdiArea*>(p)) return area;
        return nullptr;
    }


protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || qobject_cast<QDialog*>(w)) return false;
        if (auto* frame = qobject_cast<QMainWindow*>(w)) {
            if (auto* area = qobject_cast<QMdiArea*>(frame->centralWidget())) {
                hookArea(area);
                QMdiSubWindow* sub = area->activeSubWindow();
                if (!sub) sub = area->currentSubWindow();
                if (sub) noteActive(sub->widget());
                return false;
            }
        }
        if (qobject_cast<QMdiSubWindow*>(w)) return false;
        noteActive(w);
        return false;
    }

private:
    void noteActive(QWidget* form)
    {
        // Under a box the activation moves as Qt hands it round; the window
        // that showed the box gets it back when the box closes.
        if (!form || form == last_ || orbisk::keepingActiveChild()) return;
        last_ = form;
        // A copy: a handler may open or close forms.
        const QList<FormActivation*> watches = watches_.values();
        for (FormActivation* w : watches)
            if (watches_.contains(w) && w->form() == form) w->activated();
    }

    QPointer<QWidget> last_;
    QSet<FormActivation*> watches_;
    QSet<QMdiArea*> areas_;
};

} // namespace

FormActivation::FormActivation(QWidget* form, std::function<void()> onActivate)
    : QObject(form), form_(form), onActivate_(std::move(onActivate))
{
    Tracker& t = Tracker::instance();
    t.add(this);
    if (MDIForm1* frame = MDIForm1::instance()) t.hookArea(frame->mdiArea());
    form->installEventFilter(this);
}

FormActivation::~FormActivation()
{
    Tracker::instance().remove(this);
}

QWidget* FormActivation::form() const
{
    return form_;
}

void FormActivation::activated()
{
    if (onActivate_) onActivate_();
}

bool FormActivation::eventFilter(QObject* watched, QEvent* event)
{
    // A form placed in a child window of an area the tracker does not know
    // yet: follow that area before it activates the form.
    if (watched == form_ && event->type() == QEvent::ParentChange)
        Tracker::instance().hookArea(Tracker::areaOf(form_));
    return QObject::eventFilter(watched, event);
}

} // namespace orbisk
