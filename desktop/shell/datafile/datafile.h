#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class CommonDialog;

// The data-file writer of the module General: the save dialog and header of
// a new data file, and one row writer per data type. A data file is text
// (Windows-1252, CR LF), opened, written and closed for every row, so it is
// complete on disk after each row.
//
// File layout:
//   Talvane Orbisk Data File Version 2.0.5
//   Date file created: <date>
//   Time file created: <time>
//   <data-type text>
//   Time(Seconds),<columns>,TimerTicks
//   <one row per saved sample>
namespace General {

// The seven data-type texts.
inline const char* const DataTypeVectors = "Vectors";
inline const char* const DataTypeQuaternions = "Quaternions";
inline const char* const DataTypeMatrix = "Matrix";
inline const char* const DataTypeSensorBits = "Sensor Bits";
inline const char* const DataTypeAngles = "Angles";
inline const char* const DataTypeQuatVecs = "QuatVecs";
inline const char* const DataTypeAnglesAccRateVector = "AnglesAccRateVector";

// The two sampling-mode texts the two-mode row writers take.
inline const char* const ModeGyro = "Gyro";
inline const char* const ModeInstant = "Instant";

// The column names of a data type, "Time(Seconds)" first and "TimerTicks"
// last; empty for a text that names no data type.
QStringList DataColumns(const QString& DataType);

// The header lines of a new file (without line ends): five, or four when the
// type is unknown (no column line). The date and time are the user's short
// date form and time of day (QLocale()).
QStringList DataFileHeader(const QString& DataType, const QDateTime& created);

enum class DataFileResult {
    Created,    // a name was chosen and the header written
    Cancelled,  // no name chosen (the user cancelled); nothing written
    Failed,     // a name was chosen but the file could not be created (reported)
};

// Asks for a file name with the view's save dialog (starts empty, in
// "<program folder>/Data Files", CSV preselected, asks before replacing a
// file), stores the name in shared().DataFileName and writes the header,
// replacing any file of that name. A cancel ends it silently: DataFileName
// keeps its value and the dialog's FileName is empty. A file that cannot be
// created is reported once (source "CreateDataFile", screen "General") and
// gives Failed: the caller leaves saving off.
DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType);

// The same with the header lines given by the program (orbnet's file has a
// header of its own): the dialog, the name, the replacing write and the one
// report of a failure are those of CreateDataFile. The lines are asked for
// once a name was chosen.
DataFileResult CreateDataFileWith(CommonDialog& CommonDialog1,
                                  const std::function<QStringList()>& headerLines);

// Appends one line (CR LF added) to the file at `path`, creating a missing
// file. A failure is reported with `Source` and "General" as screen, the line
// is lost and the result is false.
bool AppendDataLine(const QString& line, const QString& path, const QString& Source);

// The row writers under their classic names; the views write through
// AppendDataRow, which takes the same row as values. Each appends one row
// built from the shared value sets to the file at `path` (a missing file is created,
// without header). A failure (no name, a missing folder, a read-only file, a
// full disk) is reported with the writer's name as source and "General" as
// screen, the row is lost and the result is false.
bool WriteSensorBitsToFile(const QString& TimeText, const QString& path);
bool WriteVectorsToFile(const QString& Mode, const QString& TimeText, const QString& path);
bool WriteQuaternionsToFile(const QString& Mode, const QString& TimeText, const QString& path);
bool WriteMatrixToFile(const QString& Mode, const QString& TimeText, const QString& path);
bool WriteAnglesToFile(const QString& Mode, const QString& TimeText, const QString& path);
bool WriteQuatVecsToFile(const QString& Mode, const QString& TimeText, const QString& path);
bool WriteAnglesAccRateVectorsToFile(const QString& TimeText, const QString& path);

// One row from its values: the time text, then ",value" for each value, then
// ",ticks"; values and ticks in the value text (" 12.5", "-.5"), or trimmed
// ("12.5"). The views write every row through AppendDataRow.
QString DataRowText(const QString& TimeText, const double* values, int count, double ticks, bool trimmed);
// That row appended to the file at `path`; throws orbisk::AppError when it
// cannot be written (nothing is reported: the caller's lost-row policy decides).
void AppendDataRow(const QString& TimeText, const double* values, int count, double ticks, bool trimmed,
                   const QString& path);
// The name of a data type's row writer ("WriteVectorsToFile"), the source of
// its failure reports; empty for an unknown type.
QString DataRowWriterName(const QString& DataType);

// The text of the row that the writer of DataType would append now (no line
// end), from the shared value sets: the row above, all trimmed for
// "AnglesAccRateVector". A mode other than "Gyro" or "Instant" gives the time
// text alone.
QString DataRowText(const QString& DataType, const QString& Mode, const QString& TimeText);

} // namespace General
