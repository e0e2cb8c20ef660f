#pragma once

// The emulator as the desktop tests run it: orbsim on COMn of a test's port
// folder with its request log (read incrementally) and, when given, its
// control file, which a test rewrites and waits for.
#include "tests/common/support/desktop_env.h"
#include "tests/support/orbsim_process.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <string>
#include <vector>

namespace orbtest {

class SimSensor {
public:
    // Log and control file in the test's program folder.
    explicit SimSensor(const DesktopEnv& env, int com = 1);
    // An empty controlPath runs the emulator without a control file.
    SimSensor(std::string portsDir, int com, std::string logPath, std::string controlPath);

    // Starts orbsim with its log, its control file and extra.
    bool start(std::vector<std::string> extra = {});
    void stop() { sim_.stop(); }
    bool running() const { return sim_.running(); }
    const std::string& error() const { return sim_.error(); }
    pid_t pid() const { return sim_.pid(); }

    const std::string& logPath() const { return log_; }
    const std::string& controlPath() const { return control_; }
    // The whole log as it stands.
    QString log() const;

    // The requests received so far, in order.
    QList<QByteArray> requests() const;
    // Requests with this command byte received so far.
    int requestCount(unsigned cmd) const;
    // The same, the byte in hex as logged ("0E").
    int requests(const char* hex) const;
    // Waits until `hex` has been requested `more` more times than `before`.
    bool waitRequests(const char* hex, int before, int more, int timeoutMs = 10000) const;

    // Replaces the control file (words, faults, ticks); once started, waits
    // until the emulator took it.
    bool control(const std::string& text);

private:
    void readLog() const;

    std::string ports_;
    int com_;
    std::string log_;
    std::string control_;
    OrbsimProcess sim_;
    mutable qint64 logOffset_ = 0;
    mutable QList<QByteArray> requests_;
    mutable int applied_ = 0;
    int written_ = 0;
};

} // namespace orbtest
