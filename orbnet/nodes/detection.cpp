/*
 * Searches the serial ports for a node network without touching the shared state. AutoDetect tries
 * each port at each rate through ScanNetwork and stops at the first scan that finds a node.
 * ScanNetwork reads each address through DetectionLine into local tables and keeps them only when
 * the whole scan went through. Only Commit puts the kept tables and the node list into
 * NetworkState.
 */
#include "orbnet/nodes/detection.h"
#include "protocol/orbisk_protocol.h"

namespace orbnet {

namespace {

// The exact length of a short EEPROM read's reply: a presence reply must match it, and a further
// word's reply must reach it.
constexpr std::size_t ShortReplyLength = orb_reply_length(ORB_CMD_EEPROM_READ_SHORT);

} // namespace

const char* const NotFoundText = "Orbisk RS-485 Network not found on Comm 1-16!";
const char* const NotDetectedText =
    "A Orbisk RS-485 network has NOT been detected!\r\n"
    "Insure your hardware is properly configured and try again.";

int ScanWaitMilliseconds(int nodes)
{
    const int addresses = LastNodeAddress - FirstNodeAddress + 1;
    const int perNode = PresenceWaitMs + int(NodeWordByteAddresses.size()) * 2 * WordWaitMs;
    // With 3 nodes: perNode is 500 + 4 × 2 × 250 = 2500 ms, so the result is 12 × 500 + 3 × 2500 =
    // 13500 ms.
    return (addresses - nodes) * PresenceWaitMs + nodes * perNode;
}

int ReplyWord(std::uint8_t high, std::uint8_t low)
{
    if (high == 0xFF && low == 0xFF) return 0;
    // For example, 0x01 and 0x2C give 300.
    return high * 256 + low;
}

std::string FoundText(int port, const std::string& baud)
{
    return "Orbisk RS-485 Network found on Comm " + std::to_string(port) + " at Baud Rate " + baud +
           "!";
}

DetectOutcome NetworkDetection::AutoDetect(DetectionLine& line, DetectionProgress* progress)
{
    tables_.clear();
    std::vector<HeldPort> held;
    for (int port = FirstScanPort; port <= LastScanPort; ++port) {
        if (progress) progress->ShowPort(port);
        if (!line.TestPort(port)) {
            std::string window = line.HeldBy(port);
            if (!window.empty()) held.push_back({port, window});
            continue;
        }
        for (int baud : ScanRates) {
            if (ScanNetwork(line, port, baud, progress))
                return {true, detectedPort_, detectedBaud_, FoundText(detectedPort_, detectedBaud_), held};
        }
    }
    return {false, 0, std::string(), NotFoundText, held};
}

bool NetworkDetection::ScanNetwork(DetectionLine& line, int port, int baud, DetectionProgress* progress)
{
    tables_.clear();
    detectedPort_ = 0;
    detectedBaud_.clear();

    NodeTables scan;
    bool found = false;
    bool failed = !line.Open(port, baud);
    std::vector<std::uint8_t> reply;
    // A failed Open sets failed before the loop, so no address is read, yet Close below still
    // runs.
    for (int a = FirstNodeAddress; a <= LastNodeAddress && !failed; ++a) {
        if (progress) progress->ShowAddress(a);
        if (!line.ShortRead(a, SerialNumberByteAddress, 0, PresenceWaitMs, reply)) {
            failed = true;
            break;
        }
        if (reply.size() != ShortReplyLength) continue;   // no node at this address
        const int serial = ReplyWord(reply[0], reply[1]);

        std::array<int, NodeWordByteAddresses.size()> words{};
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!line.ShortRead(a, NodeWordByteAddresses[i], WordWaitMs, WordWaitMs, reply) ||
                reply.size() < ShortReplyLength) {
                failed = true;
                break;
            }
            words[i] = ReplyWord(reply[0], reply[1]);
        }
        if (failed) break;
        // The serial-number table is signed 16-bit.
        if (serial > 32767) {
            failed = true;
            break;
        }
        scan.SerialNumbers[a] = std::int16_t(serial);
        // words[0] is the firmware word at 198, read but not kept; words[1] to words[3] are the
        // gain scales at 130, 230 and 232.
        scan.GyroGainScales[a] = words[1];
        scan.AccelGainScales[a] = words[2];
        scan.MagGainScales[a] = words[3];
        // Any answering address counts, even one whose serial word reads 0, so a scan can succeed
        // with tables in which Commit finds no node.
        found = true;
    }
    line.Close();

    if (failed || !found) return false;
    tables_ = scan;
    detectedPort_ = port;
    detectedBaud_ = std::to_string(baud);
    return true;
}

bool NetworkDetection::Commit(NetworkState& state) const
{
    if (!tables_.AnyNodeFound()) return false;
    state.Nodes = tables_;
    state.ActiveNodes = NodeList(tables_.NodeAddresses());
    return true;
}

} // namespace orbnet
