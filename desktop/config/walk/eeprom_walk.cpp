/*
 * Walks a list of EEPROM byte addresses on a timer, one word per tick, either reading each word
 * back or writing a value to it. begin sets a wait cursor and opens the port; release stops the
 * timer, closes the port and restores the cursor; finish releases and then passes the outcome to
 * the steps' ended callback. The ReadSteps or WriteSteps given to the start call supply the store,
 * value, sent, progress and ended callbacks. shared().EEPROMAddress follows the word in progress.
 * Boxes shown during a step can destroy the walk, so QPointer guards are checked after them.
 */
#include "desktop/config/walk/eeprom_walk.h"

#include "desktop/shell/communication.h"
#include "desktop/shell/general.h"
#include "desktop/shell/main/desktop_eeprom.h"
#include "desktop/shell/shared_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "platform/qt/timer.h"

#include <QApplication>
#include <QWidget>
#include <cmath>

using orbisk::AppError;
using orbisk::shared;

EEPROMWalk::EEPROMWalk(MSComm& port, QWidget* window) : EEPROMWalk(port, window, Sources()) {}

EEPROMWalk::EEPROMWalk(MSComm& port, QWidget* window, Sources sources)
    : EEPROMWordWalk(window),
      port_(&port),
      window_(window),
      sources_(std::move(sources)),
      timer_(new orbisk::Timer(this, kIntervalMs, false))
{
    setObjectName(QStringLiteral("EEPROMWalk"));
    connect(timer_, &orbisk::Timer::Elapsed, this, &EEPROMWalk::tick);
}

EEPROMWalk::~EEPROMWalk()
{
    // stop releases the port and cursor without calling ended.
    stop();
}

int EEPROMWalk::currentAddress() const
{
    // -1 when idle or past the end of the list.
    if (!running() || position_ >= addresses_.size()) return -1;
    return addresses_[position_];
}

// cursorSet_ keeps one override cursor per walk; Qt stacks override cursors, so each set needs
// exactly one restore. False means the walk has already ended or been destroyed, and the caller
// must not touch members.
bool EEPROMWalk::begin(Kind kind, const QVector<int>& byteAddresses)
{
    kind_ = kind;
    addresses_ = byteAddresses;
    position_ = 0;
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    // The port helper reports a port that does not open (once); the walk
    // then ends at once instead of failing on every tick.
    const QPointer<EEPROMWalk> self(this);
    if (port_) openPort();
    // Opening may show a box during which the window, and the walk with it, can be deleted.
    if (!self) return false;
    if (!port_ || !port_->PortOpen()) {
        finish(Outcome::PortFailed);
        return false;
    }
    return true;
}

// False only while a walk runs. True otherwise, even when the walk ended at once (port failure,
// empty list), in which case ended has already run. The other kind's steps are cleared so no stale
// callback fires.
bool EEPROMWalk::startRead(const QVector<int>& byteAddresses, ReadSteps steps)
{
    if (running()) return false;
    read_ = std::move(steps);
    write_ = WriteSteps();
    if (!begin(Kind::Read, byteAddresses)) return true;
    if (addresses_.isEmpty()) {
        finish(Outcome::Completed);
        return true;
    }
    shared().EEPROMAddress = qint16(addresses_[0]);
    try {
        sendRead();
    } catch (const AppError& e) {
        // The timer still starts: the first tick finds no reply and asks.
        const QPointer<EEPROMWalk> self(this);
        General::SimpleErrorHandler(e, sources_.read, Screen::ActiveFormCaption());
        if (!self) return true;
    }
    // The error handler may have ended the walk; the timer starts only if it still runs.
    if (running()) timer_->setEnabled(true);
    return true;
}

// Sends nothing itself; an empty list reaches writeTick's end check and completes on the first
// tick.
bool EEPROMWalk::startWrite(const QVector<int>& byteAddresses, WriteSteps steps)
{
    if (running()) return false;
    write_ = std::move(steps);
    read_ = ReadSteps();
    if (!begin(Kind::Write, byteAddresses)) return true;
    if (!addresses_.isEmpty()) shared().EEPROMAddress = qint16(addresses_[0]);
    // The first packet goes out on the first tick.
    timer_->setEnabled(true);
    return true;
}

MSComm* EEPROMWalk::port() const
{
    return port_.data();
}

QWidget* EEPROMWalk::window() const
{
    return window_.data();
}

void EEPROMWalk::openPort()
{
    Communication::OpenCommPort(*port_, window_.data());
}

void EEPROMWalk::stop()
{
    if (!running()) return;
    kind_ = Kind::Idle;
    release();
}

