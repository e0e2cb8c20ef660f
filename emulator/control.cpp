/*
 * Parses the emulator's command-line options and control-file settings into words, addresses and
 * ControlSettings. Small helpers check each number and its range: data words may be written signed
 * or unsigned, addresses are even and within 0 to 254, and node numbers run from 1 to 15. Each
 * public parser writes an error text on failure when error is not null. The control-file parser
 * builds its settings aside and copies them out only when every line parses.
 */
#include "emulator/control.h"

#include <algorithm>

#include "emulator/sensor.h"
#include "emulator/textutil.h"

namespace orbsim {

namespace {

// Accepts -32768 to 65535 and keeps the low 16 bits, so -1 and 65535 both give 0xFFFF, while 65536
// is refused.
bool parseWordValue(const std::string &s, uint16_t *out)
{
    long v = 0;
    if (!parseNumberIn(s, -32768, 65535, &v)) return false;
    *out = static_cast<uint16_t>(v & 0xFFFF);
    return true;
}

// Data words as written; *why names the first that is not a word.
bool parseWordTexts(const std::vector<std::string> &texts, std::vector<uint16_t> *words, std::string *why)
{
    // Cleared first, so after a failure *words holds only the words before the bad one.
    words->clear();
    for (const auto &t : texts) {
        uint16_t w = 0;
        if (!parseWordValue(t, &w)) {
            *why = "\"" + t + "\" is not a word";
            return false;
        }
        words->push_back(w);
    }
    return true;
}

bool parseAddress(const std::string &s, int *out)
{
    long a = 0;
    // Even addresses only: 10 passes, while 11 and 256 fail.
    if (!parseNumberIn(s, 0, 254, &a) || a % 2 != 0) return false;
    *out = static_cast<int>(a);
    return true;
}

bool parseNodeNumber(const std::string &s, int *out)
{
    long n = 0;
    // 0 is outside the range, so callers can use a node of 0 to mean that no node was given.
    if (!parseNumberIn(s, 1, 15, &n)) return false;
    *out = static_cast<int>(n);
    return true;
}

// "NODE:ADDR" or "ADDR"; *node stays 0 without a node.
bool parseNodeAddress(const std::string &s, int *node, int *address)
{
    // "3:10" gives node 3 and address 10. "10" gives address 10 and leaves *node as the caller set
    // it.
    auto colon = s.find(':');
    if (colon == std::string::npos) return parseAddress(s, address);
    return parseNodeNumber(s.substr(0, colon), node) && parseAddress(s.substr(colon + 1), address);
}

} // namespace

bool parseNodeSetOption(const std::string &text, NodeWord *out, std::string *error)
{
    auto eq = text.find('=');
    NodeWord w;
    // The first ':' must come before '=', so a node is required. "3:10=-1" gives node 3, address
    // 10 and value 0xFFFF, while "10=5" fails because find returns npos, which is larger than eq.
    if (eq == std::string::npos || text.find(':') > eq || !parseNodeAddress(text.substr(0, eq), &w.node, &w.address) ||
        !parseWordValue(text.substr(eq + 1), &w.value)) {
        if (error) *error = "bad --node-set \"" + text + "\": expected NODE:ADDR=VALUE (node 1..15, even address 0..254)";
        return false;
    }
    *out = w;
    return true;
}

bool parseNodeList(const std::string &text, std::vector<int> *out, std::string *error)
{
    std::vector<int> nodes;
    for (const auto &part : splitOn(text, ',')) {
        int n = 0;
        // A repeated node also fails: "1,4,4" is refused at the second 4.
        if (!parseNodeNumber(part, &n) || std::find(nodes.begin(), nodes.end(), n) != nodes.end()) {
            if (error) *error = "bad --network \"" + text + "\": expected distinct node addresses 1..15, such as 1,4,9";
            return false;
        }
        nodes.push_back(n);
    }
    *out = nodes;
    return true;
}

bool parseWordsOption(const std::string &text, unsigned *command, std::vector<uint16_t> *words, std::string *error)
{
    auto eq = text.find('=');
    long cmd = 0;
    // The command, 0 to 255, comes before '='; the words after it are split on commas.
    if (eq == std::string::npos || !parseNumberIn(text.substr(0, eq), 0, 255, &cmd)) {
        if (error) *error = "bad --words \"" + text + "\": expected CMD=W1,W2,...";
        return false;
    }
    std::vector<uint16_t> ws;
    std::string why;
    if (!parseWordTexts(splitOn(text.substr(eq + 1), ','), &ws, &why)) {
        if (error) *error = "bad --words \"" + text + "\": " + why;
        return false;
    }
    // Sensor::checkWordOverride has the final say on the command and its words, and fills *error
    // itself.
    if (!Sensor::checkWordOverride(static_cast<unsigned>(cmd), ws, error)) return false;
    *command = static_cast<unsigned>(cmd);
    *words = ws;
    return true;
}

bool parseSetOption(const std::string &text, int *address, uint16_t *value, std::string *error)
{
    auto eq = text.find('=');
    // *address is written before the value is parsed, so it can change even when false is
    // returned.
    if (eq == std::string::npos || !parseAddress(text.substr(0, eq), address) ||
        !parseWordValue(text.substr(eq + 1), value)) {
        if (error) *error = "bad --set \"" + text + "\": expected ADDR=VALUE (even address 0..254)";
        return false;
    }
    return true;
}

bool parseControlText(const std::string &text, const std::string &fileName, ControlSettings *out,
                      std::string *error)
{
    // Built apart from *out, so a file with any bad line leaves *out untouched.
    ControlSettings s;
    bool ok = forEachFieldLine(text, fileName, error, [&](const std::vector<std::string> &f, const std::string &,
                                                          std::string *why) {
        // Puts the message in *why and returns false, which fails the whole file.
        auto fail = [&](const std::string &message) {
            *why = message;
            return false;
        };
        const std::string &key = f[0];
        if (key == "words") {
            long cmd = 0;
            int node = 0;
            // The optional node prefix sits before ':' in the second field. "words 2:1 100 200"
            // sets nodeWords[{2,1}] to {100,200}, and "words 1 100 200" sets words[1].
            const auto colon = f.size() >= 2 ? f[1].find(':') : std::string::npos;
            const std::string command = colon == std::string::npos ? (f.size() >= 2 ? f[1] : "") : f[1].substr(colon + 1);
            if (f.size() < 2 || (colon != std::string::npos && !parseNodeNumber(f[1].substr(0, colon), &node)) ||
                !parseNumberIn(command, 0, 255, &cmd))
                return fail("expected \"words [NODE:]CMD W1 W2 ...\"");
            std::vector<uint16_t> ws;
            // The fields after the command are the words; "words 1" alone passes an empty list for
            // checkWordOverride to judge.
            if (!parseWordTexts(std::vector<std::string>(f.begin() + 2, f.end()), &ws, why)) return false;
            if (!Sensor::checkWordOverride(static_cast<unsigned>(cmd), ws, why)) return false;
            // A later line for the same command and node replaces the earlier list.
            if (node)
                s.nodeWords[{node, static_cast<unsigned>(cmd)}] = ws;
            else
                s.words[static_cast<unsigned>(cmd)] = ws;
        } else if (key == "fault") {
            FaultRule rule;
            if (f.size() != 2) return fail("expected \"fault [NODE:]KIND[:EVERY][+AFTER][@CMD[/ADDR]]\"");
            // parseFault sets *why itself when the rule text is rejected.
            if (!parseFault(f[1], &rule, why)) return false;
            s.faults.push_back(rule);
        } else if (key == "still") {
            if (f.size() != 2 || (f[1] != "on" && f[1] != "off")) return fail("expected \"still on\" or \"still off\"");
            // A later "still" line overrides an earlier one.
            s.still = f[1] == "on";
        } else if (key == "ticks") {
            long t = 0;
            int node = 0;
            const auto colon = f.size() == 2 ? f[1].find(':') : std::string::npos;
            const std::string value = colon == std::string::npos ? (f.size() == 2 ? f[1] : "") : f[1].substr(colon + 1);
            // "ticks 3:500" sets nodeTicks[3] to 500, while "ticks 500" sets the shared ticks.
            if (f.size() != 2 || (colon != std::string::npos && !parseNodeNumber(f[1].substr(0, colon), &node)) ||
                !parseNumberIn(value, 0, 65535, &t))
                return fail("expected \"ticks [NODE:]N\" (node 1..15, 0..65535)");
            if (node)
                s.nodeTicks[node] = static_cast<unsigned>(t);
            else
                s.ticks = static_cast<unsigned>(t);
        } else if (key == "eeprom") {
            NodeWord w;
            // "eeprom 2:10 7" goes to nodeEeprom with node 2; without a node, the pair (10, 7)
            // goes to eeprom. Both lists keep every line, including repeats.
            if (f.size() != 3 || !parseNodeAddress(f[1], &w.node, &w.address) || !parseWordValue(f[2], &w.value))
                return fail("expected \"eeprom [NODE:]ADDR VALUE\" (node 1..15, even address 0..254)");
            if (w.node)
                s.nodeEeprom.push_back(w);
            else
                s.eeprom.emplace_back(w.address, w.value);
        } else {
            // Any other first field fails the file and names the key.
            return fail("unknown setting \"" + key + "\"");
        }
        return true;
    });
    if (ok) *out = s;
    return ok;
}

} // namespace orbsim
