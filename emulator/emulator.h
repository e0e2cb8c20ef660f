// One emulated sensor on one pseudo-terminal: reads requests, answers them
// at the line's pace, streams in continuous mode, misbehaves on request and
// logs. It never blocks: service() does whatever is due at the clock's time
// and nextWake() says when to call it again, so a test can drive it with a
// clock it steps by hand.
#ifndef ORBSIM_EMULATOR_H
#define ORBSIM_EMULATOR_H

#include <cstdio>
#include <deque>
#include <limits>
#include <string>
#include <sys/types.h>
#include <vector>

#include "emulator/clock.h"
#include "emulator/control.h"
#include "emulator/faults.h"
#include "emulator/options.h"
#include "emulator/pty_port.h"
#include "emulator/request_parser.h"
#include "emulator/sensor.h"

namespace orbsim {

class Emulator {
public:
    static constexpr double kRequestGap = 0.05; // a request cut short is dropped after this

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
    // Power cycle: takes the rate of word 44, forgets what was in flight,
    // restarts the timer and the volatile state.
    void powerCycle();

    // Waits (really) until input or a client event is waiting, at most
    // `seconds`; for tests that step the clock by hand.
    bool waitInput(double seconds) const;

    int masterFd() const { return port_.master(); }
    int watchFd() const { return port_.watch(); }
    const std::string &linkPath() const { return port_.linkPath(); }
    const std::string &slavePath() const { return port_.slaveName(); }
    long rate() const { return rate_; }
    int clients() const { return port_.clients(); }
    Sensor &sensor() { return sensor_; }
    const Config &config() const { return config_; }
    // Seconds one byte takes on the line (10 bits).
    double byteTime() const { return 10.0 / static_cast<double>(rate_); }

private:
    struct Pending {
        uint8_t byte;
        double release;
        bool chunkEnd;
    };

    void readClients(double t);
    void readInput(double t);
    void handleRequest(const Bytes &request, double done, double t);
    void stream(double t);
    // The reply as the fault rules let it go: its chunks, with all their
    // bytes in *sent and the faults applied named in *note.
    std::vector<Chunk> withFaults(const Reply &reply, Bytes *sent, std::string *note);
    void enqueue(const std::vector<Chunk> &chunks, double start);
    void flushDue(double t);
    void checkControl(double t, bool force);
    void applyControl(const ControlSettings &s, double t);
    void saveEepromIfChanged();
    void logLine(double t, const char *kind, const Bytes &bytes, const std::string &note = {});
    void logNote(double t, const std::string &note);

    Config config_;
    Clock &clock_;
    Sensor sensor_;
    PtyPort port_;
    RequestParser parser_{kRequestGap};
    FaultSet faults_;
    FILE *log_ = nullptr;
    bool started_ = false;

    long rate_ = 38400;
    double rxFree_ = 0;   // when the line towards the sensor is idle again
    double txFree_ = 0;   // when the line from the sensor is idle again
    double lastFlush_ = 0;
    double transit_ = 0;  // pty delay taken off paced times
    std::deque<Pending> out_;
    double nextStream_ = 0;
    unsigned streamingCode_ = 0;

    Eeprom saved_;        // what the EEPROM file holds
    // Control file identity, to see when it changes.
    bool controlSeen_ = false;
    long long controlStamp_[4] = {0, 0, 0, 0};
    double nextControlCheck_ = 0;
};

} // namespace orbsim

#endif
