#include "common/shell/frame.h"

#include "platform/qt/app_error.h"
#include "common/shell/app_profile.h"
#include "platform/qt/clock.h"
#include "common/shell/general.h"
#include "common/shell/number_text.h"
#include "platform/qt/program_folder.h"
#include "platform/qt/seam.h"
#include "platform/qt/settings_store.h"
#include "common/shell/shared_state.h"
#include "platform/qt/single_instance.h"
#include "platform/qt/window_focus.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <utility>

namespace orbisk {

namespace {
QPointer<MDIForm1> currentFrame;

QKeySequence closeChildKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_F4);
}
} // namespace

QIcon programIcon()
{
    // The sensor's dark housing with its three axes, at the sizes window
    // managers ask for.
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pix(size, size);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal u = size / 16.0;
        p.setPen(QPen(QColor(15, 15, 18), u));
        p.setBrush(QColor(48, 52, 60));
        p.drawRoundedRect(QRectF(1.5 * u, 3 * u, 13 * u, 10 * u), 2 * u, 2 * u);
        const QPointF o(4.5 * u, 10 * u);
        p.setPen(QPen(QColor(230, 60, 60), 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(o, o + QPointF(8 * u, 0));
        p.setPen(QPen(QColor(80, 200, 80), 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(o, o + QPointF(0, -5.5 * u));
        p.setPen(QPen(QColor(90, 140, 255), 1.2 * u));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(o, 1.5 * u, 1.5 * u);
        p.end();
        icon.addPixmap(pix);
    }
    return icon;
}

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(profile().frameCaption);
    // Every window of the program, dialogs and boxes too, carries its icon.
    if (qApp) QApplication::setWindowIcon(programIcon());
    setWindowIcon(programIcon());
    setCentralWidget(area_);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A child window that closes hands the activation to the one active
    // before it, not to the first one opened.
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    menuBar();   // the frame's own bar, filled by the active child's menus
    connect(area_, &QMdiArea::subWindowActivated, this, &MDIForm1::showMenusOf);
    // Ctrl+F4 closes the active child window as its close button does: the
    // form's own closing runs, and may keep it open. The frame's key on every
    // platform: the Linux desktops' key scheme gives a child window Ctrl+W
    // alone.
    auto* closeChild = new QShortcut(closeChildKey(), this);
    connect(closeChild, &QShortcut::activated, this, [this] {
        if (QMdiSubWindow* sub = area_->activeSubWindow()) sub->close();
    });
    resize(1024, 768);
    currentFrame = this;
    // Watches controls becoming enabled (see eventFilter).
    if (qApp) qApp->installEventFilter(this);
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The main window holds the program's menus: nothing closes it while the
    // program runs (Exit ends the program without closing windows).
    if (event->type() == QEvent::Close && watched == mainForm_) {
        event->ignore();
        return true;
    }
    // The client area has its size once it is shown: the windows opened
    // before are placed in it now.
    if (watched == area_ && event->type() == QEvent::Show) {
        const QList<QPointer<QMdiSubWindow>> waiting = std::exchange(awaitingPlace_, {});
        for (QMdiSubWindow* sub : waiting)
            if (sub && sub->isVisibleTo(area_)) placeInArea(sub);
    }
    // A window whose controls are all disabled (a walk in progress) holds
    // the focus on its child window itself; its first control takes it as
    // soon as one can, so the keyboard works in it.
    if (event->type() == QEvent::EnabledChange && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // The control with the focus, disabled with its group (a walk
        // starting), leaves the frame with no focus at all. The frame's next
        // activation (the window system's, after a menu's popup or a box)
        // would then give it to the first control of the first child window,
        // the main window's, and bring that to the front. The focus stays in
        // the window: on its first control still enabled, else on the child
        // window itself.
        if (!w->isEnabled() && !focusWidget()) {
            QMdiSubWindow* own = area_->activeSubWindow();
            if (own && own->isAncestorOf(w)) {
                QWidget* first = own->widget() ? firstTabControl(own->widget()) : nullptr;
                (first ? first : static_cast<QWidget*>(own))->setFocus(Qt::OtherFocusReason);
            }
        }
        auto* sub = qobject_cast<QMdiSubWindow*>(focusWidget());
        if (w->isEnabled() && sub && sub == area_->activeSubWindow() && sub->widget() &&
            sub->widget()->isAncestorOf(w)) {
            if (QWidget* first = firstTabControl(sub->widget())) first->setFocus(Qt::OtherFocusReason);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

MDIForm1::~MDIForm1()
{
    // ~QWidget deletes the area after this part of the object is gone, and the
    // area reports a last activation then.
    disconnect(area_, nullptr, this, nullptr);
}

MDIForm1* MDIForm1::instance()
{
    return currentFrame.data();
}

bool MDIForm1::MDIForm_Load()
{
    const AppProfile& p = profile();
    SharedState& s = shared();

    instanceLock_ = std::make_unique<SingleInstance>(p.settingsName, programFolder());
    if (!instanceLock_->tryLock()) {
        MsgBox(QStringLiteral("The program is already running!"), MsgBoxButtons::OKOnly, p.productTitle);
        EndProgram();
        return false;
    }

    const QString source = QStringLiteral("MDIForm_Load");
    const QString screen = QStringLiteral("MDIForm1");
    try {
        s.CounterFrequency = orbisk::clock().counterFrequency();
        General::GetAppVersion();
        if (p.clearsWriteInterval) s.WriteIntervalTicks = 0;

        const QString portText = GetSetting(p.settingsName, QLatin1String(StartupSection),
                                            QLatin1String(CurrentCommPortKey),
                                            QLatin1String(DefaultCommPortText));
        try {
            s.CurrentCommPort = p.portText == AppProfile::PortText::Integer16
                                    ? NumberText::ToInteger16(portText)
                                    : NumberText::ToInteger16(NumberText::Val(portText));
        } catch (const AppError& e) {
            // Stopping here would leave no line settings and no folders, so
            // every port open and the error log would fail later: log it and
            // go on with port 1.
            General::SimpleErrorHandler(e, source, screen);
            if (programEnded()) return false;
            s.CurrentCommPort = 1;
        }

        s.CurrentCommSettings = GetSetting(p.settingsName, QLatin1String(StartupSection),
                                           QLatin1String(CurrentCommSettingsKey),
                                           QLatin1String(DefaultCommSettings));
        General::TestForFileFolders();
        // Unreadable entries have taken their defaults; the program goes on,
        // but the log tells why the saved port was not used.
        const QString settingsProblem = settingsReadProblem(p.settingsName);
        if (!settingsProblem.isEmpty()) {
            try {
                General::AppendErrorRecord(ErrorNumber::PathFileAccess, source, screen, settingsProblem);
            } catch (const AppError&) {
            }
        }
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, source, screen);
    }
    return !programEnded();
}

QMdiSubWindow* MDIForm1::subWindowOf(const QWidget* form) const
{
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (sub->widget() == form) return sub;
    return nullptr;
}

QStyleOptionTitleBar titleBarOption(const QMdiSubWindow* sub)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = int(sub->windowState());
    opt.text = sub->windowTitle();
    opt.icon = sub->windowIcon();
    opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
    return opt;
}

CaptionSpace captionSpace(const QMdiSubWindow* sub)
{
    const QStyleOptionTitleBar opt = titleBarOption(sub);
    const QRect label = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, sub);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);   // as the title bar draws it
    return {QFontMetrics(font).horizontalAdvance(opt.text), label.width()};
}

void MDIForm1::placeInArea(QMdiSubWindow* sub) const
{
    // A new child window opens whole in the client area: wide enough for its
    // caption, and moved in where the area placed it partly outside.
    const QRect client = area_->viewport()->rect();
    QSize size = sub->size().expandedTo(sub->minimumSizeHint());
    // A few pixels spare: styles pad the caption inside its place.
    const CaptionSpace caption = captionSpace(sub);
    size.setWidth(qMax(size.width(), sub->width() - caption.place + caption.needed + 4));
    size = size.boundedTo(client.size()).expandedTo(sub->minimumSize());
    if (size != sub->size()) sub->resize(size);
    QPoint at = sub->pos();
    at.setX(qMax(0, qMin(at.x(), client.width() - sub->width())));
    at.setY(qMax(0, qMin(at.y(), client.height() - sub->height())));
    if (at != sub->pos()) sub->move(at);
}

QMdiSubWindow* MDIForm1::showForm(QWidget* form)
{
    QMdiSubWindow* sub = subWindowOf(form);
    if (!sub) {
        sub = area_->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(form->windowTitle());
        // Where the platform gives the child window's own Close Ctrl+F4 too,
        // the key would be ambiguous and close nothing: it is the frame's.
        for (QAction* a : sub->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(closeChildKey()) > 0) a->setShortcuts(keys);
        }
        // A form that closes itself takes its child window along.
        form->setAttribute(Qt::WA_DeleteOnClose);
        connect(form, &QObject::destroyed, sub, [sub] {
            QMetaObject::invokeMethod(sub, &QWidget::close, Qt::QueuedConnection);
        });
    }
    const bool opening = !sub->isVisible();
    form->show();
    sub->show();
    if (opening) {
        // Before the frame is first shown the client area has no size of its
        // own yet: bounded by it, the window would open as a stub.
        if (area_->isVisible()) placeInArea(sub);
        else awaitingPlace_ << sub;
    }
    sub->raise();
    area_->setActiveSubWindow(sub);
    showMenusOf(sub);
    // The keyboard starts on the window's first control, not on whatever
    // had it in the window before.
    if (sub == area_->activeSubWindow() && !sub->isAncestorOf(focusWidget())) {
        if (QWidget* first = firstTabControl(form)) first->setFocus(Qt::OtherFocusReason);
        else sub->setFocus(Qt::OtherFocusReason);
    }
    return sub;
}

