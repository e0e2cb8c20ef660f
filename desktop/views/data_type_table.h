#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace orbisk::views {

// One sampling mode of a view: its menu caption and the command byte it
// sends (the reply echoes it).
struct DataTypeMode {
    const char* caption;
    quint8 command;
};

// One view of orbdesk that samples sensor data.
struct DataTypeEntry {
    const char* view;          // the window's name ("Vectors")
    const char* caption;       // the window's title
    // One mode (a single-mode view, items "&Sample") or two: the
    // gyro-stabilized mode first, then the instantaneous one.
    std::vector<DataTypeMode> modes;
    int replyBytes;            // reply length of every mode
    const char* dataFileType;  // the data-file type text; nullptr: saves nothing
    const char* rowWriter;     // General's row writer of that type; nullptr: none
    const char* valueSets;     // what the decoders fill
    const char* conversion;    // what the decoders do with the words
    bool captureBias;          // has the Capture Bias item
    bool save;                 // has the Save item
};

// The views of orbdesk, in this order: SensorBits, Vectors, Quaternions,
// Matrices, Angles, AnglesAccRate, ACInstruments, QuatVec, SelfTest.
const std::vector<DataTypeEntry>& DataTypeTable();

// The entry of a view by its name; nullptr when there is none.
const DataTypeEntry* dataTypeEntry(const QString& view);

} // namespace orbisk::views
