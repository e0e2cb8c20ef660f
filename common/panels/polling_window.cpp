/*
 * Builds the common frame of a polling window from a PollingWindowSetup. The polling::Loop makes
 * the ports and watchdog timers, and the constructor names them, makes the menu, mode lights and
 * warning labels, and gathers each mode's controls in modes_. Menu clicks, port events and
 * watchdog ticks check the mode number and hand it to the loop, which calls back through
 * modeChecked, checkMode and showWarning. Saving is a switch on mnuSave with the window's own data
 * file, whose rows go through saveRow under LostRows; Return and closing end it, and closing also
 * shuts the loop down.
 */
#include "common/panels/polling_window.h"

#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "common/panels/lost_rows.h"
#include "common/panels/warning_label.h"
#include "platform/controls/cwbutton.h"
#include "platform/qt/common_dialog.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>
#include <string>
#include <utility>

namespace orbisk::panels {

PollingWindow::PollingWindow(PollingWindowSetup setup, QWidget* parent)
    : QWidget(parent), modeCount_(setup.modeCaptions.size()), target_(std::move(setup.target))
{
    // Checked before anything is built: modes_ has room for two entries, and the menu items and
    // control names below assume one mode or two.
    if (modeCount_ != 1 && modeCount_ != 2) throw std::invalid_argument("a polling window has one mode or two");
    setObjectName(setup.name);
    setWindowTitle(setup.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    const bool twoModes = modeCount_ == 2;

    // The loop makes the port controls and watchdogs under their names.
    loop_ = new polling::Loop(this, *this, *target_, setup.modes, setup.options);
    // With two modes both ports are taken and the timers are named by mode; one mode keeps the
    // single names MSComm1 and TimerSampling.
    MSComm1 = loop_->port(0);
    if (twoModes) {
        MSComm2 = loop_->port(1);
        TimerSamplingGyro = loop_->timer(0);
        TimerSamplingInstant = loop_->timer(1);
    } else {
        TimerSampling = loop_->timer(0);
    }
    // Only modes with a name in lightNames get a light; a mode without one keeps a null indicator.
    for (int m = 0; m < modeCount_ && m < setup.lightNames.size(); ++m) {
        modes_[m].indicator = new CWButton(this);
        modes_[m].indicator->setObjectName(setup.lightNames[m]);
    }

    lblWarning = makeWarningLabel(this);
    // LostRows makes lblLostRows itself; the window keeps only a pointer to it.
    lostRows_ = std::make_unique<LostRows>(this);
    lblLostRows = lostRows_->label();

    CommonDialog1 = new CommonDialog(this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));

    // Save, the mode items, Capture Bias, a separator, Return.
    using FormParts::menuItem;
    QMenu* menu = formMenuBar(this)->addMenu(setup.menuCaption);
    menu->setObjectName(setup.menuName);
    // Only the name mnuFile is told apart; any other menu name sets mnuData.
    if (setup.menuName == QLatin1String("mnuFile")) mnuFile = menu;
    else mnuData = menu;
    if (setup.save)
        mnuSave = menuItem(menu, QStringLiteral("mnuSave"), QStringLiteral("Sa&ve"), true, this,
                           &PollingWindow::mnuSave_Click);
    if (twoModes) {
        mnuSampleGyro = menuItem(menu, QStringLiteral("mnuSampleGyro"), setup.modeCaptions[0], true, this,
                                 &PollingWindow::mnuSampleGyro_Click);
        mnuSampleInstant = menuItem(menu, QStringLiteral("mnuSampleInstant"), setup.modeCaptions[1], true, this,
                                    &PollingWindow::mnuSampleInstant_Click);
    } else {
        mnuSample = menuItem(menu, QStringLiteral("mnuSample"), setup.modeCaptions[0], true, this,
                             &PollingWindow::mnuSample_Click);
    }
    if (setup.captureBias)
        mnuCaptureBias = menuItem(menu, QStringLiteral("mnuCaptureBias"), QStringLiteral("&Capture Bias"),
                                  setup.captureBiasChecks, this, &PollingWindow::mnuCaptureBias_Click);
    menu->addSeparator();
    mnuReturn = menuItem(menu, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                         &PollingWindow::mnuReturn_Click);

    // With one mode the item is mnuSample and the second entry is never read, because the loop
    // below stops at modeCount_.
    QAction* const items[] = {twoModes ? mnuSampleGyro : mnuSample, mnuSampleInstant};
    for (int m = 0; m < modeCount_; ++m) {
        modes_[m].item = items[m];
        // Each mode's port and timer come from the loop by the same index used for the named
        // members above.
        modes_[m].port = loop_->port(m);
        modes_[m].timer = loop_->timer(m);
    }
}

PollingWindow::~PollingWindow()
{
    // The loop goes first: nothing of it runs on a half-destroyed window.
    delete loop_;
}

void PollingWindow::setModeGroups(QWidget* gyroGroup, QWidget* instantGroup)
{
    modes_[0].group = gyroGroup;
    modes_[1].group = instantGroup;
}

const PollingWindow::ModeControls& PollingWindow::controls(int mode) const
{
    // For example, mode 1 on a one-mode window throws, and the message names the window's
    // objectName.
    if (mode < 0 || mode >= modeCount_)
        throw std::out_of_range(objectName().toStdString() + " has no sampling mode " + std::to_string(mode));
    return modes_[mode];
}

int PollingWindow::samplingMode() const
{
    // The first checked item is the sampling mode; when no item is checked the result is -1.
    for (int m = 0; m < modeCount_; ++m)
        if (modeChecked(m)) return m;
    return -1;
}

int PollingWindow::lostRows() const { return lostRows_->count(); }

// Delegates wholly to the loop, so how often a failure is reported is decided there.
void PollingWindow::reportFailure(const AppError& error, const QString& source) { loop_->report(error, source); }

// ---- The loop's handlers ----

void PollingWindow::mnuSampleGyro_Click() { sampleClick(0); }
void PollingWindow::mnuSampleInstant_Click() { sampleClick(1); }
void PollingWindow::mnuSample_Click() { sampleClick(0); }
void PollingWindow::MSComm1_OnComm() { receiveStep(0); }
void PollingWindow::MSComm2_OnComm() { receiveStep(1); }
void PollingWindow::TimerSamplingGyro_Timer() { watchdogTick(0); }
void PollingWindow::TimerSamplingInstant_Timer() { watchdogTick(1); }
void PollingWindow::TimerSampling_Timer() { watchdogTick(0); }

void PollingWindow::sampleClick(int mode)
{
    // Called for its check alone: a mode number the window lacks throws std::out_of_range before
    // the loop sees it.
    controls(mode);
    loop_->click(mode);
}

void PollingWindow::receiveStep(int mode)
{
    controls(mode);
    loop_->receive(mode);
}

void PollingWindow::watchdogTick(int mode)
{
    controls(mode);
    loop_->watchdogTick(mode);
}

// ---- The loop's host ----

bool PollingWindow::modeChecked(int mode) const { return modes_[mode].item->isChecked(); }

void PollingWindow::checkMode(int mode, bool checked)
{
    modes_[mode].item->setChecked(checked);
    // Save is disabled while a mode samples, so saving cannot be switched during a run.
    if (mnuSave) mnuSave->setEnabled(!checked);
    if (modeCount_ == 2) {
        // With two modes, 1 - mode picks the other one: starting mode 0 disables mode 1's item and
        // its group (if one was set), and stopping enables them again.
        const ModeControls& other = modes_[1 - mode];
        other.item->setEnabled(!checked);
        if (other.group) other.group->setEnabled(!checked);
    }
}

void PollingWindow::showWarning(bool shown) { lblWarning->setVisible(shown); }

// ---- Save, Return, closing ----

void PollingWindow::savingOff()
{
    saving_ = false;
    lostRows_->reset();
    if (mnuSave) mnuSave->setChecked(false);
}

void PollingWindow::mnuSave_Click()
{
    // A window built without Save has no item, so it never saves.
    if (!mnuSave) return;
    // A checked item means saving is on, so this click turns it off.
    if (mnuSave->isChecked()) {
        savingOff();
        return;
    }
    // The item is checked before the file is made; if createDataFile gives an empty path,
    // savingOff unchecks it again and nothing is saved.
    mnuSave->setChecked(true);
    General::DataFile file = createDataFile();
    if (file.path.isEmpty()) {
        savingOff();
        return;
    }
    dataFile_ = std::move(file);
    saving_ = true;
    // A new file starts with no lost rows counted.
    lostRows_->reset();
}

void PollingWindow::saveRow(const QString& source, const RowWrite& write)
{
    try {
        // write gets the current data file and tells whether it appended to it or began it again;
        // an AppError it throws counts the row as lost, and saving goes on.
        const General::RowAppended appended = write(dataFile_);
        // Any written row ends the lost count, even one that went into a file begun again.
        lostRows_->written();
        if (appended == General::RowAppended::FileBegunAgain) lostRows_->begunAgain(dataFile_.path);
    } catch (const AppError& e) {
        lostRows_->lost(e, source);
    }
}

void PollingWindow::mnuReturn_Click()
{
    // returning() runs while saving is still on, before savingOff and close.
    returning();
    savingOff();
    close();
}

void PollingWindow::closeEvent(QCloseEvent* event)
{
    // Closing disposes of the timers and port controls: the port is free at
    // once, not only when the window is deleted.
    loop_->shutDown();
    // After Return, savingOff runs a second time; it only sets again what is already off.
    savingOff();
    QWidget::closeEvent(event);
}

} // namespace orbisk::panels
