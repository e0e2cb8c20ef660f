/*
 * Starts the emulator as a child process, waits for its ready line, and stops it again; it also
 * tells whether the emulator has finished rewriting its EEPROM file. start forks and execs the
 * emulator with stdout and stderr on pipes and passes the read end of a third pipe by number, then
 * reads stdout until "ready COMn" or the deadline. stop sends SIGTERM, sends SIGKILL after five
 * seconds, and closes the kept descriptors. start calls stop first, so one object can be
 * restarted, and the destructor calls stop.
 */
#include "tests/support/orbsim_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbtest {

std::string orbsimPath()
{
#ifdef ORBSIM_PATH
    return ORBSIM_PATH;
#else
    return "orbsim";
#endif
}

bool eepromFileWritten(const std::string &file, int timeoutMs)
{
    // The emulator holds a write lock on FILE.lock while a rewrite is pending.
    int fd = open((file + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    // Any failure to open the lock file returns true at once, a missing file included.
    if (fd < 0) return true;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool written = false;
    for (;;) {
        struct flock l {};
        l.l_type = F_RDLCK;
        l.l_whence = SEEK_SET;
        // F_GETLK reports F_UNLCK only when no other process holds a lock that would block a read
        // lock, so the pending rewrite is over; otherwise it polls every 2 ms until the timeout.
        written = fcntl(fd, F_GETLK, &l) == 0 && l.l_type == F_UNLCK;
        if (written || std::chrono::steady_clock::now() >= end) break;
        usleep(2000);
    }
    close(fd);
    return written;
}

OrbsimProcess::~OrbsimProcess() { stop(); }

bool OrbsimProcess::start(const std::string &portDir, int com, const std::vector<std::string> &extra,
                          int timeoutMs)
{
    // Reaping any earlier child first means pid_ and the descriptors refer only to the new one.
    stop();
    portDir_ = portDir;
    com_ = com;
    error_.clear();
    int out[2];
    int err[2];
    // The emulator watches the read end and ends when this process does,
    // however it ends (a crash, a SIGKILL from a test timeout). Close-on-exec
    // keeps the write end out of every other program this process starts.
    int life[2];
    if (pipe(out) != 0 || pipe(err) != 0 || pipe2(life, O_CLOEXEC) != 0) return false;
    std::vector<std::string> args = {orbsimPath(), "--port-dir", portDir, "--com", std::to_string(com),
                                     "--parent-fd", std::to_string(life[0])};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]); close(out[1]); close(err[0]); close(err[1]);
        // Clearing close-on-exec lets the read end survive execv under the number passed as
        // --parent-fd; the write end keeps its flag and is closed in the emulator.
        fcntl(life[0], F_SETFD, 0);
        if (cpu_ >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu_, &one);
            // A benchmark that asked for a processor of its own must not run
            // on a shared one unknowingly.
            if (sched_setaffinity(0, sizeof one, &one) != 0) {
                const char why[] = "orbsim: cannot run on the processor asked for\n";
                (void)!write(2, why, sizeof why - 1);
                // Exit 126 closes stdout, so the parent stops waiting and reports the message from
                // stderr.
                _exit(126);
            }
        }
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv failed; _exit skips atexit handlers and stdio buffers copied by
        // fork.
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // With the parent's copies of the child ends closed, read returns 0 as soon as the emulator
    // exits, ending the wait before the deadline.
    close(life[0]);
    // The emulator sees end-of-file on its end only when this descriptor is closed, by stop or by
    // this process ending.
    lifeFd_ = life[1];
    pid_ = pid;
    outFd_ = out[0];
    std::string seen;
    // For com 4 this is "ready COM4"; it is searched in everything read so far, so text split
    // across reads still matches.
    std::string want = "ready COM" + std::to_string(com);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ready = false;
    while (!ready) {
        // Recomputing the time left each pass keeps the whole wait within timeoutMs.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{outFd_, POLLIN, 0};
        if (poll(&p, 1, (int)left) <= 0) break;
        char buf[256];
        ssize_t n = read(outFd_, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, (size_t)n);
        ready = seen.find(want) != std::string::npos;
    }
    if (!ready) {
        char buf[4096];
        // Non-blocking, so only what stderr already holds (up to 4096 bytes) is taken, even from a
        // child still running.
        fcntl(err[0], F_SETFL, O_NONBLOCK);
        ssize_t n = read(err[0], buf, sizeof buf);
        if (n > 0) error_.assign(buf, (size_t)n);
        if (error_.empty()) error_ = "orbsim did not report ready; stdout: " + seen;
    }
    close(err[0]);
    // A child that never became ready is stopped, so a false return leaves running() false.
    if (!ready) stop();
    return ready;
}

int OrbsimProcess::stop()
{
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    int rc = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        pid_t r = waitpid(pid_, &status, WNOHANG);
        // An exit by signal gives -1.
        if (r == pid_) { rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1; break; }
        if (r < 0 && errno != EINTR) break;
        // After five seconds without an exit the child is killed and waited for, and rc stays -1.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        usleep(2000);
    }
    pid_ = -1;
    if (outFd_ >= 0) close(outFd_);
    outFd_ = -1;
    if (lifeFd_ >= 0) close(lifeFd_);
    lifeFd_ = -1;
    return rc;
}

void OrbsimProcess::signal(int sig) const
{
    if (pid_ > 0) kill(pid_, sig);
}

} // namespace orbtest
