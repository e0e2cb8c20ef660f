#pragma once

#include "common/replies/decoders.h"

#include <cstddef>
#include <string>
#include <vector>

// One table of the sampling reply kinds both programs poll: the commands, the
// reply length (the protocol's), the pure decoder, and what a data-file row
// of each program holds. A new reply kind is one entry here.
namespace orbisk::replies {

enum class Kind { SensorBits, Vectors, Quaternions, Matrices, Angles, AnglesAccRate, QuatVec };

// Bytes and the answering sensor's gain scales in, values out.
using Decode = Reply (*)(const unsigned char* bytes, std::size_t size, const GainScales& gains);

// A decoder that needs no gain scales, in the form of Decode.
template <Reply (*D)(const unsigned char*, std::size_t)>
Reply withoutGains(const unsigned char* bytes, std::size_t size, const GainScales&)
{
    return D(bytes, size);
}

// A program's data-file rows of a kind: the type text of its header, the
// value columns (between the time and the ticks) and the decoded values
// they take, in order (empty: all, in reply order).
struct RowLayout {
    const char* dataType = nullptr;   // nullptr: the program writes no rows of this kind
    std::vector<const char*> columns;
    std::vector<int> order;
    // orbdesk: the row writer's name, the source of its failure reports, and
    // whether its numbers go without the leading blank of a value.
    const char* writer = nullptr;
    bool trimmed = false;

    int valueCount() const { return int(columns.size()); }
    // The index of the decoded value in column `i`.
    int valueIndex(int i) const { return order.empty() ? i : order[std::size_t(i)]; }
    // The file's column line: "Time(Seconds)", the value columns, then `ticks`.
    std::string columnLine(const char* ticks) const;
};

struct ReplyKind {
    Kind kind;
    const char* name;
    unsigned char gyroCommand;      // the one command of a one-mode kind
    unsigned char instantCommand;   // 0: the kind has one mode
    int quaternionWords;            // quaternion words before the vectors of a network node's reply
    Decode decode;
    RowLayout orbdesk;
    RowLayout orbnet;

    int modeCount() const { return instantCommand ? 2 : 1; }
    unsigned char command(int mode) const { return mode == 0 ? gyroCommand : instantCommand; }
    // The reply length of a mode's command, from the protocol.
    int replyBytes(int mode) const;
};

// Every kind, in the order of Kind.
const std::vector<ReplyKind>& replyKinds();
const ReplyKind& replyKind(Kind kind);
// The kind whose orbdesk (or orbnet) rows have this type text; nullptr for none.
const ReplyKind* kindOfDeskFile(const char* dataType);
const ReplyKind* kindOfNetworkFile(const char* dataType);

} // namespace orbisk::replies
