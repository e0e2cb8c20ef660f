/*
 * Drives orbdesk's EEPROM read and write, one word per 100 ms tick on a single port, and builds
 * the write messages the windows show. A start stores the addresses and the caller's steps, then
 * begin sets the wait pointer and opens the port. Each tick goes to readTick or writeTick by
 * kind_, and advance moves position_ on until finish, or a line failure through endTold, stops the
 * timer, closes the port and calls the caller's `ended`. A write keeps one packet in flight:
 * pendingWord_ is the word whose echo the next tick takes, and unheard_ holds a word that got
 * silence until the next send or the end shows whether the line survived.
 */
#include "common/eeprom/eeprom_walk.h"

#include "common/shell/communication.h"
#include "common/shell/general.h"
#include "common/eeprom/desktop_eeprom.h"
#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace orbisk {

using orbisk::AppError;

namespace {

QString wasOrWere(int count)
{
    return count == 1 ? QStringLiteral("was") : QStringLiteral("were");
}

// Fills the shared sentence with the count and its verb. For example, ofWords(3, 10, "not
// written", 1) gives "3 of 10 words were not written! 1 more was sent but not confirmed."
QString ofWords(int count, int total, const char* what, int unconfirmed)
{
    QString text =
        QStringLiteral("%1 of %2 words %3 %4!").arg(count).arg(total).arg(wasOrWere(count), QLatin1String(what));
    if (unconfirmed > 0)
        text += QStringLiteral(" %1 more %2 sent but not confirmed.").arg(unconfirmed).arg(wasOrWere(unconfirmed));
    return text;
}

} // namespace

QString EEPROMWordWalk::NotWrittenMessage(int notWritten, int total, int unconfirmed)
{
    return QStringLiteral("Write process failed: ") + ofWords(notWritten, total, "not written", unconfirmed);
}

QString EEPROMWordWalk::StoppedMessage(int written, int total, int unconfirmed)
{
    return QStringLiteral("Write process stopped: ") + ofWords(written, total, "written", unconfirmed);
}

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
    // The window that gave the steps may be going too: nothing is handed on.
    write_ = WriteSteps();
    stop();
}

int EEPROMWalk::currentAddress() const
{
    if (!running() || position_ >= addresses_.size()) return -1;
    return addresses_[position_];
}

// Resets every per-walk counter, so a reply or wait count left from an earlier walk cannot carry
// into this one. cursorSet_ keeps the wait pointer from being pushed twice; release pops it once.
bool EEPROMWalk::begin(Kind kind, const QVector<int>& byteAddresses)
{
    kind_ = kind;
    addresses_ = byteAddresses;
    position_ = 0;
    reply_.clear();
    replyWaits_ = 0;
    answering_ = true;
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet_ = true;
    }
    // The port helper reports a port that does not open (once); the walk
    // then ends at once instead of failing on every tick.
    const QPointer<EEPROMWalk> self(this);
    if (port_) openPort();
    // If openPort's code destroyed the walk, no member may be touched, so false is returned at
    // once.
    if (!self) return false;
    if (!port_ || !port_->PortOpen()) {
        finish(Outcome::PortFailed);
        return false;
    }
    return true;
}

bool EEPROMWalk::startRead(const QVector<int>& byteAddresses, ReadSteps steps)
{
    if (running()) return false;
    read_ = std::move(steps);
    write_ = WriteSteps();
    // A start that reaches begin is never refused, even when begin fails. In that case finish has
    // already given `ended` PortFailed (or the walk is gone), so true only means a walk was
    // accepted.
    if (!begin(Kind::Read, byteAddresses)) return true;
    // An empty read list completes at once. An empty write list instead reaches finish on its
    // first tick.
    if (addresses_.isEmpty()) {
        finish(Outcome::Completed);
        return true;
    }
    // The timer starts only when the first request went out. A send that threw has already ended
    // the walk through lineFailed.
    if (request()) timer_->setEnabled(true);
    return true;
}

bool EEPROMWalk::startWrite(const QVector<int>& byteAddresses, WriteSteps steps)
{
    if (running()) return false;
    write_ = std::move(steps);
    read_ = ReadSteps();
    // Clears the word in flight and the unheard word, so nothing from an earlier write is judged
    // in this one.
    pendingWord_ = -1;
    unheard_ = -1;
    if (!begin(Kind::Write, byteAddresses)) return true;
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
    if (kind_ == Kind::Write) {
        if (pendingWord_ >= 0) settlePending();
        judgeUnheard(false);
    }
    kind_ = Kind::Idle;
    release();
}

int EEPROMWalk::replyTimeMs() const
{
    // Matches how long the ticks wait. A sensor that has been answering gets (1 + 4) × 100 = 500
    // ms; a silent one gets 100 ms.
    return (answering_ ? 1 + kReplyWaitTicks : 1) * timer_->Interval();
}

