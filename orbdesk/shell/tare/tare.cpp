/*
 * Runs tare and remove tare as toggles, each described by a Command record that holds its code,
 * item, twin, timer and texts. A click runs the polled-mode switch, then calls start or stop
 * depending on the record's checked flag. While a run lasts, its timer calls tick once a second
 * until a good reply or a second click calls finish. The two runs share one port, one Progress
 * window and one list of disabled items, and starting a run disables the twin item, so only one
 * run can be started from the menus at a time.
 */
#include "orbdesk/shell/tare/tare.h"

#include "platform/qt/app_error.h"
#include "common/shell/communication.h"
#include "common/shell/general.h"
#include "platform/qt/handler_run.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "orbdesk/shell/tare/progress.h"
#include "platform/qt/seam.h"
#include "platform/qt/timer.h"

#include <QAction>
#include <QGroupBox>
#include <QProgressBar>
#include <QWidget>

namespace orbdesk {

using orbisk::AppError;

// When Items supplies no timer, one is created with this object as its parent, so it is deleted
// along with the runs.
TareRuns::TareRuns(QWidget* window, MSComm& port, const Items& items,
                   std::function<void()> setToPolledMode, QObject* parent)
    : QObject(parent),
      TimerTare(items.timerTare ? items.timerTare : new orbisk::Timer(this)),
      TimerRemove(items.timerRemove ? items.timerRemove : new orbisk::Timer(this)),
      window_(window),
      port_(port),
      disabled_(items.disabled),
      setToPolledMode_(std::move(setToPolledMode))
{
    setObjectName(QStringLiteral("TareRuns"));
    // Timers passed in are forced off and set to 1000 ms as well, whatever state they arrive in.
    for (orbisk::Timer* t : {TimerTare, TimerRemove}) {
        t->setEnabled(false);
        t->setInterval(1000);
    }
    TimerTare->setObjectName(QStringLiteral("TimerTare"));
    TimerRemove->setObjectName(QStringLiteral("TimerRemove"));

    // Tare passes a null progress caption, so its window keeps the "Keep Orbisk Stationary!"
    // caption from Progress; remove tare passes its own caption.
    tare_ = Command{ORB_CMD_TARE,
                    items.mnuTare,
                    items.mnuRemove,
                    TimerTare,
                    nullptr,
                    "Tare Cooordinate System succeeded!",
                    "Tare Cooordinate System stopped by user!",
                    "mnuTare_Click",
                    "TimerTare_Timer"};
    remove_ = Command{ORB_CMD_REMOVE_TARE,
                      items.mnuRemove,
                      items.mnuTare,
                      TimerRemove,
                      "Removing Tare for Orbisk",
                      "Remove Tare Cooordinate System succeeded!",
                      "Remove Tare Cooordinate System stopped by user!",
                      "mnuRemove_Click",
                      "TimerRemove_Timer"};

    // The check mark is the run's state; Qt's own toggle on a click is
    // overwritten by the handler, which sets the mark itself.
    for (QAction* a : {items.mnuTare, items.mnuRemove}) {
        // A missing item is skipped; the run still works, it just shows no check mark.
        if (!a) continue;
        a->setCheckable(true);
        a->setChecked(false);
    }
    connect(TimerTare, &orbisk::Timer::Elapsed, this, &TareRuns::TimerTare_Timer);
    connect(TimerRemove, &orbisk::Timer::Elapsed, this, &TareRuns::TimerRemove_Timer);
}

TareRuns::~TareRuns()
{
    // progress_ is a QPointer, so a window that has already been deleted gives nullptr here and
    // the delete does nothing.
    delete progress_.data();
}

Progress* TareRuns::progress() const
{
    return progress_.data();
}

// Only names are returned; the caller turns them into Items::disabled. mnuDisplay and mnuHelp name
// whole menus. Tare and remove tare are absent because each run disables its twin separately.
QStringList TareRuns::disabledItemNames()
{
    return {QStringLiteral("mnuConnect"),     QStringLiteral("mnuDisplay"),
            QStringLiteral("mnuHelp"),        QStringLiteral("mnuEEPROMmap"),
            QStringLiteral("mnuSetWriteRate"), QStringLiteral("mnuSetMode"),
            QStringLiteral("mnuGetTemperature"), QStringLiteral("mnuGetVersionSerial"),
            QStringLiteral("mnuAnalog"),      QStringLiteral("mnuHardIronCal"),
            QStringLiteral("mnuGains"),       QStringLiteral("mnuVertical"),
            QStringLiteral("mnuSelfTest"),    QStringLiteral("mnuSetCalcCycle")};
}

QByteArray TareRuns::request(unsigned char command)
{
    // Four bytes: the command byte, then the three confirmation bytes in a fixed order.
    QByteArray r;
    r.append(char(command));
    r.append(char(ORB_TARE_CONFIRM_0));
    r.append(char(ORB_TARE_CONFIRM_1));
    r.append(char(ORB_TARE_CONFIRM_2));
    return r;
}

bool TareRuns::isGoodReply(const QByteArray& input, unsigned char command)
{
    const auto* p = reinterpret_cast<const unsigned char*>(input.constData());
    // The length test comes first, so p[0] and the protocol check are only reached for input of
    // exactly the command's reply length.
    return input.size() == orb_reply_length(command) && p[0] == command && orb_tare_reply_ok(p, size_t(input.size()));
}

void TareRuns::mnuTare_Click()
{
    click(tare_);
}

void TareRuns::mnuRemove_Click()
{
    click(remove_);
}

void TareRuns::TimerTare_Timer()
{
    // A tick that fails waits in the error box; the ticks due meanwhile are
    // skipped rather than stacking one more box each second.
    ORBISK_HANDLER_RUN(this, "TimerTare_Timer");
    tick(tare_);
}

void TareRuns::TimerRemove_Timer()
{
    ORBISK_HANDLER_RUN(this, "TimerRemove_Timer");
    tick(remove_);
}

void TareRuns::click(Command& c)
{
    // The switch traps and reports its own failures.
    if (setToPolledMode_) setToPolledMode_();
    // The toggle follows the record's own checked flag, not the action's check state, which Qt
    // flips on every click.
    if (!c.checked)
        start(c);
    else
        stop(c);
}

void TareRuns::start(Command& c)
{
    // A failing step leaves the steps before it in place: the item stays
    // ticked and the others disabled, so the next click stops the run.
    try {
        // The mark and the disabled items come first; when a later step throws, they stay set, so
        // the next click takes the stop path.
        setChecked(c, true);
        setItemsEnabled(c, false);
        // Any leftover Progress window is deleted before a new one is made, so at most one exists.
        delete progress_.data();
        progress_ = new Progress(window_);
        progress_->show();
        if (c.progressCaption) progress_->fraPB->setTitle(QString::fromLatin1(c.progressCaption));
        Communication::OpenCommPort(port_, window_);
        // The return value is discarded: this drops whatever is already waiting, so the first tick
        // only sees what arrives after the request.
        port_.Input();
        port_.Output(request(c.code));
        // The timer starts last, once the request has been written.
        c.timer->setEnabled(true);
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QString::fromLatin1(c.clickSource), Screen::ActiveFormCaption());
    }
}

