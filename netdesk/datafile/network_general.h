#pragma once

#include "desktop/shell/datafile/datafile.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <string>

class CommonDialog;

namespace orbnet {
struct NodeTables;
}

// orbnet's data file: the save dialog and its own header, and one row per
// complete polling pass over the nodes of ActiveNodes. Text with CR LF line
// ends, opened, written and closed for every row.
//
//   Talvane Orbisk RS-485 Network Data File Version 2.0.5
//   Nodes in Network: 0 1021 0 0 0 0 0 0 1187 0 0 0 0 0 0 <- ends in a blank
//   Euler Angles
//                                                          <- empty
//   Time(Seconds),Pitch,Yaw,Roll,Ticks                     <- one node's group
//   3.25,10.5,-3.2,170.1,4711,-.4,0,-92.3,18022            <- time, then each node
namespace NetworkGeneral {

// The six data-type texts.
inline const char* const DataTypeEulerAngles = "Euler Angles";
inline const char* const DataTypeVectors = "Vectors";
inline const char* const DataTypeQuaternions = "Quaternions";
inline const char* const DataTypeMatrix = "Matrix";
inline const char* const DataTypeSensorBits = "Sensor Bits";
inline const char* const DataTypeQuatVectors = "QuatVectors";

// The column names of a data type, "Time(Seconds)" first and "Ticks" last;
// empty for a text that names none.
QStringList DataColumns(const QString& DataType);

// A number as rows write it: at most 15 significant digits, a point in any
// locale, no blank, no 0 before the point below 1 (".5", "-.4", "0").
QString RowNumber(double x);

// "Nodes in Network: " and, for each address 1 to 15, its serial number (0
// where there is no node) followed by one blank.
QString NodesLine(const orbnet::NodeTables& nodes);

// The header lines: version, nodes line, data type, an empty line, the
// column line (left out for a type that names no columns).
QStringList DataFileHeader(const QString& DataType, const QString& NodesLine);

// Save: asks for the file with the view's save dialog and writes the header
// (General::CreateDataFileWith: DataFileName set once a name is chosen, a
// cancel silent, a header that cannot be written reported once). Sets
// network().SaveCancelled unless the header was written.
General::DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType,
                                       const QString& NodesLine);

// Appends network().DataLine to DataFileName. A failure is reported with
// source "WriteToFile" and screen "General"; the row is lost (false).
bool WriteToFile();

// One node's values in the order of its columns, read from the shared value
// sets after a good decode: EulerAngles Pitch, Yaw, Roll; NodeVectors;
// StabQuaternion; StabMatrix; RawSensorBits; StabQuaternion and NodeVectors.
// Empty for an unknown type.
QVector<double> NodeRowValues(const QString& DataType);

// One node's part of the row: "," and each value, then "," and ReplyTicks.
QString NodeRowPart(const QString& DataType);

// The row step of a good reply from the node at network().PollIndex: the
// first position starts DataLine with ElapsedTimeText, every position adds
// its part, and the last position (also the only one) writes the row. True
// when this call wrote (or tried to write) a row.
bool AddNodeToRow(const QString& DataType);
// The same on a window's own row and file: position 1..count of the node
// that answered, the row being built, the file the row goes to.
bool AddNodeToRow(const QString& DataType, int position, int count, std::string& DataLine,
                  const QString& path);

// The row step of a good reply, from its values: the node's part is "," and
// each of the `count` values, then "," and the ticks; position 1 starts the
// row with the elapsed-time text, the last position (of `nodes`) writes it
// (true), throwing AppError when it cannot: the caller's lost-row policy
// decides.
bool AddNodeToRow(const double* values, int count, double ticks, const QString& elapsedText, int position,
                  int nodes, std::string& DataLine, const QString& path);

} // namespace NetworkGeneral
