// orbnet's short EEPROM read against orbsim's network when replies come with
// a byte too many or split by a gap: a word is taken only when it is the
// node's word.
#include "common/shell/shared_state.h"
#include "orbnet/communications.h"
#include "platform/qt/mscomm.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <gtest/gtest.h>
#include <string>

using namespace orbnet;

namespace {

TEST(NetworkShortReadE2E, StrayOrLateBytesNeverPassAsAWord)
{
    struct Word {
        int address;
        int value;
    };
    const Word words[] = {{134, 0x1234}, {2, 0x5678}};
    const QString mark = Communications::MarkSettings("38400");
    const QString space = Communications::SpaceSettings("38400");
    for (const char* fault : {"extra:3", "extra:4", "split:5"}) {
        SCOPED_TRACE(fault);
        orbtest::SensorLink link;
        // Paced, so the bytes come at their wire time as from a real node.
        ASSERT_TRUE(link.start({"--network", "2", "--baud", "38400", "--fault", fault, "--node-set", "2:134=4660",
                                "--node-set", "2:2=22136"},
                               true));
        MSComm comm;
        Communications::OpenPort(comm, orbtest::SensorLink::kPort, mark);
        int good = 0;
        std::string seen;
        for (int i = 0; i < 40; ++i) {
            const Word& w = words[i % 2];
            Communications::StartShortRead(comm, 2, w.address, space);
            // As the windows do: wait, then take what came.
            orbtest::waitUntil([&] { return comm.InBufferCount() >= 2; }, 500);
            const int value = Communications::ShortReadValue(Communications::ShortReadReply(comm));
            Communications::EndShortRead(comm, mark);
            seen += " " + std::to_string(value);
            if (value < 0) continue;
            ++good;
            EXPECT_EQ(value, w.value) << "read " << i << " of word " << w.address;
        }
        // Each spoilt reply costs its own read; the reads between them stay good.
        EXPECT_GE(good, 20) << "values:" << seen;
        comm.setPortOpen(false);
    }
}

} // namespace