void TareRuns::stop(Command& c)
{
    try {
        // finish runs before the message box, so the port is closed and the items are enabled
        // again while the box is on screen.
        finish(c);
        orbisk::MsgBox(QString::fromLatin1(c.stopMessage));
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QString::fromLatin1(c.clickSource), Screen::ActiveFormCaption());
    }
}

void TareRuns::tick(Command& c)
{
    try {
        // Each tick judges only what Input() returns at that tick, and it must be exactly one good
        // reply.
        if (isGoodReply(port_.Input(), c.code)) {
            finish(c);
            orbisk::MsgBox(QString::fromLatin1(c.successMessage));
            return;
        }
        // Not yet: the bar cycles through 1 to 9 while the run lasts.
        if (progress_) {
            int v = progress_->PBar->value() + 1;
            progress_->PBar->setValue(v);
            // From 0 the bar shows 1, 2, up to 9; the step that reaches 10 is set straight back to
            // 1, so 10 and 11 are never left showing.
            if (v == 10) progress_->PBar->setValue(1);
        }
    } catch (const AppError& e) {
        // The timer stays on: the next tick tries again.
        General::SimpleErrorHandler(e, QString::fromLatin1(c.tickSource), Screen::ActiveFormCaption());
    }
}

void TareRuns::finish(Command& c)
{
    // The timer goes off before the port closes, so no tick reads a closed port.
    c.timer->setEnabled(false);
    Communication::CloseCommPort(port_, window_);
    setChecked(c, false);
    setItemsEnabled(c, true);
    // Deleting through the QPointer also turns progress_ to nullptr, which progress() and tick
    // rely on.
    delete progress_.data();
}

void TareRuns::setChecked(Command& c, bool on)
{
    c.checked = on;
    if (c.item) c.item->setChecked(on);
}

void TareRuns::setItemsEnabled(const Command& c, bool on)
{
    // Null entries are skipped; the twin item is switched together with the list.
    for (QAction* a : disabled_)
        if (a) a->setEnabled(on);
    if (c.twin) c.twin->setEnabled(on);
}

} // namespace orbdesk
