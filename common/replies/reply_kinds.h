#pragma once

#include "common/replies/decoders.h"
#include "protocol/orbisk_protocol.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// One table of the sampling reply kinds both programs poll: the commands
// (commandsOf), the reply length (the protocol's), the pure decoder, and what
// a data-file row of each program holds. A new reply kind is its commands and
// one entry here.
//
// The decoders by name (DecodeGyroVectorsReply, DecodeInstantMatrixReply,
// ...) are an entry's `decode`, over the bytes the sampling loop hands the
// view; the row writers by name (WriteVectorsToFile, ...) are
// General::AppendDataRow with the entry's orbdesk row, whose `writer` is
// that name.
namespace orbisk::replies {

enum class Kind { SensorBits, Vectors, Quaternions, Matrices, Angles, AnglesAccRate, QuatVec };

// A kind's commands: its first mode's (the one of a one-mode kind), then its
// second's (0: the kind has one mode). Known to the compiler, so that a
// program can refuse at build time a kind it cannot ask for.
constexpr std::array<unsigned char, 2> commandsOf(Kind kind)
{
    switch (kind) {
    case Kind::SensorBits: return {ORB_CMD_RAW_BITS, 0};
    case Kind::Vectors: return {ORB_CMD_STAB_VECTORS, ORB_CMD_INST_VECTORS};
    case Kind::Quaternions: return {ORB_CMD_STAB_QUATERNION, ORB_CMD_INST_QUATERNION};
    case Kind::Matrices: return {ORB_CMD_STAB_MATRIX, ORB_CMD_INST_MATRIX};
    case Kind::Angles: return {ORB_CMD_STAB_EULER, ORB_CMD_INST_EULER};
    case Kind::AnglesAccRate: return {ORB_CMD_EULER_ACC_RATE, 0};
    case Kind::QuatVec: return {ORB_CMD_QUAT_VECTORS, ORB_CMD_QUAT_INST_VECTORS};
    }
    return {0, 0};
}

constexpr int modeCountOf(Kind kind) { return commandsOf(kind)[1] ? 2 : 1; }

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
    // orbdesk: the row writer's name, the source of a lost row's report, and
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
    int quaternionWords;            // quaternion words before the vectors of a network node's reply
    Decode decode;
    RowLayout orbdesk;
    RowLayout orbnet;

    int modeCount() const { return modeCountOf(kind); }
    unsigned char command(int mode) const { return commandsOf(kind)[std::size_t(mode)]; }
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
