#pragma once

// The far end of an RS-485 network on a pseudo-terminal: a thread that
// answers each short EEPROM read (node byte 0x80 + n, then the byte address)
// of a scripted node with its word, while the line runs at the network's
// rate, and records every request with the parity and speed it came at.
#include "tests/support/pty_line.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace orbtest {

class NetworkFarEnd {
public:
    struct Request {
        int node;
        int byteAddress;
        bool space;      // the byte address came with space parity
        speed_t speed;
    };
    // words: node address -> (byte address -> word).
    using Words = std::map<int, std::map<int, int>>;

    NetworkFarEnd(const PtyLine& line, Words words, speed_t rate = B19200)
        : line_(line), words_(std::move(words)), rate_(rate), thread_([this] { run(); })
    {
    }
    ~NetworkFarEnd()
    {
        stop_ = true;
        thread_.join();
    }
    NetworkFarEnd(const NetworkFarEnd&) = delete;
    NetworkFarEnd& operator=(const NetworkFarEnd&) = delete;

    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // Nodes 1..n (wrapping after 15 from `first`), each answering every read.
    static Words nodes(int count, int first = 1)
    {
        Words w;
        for (int i = 0; i < count; ++i) {
            const int a = (first - 1 + i) % 15 + 1;
            w[a] = {{134, 1000 + a}, {198, 3100}, {130, 2000}, {230, 4000}, {232, 1500}};
        }
        return w;
    }

private:
    void run()
    {
        int node = 0;
        while (!stop_) {
            for (std::uint8_t b : line_.received(50, 5)) {
                if (node == 0) {
                    if ((b & 0xF0) == 0x80) node = b & 0x0F;
                    continue;
                }
                const termios t = line_.lineSettings();
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back({node, b, (t.c_cflag & CMSPAR) && !(t.c_cflag & PARODD),
                                         cfgetospeed(&t)});
                }
                const auto n = words_.find(node);
                if (n != words_.end() && cfgetospeed(&t) == rate_) {
                    const auto w = n->second.find(b);
                    if (w != n->second.end())
                        line_.send({std::uint8_t(w->second >> 8), std::uint8_t(w->second & 0xFF)});
                }
                node = 0;
            }
        }
    }

    const PtyLine& line_;
    Words words_;
    speed_t rate_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace orbtest
