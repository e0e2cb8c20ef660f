/*
 * Waits a fixed time for a reply on a serial port, then either judges the reply or treats the
 * device as silent. arm stores the port and both callbacks and starts the polling timer. On each
 * tick, check compares the clock counter with the time of arming. Once kWaitMs has passed, it
 * disarms, then calls judge when bytes are waiting, or closes the port and calls silent when none
 * are. disarm stops the wait with no callback.
 */
#include "common/shell/reply_deadline.h"

#include "common/shell/communication.h"
#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"

#include <QWidget>

namespace orbisk {

namespace {

// Fine enough beside the wait; a tick costs a clock reading.
constexpr int kPollMs = 100;

} // namespace

ReplyDeadline::ReplyDeadline(QWidget* window)
    : QObject(window), window_(window), poll_(new orbisk::Timer(this, kPollMs, false))
{
    connect(poll_, &orbisk::Timer::Elapsed, this, &ReplyDeadline::check);
}

void ReplyDeadline::arm(MSComm& port, std::function<void()> judge, std::function<void()> silent)
{
    port_ = &port;
    judge_ = std::move(judge);
    silent_ = std::move(silent);
    // Arming again restarts the wait from now and replaces both callbacks.
    armedAt_ = orbisk::clock().counterNow();
    poll_->setEnabled(true);
}

void ReplyDeadline::disarm()
{
    port_ = nullptr;
    poll_->setEnabled(false);
}

QString ReplyDeadline::NoAnswerMessage(const QString& what, int node)
{
    // A node above 0 adds its address to the message; 0 or less leaves the address out.
    const QString who = node > 0 ? QStringLiteral("the Orbisk at address %1").arg(node) : QStringLiteral("the Orbisk");
    return what + QStringLiteral(" failed: ") + who + QStringLiteral(" did not answer!");
}

void ReplyDeadline::check()
{
    // A tick that arrives after disarm does nothing.
    if (!port_) return;
    const orbisk::Clock& c = orbisk::clock();
    if (double(c.counterNow() - armedAt_) * 1000.0 / double(c.counterFrequency()) < kWaitMs) return;
    MSComm& port = *port_;
    const std::function<void()> judge = judge_;
    const std::function<void()> silent = silent_;
    // The callbacks are copied before disarm, so a callback may arm again without its new state
    // being cleared.
    disarm();
    bool someBytes = false;
    try {
        someBytes = port.PortOpen() && port.InBufferCount() > 0;
    } catch (const orbisk::AppError&) {
        // Nothing to read from: told as silence.
    }
    if (someBytes) {
        judge();
        return;
    }
    // The port is closed before silent runs, so silent always finds it closed.
    Communication::CloseCommPort(port, window_);
    silent();
}

} // namespace orbisk
