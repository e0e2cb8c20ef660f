/*
 * Runs a tool from the tools folder as a child with stdout on a pipe and gathers that output while
 * it runs or at the end. The constructor forks and execs it, with stdin from a prefilled pipe or a
 * given descriptor. waitFor, waitForCount and finish all read through readSome, which appends to
 * out_ and sets outFd_ to -1 at end-of-file. finish reaps the child and kills it on timeout; the
 * destructor kills a child that was never finished. runTool is the constructor followed by finish.
 */
#include "tests/tools/run_tool.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace orbtest {

using Clock = std::chrono::steady_clock;

std::string toolPath(const std::string &name)
{
    return std::string(ORBK_TOOLS_DIR) + "/" + name;
}

RunningTool::RunningTool(const std::string &name, const std::vector<std::string> &args, const ToolOptions &options)
{
    int out[2];
    int in[2] = {-1, -1};
    // After an early return pid_ stays -1, so started() is false and finish returns status -1 with
    // empty output.
    if (pipe(out) != 0) return;
    // The input pipe is made only without inputFd; otherwise in stays {-1, -1} and the parent
    // skips it.
    if (options.inputFd < 0 && pipe(in) != 0) return;
    std::vector<std::string> argv = {toolPath(name)};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        if (!options.portDir.empty()) setenv("ORBISK_PORTS", options.portDir.c_str(), 1);
        if (options.inputFd >= 0) {
            dup2(options.inputFd, 0);
            if (options.background) {
                // A new session drops the old controlling terminal, so TIOCSCTTY can make stdin
                // the tool's own; if that fails, as when stdin is no terminal, the child exits
                // 126.
                setsid();
                if (ioctl(0, TIOCSCTTY, 0) != 0) _exit(126);
                // A holder process owns the foreground; it dies with the tool.
                pid_t holder = fork();
                if (holder == 0) {
                    // The holder is killed when the process that forked it, which goes on to exec
                    // the tool, ends.
                    prctl(PR_SET_PDEATHSIG, SIGKILL);
                    setpgid(0, 0);
                    for (;;) pause();
                }
                if (holder < 0) _exit(126);
                // setpgid is called both here and in the holder, so the group exists whichever
                // runs first; tcsetpgrp then gives the holder's group the foreground.
                setpgid(holder, holder);
                if (tcsetpgrp(0, holder) != 0) _exit(126);
            }
        } else {
            dup2(in[0], 0);
            close(in[0]);
            close(in[1]);
        }
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char *> cargv;
        for (auto &a : argv) cargv.push_back(const_cast<char *>(a.c_str()));
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    pid_ = pid;
    close(out[1]);
    outFd_ = out[0];
    if (in[1] >= 0) {
        close(in[0]);
        // Small inputs fit the pipe; closing it makes the end of input visible.
        if (!options.input.empty()) {
            ssize_t n = write(in[1], options.input.data(), options.input.size());
            (void)n;
        }
        close(in[1]);
    }
}

RunningTool::~RunningTool()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) close(outFd_);
}

void RunningTool::readSome(int waitMs)
{
    if (outFd_ < 0) return;
    pollfd p{outFd_, POLLIN, 0};
    // Waits at most waitMs, then makes a single read of up to 8192 bytes.
    if (poll(&p, 1, waitMs) <= 0) return;
    char buf[8192];
    ssize_t n = read(outFd_, buf, sizeof buf);
    if (n > 0) {
        out_.append(buf, (size_t)n);
    } else if (n == 0) {
        close(outFd_);
        outFd_ = -1;
    }
}

bool RunningTool::waitFor(const std::string &text, int timeoutMs)
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out_.find(text) == std::string::npos) {
        if (outFd_ < 0 || Clock::now() >= end) return false;
        readSome(20);
    }
    return true;
}

bool RunningTool::waitForCount(const std::string &text, size_t count, int timeoutMs)
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t seen = 0, from = 0;
    for (;;) {
        // from moves past each match, so matches never overlap and each is counted once: "aa" in
        // "aaaa" counts 2.
        for (size_t p; (p = out_.find(text, from)) != std::string::npos; from = p + text.size()) ++seen;
        if (seen >= count) return true;
        // After end-of-file no more output can arrive, so an unmet count fails at once.
        if (outFd_ < 0 || Clock::now() >= end) return false;
        readSome(20);
    }
}

void RunningTool::closeOutput()
{
    if (outFd_ >= 0) close(outFd_);
    outFd_ = -1;
}

void RunningTool::signal(int sig)
{
    if (pid_ > 0) kill(pid_, sig);
}

ToolRun RunningTool::finish(int timeoutMs)
{
    ToolRun run;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (outFd_ >= 0 && Clock::now() < end) readSome(20);
    if (pid_ > 0) {
        int status = 0;
        pid_t r;
        while ((r = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < end) usleep(2000);
        if (r == pid_) {
            // An end by signal gives -1 with timedOut false.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            // Reached on timeout and also when waitpid fails.
            run.timedOut = true;
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // Resetting pid_ keeps the destructor from killing or waiting again.
        pid_ = -1;
    }
    if (outFd_ >= 0) {
        close(outFd_);
        outFd_ = -1;
    }
    run.out = out_;
    return run;
}

ToolRun runTool(const std::string &name, const std::vector<std::string> &args, const ToolOptions &options)
{
    RunningTool tool(name, args, options);
    return tool.finish(options.timeoutMs);
}

} // namespace orbtest
