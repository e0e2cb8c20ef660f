#include "emulator/emulator.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "protocol/orbisk_protocol.h"

namespace orbsim {

namespace {

const double kControlPeriod = 0.02;
const double kInfinity = std::numeric_limits<double>::infinity();
// Paced output goes out in batches of about this much line time, with the
// last byte of every reply exactly on time.
const double kBatch = 0.001;
const double kUnpacedStreamPeriod = 0.001;
const size_t kMaxQueued = 16384;

std::string hex(const Bytes &b)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i) s += ' ';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

} // namespace

Emulator::Emulator(const Config &config, Clock &clock)
    : config_(config), clock_(clock),
      sensor_(SensorOptions{config.still, config.seed, config.ticksSet ? config.ticks : 0u})
{
    faults_.set(config_.faults);
}

Emulator::~Emulator() { stop(); }

bool Emulator::start(std::string *error)
{
    double t = clock_.now();
    Eeprom &e = sensor_.eeprom();
    if (!config_.eepromFile.empty() && access(config_.eepromFile.c_str(), F_OK) == 0) {
        if (!e.loadFile(config_.eepromFile, error)) return false;
    }
    saved_ = e;
    for (const auto &s : config_.sets) e.setWord(s.first, s.second);
    saveEepromIfChanged();

    if (!config_.logFile.empty()) {
        log_ = std::fopen(config_.logFile.c_str(), "a");
        if (!log_) {
            if (error) *error = config_.logFile + ": cannot be written";
            return false;
        }
    }
    for (const auto &w : config_.words) sensor_.setWordOverride(w.first, w.second);

    std::string link = config_.portDir + "/COM" + std::to_string(config_.com);
    if (!port_.open(link, error)) {
        if (log_) std::fclose(log_);
        log_ = nullptr;
        return false;
    }
    if (config_.compensateTransit && config_.pacing) transit_ = port_.transit();
    rate_ = config_.baud ? config_.baud : rateOfBaudCode(e.word(ORB_ADDR_BAUD));
    if (!rate_) rate_ = 38400;
    sensor_.powerUp(t);
    rxFree_ = txFree_ = lastFlush_ = t;
    started_ = true;
    checkControl(t, true);
    logNote(t, "start " + link + " -> " + port_.slaveName() + " at " + std::to_string(rate_) + " baud" +
                   (config_.pacing ? ", pty transit " + std::to_string(static_cast<int>(transit_ * 1e6)) + " us"
                                   : ", no pacing"));
    return true;
}

void Emulator::stop()
{
    if (!started_) return;
    started_ = false;
    std::string err;
    if (!config_.eepromFile.empty() && !sensor_.eeprom().saveFile(config_.eepromFile, &err))
        std::fprintf(stderr, "orbsim: %s\n", err.c_str());
    logNote(clock_.now(), "stop");
    port_.close();
    if (log_) std::fclose(log_);
    log_ = nullptr;
}

void Emulator::powerCycle()
{
    double t = clock_.now();
    long rate = rateOfBaudCode(sensor_.eeprom().word(ORB_ADDR_BAUD));
    rate_ = rate ? rate : 38400;
    out_.clear();
    parser_.reset();
    rxFree_ = txFree_ = t;
    sensor_.powerUp(t);
    streamingCode_ = 0;
    logNote(t, "power cycle, " + std::to_string(rate_) + " baud");
}

bool Emulator::waitInput(double seconds) const
{
    pollfd fds[2] = {{port_.master(), POLLIN, 0}, {port_.watch(), POLLIN, 0}};
    return poll(fds, 2, static_cast<int>(seconds * 1000)) > 0;
}

void Emulator::service()
{
    if (!started_) return;
    double t = clock_.now();
    if (!config_.controlFile.empty() && t >= nextControlCheck_) checkControl(t, false);
    readClients(t);
    readInput(t);
    std::vector<ParserEvent> events;
    parser_.expire(t, events);
    for (const auto &e : events) logLine(t, "drop", e.bytes, e.why);
    stream(t);
    flushDue(t);
}

double Emulator::nextWake() const
{
    double wake = kInfinity;
    if (!out_.empty()) {
        double first = out_.front().release;
        double chunkEnd = first;
        for (const auto &p : out_) {
            chunkEnd = p.release;
            if (p.chunkEnd) break;
        }
        wake = std::min(chunkEnd, std::max(first, lastFlush_ + kBatch));
    }
    if (parser_.pending()) wake = std::min(wake, parser_.deadline() + 1e-4);
    if (sensor_.continuousCode() && !config_.silent) wake = std::min(wake, nextStream_);
    if (!config_.controlFile.empty()) wake = std::min(wake, nextControlCheck_);
    return wake;
}

