#pragma once
#include <string>
#include <vector>
#include <sys/types.h>

namespace orbtest {

// Path of the orbsim program built with the tests.
std::string orbsimPath();

// Waits until the emulator that keeps its EEPROM in `file` (--eeprom) has
// written every change it answered: it may answer before a stalled disk let
// the file follow. At most timeoutMs; true when written (also when no
// emulator keeps that file).
bool eepromFileWritten(const std::string &file, int timeoutMs = 10000);

// Runs orbsim as a child process on COMn in a port folder and waits for its
// "ready COMn" line. The emulator is stopped (SIGTERM, then waited for) when
// the object goes, and ends by itself when this process ends without that.
class OrbsimProcess {
public:
    OrbsimProcess() = default;
    ~OrbsimProcess();
    OrbsimProcess(const OrbsimProcess &) = delete;
    OrbsimProcess &operator=(const OrbsimProcess &) = delete;

    // Starts "orbsim --port-dir DIR --com N <extra...>"; false when it did not
    // report ready within the timeout (its stderr is then in error()).
    bool start(const std::string &portDir, int com, const std::vector<std::string> &extra = {},
               int timeoutMs = 5000);
    // SIGTERM and wait; returns the exit status (or -1).
    int stop();
    void signal(int sig) const;
    // The processor the emulator is to run on, from the next start; -1 (the
    // default) leaves it to the scheduler.
    void setCpu(int cpu) { cpu_ = cpu; }
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string &error() const { return error_; }
    std::string devicePath() const { return portDir_ + "/COM" + std::to_string(com_); }

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int lifeFd_ = -1;   // write end of the pipe the emulator watches
    int com_ = 0;
    int cpu_ = -1;
    std::string portDir_;
    std::string error_;
};

} // namespace orbtest
