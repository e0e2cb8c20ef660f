// The time-tick table the build ships, and the reader's and row check's
// refusals.
#include "orbdesk/config/ticktable/time_tick_table.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace orbdesk;

namespace {

// Reads the file in binary mode so the CRLF line ends stay intact for the byte-for-byte
// comparison; a file that cannot be opened yields an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string header()
{
    // The header line with CRLF, the line end the shipped file uses.
    return std::string(kTimeTickTableHeader) + "\r\n";
}

// A table of n rows taken from the shipped one.
std::string rowsOf(int n)
{
    // Skips the generated header and then copies up to n rows. It stops early if the table has
    // fewer, so rowsOf(231) is the whole table.
    std::istringstream in(generateTimeTickTable());
    std::string line, out;
    std::getline(in, line);
    for (int i = 0; i < n && std::getline(in, line); ++i) out += line + "\n";
    return out;
}

TimeTickRow row(const std::string& key, const std::string& a, const std::string& b, const std::string& c,
                const std::string& d)
{
    // A row is a key plus four fields: prescaler, postscaler, compare and ticks interval.
    return TimeTickRow{key, {a, b, c, d}};
}

} // namespace

TEST(TimeTickTable, ShippedFileIsTheGeneratedTable)
{
    // ORBISK_TIME_TICK_TABLE is the path of the shipped file; it must match the generator's output
    // exactly, line ends included.
    const std::string shipped = readFile(ORBISK_TIME_TICK_TABLE);
    EXPECT_EQ(shipped, generateTimeTickTable());
    EXPECT_EQ(shipped.substr(0, header().size()), header());
}

TEST(TimeTickTable, EveryRowIsAValidSettingForItsKey)
{
    const TimeTickTable t = parseTimeTickTable(readFile(ORBISK_TIME_TICK_TABLE));
    ASSERT_EQ(t.status, TimeTickLoad::Loaded);
    ASSERT_EQ(t.rows.size(), size_t(kTimeTickRows));
    for (int i = 0; i < kTimeTickRows; ++i) {
        const TimeTickRow& r = t.rows[size_t(i)];
        // Keys run in hundredths from kTimeTickFirstKey in steps of kTimeTickKeyStep; the checks
        // below pin the ends at "2.00" and "25.00".
        const int hundredths = kTimeTickFirstKey + i * kTimeTickKeyStep;
        EXPECT_EQ(r.key, timeTickKeyText(hundredths));
        const auto s = checkTimeTickRow(r);
        ASSERT_TRUE(s) << r.key;
        // The product of the four fields must equal 100 × the key in hundredths: key 10.00 is 1000
        // hundredths, which gives 100000.
        EXPECT_EQ(s->product(), 100LL * hundredths) << r.key;
        EXPECT_TRUE(s->prescaler == 1 || s->prescaler == 4 || s->prescaler == 16);
        EXPECT_TRUE(s->postscaler >= 1 && s->postscaler <= 16);
        EXPECT_TRUE(s->compare >= 1 && s->compare <= 256);
        EXPECT_TRUE(s->ticksInterval >= 1 && s->ticksInterval <= 100);
    }
    EXPECT_EQ(t.rows.front().key, "2.00");
    EXPECT_EQ(t.rows.back().key, "25.00");
    ASSERT_TRUE(t.find("10.00"));
    EXPECT_EQ(checkTimeTickRow(*t.find("10.00"))->product(), 100000);
    // A key one step past the last row is not found.
    EXPECT_EQ(t.find("25.10"), nullptr);
}

// A wrong header gives NotValid; a short or malformed body gives LoadingFailed. Line ends may be
// LF, text after the 231st row is ignored, and the last row may lack a line end.
TEST(TimeTickTable, FileLevelRefusals)
{
    struct Case {
        const char* what;
        std::string content;
        TimeTickLoad expected;
    };
    const std::string h = header();
    const Case cases[] = {
        {"empty file", "", TimeTickLoad::LoadingFailed},
        {"header with a trailing blank", std::string(kTimeTickTableHeader) + " \r\n" + rowsOf(231),
         TimeTickLoad::NotValid},
        {"header in other case", "talvane Orbisk Time Tick Table 3.1.01\n" + rowsOf(231), TimeTickLoad::NotValid},
        {"only 230 rows", h + rowsOf(230), TimeTickLoad::LoadingFailed},
        {"a row with three commas", h + rowsOf(100) + "12.00,16,16,293\n" + rowsOf(131),
         TimeTickLoad::LoadingFailed},
        {"LF line ends", std::string(kTimeTickTableHeader) + "\n" + rowsOf(231), TimeTickLoad::Loaded},
        {"lines after the table", h + rowsOf(231) + "garbage\nmore,garbage\n", TimeTickLoad::Loaded},
        {"last row without a line end", h + rowsOf(230) + "25.00,16,16,61,16", TimeTickLoad::Loaded},
    };
    // Runs each content through the parser and expects its status, naming the case on a mismatch.
    for (const Case& c : cases) EXPECT_EQ(parseTimeTickTable(c.content).status, c.expected) << c.what;
}

