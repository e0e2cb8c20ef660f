// Writes the time-tick table the program ships: gen_time_tick_table FILE.
#include "orbdesk/config/ticktable/time_tick_table.h"

#include <cstdio>
#include <fstream>

int main(int argc, char **argv)
{
    // Any other argument count prints the usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string table = orbdesk::generateTimeTickTable();
    // An empty table means some key had no timer setting; nothing is written then.
    if (table.empty()) {
        std::fprintf(stderr, "a key has no timer setting\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << table;
    out.close();
    // Checked after close, so a failed final flush is caught as well.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
