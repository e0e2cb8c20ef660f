/*
 * A window that reads EEPROM words 120 and 126 through an EEPROM word walk on MSComm3, shows which
 * of two modes they match, and sets a mode by writing both words on that mode's own port. Each
 * mode is a Mode record of member pointers and texts, so one set of routines (startSetting,
 * judgeReplies, settingUnanswered) serves both menu items. A checked mode item marks writes under
 * way: it blocks reads on activation, and the other item stays disabled until the replies are
 * judged, the deadline passes or the item is chosen again. The reply deadline ends each setting by
 * calling either judgeReplies or settingUnanswered.
 */
#include "orbdesk/config/vertical/vertical.h"

#include "common/eeprom/eeprom_walk.h"
#include "common/shell/communication.h"
#include "common/shell/form_activation.h"
#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "common/shell/reply_deadline.h"
#include "common/eeprom/desktop_eeprom.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orbdesk {

using orbisk::EEPROMWalk;
using orbisk::EEPROMWordWalk;
using orbisk::FormActivation;
using orbisk::ReplyDeadline;
using orbisk::formMenuBar;
using orbisk::unloadForm;
using FormParts::named;

// One of the two modes the window sets: its words, its port, its item and
// its texts.
struct Vertical::Mode {
    // The values the mode writes to words 120 and 126, in that order.
    int word120;
    int word126;
    // Pointers to members, so one static record selects the port, menu items and option of
    // whichever window instance uses it.
    MSComm* Vertical::*port;
    QAction* Vertical::*item;
    QAction* Vertical::*other;
    QRadioButton* Vertical::*option;
    const char* source;
    const char* replySource;
    const char* succeeded;
    const char* checksumFailed;
    const char* exchange;   // its name in the message when the sensor is silent
};

namespace {

// Pause between the two write requests in startSetting.
constexpr int kWriteGapMs = 250;

// Hands an AppError to the shared handler with the name of the routine it came from and the active
// window's caption.
void report(const orbisk::AppError& e, const char* source)
{
    General::SimpleErrorHandler(e, QLatin1String(source), Screen::ActiveFormCaption());
}

} // namespace

// Vertical-gyro mode writes 0 to both words on MSComm1; while its item mnuSet is checked,
// mnuRemove is disabled.
const Vertical::Mode Vertical::kVerticalMode{0, 0, &Vertical::MSComm1, &Vertical::mnuSet, &Vertical::mnuRemove,
                                             &Vertical::optVertical, "mnuSet_Click", "MSComm1_OnComm",
                                             "Set Vertical Gyro Mode succeeded!",
                                             "Set Vertical Gyro failed checksum!", "Set Vertical Gyro Mode"};
// Normal mode writes 1 to word 120 and 100 to word 126 on MSComm2, with the items the other way
// round.
const Vertical::Mode Vertical::kNormalMode{1, 100, &Vertical::MSComm2, &Vertical::mnuRemove, &Vertical::mnuSet,
                                           &Vertical::optNormal, "mnuRemove_Click", "MSComm2_OnComm",
                                           "Set Normal Mode succeeded!", "Remove Vertical Gyro failed checksum!",
                                           "Set Normal Mode"};

