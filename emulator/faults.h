// Misbehaviour on request: which replies go wrong, and how.
#ifndef ORBSIM_FAULTS_H
#define ORBSIM_FAULTS_H

#include <string>
#include <vector>

#include "emulator/sensor.h"

namespace orbsim {

enum class FaultKind {
    Checksum,   // checksum word one too high
    Echo,       // echo byte one too high (checksum fits the wrong echo)
    Short,      // last byte missing
    Extra,      // one byte 0xEE appended
    Split,      // a gap (--gap-ms) in the middle of the reply
    Late,       // the whole reply after a delay (--late-ms)
    None,       // no reply at all
    EepromEcho  // an EEPROM write answers with the value written plus one
};

struct FaultRule {
    FaultKind kind = FaultKind::None;
    unsigned every = 1;  // every n-th reply the fault can apply to
    unsigned after = 0;  // only once this many replies it applies to went right
    int command = -1;    // only replies to this command (the plain code on the network); -1 for all
    int address = -1;    // only EEPROM replies of this byte address; -1 for all
    int node = -1;       // only replies of this network node; -1 for all
};

// "[NODE:]KIND[:EVERY][+AFTER][@CMD[/ADDR]]", for example "checksum",
// "split:3", "none@0x0e", "4:none@8/198" (node 4 does not answer the short
// read of word 198), "2:none+10" (node 2 falls silent after ten replies).
bool parseFault(const std::string &text, FaultRule *out, std::string *error);
std::string faultName(FaultKind kind);
// The kind names, for the usage text.
std::string faultKindList();

// A piece of a reply on its way out: sent after `delay` seconds of silence
// following the previous piece (or the request).
struct Chunk {
    Bytes bytes;
    double delay = 0;
};

class FaultSet {
public:
    void set(const std::vector<FaultRule> &rules);
    const std::vector<FaultRule> &rules() const { return rules_; }
    // The pieces to send for this reply; empty when it goes missing. The
    // names of the faults applied are added to *applied.
    std::vector<Chunk> apply(const Reply &reply, double lateSeconds, double gapSeconds,
                             std::vector<std::string> *applied = nullptr);

private:
    std::vector<FaultRule> rules_;
    std::vector<unsigned long> counts_;
};

} // namespace orbsim

#endif
