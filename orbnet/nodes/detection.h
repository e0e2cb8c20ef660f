#pragma once

#include "orbnet/nodes/network_state.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orbnet {

// The search plan: ports 1 to 16, each at three rates, node addresses 1 to 15.
constexpr int FirstScanPort = 1;
constexpr int LastScanPort = 16;
constexpr std::array<int, 3> ScanRates = {19200, 38400, 115200};

// EEPROM byte addresses a scan reads: the serial number first, then the
// firmware word (a node must give it, though nothing keeps its value) and
// the gyro, accelerometer and magnetometer gain scales.
constexpr int SerialNumberByteAddress = 134;
constexpr std::array<int, 4> NodeWordByteAddresses = {198, 130, 230, 232};

// Waits of a scan: after the serial-number request; before and after each
// further word's request.
constexpr int PresenceWaitMs = 500;
constexpr int WordWaitMs = 250;

// The waits of one scan (one port at one rate) with `nodes` present among
// the 15 addresses: 500 ms per empty address, 2500 ms per node.
int ScanWaitMilliseconds(int nodes);

// The word of a two-byte short-read reply, high byte first; two bytes 0xFF
// read as 0.
int ReplyWord(std::uint8_t high, std::uint8_t low);

// Message texts of the detection.
std::string FoundText(int port, const std::string& baud);
extern const char* const NotFoundText;
extern const char* const NotDetectedText;

// What the detection needs of the serial line and of its window. The window
// implements it on its port control; tests script a network behind it.
class DetectionLine {
public:
    virtual ~DetectionLine() = default;

    // Whether the port can be opened (opened and closed again).
    virtual bool TestPort(int port) = 0;
    // For a port that would not open: the window of this program that holds
    // it, or the empty text (the port is missing or another program's).
    virtual std::string HeldBy(int) { return std::string(); }
    // Opens the port at the rate with mark parity and drops what waits in the
    // receive buffer. False when it cannot be opened.
    virtual bool Open(int port, int baud) = 0;
    // One short EEPROM read: back to mark parity when the line is at space,
    // wait waitBeforeMs, write 0x80 + node (mark), switch to space, write the
    // byte address, wait waitAfterMs, then take the reply into `reply` (the
    // window's line gives none unless two bytes came alone). The line stays
    // at space. False when the port cannot be switched or written.
    virtual bool ShortRead(int node, int byteAddress, int waitBeforeMs, int waitAfterMs,
                           std::vector<std::uint8_t>& reply) = 0;
    // Closes the port (also after a failed Open or ShortRead).
    virtual void Close() = 0;
};

// Where the search shows how far it got: the port about to be tried
// (pending events may run here) and the address under test.
class DetectionProgress {
public:
    virtual ~DetectionProgress() = default;
    virtual void ShowPort(int port) = 0;
    virtual void ShowAddress(int address) = 0;
};

// A port the search passed over because a window of this program holds it.
struct HeldPort {
    int port = 0;
    std::string window;
};

// The outcome of Auto Detect.
struct DetectOutcome {
    bool found = false;
    int port = 0;          // DetectedPort
    std::string baud;      // DetectedBaud, "" when nothing was found
    std::string message;   // FoundText or NotFoundText
    std::vector<HeldPort> held;   // in port order
};

// The detection of one opening of the Connect window. It scans into tables of
// its own, which start empty and are emptied again at the start of every
// search and every scan, so a scan that fails leaves nothing behind; the
// program's node tables and ActiveNodes change only through Commit (OK).
class NetworkDetection {
public:
    // Ports 1 to 16, each at 19200, 38400, 115200, until a scan finds a node.
    DetectOutcome AutoDetect(DetectionLine& line, DetectionProgress* progress = nullptr);

    // One scan of addresses 1 to 15 at one port and rate. True when some
    // address answered its serial-number read and every further read; a
    // further read that brings fewer than two bytes, a serial number above
    // 32767 or a port that fails ends the scan with nothing found. The port
    // is closed at the end in every case.
    bool ScanNetwork(DetectionLine& line, int port, int baud, DetectionProgress* progress = nullptr);

    // OK: when some address holds a non-zero serial number, the tables and
    // ActiveNodes (those addresses, ascending) go into `state` and the result
    // is true. Otherwise `state` is left as it was and the result is false.
    bool Commit(NetworkState& state) const;

    const NodeTables& Tables() const { return tables_; }
    int DetectedPort() const { return detectedPort_; }
    const std::string& DetectedBaud() const { return detectedBaud_; }

private:
    NodeTables tables_;
    int detectedPort_ = 0;
    std::string detectedBaud_;
};

} // namespace orbnet
