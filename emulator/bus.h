// What answers on the line: one RS-232 sensor, or up to fifteen addressed
// nodes on an RS-485 network. The bus owns the framing of requests and the
// bits a byte takes on the line; the emulator around it owns the line itself
// (pty, pacing, faults, log, control file).
#ifndef ORBSIM_BUS_H
#define ORBSIM_BUS_H

#include <memory>
#include <string>
#include <vector>

#include "emulator/request_parser.h"
#include "emulator/sensor.h"

namespace orbsim {

struct Node {
    Node(int id_, SensorOptions options) : id(id_), sensor(options) {}
    int id = 0;        // its name in options and files: its address at start, 0 for the RS-232 sensor
    int address = 0;   // the address it answers at, taken from word 64 at power-up
    long rate = 38400; // its line rate, taken from word 44 at power-up
    Sensor sensor;
};

class Bus {
public:
    virtual ~Bus() = default;
    Bus(const Bus &) = delete;
    Bus &operator=(const Bus &) = delete;

    // Bits one byte takes on the line: start, 8 data, (parity,) stop.
    virtual int bitsPerByte() const = 0;
    virtual bool network() const = 0;

    std::vector<Node> &nodes() { return nodes_; }
    const std::vector<Node> &nodes() const { return nodes_; }
    Node *node(int id);

    // Power-up of every node at time t: its rate from word 44 (or
    // fixedRate when not 0) and its address from word 64; a request cut
    // short is forgotten.
    void powerUp(double t, long fixedRate = 0);
    // Whether some node listens at this line speed.
    bool listensAt(long speed) const;

    RequestParser &parser() { return parser_; }
    const RequestParser &parser() const { return parser_; }

    // The replies to one complete request, received at the line speed
    // `speed` at time t; every reply names the node that sent it. *note
    // says why a request got no reply, when it is worth saying.
    virtual std::vector<Reply> handle(const Bytes &request, long speed, double t, std::string *note) = 0;
    // The sensor whose continuous mode streams, or nullptr.
    virtual Sensor *streamer() { return nullptr; }

protected:
    explicit Bus(RequestParser parser) : parser_(parser) {}
    virtual int addressAtPowerUp(const Node &n) const = 0;

    std::vector<Node> nodes_;
    RequestParser parser_;
};

// One sensor on an RS-232 line: 10 bits a byte, RS-232 framing, every
// request answered, continuous mode streams.
std::unique_ptr<Bus> makeSensorBus(const SensorOptions &options);

// Nodes with the given addresses (1..15, distinct) on an RS-485 line: 11
// bits a byte, every byte read in the network form. Each node gets its own
// EEPROM (its address in word 64, its own serial number), noise seed, phase
// of the motion (held when still) and temperature. Nodes never stream.
std::unique_ptr<Bus> makeNetworkBus(const std::vector<int> &addresses, const SensorOptions &options);

// A partial network request is dropped after this much quiet on an open
// port (a close and reopen, with the time it takes on a loaded machine, fits
// well inside it).
constexpr double kNetworkRequestGap = 1.0;
constexpr double kSensorRequestGap = 0.05;

// Serial number a network node has at start.
int networkSerialNumber(int address);
// The temperature a network node reports: 20 degrees plus its address.
double networkCelsius(int address);

} // namespace orbsim

#endif