void EEPROMWalk::settlePending()
{
    const int address = addresses_[position_];
    const int word = pendingWord_;
    pendingWord_ = -1;
    const orbisk::Clock& c = orbisk::clock();
    // The deadline is in clock counts. For example, at 10,000,000 counts per second, 500 ms adds
    // 5,000,000 counts to sentAt_.
    const qint64 deadline = sentAt_ + qint64(replyTimeMs()) * c.counterFrequency() / 1000;
    bool lost = !port_;
    try {
        while (!lost) {
            reply_ += DesktopEEPROM::ReadInput(*port_);
            const qint64 leftMs = (deadline - c.counterNow()) * 1000 / c.counterFrequency();
            if (reply_.size() >= kReplyBytes || leftMs <= 0) break;
            // Waits at most one interval per pass, so the deadline and the byte count are checked
            // again after each wait.
            port_->waitForInput(int(std::min<qint64>(leftMs, kIntervalMs)));
        }
    } catch (const AppError&) {
        lost = true;
    }
    const QByteArray reply = reply_;
    reply_.clear();
    replyWaits_ = 0;
    // Unlike writeTick, an empty or partial echo here goes to `done` as not written (WriteEchoes
    // fails); only a port that threw makes the word unconfirmed.
    if (lost) {
        if (write_.unconfirmed) write_.unconfirmed(address);
    } else if (write_.done) {
        write_.done(address, WriteEchoes(reply, word));
    }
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

void EEPROMWalk::finish(Outcome outcome)
{
    // Judged before the end step, so the counts `ended` sees include a word that got silence while
    // the line held.
    if (kind_ == Kind::Write) judgeUnheard(false);
    const Kind kind = kind_;
    // kind_ is Idle before release and `ended`, so running() is already false in the end step.
    kind_ = Kind::Idle;
    release();
    const auto ended = kind == Kind::Read ? read_.ended : write_.ended;
    if (ended) ended(outcome);
}

void EEPROMWalk::endTold(Outcome outcome, const std::function<void(Kind)>& tell)
{
    const Kind kind = kind_;
    kind_ = Kind::Idle;
    release();
    // tell reports through the error handler; the QPointer catches a walk destroyed meanwhile, and
    // `ended` is then skipped.
    const QPointer<EEPROMWalk> self(this);
    tell(kind);
    if (!self) return;
    const auto ended = kind == Kind::Read ? read_.ended : write_.ended;
    if (ended) ended(outcome);
}

void EEPROMWalk::lineFailed(const AppError& error)
{
    // A packet whose echo could not be read may have been taken.
    const int unconfirmed = kind_ == Kind::Write && pendingWord_ >= 0 ? addresses_[position_] : -1;
    pendingWord_ = -1;
    endTold(Outcome::LineFailed, [&](Kind kind) {
        // The line is gone, so a word that got silence may have lost its echo with it. It is
        // handed on as unconfirmed, and so is the packet in flight, before the error is reported.
        judgeUnheard(true);
        if (unconfirmed >= 0 && write_.unconfirmed) write_.unconfirmed(unconfirmed);
        General::SimpleErrorHandler(error, kind == Kind::Read ? sources_.readStart : sources_.writeStart,
                                    Screen::ActiveFormCaption());
    });
}

bool EEPROMWalk::takeInput(QByteArray* input)
{
    try {
        *input = DesktopEEPROM::ReadInput(*port_);
        return true;
    } catch (const AppError& e) {
        lineFailed(e);
        return false;
    }
}

bool EEPROMWalk::takeReply(QByteArray* reply)
{
    QByteArray input;
    if (!takeInput(&input)) return false;
    reply_ += input;
    // A sensor that has been answering gets a few more ticks for a reply that
    // is late (a busy computer); a silent one is not waited for on every word.
    if (reply_.size() < kReplyBytes && answering_ && replyWaits_ < kReplyWaitTicks) {
        ++replyWaits_;
        return false;
    }
    // Silence clears answering_, so the next reply is handed on after one tick without the extra
    // waits. For example, an answering sensor whose reply has 3 of 7 bytes is waited for up to 4
    // more ticks, 500 ms in all.
    answering_ = !reply_.isEmpty();
    *reply = reply_;
    reply_.clear();
    replyWaits_ = 0;
    return true;
}

bool EEPROMWalk::request()
{
    try {
        sendRead();
        return true;
    } catch (const AppError& e) {
        lineFailed(e);
        return false;
    }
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
    if (!port_) {
        stop();
        return;
    }
    if (kind_ == Kind::Read) readTick();
    else if (kind_ == Kind::Write) writeTick();
}

bool EEPROMWalk::advance()
{
    const int done = addresses_[position_];
    // The last address gets no `progress` call; finish reports it through `ended` instead.
    if (position_ + 1 >= addresses_.size()) {
        finish(Outcome::Completed);
        return false;
    }
    const auto progress = kind_ == Kind::Read ? read_.progress : write_.progress;
    if (progress) progress(done);
    ++position_;
    return true;
}

const char EEPROMWalk::kNoAnswerMessage[] =
    "Read EEPROM Error: the Orbisk did not answer! Click Retry to attempt re-read or Cancel to skip over.";

bool EEPROMWalk::WriteEchoes(const QByteArray& reply, int word)
{
    const auto* p = reinterpret_cast<const unsigned char*>(reply.constData());
    // The reply must pass the one-reply envelope check, and the word read from offset 1 must equal
    // the word sent.
    return orbisk::checkEEPROMWriteReplies(p, std::size_t(reply.size()), 1) == orbisk::EEPROMWriteCheck::Good &&
           int(orb_word(p + 1)) == word;
}

void EEPROMWalk::readTick()
{
    // This guard makes a tick after the list is used up end the walk instead of indexing past it.
    if (position_ >= addresses_.size()) {
        finish(Outcome::Completed);
        return;
    }
    QByteArray reply;
    if (!takeReply(&reply)) return;
    orbisk::EEPROMReplyEnvelope envelope;
    const orbisk::EEPROMReadCheck check = DesktopEEPROM::CheckReadReply(reply, &envelope);
    if (check != orbisk::EEPROMReadCheck::Good) {
        // The timer waits while the user decides, so the answer is for this
        // word and no reply is taken for another.
        timer_->setEnabled(false);
        const QPointer<EEPROMWalk> self(this);
        const QString text = check == orbisk::EEPROMReadCheck::NoReply
                                 ? QString::fromLatin1(kNoAnswerMessage)
                                 : QString::fromLatin1(orbisk::eepromReadCheckMessage(check));
        const orbisk::MsgBoxResult answer = orbisk::MsgBox(text, orbisk::MsgBoxButtons::RetryCancel);
        // The box runs its own event loop, so the walk may be gone or stopped by then; nothing is
        // resumed in that case.
        if (!self || kind_ != Kind::Read) return;
        // Cancel skips the word, and the walk ends here if it was the last. Retry leaves position_
        // as it is and asks for the same address again.
        if (answer != orbisk::MsgBoxResult::Retry && !advance()) return;
        if (request()) timer_->setEnabled(true);
        return;
    }
    try {
        if (read_.store) read_.store(addresses_[position_], envelope.value);
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, sources_.read, Screen::ActiveFormCaption());
        return;
    }
    if (!advance()) return;
    request();
}