Vertical::Vertical(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Vertical"));
    setWindowTitle(QStringLiteral("Vertical Gyro Mode"));
    setAttribute(Qt::WA_DeleteOnClose);

    fraMode = named(new QGroupBox(this), "fraMode");
    optVertical = named(new QRadioButton(QStringLiteral("Set Vertical Gyro Mode"), fraMode), "optVertical");
    optNormal = named(new QRadioButton(QStringLiteral("Set Normal Mode"), fraMode), "optNormal");
    // The options show the mode and may both be clear.
    for (QRadioButton* o : {optVertical, optNormal}) o->setAutoExclusive(false);
    // A non-exclusive button toggles itself on each click, so showMode puts the clicked option
    // back to checked and clears the other one.
    connect(optVertical, &QRadioButton::clicked, this, [this] { showMode(optVertical); });
    connect(optNormal, &QRadioButton::clicked, this, [this] { showMode(optNormal); });
    auto* modes = new QVBoxLayout(fraMode);
    modes->addWidget(optVertical);
    modes->addWidget(optNormal);
    (new QVBoxLayout(this))->addWidget(fraMode);

    // Each mode writes on its own port and the read walk uses a third, so a read and a write never
    // share a port object.
    MSComm1 = named(new MSComm(this), "MSComm1");
    MSComm2 = named(new MSComm(this), "MSComm2");
    MSComm3 = named(new MSComm(this), "MSComm3");
    connect(MSComm1, &MSComm::OnComm, this, &Vertical::MSComm1_OnComm);
    connect(MSComm2, &MSComm::OnComm, this, &Vertical::MSComm2_OnComm);
    // The walk owns the read on MSComm3; its callbacks reach this window only through the steps
    // given in mnuRead_Click.
    walk_ = new EEPROMWalk(*MSComm3, this);
    deadline_ = new ReplyDeadline(this);

    QMenuBar* bar = formMenuBar(this);
    mnuFile = named(bar->addMenu(QStringLiteral("&File")), "mnuFile");
    using FormParts::menuItem;
    mnuRead = menuItem(mnuFile, QStringLiteral("mnuRead"), QStringLiteral("Rea&d"), false, this,
                       &Vertical::mnuRead_Click);
    // The item is hidden, so reads start only from Form_Activate; setMenus still enables and
    // disables it along with the other two.
    mnuRead->setVisible(false);
    mnuSet = menuItem(mnuFile, QStringLiteral("mnuSet"), QStringLiteral("&Set Vertical Gyro Mode"), true, this,
                      &Vertical::mnuSet_Click);
    mnuRemove = menuItem(mnuFile, QStringLiteral("mnuRemove"), QStringLiteral("Set &Normal Mode"), true, this,
                         &Vertical::mnuRemove_Click);
    mnuFile->addSeparator();
    mnuReturn = menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                         &Vertical::mnuReturn_Click);

    // Form_Activate runs each time FormActivation reports the window active.
    activation_ = new FormActivation(this, [this] { Form_Activate(); });
}

Vertical::~Vertical()
{
    // The walk's steps capture this, so the walk is stopped before the window goes.
    if (walk_) walk_->stop();
}

void Vertical::showMode(QRadioButton* option)
{
    // A null option clears both options, which is how an unknown mode is shown.
    optVertical->setChecked(option == optVertical);
    optNormal->setChecked(option == optNormal);
}

void Vertical::setMenus(bool on)
{
    // Return is left out, so the window can always be left while a read or write is under way.
    for (QAction* a : {mnuRead, mnuSet, mnuRemove}) a->setEnabled(on);
}

void Vertical::Form_Activate()
{
    // Neither a read nor a mode's writes are interrupted by a new read.
    if (walk_->running() || mnuSet->isChecked() || mnuRemove->isChecked()) return;
    mnuRead_Click();
}

void Vertical::mnuRead_Click()
{
    // A read already running is left alone; a second request does nothing.
    if (walk_->running()) return;
    try {
        setMenus(false);
        // Reset for every walk, so a word the user skips stays -1 and is not taken from an earlier
        // walk.
        word120_ = -1;
        word126_ = -1;
        EEPROMWordWalk::ReadSteps steps;
        // Only 120 and 126 are requested, so every address other than 120 lands in word126_.
        steps.store = [this](int address, unsigned word) {
            (address == kBiasTypeAddress ? word120_ : word126_) = int(word);
        };
        steps.ended = [this](EEPROMWordWalk::Outcome outcome) {
            readEnded(outcome == EEPROMWordWalk::Outcome::Completed);
        };
        // Reads word 120, then word 126, on MSComm3.
        walk_->startRead({kBiasTypeAddress, kMagErrorGainAddress}, steps);
    } catch (const orbisk::AppError& e) {
        report(e, "mnuRead_Click");
    }
}

void Vertical::readEnded(bool completed)
{
    // A port that did not open: the items stay off until the next
    // activation reads again.
    if (!completed) return;
    // Example: 0 and 0 gives vertical-gyro mode, 1 and 100 gives normal mode, and 1 and 0 (or any
    // other pair) clears both options and shows the message.
    if (word120_ < 0 || word126_ < 0) {
        // A word skipped: the mode is not known.
        showMode(nullptr);
    } else if (word120_ == 0 && word126_ == 0) {
        showMode(optVertical);
    } else if (word120_ == 1 && word126_ == 100) {
        showMode(optNormal);
    } else {
        showMode(nullptr);
        // The message box waits for the user, and the window may be closed and deleted in the
        // meantime (WA_DeleteOnClose); the guard stops members being touched afterwards.
        const QPointer<Vertical> self(this);
        orbisk::MsgBox(QStringLiteral("Orbisk is in state other than Vertical Gyro or Normal!"));
        if (!self) return;
    }
    // The items come back after every completed walk, including those that leave the mode unknown.
    setMenus(true);
}

