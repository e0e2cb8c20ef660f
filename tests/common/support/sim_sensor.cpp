/*
 * Runs the orbsim emulator with a log and an optional control file, and reads back from that log
 * the requests it received and how many control settings it applied. readLog parses only the log
 * lines added since its last call, keeping a byte offset and starting over when the file shrinks.
 * requests, requestCount and control each call it first, so what they report is current. control
 * writes the new text to a side file and renames it over the control file; while the emulator
 * runs, it then waits until the applied count rises.
 */
#include "tests/common/support/sim_sensor.h"

#include "tests/support/tempdir.h"

#include <QFile>
#include <cstdio>

namespace orbtest {

SimSensor::SimSensor(const DesktopEnv& env, int com)
    : SimSensor(env.portsDir(), com, env.homePath("orbsim.log").toStdString(),
                env.homePath("orbsim.control").toStdString())
{
}

SimSensor::SimSensor(std::string portsDir, int com, std::string logPath, std::string controlPath)
    : ports_(std::move(portsDir)), com_(com), log_(std::move(logPath)), control_(std::move(controlPath))
{
}

bool SimSensor::start(std::vector<std::string> extra)
{
    std::vector<std::string> args = {"--log", log_};
    if (!control_.empty()) {
        args.push_back("--control");
        args.push_back(control_);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return sim_.start(ports_, com_, args);
}

void SimSensor::readLog() const
{
    QFile f(QString::fromStdString(log_));
    if (!f.open(QIODevice::ReadOnly)) return;
    // Without this reset the seek would land past the end of the new log, and nothing after it
    // would ever be read.
    if (f.size() < logOffset_) {
        // A new run of the emulator began a new log.
        logOffset_ = 0;
        requests_.clear();
        applied_ = 0;
    }
    if (!f.seek(logOffset_)) return;
    const QByteArray more = f.readAll();
    // Only whole lines are parsed. A last line still being written stays unread, and the offset
    // stops after the last newline so the next call reads it again once it is complete.
    const int end = more.lastIndexOf('\n');
    if (end < 0) return;
    logOffset_ += end + 1;
    for (const QByteArray& line : more.left(end).split('\n')) {
        // "<time> rx 29 A5 00 84 00 00 5A[ # note]" or "<time> note <text>"
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 3 && parts[1] == "rx") {
            QByteArray bytes;
            for (int i = 2; i < parts.size() && parts[i] != "#"; ++i)
                if (!parts[i].isEmpty()) bytes.append(char(parts[i].toUInt(nullptr, 16)));
            requests_ << bytes;
        } else if (line.contains("control settings applied")) {
            ++applied_;
        }
    }
}

QString SimSensor::log() const
{
    return QString::fromStdString(readFile(log_));
}

QList<QByteArray> SimSensor::requests() const
{
    readLog();
    return requests_;
}

int SimSensor::requestCount(unsigned cmd) const
{
    readLog();
    int n = 0;
    for (const QByteArray& r : requests_)
        if (!r.isEmpty() && quint8(r[0]) == cmd) ++n;
    return n;
}

int SimSensor::requests(const char* hex) const
{
    return requestCount(QByteArray(hex).toUInt(nullptr, 16));
}

bool SimSensor::waitRequests(const char* hex, int before, int more, int timeoutMs) const
{
    return waitUntil([&] { return requests(hex) >= before + more; }, timeoutMs);
}

bool SimSensor::control(const std::string& text)
{
    readLog();
    // The applied count is taken before writing, so only a settings line logged after this write
    // can end the wait.
    const int before = applied_;
    const std::string tmp = control_ + ".new";
    // A comment that differs each time: the file always changes.
    writeFile(tmp, "# " + std::to_string(++written_) + "\n" + text);
    // The rename puts the whole new text in place in one step, so a reader of the control file
    // sees either the old text or the complete new one.
    if (std::rename(tmp.c_str(), control_.c_str()) != 0) return false;
    return !sim_.running() || waitUntil([&] {
        readLog();
        return applied_ > before;
    }, 3000);
}

} // namespace orbtest
