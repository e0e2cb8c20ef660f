#include "common/polling/polling_loop.h"

#include "common/replies/sampling_rules.h"
#include "common/shell/communication.h"
#include "common/shell/general.h"
#include "common/shell/reply_time.h"
#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "platform/qt/timer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace orbisk::polling {

namespace {
// Silence that ends a rejected reply, and the longest wait for it.
constexpr int SettleQuietMs = 10;
constexpr int SettleLimitMs = 100;
} // namespace

ModeSpec samplingMode(int mode, int modeCount, int replyLength, quint8 echo, int watchdogMs)
{
    const bool twoModes = modeCount == 2;
    ModeSpec setup;
    setup.portName = mode == 0 ? "MSComm1" : "MSComm2";
    setup.timerName = !twoModes ? "TimerSampling" : mode == 0 ? "TimerSamplingGyro" : "TimerSamplingInstant";
    setup.replyLength = replyLength;
    setup.echo = echo;
    setup.watchdogMs = watchdogMs;
    setup.clickSource = !twoModes  ? QStringLiteral("mnuSample_Click")
                        : mode == 0 ? QStringLiteral("mnuSampleGyro_Click")
                                    : QStringLiteral("mnuSampleInstant_Click");
    setup.commSource = mode == 0 ? QStringLiteral("MSComm1_OnComm") : QStringLiteral("MSComm2_OnComm");
    return setup;
}

void OneSensor::send(MSComm& port, int mode)
{
    port.Output(requests_[mode]);
}

Loop::Loop(QObject* owner, Host& host, Target& target, QVector<ModeSpec> modes, Options options)
    : QObject(owner), host_(host), options_(std::move(options))
{
    for (int m = 0; m < modes.size(); ++m) {
        Mode mode;
        mode.setup = modes[m];
        mode.target = &target;
        mode.port = new MSComm(owner);
        mode.port->setObjectName(QLatin1String(mode.setup.portName));
        connect(mode.port, &MSComm::OnComm, this, [this, m] { receive(m); });
        mode.timer = new orbisk::Timer(owner, mode.setup.watchdogMs, false);
        mode.timer->setObjectName(QLatin1String(mode.setup.timerName));
        connect(mode.timer, &orbisk::Timer::Elapsed, this, [this, m] { watchdogTick(m); });
        modes_.append(mode);
    }
    displayTimer_.setSingleShot(true);
    connect(&displayTimer_, &QTimer::timeout, this, &Loop::displayTimerFired);
    connect(&BoxEvents::instance(), &BoxEvents::closed, this, &Loop::boxClosed);
}

Loop::~Loop() = default;

int Loop::samplingMode() const
{
    for (int m = 0; m < modeCount(); ++m)
        if (host_.modeChecked(m)) return m;
    return -1;
}

void Loop::report(const AppError& error, const QString& source)
{
    if (outage_) return;
    outage_ = true;
    General::SimpleErrorHandler(error, source, Screen::ActiveFormCaption());
}

void Loop::openPort(MSComm& port)
{
    try {
        Communication::OpenCommPortOrThrow(port);
    } catch (const AppError& e) {
        // As the port helper reports it, but once per outage.
        if (outage_) return;
        outage_ = true;
        General::SimpleErrorHandler(e, QStringLiteral("OpenCommPort"), options_.screen);
    }
}

void Loop::stampReply()
{
    lastReply_ = ReplyTime::NowToTheSecond();
}

void Loop::endOutage()
{
    outage_ = false;
}

bool Loop::watchdogHeld() const
{
    return boxesOpen() > 0;
}

void Loop::boxClosed()
{
    bool watching = false;
    for (const Mode& m : modes_) watching = watching || m.timer->Enabled();
    if (watching) {
        // The user read a box meanwhile: the silence counts from now.
        const QDateTime now = ReplyTime::NowToTheSecond();
        if (!lastReply_.isValid() || lastReply_ < now) lastReply_ = now;
    }
    // Under a box still open, replies go on waiting.
    if (boxesOpen() > 0) return;
    // A reply that waited in the port under the box holds the sensor's sample
    // from before it; read now, its row would carry the time of the close.
    // Its receive step throws it away and asks again. Under a box of that
    // step its event was passed over: it is raised here.
    for (Mode& m : modes_) {
        if (!m.port->thresholdWaiting()) continue;
        m.waitedUnderBox = true;
        m.port->raiseWaiting();
    }
}

bool Loop::restartDue() const
{
    return replies::watchdogRestartDue(ReplyTime::WholeSecondsSince(lastReply_));
}

double Loop::elapsedSeconds() const
{
    return General::ElapsedSeconds(startCount_);
}

// ---- Start and stop ----