void EEPROMWalk::writeTick()
{
    if (pendingWord_ >= 0) {
        // The reply to the packet sent before.
        QByteArray reply;
        if (!takeReply(&reply)) return;
        const int word = pendingWord_;
        pendingWord_ = -1;
        if (reply.isEmpty()) {
            // Nothing at all: a silent sensor, or a line already gone (a
            // hung-up port reads as silence), whose echo may have been lost
            // on the way. The next send tells the two apart.
            unheard_ = addresses_[position_];
        } else if (write_.done) {
            write_.done(addresses_[position_], WriteEchoes(reply, word));
        }
        // `done` may have stopped the walk, so the walk advances only while it still runs.
        if (!running() || !advance()) return;
    }
    if (position_ >= addresses_.size()) {
        finish(Outcome::Completed);
        return;
    }
    const int address = addresses_[position_];
    double word = 0;
    try {
        const double value = write_.value ? write_.value(address) : 0.0;
        // Half to even, as the platform's conversion to a whole number does.
        word = std::nearbyint(Communication::SignedToUnsigned(value));
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, sources_.write, Screen::ActiveFormCaption());
        return;
    }
    try {
        // What came before this packet is no reply to it.
        port_->setInBufferCount(0);
        DesktopEEPROM::SendWriteRequest(*port_, address, int(word));
    } catch (const AppError& e) {
        lineFailed(e);
        return;
    }
    // Recorded only after the send went through, so settlePending's deadline counts from the
    // moment the packet left.
    pendingWord_ = int(word);
    sentAt_ = orbisk::clock().counterNow();
    if (write_.sent) write_.sent(address);
    // A send that succeeded proves the line is alive, so a word that got silence earlier now
    // counts as not written. The running() check guards against `sent` having stopped the walk.
    if (running()) judgeUnheard(false);
}

void EEPROMWalk::judgeUnheard(bool lineLost)
{
    // An unheard word is judged once; unheard_ returns to -1 before its step runs.
    if (unheard_ < 0) return;
    const int address = unheard_;
    unheard_ = -1;
    if (lineLost) {
        if (write_.unconfirmed) write_.unconfirmed(address);
    } else if (write_.done) {
        write_.done(address, false);
    }
}

} // namespace orbisk