QMdiSubWindow* MDIForm1::showMainForm(QWidget* form)
{
    QMdiSubWindow* sub = showForm(form);
    mainForm_ = form;
    // No close button (it goes with the system menu, and its Close item).
    sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowSystemMenuHint);
    return sub;
}

void MDIForm1::unloadForm(QWidget* form)
{
    if (QMdiSubWindow* sub = subWindowOf(form))
        sub->close();
    else if (form)
        form->close();
}

void unloadForm(QWidget* form)
{
    if (MDIForm1* frame = MDIForm1::instance()) frame->unloadForm(form);
    else if (form) form->close();
}

QWidget* MDIForm1::activeForm() const
{
    QMdiSubWindow* sub = area_->activeSubWindow();
    if (!sub) sub = area_->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

QList<QWidget*> MDIForm1::forms() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (sub->widget()) out << sub->widget();
    return out;
}

void MDIForm1::showMenusOf(QMdiSubWindow* sub)
{
    // Deactivation of the whole frame reports no active child: keep the
    // menus then, unless no child window is left.
    if (!sub && !area_->subWindowList().isEmpty()) return;
    QMenuBar* bar = menuBar();
    for (QAction* a : bar->actions()) bar->removeAction(a);
    if (!sub || !sub->widget()) return;
    if (QMenuBar* own = sub->widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->addActions(own->actions());
}

void showFormWindow(QWidget* form)
{
    if (MDIForm1* frame = MDIForm1::instance()) {
        frame->showForm(form);
    } else {
        form->show();
        form->raise();
        form->activateWindow();
    }
}

QMenuBar* formMenuBar(QWidget* form)
{
    QMenuBar* bar = form->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) {
        bar = new QMenuBar(form);
        bar->setNativeMenuBar(false);
        bar->hide();
    }
    return bar;
}

int runDesktop(const std::function<QWidget*()>& makeMainWindow)
{
    cacheLocalZone();
    MDIForm1 frame;
    if (!frame.MDIForm_Load()) return 0;
    frame.showMainForm(makeMainWindow());
    frame.show();
    return QApplication::exec();
}

} // namespace orbisk