void EEPROMWalk::release()
{
    timer_->setEnabled(false);
    if (port_ && port_->PortOpen()) Communication::CloseCommPort(*port_, window_.data());
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
}

// kind_ is read and cleared before release and the callback, so running() is false inside ended
// and ended may start a new walk.
void EEPROMWalk::finish(Outcome outcome)
{
    const Kind kind = kind_;
    kind_ = Kind::Idle;
    release();
    const auto ended = kind == Kind::Read ? read_.ended : write_.ended;
    if (ended) ended(outcome);
}

void EEPROMWalk::sendRead()
{
    // A reply that came after its word was given up (late, or while a box
    // was open) must not be taken for the word asked now.
    port_->setInBufferCount(0);
    DesktopEEPROM::SendReadRequest(*port_, addresses_[position_]);
}

void EEPROMWalk::tick()
{
    // port_ is a guarded pointer; once the port object is gone the walk stops quietly.
    if (!port_) {
        stop();
        return;
    }
    if (kind_ == Kind::Read) readTick();
    else if (kind_ == Kind::Write) writeTick();
}

// progress reports the word just finished, never the last one, which ends in ended(Completed)
// instead. With {0, 2, 4}: progress(0), then progress(2), then finish on the third word.
bool EEPROMWalk::advance()
{
    const int done = addresses_[position_];
    if (position_ + 1 >= addresses_.size()) {
        finish(Outcome::Completed);
        return false;
    }
    const auto progress = kind_ == Kind::Read ? read_.progress : write_.progress;
    if (progress) progress(done);
    ++position_;
    shared().EEPROMAddress = qint16(addresses_[position_]);
    return true;
}

// Each tick checks what arrived for the word asked at the start or on the previous tick; a good
// reply's value is taken from shared().EEPROMValue.
void EEPROMWalk::readTick()
{
    try {
        if (position_ >= addresses_.size()) {
            finish(Outcome::Completed);
            return;
        }
        const QByteArray input = DesktopEEPROM::ReadInput(*port_);
        orbisk::EEPROMReadCheck check = DesktopEEPROM::CheckReadReply(input);
        // Nothing at all in time is a reply of the wrong length.
        if (check == orbisk::EEPROMReadCheck::NoReply) check = orbisk::EEPROMReadCheck::LengthFailed;
        if (check != orbisk::EEPROMReadCheck::Good) {
            // The timer waits while the user decides, so the answer is for
            // this word and no reply is taken for another.
            timer_->setEnabled(false);
            const QPointer<EEPROMWalk> self(this);
            const orbisk::MsgBoxResult answer = orbisk::MsgBox(
                QString::fromLatin1(orbisk::eepromReadCheckMessage(check)), orbisk::MsgBoxButtons::RetryCancel);
            // The walk may have been destroyed, stopped or restarted while the box was open.
            if (!self || kind_ != Kind::Read) return;
            if (answer == orbisk::MsgBoxResult::Retry) {
                timer_->setEnabled(true);
                sendRead();
                return;
            }
            // Cancel skips this word without storing it, or finishes when it was the last.
            if (!advance()) return;
            timer_->setEnabled(true);
            sendRead();
            return;
        }
        if (read_.store) read_.store(addresses_[position_], unsigned(shared().EEPROMValue));
        if (!advance()) return;
        // The next word is asked at once; its reply is checked on the following tick.
        sendRead();
    } catch (const AppError& e) {
        // The error is shown and the walk keeps running; position_ is unchanged, so the next tick
        // retries the same word.
        General::SimpleErrorHandler(e, sources_.read, Screen::ActiveFormCaption());
    }
}

// One write packet per tick with no reply checked; a missing value callback writes 0. nearbyint
// rounds ties to even: 2.5 gives 2, 3.5 gives 4.
void EEPROMWalk::writeTick()
{
    try {
        if (position_ >= addresses_.size()) {
            finish(Outcome::Completed);
            return;
        }
        const int address = addresses_[position_];
        const double value = write_.value ? write_.value(address) : 0.0;
        // Half to even, as the platform's conversion to a whole number does.
        const double word = std::nearbyint(Communication::SignedToUnsigned(value));
        shared().EEPROMWriteValue = word;
        DesktopEEPROM::SendWriteRequest(*port_, address, int(word));
        if (write_.sent) write_.sent(address);
        // After the last packet advance finishes the walk, so ended(Completed) follows the final
        // write with no further tick.
        advance();
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, sources_.write, Screen::ActiveFormCaption());
    }
}
