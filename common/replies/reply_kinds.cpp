/*
 * Builds the one table of sampling reply kinds and the lookups over it. replyKinds() keeps its
 * table in a function-local static built on the first call, so every reference and pointer it
 * hands out stays valid for the rest of the run. replyKind indexes the table by the Kind's numeric
 * value and checks the entry found, so entries must stay in the order of Kind. The two file
 * lookups scan for the entry whose orbdesk or orbnet layout has the given type text, skipping
 * layouts with no dataType.
 */
#include "common/replies/reply_kinds.h"

#include "protocol/orbisk_protocol.h"

#include <cstring>
#include <stdexcept>

namespace orbisk::replies {

namespace {

using Columns = std::vector<const char*>;

const Columns& vectorColumns()
{
    // The nine vector columns in the reply's order: magnetic field, acceleration, then angular
    // rate, each X, Y, Z.
    static const Columns c = {"MagX", "MagY", "MagZ", "AccX", "AccY", "AccZ", "AngRateX", "AngRateY", "AngRateZ"};
    return c;
}

const Columns& quaternionColumns()
{
    static const Columns c = {"Quat0", "Quat1", "Quat2", "Quat3"};
    return c;
}

// Takes `a` by value so the copy can be extended and returned; QuatVec gets the four quaternion
// columns followed by the nine vector columns, 13 in all.
Columns joined(Columns a, const Columns& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

std::string RowLayout::columnLine(const char* ticks) const
{
    std::string line = "Time(Seconds)";
    // Each column brings its own leading comma, so columns A and B with ticks "Ticks" give
    // "Time(Seconds),A,B,Ticks".
    for (const char* c : columns) line += std::string(",") + c;
    return line + "," + ticks;
}

int ReplyKind::replyBytes(int mode) const
{
    // `mode` must be 0 or 1, since command() indexes the two-element array of commandsOf.
    return orb_reply_length(command(mode));
}

const std::vector<ReplyKind>& replyKinds()
{
    static const Columns matrix = {"M11", "M21", "M31", "M12", "M22", "M32", "M13", "M23", "M33"};
    // Rows take pitch, yaw, roll; the sensor sends roll, pitch, yaw.
    static const std::vector<int> pitchYawRoll = {1, 2, 0};
    // Each entry gives kind, name, quaternion words, decoder, orbdesk rows and orbnet rows.
    // Decoders without a gain parameter are wrapped in withoutGains to fit Decode. For Angles,
    // column 0 (Pitch) takes decoded value 1, Yaw takes 2 and Roll takes 0. AnglesAccRate has an
    // empty orbnet layout, so kindOfNetworkFile never returns it; only QuatVec has four quaternion
    // words.
    static const std::vector<ReplyKind> table = {
        {Kind::SensorBits, "SensorBits", 0, &withoutGains<&decodeRawBits>,
         {"Sensor Bits", {"Mag1", "Mag2", "Mag3", "Acc1", "Acc2", "Acc3", "AngRate1", "AngRate2", "AngRate3"}, {},
          "WriteSensorBitsToFile"},
         {"Sensor Bits", {"Mag1", "Mag2", "Mag3", "Acc1", "Acc2", "Acc3", "AR1", "AR2", "AR3"}, {}}},
        {Kind::Vectors, "Vectors", 0, &decodeVectors,
         {"Vectors", vectorColumns(), {}, "WriteVectorsToFile"},
         {"Vectors", vectorColumns(), {}}},
        {Kind::Quaternions, "Quaternions", 0, &withoutGains<&decodeQuaternion>,
         {"Quaternions", quaternionColumns(), {}, "WriteQuaternionsToFile"},
         {"Quaternions", quaternionColumns(), {}}},
        {Kind::Matrices, "Matrices", 0, &withoutGains<&decodeMatrix>,
         {"Matrix", matrix, {}, "WriteMatrixToFile"},
         {"Matrix", matrix, {}}},
        {Kind::Angles, "Angles", 0, &withoutGains<&decodeEulerAngles>,
         {"Angles", {"Pitch", "Yaw", "Roll"}, pitchYawRoll, "WriteAnglesToFile"},
         {"Euler Angles", {"Pitch", "Yaw", "Roll"}, pitchYawRoll}},
        {Kind::AnglesAccRate, "AnglesAccRate", 0, &decodeAnglesAccRate,
         {"AnglesAccRateVector",
          {"Roll", "Pitch", "Yaw", "AccX", "AccY", "AccZ", "AngRateX", "AngRateY", "AngRateZ"}, {},
          "WriteAnglesAccRateVectorsToFile", true},
         {}},
        {Kind::QuatVec, "QuatVec", 4, &decodeQuatVec,
         {"QuatVecs", joined(quaternionColumns(), vectorColumns()), {}, "WriteQuatVecsToFile"},
         {"QuatVectors", joined(quaternionColumns(), vectorColumns()), {}}},
    };
    return table;
}

const ReplyKind& replyKind(Kind kind)
{
    // at() throws std::out_of_range for a value past the table's end; the check below catches an
    // entry placed out of order.
    const ReplyKind& k = replyKinds().at(std::size_t(kind));
    if (k.kind != kind) throw std::logic_error("replyKinds() is out of the order of Kind");
    return k;
}

const ReplyKind* kindOfDeskFile(const char* dataType)
{
    // Returns the first match.
    for (const ReplyKind& k : replyKinds())
        if (k.orbdesk.dataType && std::strcmp(k.orbdesk.dataType, dataType) == 0) return &k;
    return nullptr;
}

const ReplyKind* kindOfNetworkFile(const char* dataType)
{
    for (const ReplyKind& k : replyKinds())
        if (k.orbnet.dataType && std::strcmp(k.orbnet.dataType, dataType) == 0) return &k;
    return nullptr;
}

} // namespace orbisk::replies
