// orbsim: a stand-in Orbisk sensor on a pseudo-terminal.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <string>

#include "emulator/emulator.h"

namespace {

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_hangup = 0;

void onSignal(int sig)
{
    if (sig == SIGHUP)
        g_hangup = 1;
    else
        g_stop = 1;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace orbsim;
    std::string program = "orbsim";
    Config config;
    std::string error;
    switch (parseOptions(argc, argv, &config, &error)) {
    case ParseResult::Help:
        std::fputs(usageText(program).c_str(), stdout);
        return 0;
    case ParseResult::Error:
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), usageText(program).c_str());
        return 2;
    case ParseResult::Ok:
        break;
    }
    config.compensateTransit = true;

    // The signals arrive only inside ppoll, so none is lost between a check
    // of the flags and the wait.
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A reader that went away must not end the emulator.
    std::signal(SIGPIPE, SIG_IGN);

    // Replies are timed to tens of microseconds; the default timer slack of
    // 50 us would show in every exchange.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);

    SteadyClock clock;
    Emulator emulator(config, clock);
    if (!emulator.start(&error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 1;
    }
    std::printf("ready COM%d\n", config.com);
    std::fflush(stdout);

    while (!g_stop) {
        if (g_hangup) {
            g_hangup = 0;
            emulator.powerCycle();
        }
        double wait = emulator.nextWake() - clock.now();
        if (!(wait < 0.5)) wait = 0.5;
        if (wait < 0) wait = 0;
        timespec ts;
        ts.tv_sec = static_cast<time_t>(wait);
        ts.tv_nsec = static_cast<long>((wait - static_cast<double>(ts.tv_sec)) * 1e9);
        pollfd fds[3] = {{emulator.masterFd(), POLLIN, 0}, {emulator.watchFd(), POLLIN, 0},
                         {config.parentFd, POLLIN, 0}};
        ppoll(fds, config.parentFd >= 0 ? 3 : 2, &ts, &waitMask);
        // Nobody writes to the parent's pipe: any event on it is its end.
        if (config.parentFd >= 0 && fds[2].revents) break;
        emulator.service();
    }
    emulator.stop();
    return 0;
}
