/*
 * Turns fault texts into rules and, for each reply, decides which rules fire and rewrites the
 * reply to match. parseFault strips the parts off the text in a fixed order: the leading node,
 * then everything after '@', then after '+', then after ':', and what is left must be a kind name.
 * FaultSet::set gives each rule its own counter. apply advances the counters of the rules whose
 * filters accept the reply and marks some of them due. It then edits the bytes for the due kinds,
 * may drop the reply, and finally cuts it into timed chunks.
 */
#include "emulator/faults.h"

#include <cctype>

#include "emulator/textutil.h"

namespace orbsim {

namespace {

struct KindName {
    FaultKind kind;
    const char *name;
};

// faultName returns the name of the first entry with the kind. faultKindList joins the names in
// this order, so the usage text follows this table.
const KindName kNames[] = {
    {FaultKind::Checksum, "checksum"}, {FaultKind::Echo, "echo"},   {FaultKind::Short, "short"},
    {FaultKind::Extra, "extra"},       {FaultKind::Split, "split"}, {FaultKind::Late, "late"},
    {FaultKind::None, "none"},         {FaultKind::EepromEcho, "eeprom-echo"},
};

// The checksum comes from frameChecksum over the whole buffer and goes big-endian into the last
// two bytes. Buffers shorter than four bytes are left as they are.
void reseal(Bytes &b)
{
    if (b.size() < 4) return;
    uint16_t cs = frameChecksum(b.data(), b.size());
    b[b.size() - 2] = static_cast<uint8_t>(cs >> 8);
    b[b.size() - 1] = static_cast<uint8_t>(cs & 0xFF);
}

// A negative filter (the -1 default) accepts every reply. Checksum and Echo also need a framed
// reply, and EepromEcho needs an EEPROM write. Replies a rule does not accept do not advance its
// counter.
bool applies(const FaultRule &s, const Reply &r)
{
    if (s.command >= 0 && static_cast<unsigned>(s.command) != r.command) return false;
    if (s.address >= 0 && s.address != r.address) return false;
    if (s.node >= 0 && s.node != r.node) return false;
    switch (s.kind) {
    case FaultKind::Checksum:
    case FaultKind::Echo:
        return r.framed;
    case FaultKind::EepromEcho:
        return r.eepromWrite;
    default:
        return true;
    }
}

} // namespace

std::string faultName(FaultKind kind)
{
    for (const auto &k : kNames)
        if (k.kind == kind) return k.name;
    return "?";
}

std::string faultKindList()
{
    std::string out;
    for (const auto &k : kNames) out += (out.empty() ? "" : ", ") + std::string(k.name);
    return out;
}

// Example "4:none@8/198": the leading digit gives node 4 and leaves "none@8/198". The part after
// '@' gives address 198 and command 8, leaving "none". Because '+' is cut off before ':' is
// searched, AFTER must follow EVERY: "split:3+2" parses, but "split+2:3" fails on "2:3".
bool parseFault(const std::string &text, FaultRule *out, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error) *error = "bad fault \"" + text + "\": " + why;
        return false;
    };
    FaultRule rule;
    std::string rest = text;
    if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        auto colon = rest.find(':');
        long node = 0;
        if (colon == std::string::npos || !parseNumberIn(rest.substr(0, colon), 1, 15, &node))
            return fail("NODE before the kind must be 1..15, followed by \":\"");
        rule.node = static_cast<int>(node);
        rest.erase(0, colon + 1);
    }
    auto at = rest.find('@');
    if (at != std::string::npos) {
        std::string target = rest.substr(at + 1);
        auto slash = target.find('/');
        if (slash != std::string::npos) {
            long addr = 0;
            // Only even byte addresses 0..254 are accepted, so 198 passes and 199 fails.
            if (!parseNumberIn(target.substr(slash + 1), 0, 254, &addr) || addr % 2 != 0)
                return fail("address after / must be an even byte address 0..254");
            rule.address = static_cast<int>(addr);
            target.erase(slash);
        }
        long cmd = 0;
        if (!parseNumberIn(target, 0, 255, &cmd)) return fail("command after @ must be 0..255");
        rule.command = static_cast<int>(cmd);
        rest.erase(at);
    }
    auto plus = rest.find('+');
    if (plus != std::string::npos) {
        long after = 0;
        if (!parseNumberIn(rest.substr(plus + 1), 0, 100000000, &after)) return fail("AFTER must be a number from 0");
        rule.after = static_cast<unsigned>(after);
        rest.erase(plus);
    }
    auto colon = rest.find(':');
    if (colon != std::string::npos) {
        long every = 0;
        if (!parseNumberIn(rest.substr(colon + 1), 1, 1000000, &every)) return fail("EVERY must be a number from 1");
        rule.every = static_cast<unsigned>(every);
        rest.erase(colon);
    }
    // "none-reply" is an accepted alias for "none".
    if (rest == "none-reply") rest = "none";
    bool found = false;
    for (const auto &k : kNames)
        if (rest == k.name) {
            rule.kind = k.kind;
            found = true;
        }
    if (!found) return fail("kind must be one of " + faultKindList());
    *out = rule;
    return true;
}

