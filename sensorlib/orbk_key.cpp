// Keyboard poll for the console tools: a key on standard input, without
// waiting. A terminal is switched to single keys without echo on first use
// while this process is in its foreground, and put back at exit and on every
// signal that ends the process; a pipe or file is read as it is. A process in
// the background neither reads the terminal nor changes its mode (either
// would stop it with SIGTTIN or SIGTTOU).
#include "sensorlib/orbk.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool atExitSet = false;
volatile sig_atomic_t terminalChanged = 0;
termios savedTerminal;

// The signals whose default action ends the process, so the terminal is put
// back before it goes. SIGKILL and SIGSTOP cannot be caught.
const int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};

// Async-signal-safe: used from the signal handler too.
void restoreTerminal()
{
    if (!terminalChanged) return;
    // Put back even from the background: with SIGTTOU blocked the change
    // is made instead of stopping the process.
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    terminalChanged = 0;
}

void restoreAtExit() { restoreTerminal(); }

void restoreAndEnd(int sig)
{
    int saved = errno;
    restoreTerminal();
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved;
}

void catchSignal(int sig)
{
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0) return;
    // Leave a signal the program ignores or handles itself alone.
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) return;
    struct sigaction sa {};
    sa.sa_handler = restoreAndEnd;
    sigemptyset(&sa.sa_mask);
    // Once the handler runs the signal takes its default action.
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
}

bool inForeground()
{
    pid_t fg = tcgetpgrp(STDIN_FILENO);
    // A terminal that is not ours to control has no job control: no
    // background to stop us.
    if (fg < 0) return true;
    return fg == getpgrp();
}

// Single keys without echo, once; false when the terminal must be left
// alone (this process is not in its foreground).
bool terminalReady()
{
    if (!inForeground()) return false;
    if (terminalChanged) return true;
    termios now;
    if (tcgetattr(STDIN_FILENO, &now) != 0) return false;
    savedTerminal = now;
    termios t = now;
    t.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (!atExitSet) {
        for (int sig : kEndingSignals) catchSignal(sig);
        std::atexit(restoreAtExit);
        atExitSet = true;
    }
    // Blocked, SIGTTOU cannot stop us should the process have gone to the
    // background since the look above; the mode is then not changed.
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    bool ok = inForeground() && tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
    if (ok) terminalChanged = 1;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

} // namespace

extern "C" int orbk_poll_key(int *key)
{
    if (isatty(STDIN_FILENO) && !terminalReady()) return 0;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r;
    do r = poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    if (r <= 0 || !(p.revents & POLLIN)) return 0;
    unsigned char c;
    ssize_t n;
    do n = read(STDIN_FILENO, &c, 1);
    while (n < 0 && errno == EINTR);
    // End of input (or nothing after all) is no key.
    if (n != 1) return 0;
    *key = c;
    return 1;
}