void Loop::click(int mode)
{
    const bool stopping = host_.modeChecked(mode);
    toggle(mode);
    if (!stopping) return;
    // A stop by the user ends the outage: the next start reports its own
    // failure, and a window that does not sample warns of nothing.
    endOutage();
    host_.showWarning(false);
}

void Loop::toggle(int mode)
{
    try {
        if (host_.modeChecked(mode)) stop(mode);
        else start(mode);
    } catch (...) {
        report(AppError::fromCurrentException(), modes_[mode].setup.clickSource);
    }
}

void Loop::start(int mode)
{
    Mode& m = modes_[mode];
    // A reply that waited under a box for the run before is gone with its port.
    m.waitedUnderBox = false;
    host_.modeStarts(mode);
    m.port->setRThreshold(m.setup.replyLength);
    if (!m.port->PortOpen()) m.target->preparePort(*m.port);
    openPort(*m.port);
    m.timer->setEnabled(true);
    // The elapsed time is this loop's own: a start here moves no other
    // window's time column.
    if (options_.elapsedTime) startCount_ = orbisk::clock().counterNow();
    // The display's first interval runs from the start.
    lastDraw_.start();
    m.target->restart();
    if (!m.port->PortOpen()) {
        // Reported once; the watchdog, running now, tries again.
        host_.showWarning(true);
        return;
    }
    host_.startSends(mode);
    m.target->send(*m.port, mode);
}

void Loop::stop(int mode)
{
    Mode& m = modes_[mode];
    m.pass = nullptr;
    m.timer->setEnabled(false);
    Communication::CloseCommPort(*m.port, options_.screen);
    // A reply of the run that ended is not drawn after the stop.
    displayTimer_.stop();
    pendingDraw_ = -1;
    host_.modeStopped(mode);
}

// ---- Receive step ----

void Loop::receive(int mode)
{
    Mode& m = modes_[mode];
    if (options_.dataReceivedOnly && m.port->CommEvent() != MSComm::comEvReceive) return;
    if (host_.divert(mode)) return;
    stampReply();
    const bool anyReplyEndsOutage = !options_.wholePassEndsOutage;
    if (anyReplyEndsOutage) host_.showWarning(false);
    try {
        QByteArray read;
        try {
            read = m.port->Input();
        } catch (const AppError& e) {
            // An event that was still pending when the mode stopped.
            if (options_.passOverPortNotOpen && e.number() == ErrorNumber::PortNotOpen) return;
            throw;
        }
        if (!read.isEmpty()) {
            if (anyReplyEndsOutage) outage_ = false;   // the sensor answers
        } else if (!options_.emptyIsRejected)
            throw AppError::subscriptOutOfRange();
        // A pass asks its own requests, for replies of their own.
        Target& target = m.pass ? *m.pass : *m.target;
        if (std::exchange(m.waitedUnderBox, false)) {
            settleRejected(*m.port);
            target.send(*m.port, mode);
            return;
        }
        host_.replyRead(mode, read);
        const int length = m.pass ? m.passLength : m.setup.replyLength;
        const quint8 echo = m.pass ? m.passEcho : m.setup.echo;
        if (read.size() != length || quint8(read.at(0)) != echo) {
            if (options_.rejectedUnlights) host_.setIndicator(mode, false);
            settleRejected(*m.port);
            target.send(*m.port, mode);
            return;
        }
        reply_.mode = mode;
        reply_.pass = m.pass != nullptr;
        reply_.node = target.node();
        reply_.position = target.position();
        reply_.count = target.count();
        if (options_.elapsedTime) reply_.elapsed = elapsedSeconds();
        if (!host_.decode(mode, read, reply_)) {
            target.send(*m.port, mode);
            host_.setIndicator(mode, false);
            return;
        }
        host_.setIndicator(mode, true);
        if (!anyReplyEndsOutage && reply_.position == reply_.count) {
            // Every node answered once since the start or the last pass.
            endOutage();
            host_.showWarning(false);
        }
        // The next request leaves before this reply is written or shown: the
        // sensor works on it meanwhile. Its reply is handled only after this
        // step, so what the decoder filled still holds this reply below.
        target.advance();
        const bool over = target.done();
        if (!over) {
            target.send(*m.port, mode);
        } else if (reply_.pass) {
            host_.passEnded(mode);
            endPass(mode);
        }
        host_.accepted(reply_);
        // The mode's own run asked every node once: it is over.
        if (over && !reply_.pass) toggle(mode);
    } catch (...) {
        const AppError e = AppError::fromCurrentException();
        host_.receiveFails(mode);
        report(e, m.setup.commSource);
        return;
    }
    // The request is on its way: a draw now costs the loop nothing, as long
    // as it ends before the reply does.
    drawIfDue();
}

