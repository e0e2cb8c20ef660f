// Settings a test can change while the emulator runs: the control file,
// and the same words given on the command line.
#ifndef ORBSIM_CONTROL_H
#define ORBSIM_CONTROL_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emulator/faults.h"

namespace orbsim {

// An EEPROM word of one network node.
struct NodeWord {
    int node = 0;
    int address = 0;
    uint16_t value = 0;
    bool operator==(const NodeWord &o) const { return node == o.node && address == o.address && value == o.value; }
};

struct ControlSettings {
    std::map<unsigned, std::vector<uint16_t>> words;   // command -> data words
    std::map<std::pair<int, unsigned>, std::vector<uint16_t>> nodeWords;   // (node, command) -> data words
    std::vector<FaultRule> faults;
    std::optional<bool> still;
    std::optional<unsigned> ticks;                      // set once per (re)load
    std::map<int, unsigned> nodeTicks;                  // the same for one node
    std::vector<std::pair<int, uint16_t>> eeprom;       // words set once per (re)load, every node
    std::vector<NodeWord> nodeEeprom;                   // words of one node set once per (re)load
};

// Lines of the control file (# comments and blank lines allowed):
//   words [NODE:]CMD W1 W2 ... fixed data words of CMD's replies (of every node, or of one)
//   fault FAULT                one more fault, as --fault takes it
//   still on|off
//   ticks [NODE:]N             timer-ticks word set to N (of every node, or of one)
//   eeprom [NODE:]ADDR VALUE   EEPROM word set (of every node, or of one)
bool parseControlText(const std::string &text, const std::string &fileName, ControlSettings *out,
                      std::string *error);

// "CMD=W1,W2,..." as given to --words.
bool parseWordsOption(const std::string &text, unsigned *command, std::vector<uint16_t> *words,
                      std::string *error);
// "ADDR=VALUE" as given to --set.
bool parseSetOption(const std::string &text, int *address, uint16_t *value, std::string *error);
// "NODE:ADDR=VALUE" as given to --node-set.
bool parseNodeSetOption(const std::string &text, NodeWord *out, std::string *error);
// "1,4,9" as given to --network: distinct addresses 1..15.
bool parseNodeList(const std::string &text, std::vector<int> *out, std::string *error);

} // namespace orbsim

#endif
