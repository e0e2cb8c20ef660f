// The time-tick table: for each tick interval from 2.00 to 25.00 ms in steps
// of 0.1 ms, a timer setting (prescaler, postscaler, compare, ticks interval)
// whose product of 0.1 us counts gives that interval. The program ships it as
// Logs/TimeTickTable.txt; the calculation-cycle window reads it on every
// activation and checks each row before it uses it.
#ifndef ORBISK_TIME_TICK_TABLE_H
#define ORBISK_TIME_TICK_TABLE_H

#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace orbdesk {

constexpr char kTimeTickTableHeader[] = "Talvane Orbisk Time Tick Table 3.1.01";
constexpr char kTimeTickTableFileName[] = "TimeTickTable.txt";
constexpr int kTimeTickRows = 231;
// Keys in hundredths of a millisecond: 2.00 .. 25.00 in steps of 0.10.
constexpr int kTimeTickFirstKey = 200;
constexpr int kTimeTickLastKey = 2500;
constexpr int kTimeTickKeyStep = 10;

// A timer setting as the four EEPROM words 238, 240, 242 and 246 hold it.
struct TimerSetting {
    int prescaler = 0;
    int postscaler = 0;
    int compare = 0;
    int ticksInterval = 0;
    // Counts of 0.1 us per tick.
    long long product() const
    {
        return 1LL * prescaler * postscaler * compare * ticksInterval;
    }
};

// One row as read: the key and the four value fields, trimmed of blanks.
struct TimeTickRow {
    std::string key;
    std::array<std::string, 4> fields;
};

enum class TimeTickLoad {
    Loaded,
    NotValid,      // line 1 is not the header
    LoadingFailed  // fewer than 231 rows, a row with fewer than four commas, a read error
};

struct TimeTickTable {
    TimeTickLoad status = TimeTickLoad::LoadingFailed;
    std::vector<TimeTickRow> rows;  // 231 rows when Loaded, else empty

    // The first row whose key field is exactly key; nullptr when none.
    const TimeTickRow *find(const std::string &key) const;
};

// Reads line 1 and the 231 rows after it; later lines are not read. Line ends
// may be LF or CR LF. Reading stops (LoadingFailed) after kMaxTimeTickBytes
// without the rows complete, so a huge or endless file is refused.
constexpr std::size_t kMaxTimeTickBytes = 1 << 20;
TimeTickTable parseTimeTickTable(std::istream &in);
TimeTickTable parseTimeTickTable(const std::string &content);

// The setting of a row, when the row is sound: every field a whole decimal
// number within its EEPROM field's limits, the prescaler 1, 4 or 16, the key
// written with two decimals and the product equal to the key (key ms x 10000
// counts). nullopt otherwise.
std::optional<TimerSetting> checkTimeTickRow(const TimeTickRow &row);

// The key text of hundredths of a millisecond: 1000 gives "10.00".
std::string timeTickKeyText(int hundredths);

// A setting for a key (hundredths of a millisecond): the smallest ticks
// interval, then the largest prescaler and postscaler, that reach the key
// exactly. nullopt when no setting within the limits does.
std::optional<TimerSetting> timeTickSettingFor(int hundredths);

// The whole file as the program ships it: the header and the 231 rows,
// "key,prescaler,postscaler,compare,ticks", CR LF line ends.
std::string generateTimeTickTable();

} // namespace orbdesk

#endif
