// The line of the emulator on one pseudo-terminal: reads requests, has the
// bus (one RS-232 sensor or a network of nodes) answer them, sends the
// replies at the line's pace, streams in continuous mode, misbehaves on
// request and logs. It never blocks: service() does whatever is due at the clock's time
// and nextWake() says when to call it again, so a test can drive it with a
// clock it steps by hand.
#ifndef ORBSIM_EMULATOR_H
#define ORBSIM_EMULATOR_H

#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "emulator/bus.h"
#include "emulator/clock.h"
#include "emulator/control.h"
#include "emulator/faults.h"
#include "emulator/file_saver.h"
#include "emulator/options.h"
#include "emulator/pty_port.h"
#include "emulator/request_parser.h"
#include "emulator/sensor.h"

namespace orbsim {

class Emulator {
public:
    Emulator(const Config &config, Clock &clock);
    ~Emulator();
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    // Loads the EEPROM file, opens the log, opens and links the port, powers
    // the sensor up. False with *error when anything fails; nothing is left
    // behind then.
    bool start(std::string *error);
    // Saves the EEPROM file, removes the link, closes the log. Idempotent.
    void stop();

    // Does everything that is due now.
    void service();
    // Clock time at which service() has something to do next (infinity when
    // only new input can bring work).
    double nextWake() const;
    // Power cycle of every node: takes the rate of word 44 (and on the
    // network the address of word 64), forgets what was in flight, restarts
    // the timer and the volatile state.
    void powerCycle();

    // Waits (really) until input or a client event is waiting, at most
    // `seconds`; for tests that step the clock by hand.
    bool waitInput(double seconds) const;

    int masterFd() const { return port_.master(); }
    int watchFd() const { return port_.watch(); }
    const std::string &linkPath() const { return port_.linkPath(); }
    const std::string &slavePath() const { return port_.slaveName(); }
    // The rate of the (first) node.
    long rate() const { return bus_->nodes().front().rate; }
    int clients() const { return port_.clients(); }
    Bus &bus() { return *bus_; }
    // The RS-232 sensor (the first node on a network).
    Sensor &sensor() { return bus_->nodes().front().sensor; }
    const Config &config() const { return config_; }
    // Seconds one byte takes on the line (10 bits on RS-232, 11 on the
    // network) at the rate of the (first) node.
    double byteTime() const { return byteTimeAt(rate()); }
    double byteTimeAt(long rate) const { return bus_->bitsPerByte() / static_cast<double>(rate); }

private:
    struct Pending {
        uint8_t byte;
        double release;
        bool chunkEnd;
    };

    void readClients(double t);
    void readInput(double t);
    void handleRequest(const ParserEvent &request, long speed, double done, double t);
    bool parityRight(const ParserEvent &request, std::string *why) const;
    std::string eepromFile(const Node &n) const;
    void stream(double t);
    // The reply as the fault rules let it go: its chunks, with all their
    // bytes in *sent and the faults applied named in *note.
    std::vector<Chunk> withFaults(const Reply &reply, Bytes *sent, std::string *note);
    void enqueue(const std::vector<Chunk> &chunks, double start, double byteTime);
    void flushDue(double t);
    void checkControl(double t, bool force);
    void applyControl(const ControlSettings &s, double t);
    // Hands the EEPROM files whose words changed to the saver and waits for
    // them at most `wait` seconds (no limit when negative).
    void saveEepromIfChanged(double wait);
    void logLine(double t, const char *kind, const Bytes &bytes, const std::string &note = {});
    void logNote(double t, const std::string &note);

    Config config_;
    Clock &clock_;
    std::unique_ptr<Bus> bus_;
    PtyPort port_;
    FaultSet faults_;
    FILE *log_ = nullptr;
    bool started_ = false;

    double rxFree_ = 0;   // when the line towards the sensor is idle again
    double txFree_ = 0;   // when the line from the sensor is idle again
    double lastFlush_ = 0;
    double transit_ = 0;  // pty delay taken off paced times
    std::deque<Pending> out_;
    double nextStream_ = 0;
    unsigned streamingCode_ = 0;

    std::vector<Eeprom> saved_; // what the EEPROM files hold, node by node
    FileSaver saver_;
    // Control file identity, to see when it changes.
    bool controlSeen_ = false;
    long long controlStamp_[4] = {0, 0, 0, 0};
    double nextControlCheck_ = 0;
};

} // namespace orbsim

#endif
