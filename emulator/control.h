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

struct ControlSettings {
    std::map<unsigned, std::vector<uint16_t>> words;   // command -> data words
    std::vector<FaultRule> faults;
    std::optional<bool> still;
    std::optional<unsigned> ticks;                      // set once per (re)load
    std::vector<std::pair<int, uint16_t>> eeprom;       // words set once per (re)load
};

// Lines of the control file (# comments and blank lines allowed):
//   words CMD W1 W2 ...        fixed data words of CMD's replies
//   fault KIND[:EVERY][@CMD]   one more fault
//   still on|off
//   ticks N                    timer-ticks word set to N
//   eeprom ADDR VALUE          EEPROM word set
bool parseControlText(const std::string &text, const std::string &fileName, ControlSettings *out,
                      std::string *error);

// "CMD=W1,W2,..." as given to --words.
bool parseWordsOption(const std::string &text, unsigned *command, std::vector<uint16_t> *words,
                      std::string *error);
// "ADDR=VALUE" as given to --set.
bool parseSetOption(const std::string &text, int *address, uint16_t *value, std::string *error);

} // namespace orbsim

#endif
