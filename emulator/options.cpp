/*
 * Converts between line rates and the protocol's baud codes, builds the usage text, and turns the
 * command line into a Config. parseOptions starts from the defaults plus ORBISK_PORTS and walks
 * the arguments left to right; each option that takes a value consumes the next argument. Compound
 * values are handed to their own parsers. The cross-option rules are checked only at the end.
 * *config is written only on success, so Help and Error leave it untouched.
 */
#include "emulator/options.h"

#include <algorithm>
#include <cstdlib>

#include "emulator/control.h"
#include "protocol/orbisk_protocol.h"
#include "emulator/textutil.h"

namespace orbsim {

// The nine rates --baud accepts; on a network baudCodeOfRate narrows them further to three.
bool isStandardRate(long rate)
{
    for (long r : {1200L, 2400L, 4800L, 9600L, 19200L, 38400L, 57600L, 115200L, 230400L})
        if (r == rate) return true;
    return false;
}

// Only three codes have a rate. Any other code gives 0.
long rateOfBaudCode(unsigned code)
{
    switch (code) {
    case ORB_BAUD_CODE_19200: return 19200;
    case ORB_BAUD_CODE_38400: return 38400;
    case ORB_BAUD_CODE_115200: return 115200;
    default: return 0;
    }
}

// The inverse of rateOfBaudCode. A rate without a code, such as 57600 or 0, gives 0, which the
// network check reads as not allowed.
unsigned baudCodeOfRate(long rate)
{
    for (unsigned code : {ORB_BAUD_CODE_19200, ORB_BAUD_CODE_38400, ORB_BAUD_CODE_115200})
        if (rateOfBaudCode(code) == rate) return code;
    return 0;
}

// The kind list comes from faultKindList, so new fault kinds appear here without editing this
// text.
std::string usageText(const std::string &program)
{
    return "usage: " + program + " --com N [options]\n"
           "Plays an Orbisk sensor on a pseudo-terminal linked as DIR/COMn.\n"
           "  --port-dir DIR        folder of the port links (default: $ORBISK_PORTS)\n"
           "  --com N               port number: the link is DIR/COMN (1..255)\n"
           "  --baud RATE           line rate (default: the rate of EEPROM word 44)\n"
           "  --no-pacing           answer at once instead of at the line's wire time\n"
           "  --eeprom FILE         load \"byte-address value\" lines when FILE exists; save on change and at exit\n"
           "  --set ADDR=VALUE      set an EEPROM word at start (repeatable)\n"
           "  --log FILE            log every request and reply in hex with a timestamp\n"
           "  --ticks N             start value of the timer-ticks word (0..65535)\n"
           "  --fault [NODE:]KIND[:EVERY][+AFTER][@CMD[/ADDR]]\n"
           "                        misbehave on every EVERY-th reply (of node NODE, to command CMD,\n"
           "                        of EEPROM byte address ADDR), once AFTER of them went right; repeatable;\n"
           "                        KIND: " + faultKindList() + "\n"
           "  --late-ms MS          delay of a late reply (default 500)\n"
           "  --gap-ms MS           gap inside a split reply (default 100)\n"
           "  --silent              never answer (a port with no sensor behind it)\n"
           "  --still               hold one attitude, with no noise, so replies keep their words\n"
           "  --words CMD=W1,W2,... fixed data words for CMD's replies (repeatable)\n"
           "  --control FILE        settings file, re-read whenever it changes\n"
           "  --seed N              seed of the noise (default 1)\n"
           "  --parent-fd FD        end when the pipe read on FD is closed at its far end (the\n"
           "                        process that started the emulator ended, however it ended)\n"
           "  --help                this text\n"
           "RS-485 network:\n"
           "  --network ADDRS       play nodes at these addresses (1..15, for example 1,4,9) on an RS-485\n"
           "                        line, 11 bits a byte; --eeprom FILE then means FILE.NODE per node\n"
           "  --node-set NODE:ADDR=VALUE\n"
           "                        set an EEPROM word of one node at start (repeatable)\n"
           "  --strict-parity       drop requests whose bytes did not come with mark parity (the\n"
           "                        address byte of a short read: space)\n"
           "Prints \"ready COMn\" once the link exists. SIGTERM or SIGINT ends it, SIGHUP is a power cycle\n"
           "(of every node: a new rate in word 44 or node address in word 64 takes effect then).\n";
}

// Help returns at once, even when other arguments are bad. Single-valued options keep the last
// value given. --fault, --set, --node-set and --network accumulate or replace as their parsers
// decide, and a repeated --words for the same command keeps the last list.
ParseResult parseOptions(int argc, const char *const *argv, Config *config, std::string *error)
{
    Config c;
    // The environment gives only the default; --port-dir anywhere on the line overrides it because
    // the arguments are read afterwards.
    if (const char *env = std::getenv("ORBISK_PORTS")) c.portDir = env;
    auto fail = [&](const std::string &why) {
        if (error) *error = why;
        return ParseResult::Error;
    };
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        // Advancing i here keeps the value from being read as an option on the next turn. A
        // missing value gives false, and the caller reports the option's own message.
        auto value = [&](std::string *out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (opt == "--help" || opt == "-h") {
            return ParseResult::Help;
        } else if (opt == "--no-pacing") {
            c.pacing = false;
        } else if (opt == "--still") {
            c.still = true;
        } else if (opt == "--silent") {
            c.silent = true;
        } else if (opt == "--port-dir") {
            if (!value(&c.portDir) || c.portDir.empty()) return fail("--port-dir needs a folder");
        } else if (opt == "--com") {
            if (!value(&v) || !parseNumberIn(v, 1, 255, &n)) return fail("--com needs a port number 1..255");
            c.com = static_cast<int>(n);
        } else if (opt == "--baud") {
            if (!value(&v) || !parseNumber(v, &n) || !isStandardRate(n)) return fail("--baud needs a standard line rate");
            c.baud = n;
        } else if (opt == "--eeprom") {
            if (!value(&c.eepromFile) || c.eepromFile.empty()) return fail("--eeprom needs a file");
        } else if (opt == "--log") {
            if (!value(&c.logFile) || c.logFile.empty()) return fail("--log needs a file");
        } else if (opt == "--control") {
            if (!value(&c.controlFile) || c.controlFile.empty()) return fail("--control needs a file");
        } else if (opt == "--ticks") {
            if (!value(&v) || !parseNumberIn(v, 0, 65535, &n)) return fail("--ticks needs a number 0..65535");
            c.ticksSet = true;
            c.ticks = static_cast<unsigned>(n);
        } else if (opt == "--seed") {
            // Any seed 0..0xFFFFFFFF is taken and stored as unsigned.
            if (!value(&v) || !parseNumberIn(v, 0, 0xFFFFFFFFL, &n)) return fail("--seed needs a number");
            c.seed = static_cast<unsigned>(n);
        } else if (opt == "--late-ms" || opt == "--gap-ms") {
            // Milliseconds become seconds, so --late-ms 250 stores 0.25.
            if (!value(&v) || !parseNumberIn(v, 0, 600000, &n)) return fail(opt + " needs milliseconds");
            (opt == "--late-ms" ? c.lateSeconds : c.gapSeconds) = n / 1000.0;
        } else if (opt == "--fault") {
            FaultRule rule;
            if (!value(&v)) return fail("--fault needs KIND[:EVERY][@CMD]");
            // parseFault and the other delegated parsers write their own message into *error, so
            // no fail() is needed here.
            if (!parseFault(v, &rule, error)) return ParseResult::Error;
            c.faults.push_back(rule);
        } else if (opt == "--words") {
            unsigned cmd = 0;
            std::vector<uint16_t> words;
            if (!value(&v)) return fail("--words needs CMD=W1,W2,...");
            if (!parseWordsOption(v, &cmd, &words, error)) return ParseResult::Error;
            c.words[cmd] = words;
        } else if (opt == "--network") {
            if (!value(&v)) return fail("--network needs node addresses such as 1,4,9");
            if (!parseNodeList(v, &c.network, error)) return ParseResult::Error;
        } else if (opt == "--node-set") {
            NodeWord w;
            if (!value(&v)) return fail("--node-set needs NODE:ADDR=VALUE");
            if (!parseNodeSetOption(v, &w, error)) return ParseResult::Error;
            c.nodeSets.push_back(w);
        } else if (opt == "--parent-fd") {
            if (!value(&v) || !parseNumberIn(v, 0, 65535, &n)) return fail("--parent-fd needs a file descriptor");
            c.parentFd = static_cast<int>(n);
        } else if (opt == "--strict-parity") {
            c.strictParity = true;
        } else if (opt == "--set") {
            int addr = 0;
            uint16_t w = 0;
            if (!value(&v)) return fail("--set needs ADDR=VALUE");
            if (!parseSetOption(v, &addr, &w, error)) return ParseResult::Error;
            c.sets.emplace_back(addr, w);
        } else {
            return fail("unknown option \"" + opt + "\"");
        }
    }
    // com stays 0 only when --com was never given, since the option accepts 1..255.
    if (c.com == 0) return fail("--com is required");
    // These two options only make sense for nodes, so without --network they are an error rather
    // than ignored.
    if (c.network.empty() && (!c.nodeSets.empty() || c.strictParity))
        return fail("--node-set and --strict-parity need --network");
    // A baud of 0 means no --baud, and the rate then comes from word 44. With --network, for
    // example, --baud 57600 has no baud code and is refused, while 38400 passes.
    if (!c.network.empty() && c.baud && !baudCodeOfRate(c.baud))
        return fail("--baud on a network must be 19200, 38400 or 115200");
    // Every --node-set must name a node listed in --network, whichever order the options came in.
    for (const auto &w : c.nodeSets)
        if (std::find(c.network.begin(), c.network.end(), w.node) == c.network.end())
            return fail("--node-set names node " + std::to_string(w.node) + ", which is not in --network");
    // Checked last, so an empty or missing ORBISK_PORTS is fine as long as --port-dir was given.
    if (c.portDir.empty()) return fail("no port folder: give --port-dir or set ORBISK_PORTS");
    *config = c;
    return ParseResult::Ok;
}

} // namespace orbsim
