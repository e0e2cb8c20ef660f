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
// How long a reply that changed an EEPROM word waits for the word's file:
// about as long as a sensor takes to program a cell. Written by then (as
// it is unless the disk stalls), the file is current before the reply
// leaves; otherwise the reply goes and the file follows.
const double kEepromFileWait = 0.005;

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

Emulator::Emulator(const Config &config, Clock &clock) : config_(config), clock_(clock)
{
    SensorOptions options{config.still, config.seed, config.ticksSet ? config.ticks : 0u};
    bus_ = config.network.empty() ? makeSensorBus(options) : makeNetworkBus(config.network, options);
    faults_.set(config_.faults);
}

Emulator::~Emulator() { stop(); }

bool Emulator::start(std::string *error)
{
    double t = clock_.now();
    saved_.clear();
    if (!config_.eepromFile.empty() && !saver_.start(config_.eepromFile + ".lock", error)) return false;
    for (Node &n : bus_->nodes()) {
        Eeprom &e = n.sensor.eeprom();
        std::string file = eepromFile(n);
        if (!file.empty() && access(file.c_str(), F_OK) == 0) {
            if (!e.loadFile(file, error)) return false;
        }
        saved_.push_back(e);
        for (const auto &s : config_.sets) e.setWord(s.first, s.second);
        // On the network --baud stands for word 44, so a power cycle keeps it.
        if (bus_->network() && config_.baud) e.setWord(ORB_ADDR_BAUD, static_cast<uint16_t>(baudCodeOfRate(config_.baud)));
        for (const auto &w : config_.nodeSets)
            if (w.node == n.id) e.setWord(w.address, w.value);
    }
    saveEepromIfChanged(-1);

    if (!config_.logFile.empty()) {
        log_ = std::fopen(config_.logFile.c_str(), "a");
        if (!log_) {
            if (error) *error = config_.logFile + ": cannot be written";
            return false;
        }
    }
    for (Node &n : bus_->nodes())
        for (const auto &w : config_.words) n.sensor.setWordOverride(w.first, w.second);

    std::string link = config_.portDir + "/COM" + std::to_string(config_.com);
    if (!port_.open(link, error)) {
        if (log_) std::fclose(log_);
        log_ = nullptr;
        return false;
    }
    if (config_.compensateTransit && config_.pacing) transit_ = port_.transit();
    bus_->powerUp(t, bus_->network() ? 0 : config_.baud);
    rxFree_ = txFree_ = lastFlush_ = t;
    started_ = true;
    checkControl(t, true);
    std::string what = " at " + std::to_string(rate()) + " baud";
    if (bus_->network()) {
        what = ", network nodes";
        for (const Node &n : bus_->nodes()) what += " " + std::to_string(n.id) + "@" + std::to_string(n.rate);
    }
    logNote(t, "start " + link + " -> " + port_.slaveName() + what +
                   (config_.pacing ? ", pty transit " + std::to_string(static_cast<int>(transit_ * 1e6)) + " us"
                                   : ", no pacing"));
    return true;
}

void Emulator::stop()
{
    if (!started_) return;
    started_ = false;
    // After whatever is still queued, so nothing older lands last.
    for (const Node &n : bus_->nodes()) {
        std::string file = eepromFile(n);
        if (!file.empty()) saver_.save(file, n.sensor.eeprom().text());
    }
    saver_.waitWritten(-1);
    logNote(clock_.now(), "stop");
    port_.close();
    if (log_) std::fclose(log_);
    log_ = nullptr;
}

void Emulator::powerCycle()
{
    double t = clock_.now();
    out_.clear();
    bus_->powerUp(t);
    rxFree_ = txFree_ = t;
    streamingCode_ = 0;
    std::string what = std::to_string(rate()) + " baud";
    if (bus_->network()) {
        what = "nodes";
        for (const Node &n : bus_->nodes())
            what += " " + std::to_string(n.id) + " at address " + std::to_string(n.address) + " " +
                    std::to_string(n.rate) + " baud";
    }
    logNote(t, "power cycle, " + what);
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
    // The gap of a partial request runs only while someone has the port.
    if (port_.clients() > 0) {
        std::vector<ParserEvent> events;
        bus_->parser().expire(t, events);
        for (const auto &e : events) logLine(t, "drop", e.bytes, e.why);
    }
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
    if (bus_->parser().pending() && port_.clients() > 0) wake = std::min(wake, bus_->parser().deadline() + 1e-4);
    const Sensor *streamer = bus_->streamer();
    if (streamer && streamer->continuousCode() && !config_.silent) wake = std::min(wake, nextStream_);
    if (!config_.controlFile.empty()) wake = std::min(wake, nextControlCheck_);
    return wake;
}

