// Keyboard poll for the console tools: a key on standard input, without
// waiting. A terminal is switched to single keys without echo on first use
// and put back at exit or on SIGINT/SIGTERM; a pipe or file is read as it is.
#include "sensorlib/orbk.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool keyboardReady = false;
bool terminalChanged = false;
termios savedTerminal;

void restoreTerminal()
{
    if (terminalChanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}

extern "C" void restoreAndDie(int sig)
{
    restoreTerminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

void catchSignal(int sig)
{
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0) return;
    // Leave a signal the program ignores or handles itself alone.
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) return;
    struct sigaction sa {};
    sa.sa_handler = restoreAndDie;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

void prepareKeyboard()
{
    keyboardReady = true;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
    termios t = savedTerminal;
    t.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    catchSignal(SIGINT);
    catchSignal(SIGTERM);
    std::atexit(restoreTerminal);
    terminalChanged = true;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) terminalChanged = false;
}

} // namespace

extern "C" int orbk_poll_key(int *key)
{
    if (!keyboardReady) prepareKeyboard();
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