void Emulator::readClients(double t)
{
    int before = port_.clients();
    int now = port_.updateClients();
    if (port_.takeAllClosed()) {
        // Nobody had the port open: what was on its way is lost, as on a
        // real line, and the next client starts with an empty buffer.
        out_.clear();
        parser_.reset();
        txFree_ = std::max(txFree_, t);
        port_.discardUnread();
        logNote(t, "port closed by the last client");
        before = 0;
    }
    if (before == 0 && now > 0) {
        nextStream_ = sensor_.nextTickTime(t);
        logNote(t, "port opened");
    }
}

void Emulator::readInput(double t)
{
    uint8_t buf[4096];
    Bytes got;
    while (true) {
        ssize_t n = read(port_.master(), buf, sizeof buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    if (got.empty()) return;
    if (config_.silent) {
        logLine(t, "drop", got, "silent");
        return;
    }
    long speed = port_.lineSpeed();
    if (speed != rate_) {
        // At another speed the sensor sees only noise.
        parser_.reset();
        logLine(t, "mute", got, "line at " + std::to_string(speed) + " baud, sensor at " + std::to_string(rate_));
        return;
    }
    double bt = byteTime();
    std::vector<ParserEvent> events;
    for (uint8_t b : got) {
        // The bytes were written at once but take their wire time to arrive.
        double arrived = t;
        if (config_.pacing) {
            rxFree_ = std::max(rxFree_, t - transit_) + bt;
            arrived = rxFree_;
        }
        events.clear();
        parser_.feed(b, t, events);
        for (const auto &e : events) {
            if (e.kind == ParserEvent::Dropped)
                logLine(t, "drop", e.bytes, e.why);
            else
                handleRequest(e.bytes, arrived, t);
        }
    }
}

void Emulator::handleRequest(const Bytes &request, double done, double t)
{
    logLine(t, "rx", request);
    if (!config_.controlFile.empty()) checkControl(t, false);
    std::string note;
    auto reply = sensor_.handle(request, t, &note);
    saveEepromIfChanged();
    if (!reply) {
        if (!note.empty()) logNote(t, "no reply: " + note);
        return;
    }
    std::string faultNote;
    Bytes sent;
    auto chunks = withFaults(*reply, &sent, &faultNote);
    if (chunks.empty())
        logNote(t, "no reply: " + faultNote);
    else
        logLine(t, "tx", sent, faultNote);
    enqueue(chunks, done);
}

void Emulator::stream(double t)
{
    unsigned code = config_.silent ? 0 : sensor_.continuousCode();
    if (code != streamingCode_) {
        streamingCode_ = code;
        nextStream_ = code ? sensor_.nextTickTime(t) : 0;
        if (code) logNote(t, "continuous mode " + std::to_string(code));
        return;
    }
    if (!code || t < nextStream_) return;
    // The cycle that fell due; the reply belongs to its start even when the
    // loop comes round a little later.
    double cycle = nextStream_;
    nextStream_ = sensor_.nextTickTime(t);
    // Nobody listening: nothing to send until someone opens the port.
    if (port_.clients() == 0) {
        nextStream_ = kInfinity;
        return;
    }
    // Another speed: the cycle's reply is noise to the client.
    if (port_.lineSpeed() != rate_) return;
    // The line still busy with earlier output: the reply waits for the first
    // cycle after it.
    if (txFree_ > cycle + 1e-9) {
        nextStream_ = sensor_.nextTickTime(std::max(t, txFree_ - 1e-9));
        return;
    }
    // Unpaced, a very short cycle would flood the port.
    if (!config_.pacing) nextStream_ = std::max(nextStream_, t + kUnpacedStreamPeriod);
    auto reply = sensor_.streamReply(cycle);
    if (!reply) return;
    std::string faultNote;
    Bytes sent;
    auto chunks = withFaults(*reply, &sent, &faultNote);
    if (!chunks.empty()) logLine(t, "stream", sent, faultNote);
    enqueue(chunks, cycle);
}

std::vector<Chunk> Emulator::withFaults(const Reply &reply, Bytes *sent, std::string *note)
{
    std::vector<std::string> applied;
    auto chunks = faults_.apply(reply, config_.lateSeconds, config_.gapSeconds, &applied);
    note->clear();
    for (const auto &a : applied) *note += (note->empty() ? "fault " : ", ") + a;
    sent->clear();
    for (const auto &c : chunks) sent->insert(sent->end(), c.bytes.begin(), c.bytes.end());
    return chunks;
}

void Emulator::enqueue(const std::vector<Chunk> &chunks, double start)
{
    // A client that floods requests faster than the line can answer them
    // loses the excess, as it would with a real sensor's small buffers.
    if (out_.size() > kMaxQueued) {
        logNote(start, "output queue full: reply dropped");
        return;
    }
    double bt = config_.pacing ? byteTime() : 0;
    double prevEnd = start;
    for (const auto &c : chunks) {
        if (c.bytes.empty()) continue;
        double begin = std::max(prevEnd + c.delay, txFree_);
        // Written early by the pty's delay, so each byte reaches the client
        // when the wire would have delivered it.
        for (size_t i = 0; i < c.bytes.size(); ++i)
            out_.push_back({c.bytes[i], begin + static_cast<double>(i + 1) * bt - transit_, i + 1 == c.bytes.size()});
        txFree_ = begin + static_cast<double>(c.bytes.size()) * bt;
        prevEnd = txFree_;
    }
}

void Emulator::flushDue(double t)
{
    Bytes due;
    while (!out_.empty() && out_.front().release <= t + 1e-9) {
        due.push_back(out_.front().byte);
        out_.pop_front();
    }
    if (due.empty()) return;
    lastFlush_ = t;
    size_t done = 0;
    while (done < due.size()) {
        ssize_t n = write(port_.master(), due.data() + done, due.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The client's buffer is full: the rest is lost, as in an overrun.
            logNote(t, "overrun: " + std::to_string(due.size() - done) + " bytes lost");
            break;
        }
    }
}

void Emulator::checkControl(double t, bool force)
{
    if (config_.controlFile.empty()) return;
    nextControlCheck_ = t + kControlPeriod;
    struct stat st {};
    bool exists = stat(config_.controlFile.c_str(), &st) == 0;
    long long stamp[4] = {static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
                          static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
    if (!force && exists == controlSeen_ && (!exists || std::equal(stamp, stamp + 4, controlStamp_))) return;
    controlSeen_ = exists;
    std::copy(stamp, stamp + 4, controlStamp_);
    ControlSettings s;
    if (exists) {
        std::ifstream in(config_.controlFile, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string err;
        if (!parseControlText(ss.str(), config_.controlFile, &s, &err)) {
            // Keep what was in force; the file may be half written.
            std::fprintf(stderr, "orbsim: %s\n", err.c_str());
            logNote(t, "control file refused: " + err);
            return;
        }
    }
    applyControl(s, t);
}

void Emulator::applyControl(const ControlSettings &s, double t)
{
    sensor_.clearWordOverrides();
    for (const auto &w : config_.words) sensor_.setWordOverride(w.first, w.second);
    for (const auto &w : s.words) sensor_.setWordOverride(w.first, w.second);
    std::vector<FaultRule> faults = config_.faults;
    faults.insert(faults.end(), s.faults.begin(), s.faults.end());
    faults_.set(faults);
    sensor_.setStill(s.still.value_or(config_.still));
    if (s.ticks) sensor_.setTicks(*s.ticks, t);
    for (const auto &w : s.eeprom) sensor_.writeWord(w.first, w.second, t);
    saveEepromIfChanged();
    logNote(t, "control settings applied");
}

void Emulator::saveEepromIfChanged()
{
    if (sensor_.eeprom() == saved_) return;
    saved_ = sensor_.eeprom();
    if (config_.eepromFile.empty()) return;
    std::string err;
    if (!sensor_.eeprom().saveFile(config_.eepromFile, &err)) std::fprintf(stderr, "orbsim: %s\n", err.c_str());
}

void Emulator::logLine(double t, const char *kind, const Bytes &bytes, const std::string &note)
{
    if (!log_) return;
    std::fprintf(log_, "%.6f %s %s%s%s\n", t, kind, hex(bytes).c_str(), note.empty() ? "" : " # ", note.c_str());
    std::fflush(log_);
}

void Emulator::logNote(double t, const std::string &note)
{
    if (!log_) return;
    std::fprintf(log_, "%.6f note %s\n", t, note.c_str());
    std::fflush(log_);
}

} // namespace orbsim
