#pragma once

#include <QObject>

class QTimer;

namespace orbisk {

// A window timer: raises Elapsed() every Interval() milliseconds while
// Enabled(). Enabling a disabled timer (or changing the interval of an
// enabled one) starts the interval anew; an interval of 0 raises nothing.
// The tick is a guarded handler run (HandlerRun, name "Timer"): it is skipped
// while an earlier tick of this timer waits in the error logger's box.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr, int intervalMs = 0, bool enabled = false);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    int Interval() const { return interval_; }
    void setInterval(int ms);

signals:
    // The tick; connect the window's handler (for example TimerRead_Timer).
    void Elapsed();

private:
    void restart();
    void tick();

    QTimer* timer_;
    bool enabled_ = false;
    int interval_ = 0;
};

} // namespace orbisk
