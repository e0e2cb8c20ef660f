#pragma once

#include "common/replies/reply_kinds.h"

#include <QtGlobal>
#include <vector>

class QString;

// DataTypeTable: what orbdesk samples, one description per data type, looked
// up by DataType. Commands, reply lengths, decoders and rows come from the
// reply kinds both programs share (common/replies/reply_kinds.h); this adds
// orbdesk's windows and menu items.
namespace orbdesk {

enum class DataType { SensorBits, Vectors, Quaternions, Matrices, Angles, AnglesAccRate, ACInstruments, QuatVec, SelfTest };

// One sampling mode.
struct DataTypeMode {
    const char* caption;    // the mode's menu item
    quint8 command;         // sent as the request and echoed by the reply
    // The reply length, from the protocol.
    int replyBytes() const;
};

struct DataTypeDesc {
    DataType type;
    const char* view;           // the window's name ("Vectors")
    const char* caption;        // its title
    orbisk::replies::Kind kind;         // what its replies are
    // One mode, or the gyro-stabilized mode and then the instantaneous one.
    std::vector<DataTypeMode> modes;
    bool saves;                 // Save, and rows of the kind's orbdesk layout
    bool captureBias;

    const orbisk::replies::ReplyKind& replyKind() const { return orbisk::replies::replyKind(kind); }
    // The rows it writes; nullptr: no Save, no rows.
    const orbisk::replies::RowLayout* row() const { return saves ? &replyKind().orbdesk : nullptr; }
    // Throws std::out_of_range for a mode the type does not have.
    const DataTypeMode& mode(int m) const;
    int replyBytes() const { return mode(0).replyBytes(); }
};

// Every data type, in the order of DataType.
const std::vector<DataTypeDesc>& DataTypeTable();
const DataTypeDesc& dataType(DataType type);
// By the window's name; throws std::invalid_argument for a name no view has.
const DataTypeDesc& dataTypeNamed(const QString& view);

} // namespace orbdesk
