/*
 * Test helpers for the serial library: reply frames built apart from the code under test, a line
 * that answers requests on a pseudo-terminal, ORBISK_PORTS pointed at a test folder for a scope,
 * and captured standard output. AnsweringLine runs a background thread that reads what the program
 * writes into got_ and, each time a chunk arrives, sends the oldest reply queued by answer();
 * received() then hands over got_ and clears it. One mutex guards both the reply queue and got_,
 * and the condition variable wakes received() whenever bytes come in. The thread starts only if
 * the line opened, and the destructor stops and joins it before any member is destroyed.
 */
#include "tests/sensorlib/line_support.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace orbtest {

Bytes word(int w)
{
    return {(uint8_t)((w >> 8) & 0xFF), (uint8_t)(w & 0xFF)};
}

Bytes frame(uint8_t echo, const std::vector<int> &words)
{
    Bytes out{echo};
    unsigned sum = echo;
    for (int w : words) {
        // Masking to 16 bits sends negative words in two's complement: -8192 goes out as E0 00 and
        // adds 0xE000 to the sum.
        unsigned u = (unsigned)w & 0xFFFFu;
        sum += u;
        Bytes b = word((int)u);
        out.insert(out.end(), b.begin(), b.end());
    }
    // The checksum is echo plus words modulo 65536, so frame(0xF1, {258}) gives F1 01 02 01 F3.
    Bytes cs = word((int)(sum & 0xFFFFu));
    out.insert(out.end(), cs.begin(), cs.end());
    return out;
}

AnsweringLine::AnsweringLine(const std::string &portDir, int com) : line_(portDir, com)
{
    if (line_.ok()) thread_ = std::thread([this] { run(); });
}

AnsweringLine::~AnsweringLine()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void AnsweringLine::answer(const Bytes &reply)
{
    std::lock_guard<std::mutex> lock(m_);
    answers_.push_back(reply);
}

void AnsweringLine::run()
{
    uint8_t buf[4096];
    while (!stop_) {
        pollfd p{line_.master(), POLLIN, 0};
        // The 5 ms poll timeout bounds how long it takes the thread to notice stop_ and let the
        // destructor's join return.
        if (poll(&p, 1, 5) <= 0) continue;
        // A wake-up without POLLIN, such as a hangup, counts as nothing read.
        ssize_t n = (p.revents & POLLIN) ? read(line_.master(), buf, sizeof buf) : -1;
        if (n <= 0) {
            // The program has closed the port: nothing to read until it opens it again.
            usleep(2000);
            continue;
        }
        std::lock_guard<std::mutex> lock(m_);
        got_.insert(got_.end(), buf, buf + n);
        // At most one queued reply goes out per chunk, and only after that chunk is stored, so by
        // the time the program can read the reply its request is already in got_.
        if (!answers_.empty()) {
            line_.send(answers_.front());
            answers_.pop_front();
        }
        cv_.notify_all();
    }
}

Bytes AnsweringLine::received(int waitMs, int gapMs)
{
    std::unique_lock<std::mutex> lock(m_);
    // The first wait ends at the first byte or after waitMs; each later pass waits up to gapMs for
    // got_ to grow, and the loop ends after one quiet gap.
    cv_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !got_.empty(); });
    if (got_.empty()) return {};
    size_t seen;
    do {
        seen = got_.size();
        cv_.wait_for(lock, std::chrono::milliseconds(gapMs), [&] { return got_.size() != seen; });
    } while (got_.size() != seen);
    Bytes out;
    out.swap(got_);
    return out;
}

PortsEnv::PortsEnv(const std::string &dir)
{
    if (const char *old = std::getenv("ORBISK_PORTS")) { had_ = true; old_ = old; }
    setenv("ORBISK_PORTS", dir.c_str(), 1);
}

PortsEnv::~PortsEnv()
{
    if (had_) setenv("ORBISK_PORTS", old_.c_str(), 1); else unsetenv("ORBISK_PORTS");
}

std::string captureStdout(const std::function<void()> &fn)
{
    // Flushing first keeps output buffered before the call out of the capture.
    std::fflush(stdout);
    int saved = dup(1);
    int p[2];
    // Without a pipe, fn still runs but nothing is captured.
    if (saved < 0 || pipe(p) != 0) { fn(); return std::string(); }
    dup2(p[1], 1);
    close(p[1]);
    fn();
    // This flush pushes fn's buffered output into the pipe before fd 1 is put back.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    // Non-blocking, so the drain stops once the pipe is empty rather than waiting on it.
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(p[0]);
    return out;
}

} // namespace orbtest