TEST(TimeTickTable, FieldsAreTrimmedAndTheFifthKeepsTheRest)
{
    // Blanks around fields are trimmed, but the fifth field keeps everything after the fourth
    // comma, so "1, 7" stays one field and the row check refuses it.
    const TimeTickTable t = parseTimeTickTable(header() + "  2.00 , 16,  5 ,250 , 1, 7 \r\n" + rowsOf(230));
    ASSERT_EQ(t.status, TimeTickLoad::Loaded);
    EXPECT_EQ(t.rows[0].key, "2.00");
    EXPECT_EQ(t.rows[0].fields[0], "16");
    EXPECT_EQ(t.rows[0].fields[1], "5");
    EXPECT_EQ(t.rows[0].fields[3], "1, 7");
    EXPECT_FALSE(checkTimeTickRow(t.rows[0]));
}

TEST(TimeTickTable, RowRefusals)
{
    // 16 × 16 × 256 × 1 = 65536, not 100 × 1000.
    EXPECT_TRUE(checkTimeTickRow(row("10.00", "16", "16", "256", "1")) == std::nullopt);  // 6.5536, not 10
    // 16 × 16 × 254 × 1 = 65024, not the 65000 that key 6.50 needs.
    EXPECT_TRUE(checkTimeTickRow(row("6.50", "16", "16", "254", "1")) == std::nullopt);
    // 16 × 5 × 250 × 1 = 20000 = 100 × 200, so this row passes.
    ASSERT_TRUE(checkTimeTickRow(row("2.00", "16", "5", "250", "1")));
    struct Case {
        const char* what;
        TimeTickRow r;
    };
    // Each range case keeps a product that matches its key, for example 1 × 17 × 250 × 4 = 17000
    // for 1.70, so only the range itself causes the refusal.
    const Case cases[] = {
        {"product differs from key", row("2.10", "16", "5", "250", "1")},
        {"prescaler 2", row("2.00", "2", "10", "250", "4")},
        {"prescaler 0", row("2.00", "0", "5", "250", "1")},
        {"postscaler 17", row("1.70", "1", "17", "250", "4")},
        {"compare 257", row("25.70", "4", "10", "257", "25")},
        {"compare 0", row("2.00", "16", "5", "0", "1")},
        {"ticks 101", row("10.10", "1", "10", "100", "101")},
        {"ticks 0", row("2.00", "16", "5", "250", "0")},
        {"negative", row("2.00", "-16", "5", "250", "1")},
        {"decimal field", row("2.00", "16.0", "5", "250", "1")},
        {"exponent", row("2.00", "1.6E1", "5", "250", "1")},
        {"blank field", row("2.00", "", "5", "250", "1")},
        {"text", row("2.00", "sixteen", "5", "250", "1")},
        {"huge number", row("2.00", "99999999999999999999", "5", "250", "1")},
        {"key with one decimal", row("2.0", "16", "5", "250", "1")},
        {"key with three decimals", row("2.000", "16", "5", "250", "1")},
        {"key not a number", row("x.00", "16", "5", "250", "1")},
        {"key without point", row("200", "16", "5", "250", "1")},
        {"negative key", row("-2.00", "16", "5", "250", "1")},
    };
    // The row check returns an empty optional for every case.
    for (const Case& c : cases) EXPECT_FALSE(checkTimeTickRow(c.r)) << c.what;
}

TEST(TimeTickTable, HostileFilesAreRefusedWithoutHarm)
{
    // One endless line, an endless header-only file, NUL bytes and noise.
    EXPECT_EQ(parseTimeTickTable(std::string(3 << 20, 'x')).status, TimeTickLoad::LoadingFailed);
    // A valid header followed by 3 MiB (3 << 20 bytes) of commas and no complete row.
    EXPECT_EQ(parseTimeTickTable(header() + std::string(3 << 20, ',')).status, TimeTickLoad::LoadingFailed);
    std::string nul = header() + rowsOf(231);
    // Replaces the third byte of the first row's key with NUL. The file still loads, but that row
    // fails its check.
    nul[header().size() + 2] = '\0';
    const TimeTickTable t = parseTimeTickTable(nul);
    ASSERT_EQ(t.status, TimeTickLoad::Loaded);
    EXPECT_FALSE(checkTimeTickRow(t.rows[0]));
    // A fixed seed makes the noise the same on every run. Each pass appends up to 19999 random
    // bytes after a valid header, and only the absence of a crash is required.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        std::string noise = header();
        const int n = int(rng() % 20000);
        for (int k = 0; k < n; ++k) noise.push_back(char(rng() % 256));
        const TimeTickTable r = parseTimeTickTable(noise);
        for (const TimeTickRow& row : r.rows) (void)checkTimeTickRow(row);
    }
}
