// Time source of the emulator: the steady clock, or one a test steps by hand.
#ifndef ORBSIM_CLOCK_H
#define ORBSIM_CLOCK_H

#include <chrono>

namespace orbsim {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed start.
    virtual double now() const = 0;
};

class SteadyClock : public Clock {
public:
    SteadyClock() : start_(std::chrono::steady_clock::now()) {}
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

class ManualClock : public Clock {
public:
    double now() const override { return t_; }
    void set(double t) { t_ = t; }
    void advance(double seconds) { t_ += seconds; }

private:
    double t_ = 0;
};

} // namespace orbsim

#endif
