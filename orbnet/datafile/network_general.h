#pragma once

#include "common/shell/datafile.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <string>

class CommonDialog;

namespace orbnet {
struct NodeTables;
}

namespace orbisk::replies {
struct Reply;
struct RowLayout;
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
namespace orbnet::NetworkGeneral {

// A number as rows write it: at most 15 significant digits, a point in any
// locale, no blank, no 0 before the point below 1 (".5", "-.4", "0").
QString RowNumber(double x);

// "Nodes in Network: " and, for each address 1 to 15, its serial number (0
// where there is no node) followed by one blank.
QString NodesLine(const orbnet::NodeTables& nodes);

// The header lines: version, nodes line, data type, an empty line, the
// column line of the kind with orbnet rows of that type (left out when there
// is none).
QStringList DataFileHeader(const QString& DataType, const QString& NodesLine);

// Save: asks for the file with the view's save dialog and writes the header
// (General::CreateDataFileWith: a cancel silent, a header that cannot be
// written reported once); the name is the dialog's FileName, and `created`
// (if given) gets the path and header.
General::DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType,
                                       const QString& NodesLine, General::DataFile* created = nullptr);

// Appends a pass's row to the data file (General::AppendDataLine: a file
// that is gone begins again with its header); throws AppError when it cannot
// (the caller's lost-row policy decides, its reports under this name).
General::RowAppended WriteToFile(const std::string& line, const General::DataFile& file);

// One node's part of the row of a kind: "," and each value its columns
// take (a value the reply could not give leaves its field empty), then ","
// and the reply's ticks.
QString NodeRowPart(const orbisk::replies::RowLayout& row, const orbisk::replies::Reply& reply);

// The row step of a good reply: position 1 (of `nodes`) starts `line` with
// the elapsed-time text, every position adds the node's part; true at the
// last, when `line` is the pass's row to write (WriteToFile).
bool AddNodeToRow(const orbisk::replies::RowLayout& row, const orbisk::replies::Reply& reply,
                  const QString& elapsedText, int position, int nodes, std::string& line);

} // namespace orbnet::NetworkGeneral