void Emulator::readClients(double t)
{
    int before = port_.clients();
    int now = port_.updateClients();
    if (port_.takeAllClosed()) {
        // Nobody had the port open: what was on its way is lost, as on a
        // real line, and the next client starts with an empty buffer. A
        // request cut short waits for the rest: a client may close and
        // reopen the port between its bytes (to switch the parity).
        out_.clear();
        txFree_ = std::max(txFree_, t);
        port_.discardUnread();
        logNote(t, "port closed by the last client");
        before = 0;
    }
    if (before == 0 && now > 0) {
        if (Sensor *streamer = bus_->streamer()) nextStream_ = streamer->nextTickTime(t);
        bus_->parser().resume(t);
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
    // A close and reopen before these bytes were written is queued by now:
    // take it first, so that its discard cannot hit the reply to them.
    readClients(t);
    if (config_.silent) {
        logLine(t, "drop", got, "silent");
        return;
    }
    long speed = port_.lineSpeed();
    if (!bus_->listensAt(speed)) {
        // At another speed the sensor sees only noise.
        bus_->parser().reset();
        logLine(t, "mute", got,
                "line at " + std::to_string(speed) + " baud, " + (bus_->network() ? "no node" : "sensor") + " at " +
                    std::to_string(rate()));
        return;
    }
    double bt = byteTimeAt(speed);
    // The writer closed the port after these bytes: what the pty shows now is
    // the setting put back on close.
    auto parity = static_cast<uint8_t>(port_.clients() > 0 ? port_.lineParity() : PtyPort::Parity::Unseen);
    std::vector<ParserEvent> events;
    for (uint8_t b : got) {
        // The bytes were written at once but take their wire time to arrive.
        double arrived = t;
        if (config_.pacing) {
            rxFree_ = std::max(rxFree_, t - transit_) + bt;
            arrived = rxFree_;
        }
        events.clear();
        bus_->parser().feed(b, t, events, parity);
        for (const auto &e : events) {
            if (e.kind == ParserEvent::Dropped)
                logLine(t, "drop", e.bytes, e.why);
            else
                handleRequest(e, speed, arrived, t);
        }
    }
}

bool Emulator::parityRight(const ParserEvent &request, std::string *why) const
{
    // Mark on every byte but the address byte of a short read, which is
    // space. The pty shows the setting when a byte is read, not when it was
    // written: a short read's node byte is written just before the client
    // closes the port to switch, and may be read at the settings put back on
    // close or after the switch, so it is not judged; nor is a byte read only
    // after its writer closed the port.
    bool shortRead = orb_net_code(request.bytes[0]) == ORB_CMD_EEPROM_READ_SHORT;
    for (size_t i = 0; i < request.tags.size(); ++i) {
        if (shortRead && i == 0) continue;
        if (static_cast<PtyPort::Parity>(request.tags[i]) == PtyPort::Parity::Unseen) continue;
        auto want = shortRead && i == 1 ? PtyPort::Parity::Space : PtyPort::Parity::Mark;
        if (static_cast<PtyPort::Parity>(request.tags[i]) != want) {
            *why = "byte " + std::to_string(i + 1) + " without " + (want == PtyPort::Parity::Mark ? "mark" : "space") +
                   " parity";
            return false;
        }
    }
    return true;
}

void Emulator::handleRequest(const ParserEvent &request, long speed, double done, double t)
{
    std::string why;
    if (config_.strictParity && !parityRight(request, &why)) {
        logLine(t, "drop", request.bytes, why);
        return;
    }
    logLine(t, "rx", request.bytes);
    if (!config_.controlFile.empty()) checkControl(t, false);
    std::string note;
    auto replies = bus_->handle(request.bytes, speed, t, &note);
    saveEepromIfChanged(kEepromFileWait);
    if (replies.empty()) {
        if (!note.empty()) logNote(t, "no reply: " + note);
        return;
    }
    double bt = config_.pacing ? byteTimeAt(speed) : 0;
    for (const Reply &reply : replies) {
        std::string faultNote;
        Bytes sent;
        auto chunks = withFaults(reply, &sent, &faultNote);
        if (reply.node) faultNote = "node " + std::to_string(reply.node) + (faultNote.empty() ? "" : ", ") + faultNote;
        if (chunks.empty())
            logNote(t, "no reply: " + faultNote);
        else
            logLine(t, "tx", sent, faultNote);
        enqueue(chunks, done, bt);
    }
}

void Emulator::stream(double t)
{
    Sensor *sensor = bus_->streamer();
    if (!sensor) return;
    unsigned code = config_.silent ? 0 : sensor->continuousCode();
    if (code != streamingCode_) {
        streamingCode_ = code;
        nextStream_ = code ? sensor->nextTickTime(t) : 0;
        if (code) logNote(t, "continuous mode " + std::to_string(code));
        return;
    }
    if (!code || t < nextStream_) return;
    // The cycle that fell due; the reply belongs to its start even when the
    // loop comes round a little later.
    double cycle = nextStream_;
    nextStream_ = sensor->nextTickTime(t);
    // Nobody listening: nothing to send until someone opens the port.
    if (port_.clients() == 0) {
        nextStream_ = kInfinity;
        return;
    }
    // Another speed: the cycle's reply is noise to the client.
    if (port_.lineSpeed() != rate()) return;
    // The line still busy with earlier output: the reply waits for the first
    // cycle after it.
    if (txFree_ > cycle + 1e-9) {
        nextStream_ = sensor->nextTickTime(std::max(t, txFree_ - 1e-9));
        return;
    }
    // Unpaced, a very short cycle would flood the port.
    if (!config_.pacing) nextStream_ = std::max(nextStream_, t + kUnpacedStreamPeriod);
    auto reply = sensor->streamReply(cycle);
    if (!reply) return;
    std::string faultNote;
    Bytes sent;
    auto chunks = withFaults(*reply, &sent, &faultNote);
    if (!chunks.empty()) logLine(t, "stream", sent, faultNote);
    enqueue(chunks, cycle, config_.pacing ? byteTime() : 0);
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

void Emulator::enqueue(const std::vector<Chunk> &chunks, double start, double bt)
{
    // A client that floods requests faster than the line can answer them
    // loses the excess, as it would with a real sensor's small buffers.
    if (out_.size() > kMaxQueued) {
        logNote(start, "output queue full: reply dropped");
        return;
    }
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
    for (Node &n : bus_->nodes()) {
        Sensor &sensor = n.sensor;
        sensor.clearWordOverrides();
        for (const auto &w : config_.words) sensor.setWordOverride(w.first, w.second);
        for (const auto &w : s.words) sensor.setWordOverride(w.first, w.second);
        for (const auto &w : s.nodeWords)
            if (w.first.first == n.id) sensor.setWordOverride(w.first.second, w.second);
        sensor.setStill(s.still.value_or(config_.still));
        if (s.ticks) sensor.setTicks(*s.ticks, t);
        const auto own = s.nodeTicks.find(n.id);
        if (own != s.nodeTicks.end()) sensor.setTicks(own->second, t);
        for (const auto &w : s.eeprom) sensor.writeWord(w.first, w.second, t);
        for (const auto &w : s.nodeEeprom)
            if (w.node == n.id) sensor.writeWord(w.address, w.value, t);
    }
    std::vector<FaultRule> faults = config_.faults;
    faults.insert(faults.end(), s.faults.begin(), s.faults.end());
    faults_.set(faults);
    saveEepromIfChanged(-1);
    logNote(t, "control settings applied");
}

std::string Emulator::eepromFile(const Node &n) const
{
    if (config_.eepromFile.empty() || !bus_->network()) return config_.eepromFile;
    return config_.eepromFile + "." + std::to_string(n.id);
}

void Emulator::saveEepromIfChanged(double wait)
{
    auto &nodes = bus_->nodes();
    bool queued = false;
    for (size_t i = 0; i < nodes.size() && i < saved_.size(); ++i) {
        const Eeprom &e = nodes[i].sensor.eeprom();
        if (e == saved_[i]) continue;
        saved_[i] = e;
        std::string file = eepromFile(nodes[i]);
        if (file.empty()) continue;
        saver_.save(file, e.text());
        queued = true;
    }
    if (queued) saver_.waitWritten(wait);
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