// A rejected read may hold part of a reply, or the end of one and the start
// of the next: the rest is still coming. Asked again at once, that rest
// would sit ahead of the new reply, and every later read would take the end
// of one reply and the start of the next: each rejected in turn, and each a
// sign of life to the watchdog, so sampling would stop without a warning.
// The rest is let in and thrown away, until the line has been quiet for a
// few characters' time (a sensor sends a reply without gaps).
void settleRejected(MSComm& port)
{
    MSComm::LineSettings line;
    const int baud = MSComm::parseSettings(port.Settings(), &line) ? line.baud : 9600;
    const int quietMs = std::max(SettleQuietMs, (4 * 10 * 1000 + baud - 1) / baud);
    QElapsedTimer spent;
    spent.start();
    do {
        while (port.InBufferCount() != 0) port.Input();
        // A line that never goes quiet (a sensor left streaming) is asked anyway.
    } while (spent.elapsed() < SettleLimitMs && port.waitForInput(quietMs));
}

// ---- Watchdog ----

void Loop::watchdogTick(int mode)
{
    // A box is open: the silence is the box's, not the sensor's.
    if (watchdogHeld()) return;
    const Mode& m = modes_[mode];
    if (restartDue()) {
        m.timer->setEnabled(false);
        host_.showWarning(true);
        if (host_.modeChecked(mode)) toggle(mode);
        toggle(mode);
    } else if (!options_.wholePassEndsOutage) {
        // A reply came lately; of several nodes, only a whole pass counts.
        host_.showWarning(false);
    }
    host_.watchdogDone(mode);
}

// ---- Display ----

void Loop::show(int mode)
{
    if (displayMs_ <= 0) {
        host_.draw(mode);
        return;
    }
    pendingDraw_ = mode;
    // Drawn at the end of a receive step once the interval has passed; the
    // timer draws it when no step comes (the line went quiet).
    if (!displayTimer_.isActive()) {
        const qint64 since = lastDraw_.isValid() ? lastDraw_.elapsed() : displayMs_;
        displayTimer_.start(int(std::max<qint64>(displayMs_ - since, 0)) + displayMs_);
    }
}

void Loop::drawIfDue()
{
    if (pendingDraw_ < 0 || displayMs_ <= 0) return;
    if (lastDraw_.isValid() && lastDraw_.elapsed() < displayMs_) return;
    flushDisplay();
}

void Loop::displayTimerFired()
{
    // A complete reply waits: its receive step sends first, then draws.
    for (const Mode& m : modes_) {
        if (m.port->thresholdWaiting()) {
            displayTimer_.start(displayMs_);
            return;
        }
    }
    flushDisplay();
}

void Loop::flushDisplay()
{
    displayTimer_.stop();
    const int mode = pendingDraw_;
    pendingDraw_ = -1;
    lastDraw_.start();
    if (mode >= 0) host_.draw(mode);
}

// ---- Requests outside the run ----

void Loop::exchange(int mode, const QByteArray& request, int waitMs)
{
    const Mode& m = modes_[mode];
    if (!host_.modeChecked(mode)) {
        // A request of the user's own on an idle port: its failure is
        // reported once, by the port helper's rule when the port does not open.
        endOutage();
        openPort(*m.port);
        m.port->Output(request);
        Communication::CloseCommPort(*m.port, options_.screen);
        return;
    }
    // Threshold 0: the exchange raises no receive step.
    m.port->setRThreshold(0);
    Communication::WaitMilliseconds(waitMs);
    m.port->Output(request);
    Communication::WaitMilliseconds(waitMs);
    // The reply to the run's last request and the exchange's alike.
    m.port->Input();
    m.port->setRThreshold(m.setup.replyLength);
    m.target->send(*m.port, mode);
}

void Loop::beginPass(int mode, Target& target, int replyLength, quint8 echo, int dropMs)
{
    Mode& m = modes_[mode];
    m.port->Input();
    Communication::WaitMilliseconds(dropMs);
    m.port->Input();
    m.pass = &target;
    m.passLength = replyLength;
    m.passEcho = echo;
    m.port->setRThreshold(replyLength);
    target.restart();
    target.send(*m.port, mode);
}

void Loop::endPass(int mode)
{
    Mode& m = modes_[mode];
    m.pass = nullptr;
    // A pass's reply still on its way is not one of the mode's.
    m.port->Input();
    m.port->setRThreshold(m.setup.replyLength);
    m.target->restart();
    m.target->send(*m.port, mode);
}

void Loop::shutDown()
{
    displayTimer_.stop();
    pendingDraw_ = -1;
    for (const Mode& m : modes_) {
        m.timer->setEnabled(false);
        Communication::CloseQuietly({m.port});
    }
}

} // namespace orbisk::polling
