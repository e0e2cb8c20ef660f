/*
 * Reads, checks and builds the CSV table that maps a time-tick key, "d.dd" milliseconds, to four
 * timer fields: prescaler, postscaler, compare and ticks interval. parseTimeTickTable takes a
 * header line and exactly kTimeTickRows lines of five comma-separated fields under a byte budget,
 * marking the table Loaded only when all are read. checkTimeTickRow checks one row against the
 * EEPROM field limits, the allowed prescalers and the key-to-product rule. generateTimeTickTable
 * searches a setting for each key in order and writes CRLF lines, or returns empty if any key has
 * none.
 */
#include "orbdesk/config/ticktable/time_tick_table.h"

#include "common/eeprom/eeprom_field_table.h"
#include "protocol/orbisk_protocol.h"

#include <sstream>

using namespace orbisk;

namespace orbdesk {

namespace {

// Index i here is the same i as in TimeTickRow::fields and TimerSetting: prescaler, postscaler,
// compare, ticks interval.
constexpr int kFieldAddress[4] = {ORB_ADDR_TIMER_PRESCALER, ORB_ADDR_TIMER_POSTSCALER,
                                  ORB_ADDR_TIMER_COMPARE, ORB_ADDR_TIMER_TICKS_INTERVAL};

std::string trim(const std::string &s)
{
    // Only spaces and tabs are trimmed; an all-blank field becomes empty and later fails
    // wholeNumber.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A whole decimal number of at most nine digits (no sign, no point).
std::optional<int> wholeNumber(const std::string &s)
{
    // Nine digits at most, so 999999999 still fits in an int without overflow.
    if (s.empty() || s.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "d.dd" (one or more digits, exactly two decimals) in hundredths.
std::optional<int> keyHundredths(const std::string &key)
{
    const auto point = key.find('.');
    // Exactly two digits after the point and at least one before: "12.34" gives 1234, while "1.5"
    // and ".50" are rejected.
    if (point == std::string::npos || point == 0 || key.size() - point != 3) return std::nullopt;
    const auto whole = wholeNumber(key.substr(0, point));
    const auto cents = wholeNumber(key.substr(point + 1));
    // The whole part is capped so whole x 100 + 99 stays well inside an int.
    if (!whole || !cents || *whole > 1000000) return std::nullopt;
    return *whole * 100 + *cents;
}

bool withinLimits(int index, int value)
{
    // A field missing from the EEPROM table fails the check.
    const EEPROMField *f = EEPROMFieldTable::fieldAtAddress(kFieldAddress[index]);
    return f && value >= f->minimum && value <= f->maximum;
}

bool prescalerOption(int value)
{
    // Only these three prescaler values are allowed, the same three timeTickSettingFor tries.
    return value == 1 || value == 4 || value == 16;
}

// One line without its end; false at the end of the input or past the byte
// budget.
bool readLine(std::istream &in, std::string &line, std::size_t &budget)
{
    line.clear();
    if (!in.good()) return false;
    char c;
    bool any = false;
    while (in.get(c)) {
        any = true;
        // The budget counts every byte taken, newline included; running out ends the read as a
        // failure.
        if (budget == 0) return false;
        --budget;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!any) return false;
    // Strips the CR of a CRLF line, so files written by generateTimeTickTable read back alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

} // namespace

const TimeTickRow *TimeTickTable::find(const std::string &key) const
{
    for (const TimeTickRow &r : rows)
        if (r.key == key) return &r;
    return nullptr;
}

TimeTickTable parseTimeTickTable(std::istream &in)
{
    TimeTickTable table;
    std::size_t budget = kMaxTimeTickBytes;
    std::string line;
    // Empty input, or input past the budget, returns the table with its default status.
    if (!readLine(in, line, budget)) return table;
    // A wrong header is the only case marked NotValid.
    if (line != kTimeTickTableHeader) {
        table.status = TimeTickLoad::NotValid;
        return table;
    }
    std::vector<TimeTickRow> rows;
    rows.reserve(kTimeTickRows);
    for (int i = 0; i < kTimeTickRows; ++i) {
        // A short file or a row without four commas returns the table with no rows and the default
        // status.
        if (!readLine(in, line, budget)) return table;
        TimeTickRow row;
        std::size_t from = 0;
        for (int f = 0; f < 4; ++f) {
            const auto comma = line.find(',', from);
            if (comma == std::string::npos) return table;
            const std::string text = trim(line.substr(from, comma - from));
            if (f == 0) row.key = text;
            else row.fields[f - 1] = text;
            from = comma + 1;
        }
        // Everything after the fourth comma is the last field, so extra commas land there and fail
        // wholeNumber later.
        row.fields[3] = trim(line.substr(from));
        rows.push_back(std::move(row));
    }
    table.rows = std::move(rows);
    table.status = TimeTickLoad::Loaded;
    return table;
}

TimeTickTable parseTimeTickTable(const std::string &content)
{
    std::istringstream in(content);
    return parseTimeTickTable(in);
}

std::optional<TimerSetting> checkTimeTickRow(const TimeTickRow &row)
{
    // "1.00" gives 100 hundredths, so the four fields must multiply to 10000.
    const auto key = keyHundredths(row.key);
    if (!key) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const auto n = wholeNumber(row.fields[i]);
        if (!n || !withinLimits(i, *n)) return std::nullopt;
        v[i] = *n;
    }
    // Each value must first be within its EEPROM limits, then the prescaler must also be 1, 4 or
    // 16.
    if (!prescalerOption(v[0])) return std::nullopt;
    const TimerSetting s{v[0], v[1], v[2], v[3]};
    // key ms = product x 0.1 us, so product = hundredths x 100.
    if (s.product() != 100LL * *key) return std::nullopt;
    return s;
}

std::string timeTickKeyText(int hundredths)
{
    // 5 gives "0.05" and 1234 gives "12.34"; the cents are padded to two digits.
    std::string cents = std::to_string(hundredths % 100);
    if (cents.size() < 2) cents.insert(0, "0");
    return std::to_string(hundredths / 100) + "." + cents;
}

std::optional<TimerSetting> timeTickSettingFor(int hundredths)
{
    const long long target = 100LL * hundredths;
    // Searched with the fewest ticks first, then the largest prescaler, then the largest
    // postscaler; the first exact fit wins. For 100 hundredths, target 10000, ticks 1 and
    // prescaler 16 first fit at postscaler 5 with compare 125, if the limits admit those values.
    for (int ticks = 1; ticks <= 100; ++ticks) {
        if (!withinLimits(3, ticks)) continue;
        for (int pre : {16, 4, 1}) {
            for (int post = 16; post >= 1; --post) {
                const long long rest = 1LL * pre * post * ticks;
                if (target % rest) continue;
                const long long compare = target / rest;
                // Compare must divide the target exactly and lie in 1..256.
                if (compare > 0 && compare <= 256 && withinLimits(0, pre) && withinLimits(1, post) &&
                    withinLimits(2, int(compare)))
                    return TimerSetting{pre, post, int(compare), ticks};
            }
        }
    }
    return std::nullopt;
}

std::string generateTimeTickTable()
{
    // The header and every row end in CRLF, which readLine strips on reading.
    std::string out = std::string(kTimeTickTableHeader) + "\r\n";
    for (int key = kTimeTickFirstKey; key <= kTimeTickLastKey; key += kTimeTickKeyStep) {
        const auto s = timeTickSettingFor(key);
        // One key without a setting empties the whole output.
        if (!s) return std::string();
        out += timeTickKeyText(key) + "," + std::to_string(s->prescaler) + "," +
               std::to_string(s->postscaler) + "," + std::to_string(s->compare) + "," +
               std::to_string(s->ticksInterval) + "\r\n";
    }
    return out;
}

} // namespace orbdesk
