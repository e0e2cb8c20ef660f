// The emulator's command line.
#ifndef ORBSIM_OPTIONS_H
#define ORBSIM_OPTIONS_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "emulator/control.h"
#include "emulator/faults.h"

namespace orbsim {

struct Config {
    std::string portDir;           // --port-dir, default $ORBISK_PORTS
    int com = 0;                   // --com
    long baud = 0;                 // --baud; 0: the rate of EEPROM word 44
    bool pacing = true;            // --no-pacing switches it off
    std::string eepromFile;        // --eeprom
    std::string logFile;           // --log
    std::string controlFile;       // --control
    bool ticksSet = false;         // --ticks
    unsigned ticks = 0;
    std::vector<FaultRule> faults; // --fault, repeatable
    double lateSeconds = 0.5;      // --late-ms
    double gapSeconds = 0.1;       // --gap-ms
    bool still = false;            // --still
    bool silent = false;           // --silent
    unsigned seed = 1;             // --seed
    std::map<unsigned, std::vector<uint16_t>> words; // --words, repeatable
    std::vector<std::pair<int, uint16_t>> sets;      // --set, repeatable
    std::vector<int> network;      // --network: node addresses; empty for one RS-232 sensor
    std::vector<NodeWord> nodeSets;                  // --node-set, repeatable
    bool strictParity = false;     // --strict-parity
    int parentFd = -1;             // --parent-fd: end when this pipe's writers are gone
    // Paced bytes leave early by the pty's own transit time, so a client
    // sees the wire time rather than wire time plus pty delay. The program
    // turns it on; tests with a hand-stepped clock leave it off.
    bool compensateTransit = false;
};

enum class ParseResult { Ok, Help, Error };

// argv[0] is the program. On Error *error holds the reason.
ParseResult parseOptions(int argc, const char *const *argv, Config *config, std::string *error);
std::string usageText(const std::string &program);

// Line rates the emulator can run at.
bool isStandardRate(long rate);
// Rate of a baud code of word 44 (129, 64, 21); 0 for another code.
long rateOfBaudCode(unsigned code);
// The code of word 44 for a rate; 0 for a rate without one.
unsigned baudCodeOfRate(long rate);

} // namespace orbsim

#endif
