/*
 * Implements the two buses, a single RS-232 sensor and an RS-485 network of addressed nodes, over
 * a Bus base that keeps the nodes and a request parser. The factories build one bus or the other.
 * powerUp must run before handle, since it sets each node's rate and answering address from its
 * EEPROM. On the network, a request's first byte carries both the command code and the node
 * address. handle splits that byte, gives the plain request to every node at that address and line
 * speed, and gathers their replies with notes on why others stayed silent.
 */
#include "emulator/bus.h"

#include "emulator/options.h"
#include "protocol/orbisk_protocol.h"

namespace orbsim {

namespace {

class SensorBus : public Bus {
public:
    // One node with id 0; requests are framed by the RS-232 lengths with a 0.05 s gap.
    explicit SensorBus(const SensorOptions &options) : Bus(RequestParser(kSensorRequestGap, rs232RequestLength))
    {
        nodes_.emplace_back(0, options);
    }
    int bitsPerByte() const override { return 10; }
    bool network() const override { return false; }
    // The speed argument is not read here. The sensor's answer, if any, becomes a list of zero or
    // one reply.
    std::vector<Reply> handle(const Bytes &request, long, double t, std::string *note) override
    {
        auto r = nodes_[0].sensor.handle(request, t, note);
        if (!r) return {};
        return {*r};
    }
    Sensor *streamer() override { return &nodes_[0].sensor; }

protected:
    int addressAtPowerUp(const Node &) const override { return 0; }
};

// Length of a network request, judged from its first byte alone.
int networkLength(unsigned firstByte) { return orb_net_request_length(firstByte); }

class NetworkBus : public Bus {
public:
    // Each node gets its own copy of the options, changed by its address: address 4 gets seed + 4,
    // a temperature of 24.0 and serial number 2104.
    NetworkBus(const std::vector<int> &addresses, const SensorOptions &options)
        : Bus(RequestParser(kNetworkRequestGap, networkLength))
    {
        nodes_.reserve(addresses.size());
        for (size_t i = 0; i < addresses.size(); ++i) {
            int a = addresses[i];
            SensorOptions o = options;
            o.seed = options.seed + static_cast<unsigned>(a);
            // Nodes a few seconds apart in the same motion.
            o.phase = 1.7 * static_cast<double>(i);
            // A temperature of its own: a reading landing in another node's
            // place shows.
            o.celsius = networkCelsius(a);
            nodes_.emplace_back(a, o);
            Eeprom &e = nodes_.back().sensor.eeprom();
            // Writes the address into word 64, where addressAtPowerUp reads it back at powerUp.
            // The comm-mode word is set to 0.
            e.setWord(ORB_ADDR_NODE_ADDRESS, static_cast<uint16_t>(a));
            e.setWord(ORB_ADDR_SERIAL_NUMBER, static_cast<uint16_t>(networkSerialNumber(a)));
            e.setWord(ORB_ADDR_COMM_MODE, 0);
        }
    }
    int bitsPerByte() const override { return 11; }
    bool network() const override { return true; }

    std::vector<Reply> handle(const Bytes &request, long speed, double t, std::string *note) override
    {
        // The copy with the bare code in its first byte is what each sensor parses.
        unsigned code = orb_net_code(request[0]);
        int address = static_cast<int>(orb_net_node(request[0]));
        Bytes plain = request;
        plain[0] = static_cast<uint8_t>(code);
        std::vector<Reply> replies;
        std::string notes;
        auto say = [&](const std::string &s) { notes += (notes.empty() ? "" : "; ") + s; };
        bool any = false;
        // Every node with a matching address is tried, so two nodes sharing an address both
        // answer.
        for (Node &n : nodes_) {
            if (n.address != address) continue;
            any = true;
            std::string who = "node " + std::to_string(n.id);
            // A node set to another rate hears nothing; the note gives the rate it listens at.
            if (n.rate != speed) {
                say(who + " listens at " + std::to_string(n.rate) + " baud");
                continue;
            }
            std::string why;
            auto r = n.sensor.handle(plain, t, &why);
            if (!r) {
                if (!why.empty()) say(who + ": " + why);
                continue;
            }
            // The short write is applied and answered with nothing.
            if (code == ORB_CMD_EEPROM_WRITE_SHORT) {
                say(who + ": written, no answer");
                continue;
            }
            // Tags the reply with the node's id, not its address.
            r->node = n.id;
            replies.push_back(*r);
        }
        if (!any) say("no node at address " + std::to_string(address));
        // Written even when empty, so it replaces whatever the caller held.
        if (note) *note = notes;
        return replies;
    }

protected:
    int addressAtPowerUp(const Node &n) const override
    {
        unsigned a = n.sensor.eeprom().word(ORB_ADDR_NODE_ADDRESS);
        // An address outside 1..15 is one no request can name.
        return a >= 1 && a <= ORB_NET_MAX_NODE ? static_cast<int>(a) : -1;
    }
};

} // namespace

int networkSerialNumber(int address) { return 2100 + address; }

double networkCelsius(int address) { return 20.0 + address; }

// Searches by id, not by current address; returns nullptr when no node has that id.
Node *Bus::node(int id)
{
    for (Node &n : nodes_)
        if (n.id == id) return &n;
    return nullptr;
}

// Rate is fixedRate when that is not 0, else the rate for the baud code in word 44, falling back
// to 38400 when the lookup gives 0. The parser is reset last, so a partial request from before the
// power-up is dropped.
void Bus::powerUp(double t, long fixedRate)
{
    for (Node &n : nodes_) {
        long rate = fixedRate ? fixedRate : rateOfBaudCode(n.sensor.eeprom().word(ORB_ADDR_BAUD));
        n.rate = rate ? rate : 38400;
        n.address = addressAtPowerUp(n);
        n.sensor.powerUp(t);
    }
    parser_.reset();
}

// True as soon as one node's rate equals the given speed; false for an empty bus.
bool Bus::listensAt(long speed) const
{
    for (const Node &n : nodes_)
        if (n.rate == speed) return true;
    return false;
}

std::unique_ptr<Bus> makeSensorBus(const SensorOptions &options) { return std::make_unique<SensorBus>(options); }

std::unique_ptr<Bus> makeNetworkBus(const std::vector<int> &addresses, const SensorOptions &options)
{
    return std::make_unique<NetworkBus>(addresses, options);
}

} // namespace orbsim