void FaultSet::set(const std::vector<FaultRule> &rules)
{
    rules_ = rules;
    counts_.assign(rules.size(), 0);
}

// A rule is due when its count n exceeds after and (n - after) is a multiple of every. With after
// 2 and every 3, counts 1 to 4 pass untouched and counts 5, 8, 11 are faulted.
std::vector<Chunk> FaultSet::apply(const Reply &reply, double lateSeconds, double gapSeconds,
                                   std::vector<std::string> *applied)
{
    std::vector<bool> due(rules_.size(), false);
    for (size_t i = 0; i < rules_.size(); ++i) {
        if (!applies(rules_[i], reply)) continue;
        unsigned long n = ++counts_[i];
        due[i] = n > rules_[i].after && (n - rules_[i].after) % rules_[i].every == 0;
        if (due[i] && applied) applied->push_back(faultName(rules_[i].kind));
    }
    auto on = [&](FaultKind kind) {
        for (size_t i = 0; i < rules_.size(); ++i)
            if (due[i] && rules_[i].kind == kind) return true;
        return false;
    };

    Bytes b = reply.bytes;
    // The word starts at index 1 of a framed reply and at index 0 otherwise. It is incremented
    // with 16-bit wraparound, so 0xFFFF becomes 0. A framed reply is then resealed so its checksum
    // still fits.
    if (on(FaultKind::EepromEcho)) {
        size_t at = reply.framed ? 1 : 0;
        if (b.size() >= at + 2) {
            uint16_t w = static_cast<uint16_t>(((b[at] << 8) | b[at + 1]) + 1);
            b[at] = static_cast<uint8_t>(w >> 8);
            b[at + 1] = static_cast<uint8_t>(w & 0xFF);
            if (reply.framed) reseal(b);
        }
    }
    // Resealing after the change keeps the frame's checksum consistent with the wrong echo byte.
    // Checksum is applied after this step, so its corruption is not undone by a reseal.
    if (on(FaultKind::Echo) && !b.empty()) {
        b[0] = static_cast<uint8_t>(b[0] + 1);
        reseal(b);
    }
    // Adds one to the stored checksum word without recomputing it.
    if (on(FaultKind::Checksum) && b.size() >= 4) {
        uint16_t cs = static_cast<uint16_t>(((b[b.size() - 2] << 8) | b[b.size() - 1]) + 1);
        b[b.size() - 2] = static_cast<uint8_t>(cs >> 8);
        b[b.size() - 1] = static_cast<uint8_t>(cs & 0xFF);
    }
    // Short and Extra can both fire on one reply: the last byte is then replaced by 0xEE and the
    // length stays the same.
    if (on(FaultKind::Short) && !b.empty()) b.pop_back();
    if (on(FaultKind::Extra)) b.push_back(0xEE);
    // The counters have already advanced, so a dropped reply still counts toward the other rules.
    if (on(FaultKind::None)) return {};

    std::vector<Chunk> chunks;
    // The late delay applies only to the first chunk. The second half of a split waits gapSeconds
    // after the first. The halves round down, so 7 bytes are sent as 3 and then 4.
    double delay = on(FaultKind::Late) ? lateSeconds : 0;
    if (on(FaultKind::Split) && b.size() >= 2) {
        size_t half = b.size() / 2;
        chunks.push_back({Bytes(b.begin(), b.begin() + static_cast<long>(half)), delay});
        chunks.push_back({Bytes(b.begin() + static_cast<long>(half), b.end()), gapSeconds});
    } else {
        chunks.push_back({b, delay});
    }
    return chunks;
}

} // namespace orbsim
