#pragma once

#include "desktop/views/decoders.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>
#include <vector>

// DataTypeTable: what orbdesk samples, one typed description per data type,
// looked up by DataType. Commands, reply lengths and columns come from the
// reply kinds both programs share (desktop/replies/reply_kinds.h); this adds
// orbdesk's windows, menu items and row values.
namespace orbisk::views {

enum class DataType { SensorBits, Vectors, Quaternions, Matrices, Angles, AnglesAccRate, ACInstruments, QuatVec, SelfTest };

// What one data-file row holds, in column order, and the ticks closing it.
struct RowValues {
    QVector<double> values;
    double ticks = 0;
};

// One sampling mode.
struct DataTypeMode {
    const char* caption;    // the mode's menu item
    quint8 command;         // sent as the request and echoed by the reply
    Frame frame;            // the reply frame its decoder fills
    bool (*decode)();       // the decoder (decoders.h)
    Store store;            // the decoder's store of a reply value
    RowValues (*row)();     // the row of this mode from the shared state; nullptr: no rows
    const char* rowMode;    // the row writer's mode text ("Gyro", "Instant"); nullptr: it takes none
    // The reply length, from the protocol.
    int replyBytes() const;
};

struct DataTypeDesc {
    DataType type;
    const char* view;           // the window's name ("Vectors")
    const char* caption;        // its title
    // One mode, or the gyro-stabilized mode and then the instantaneous one.
    std::vector<DataTypeMode> modes;
    const char* dataFileType;   // nullptr: no Save, no rows
    QStringList columns;        // the file's column line, "Time(Seconds)" to "TimerTicks"
    bool trimmedRow;            // row numbers without the leading blank
    bool captureBias;

    // Throws std::out_of_range for a mode the type does not have.
    const DataTypeMode& mode(int m) const;
    int replyBytes() const { return mode(0).replyBytes(); }
};

// Every data type, in the order of DataType.
const std::vector<DataTypeDesc>& DataTypeTable();
const DataTypeDesc& dataType(DataType type);
// By the window's name; throws std::invalid_argument for a name no view has.
const DataTypeDesc& dataTypeNamed(const QString& view);
// The type that writes files of this data-file type text; nullptr for none.
const DataTypeDesc* dataTypeOfFile(const QString& dataFileType);

} // namespace orbisk::views