void Vertical::mnuSet_Click()
{
    startSetting(kVerticalMode);
}

void Vertical::mnuRemove_Click()
{
    startSetting(kNormalMode);
}

void Vertical::startSetting(const Mode& mode)
{
    // Looks up the mode's members on this instance.
    QAction* item = this->*mode.item;
    QAction* other = this->*mode.other;
    MSComm& port = *(this->*mode.port);
    try {
        // A checked item means the writes were already sent and the replies are awaited.
        if (item->isChecked()) {
            // A second choice gives up waiting for the replies.
            deadline_->disarm();
            Communication::CloseCommPort(port, this);
            item->setChecked(false);
            other->setEnabled(true);
            return;
        }
        // Checking the item blocks activation reads; disabling the other item prevents a second
        // mode from starting.
        item->setChecked(true);
        other->setEnabled(false);
        // The old mode display is cleared until the replies prove the new one.
        showMode(nullptr);
        // Two write replies make 14 bytes, so the port signals once both are in rather than after
        // the first.
        port.setRThreshold(kReplyBytes);
        Communication::OpenCommPort(port, this);
        DesktopEEPROM::SendWriteRequest(port, kBiasTypeAddress, mode.word120);
        Communication::WaitMilliseconds(kWriteGapMs);
        DesktopEEPROM::SendWriteRequest(port, kMagErrorGainAddress, mode.word126);
        // The first callback runs when the port answers, the second when no answer comes in time.
        // The captured mode is one of the two static records, so the reference stays valid.
        deadline_->arm(port, [this, &mode] { judgeReplies(mode); }, [this, &mode] { settingUnanswered(mode); });
    } catch (const orbisk::AppError& e) {
        report(e, mode.source);
    }
}

// The item is unchecked before the message box, so the user sees the menus already restored.
void Vertical::settingUnanswered(const Mode& mode)
{
    (this->*mode.item)->setChecked(false);
    (this->*mode.other)->setEnabled(true);
    orbisk::MsgBox(ReplyDeadline::NoAnswerMessage(QLatin1String(mode.exchange)));
}

void Vertical::MSComm1_OnComm()
{
    judgeReplies(kVerticalMode);
}

void Vertical::MSComm2_OnComm()
{
    judgeReplies(kNormalMode);
}

// Reached through the port's OnComm signal and through the deadline's reply callback.
void Vertical::judgeReplies(const Mode& mode)
{
    MSComm& port = *(this->*mode.port);
    // Disarmed first, so the timeout callback cannot also run for this setting.
    deadline_->disarm();
    try {
        const QByteArray replies = DesktopEEPROM::ReadInput(port);
        Communication::CloseCommPort(port, this);
        // Both replies in the buffer are checked as one result: good, a bad checksum, or any other
        // failure reported as a bad header.
        const orbisk::EEPROMWriteCheck check = DesktopEEPROM::CheckWriteReplies(replies, 2);
        // Each message box waits for the user, and the window may be deleted meanwhile; the guard
        // stops the item updates in that case.
        const QPointer<Vertical> self(this);
        if (check == orbisk::EEPROMWriteCheck::Good) {
            // The new option is shown only on a good result; after a failure both options stay
            // clear, as startSetting left them.
            showMode(this->*mode.option);
            orbisk::MsgBox(QLatin1String(mode.succeeded));
        } else if (check == orbisk::EEPROMWriteCheck::ChecksumFailed) {
            orbisk::MsgBox(QLatin1String(mode.checksumFailed));
        } else {
            orbisk::MsgBox(QLatin1String(orbisk::kEEPROMWriteHeaderFailedMessage));
        }
        if (!self) return;
        (this->*mode.item)->setChecked(false);
        (this->*mode.other)->setEnabled(true);
    } catch (const orbisk::AppError& e) {
        report(e, mode.replySource);
    }
}

void Vertical::mnuReturn_Click()
{
    // Stops the read walk before the window is unloaded.
    walk_->stop();
    unloadForm(this);
}

void Vertical::closeEvent(QCloseEvent* event)
{
    // Stops the walk and the reply deadline before the two write ports are closed, so no callback
    // arrives on a closing window; MSComm3 is left to the walk.
    walk_->stop();
    deadline_->disarm();
    Communication::CloseQuietly({MSComm1, MSComm2});
    QWidget::closeEvent(event);
}

} // namespace orbdesk
