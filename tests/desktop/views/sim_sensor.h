#pragma once

// The emulator as the views' end-to-end tests run it: on COM1 of the test's
// port folder, with its log and its control file in the test's program
// folder, and a counter that waits for it on a loaded machine.
#include "tests/desktop/support/desktop_env.h"
#include "tests/desktop/views/view_test_support.h"
#include "tests/platform_qt/emulator_clock.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

#include <QString>
#include <cstdio>
#include <string>
#include <vector>

namespace viewtest {

class SimSensor {
public:
    explicit SimSensor(const orbtest::DesktopEnv& env)
        : log_(env.homePath("orbsim.log").toStdString()), control_(env.homePath("orbsim.control").toStdString()),
          ports_(env.portsDir())
    {
    }

    // Starts orbsim with its log, its control file and these options.
    bool start(std::vector<std::string> extra = {})
    {
        for (const std::string& a : {std::string("--log"), log_, std::string("--control"), control_})
            extra.push_back(a);
        if (!sim_.start(ports_, 1, extra)) return false;
        clock_.watch(sim_.pid());
        return true;
    }
    void stop() { sim_.stop(); }
    const std::string& error() const { return sim_.error(); }

    QString log() const { return QString::fromLatin1(readFile(QString::fromStdString(log_))); }
    // Requests with this command byte (hex, as logged: "02") received so far.
    int requests(const char* hex) const { return log().count(QString(" rx %1\n").arg(hex)); }

    // Writes the control file (before the start: read at the start) and, once
    // started, waits until the emulator took it.
    bool control(const std::string& text)
    {
        const int before = applied();
        const std::string tmp = control_ + ".new";
        orbtest::writeFile(tmp, text);
        if (std::rename(tmp.c_str(), control_.c_str()) != 0) return false;
        return !sim_.running() || orbtest::waitUntil([&] { return applied() > before; }, 3000);
    }

private:
    int applied() const { return log().count("control settings applied"); }

    std::string log_;
    std::string control_;
    std::string ports_;
    orbtest::EmulatorClock clock_;
    orbtest::OrbsimProcess sim_;
};

} // namespace viewtest
