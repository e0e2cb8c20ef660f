/*
 * Creates the comma-separated data files the views save and appends rows to them.
 * CreateDataFileWith asks for a path through the save dialog, records it in shared().DataFileName
 * and replaces the file with header lines. The row functions join the time text, each value and
 * the tick count, then append the line. The per-type writers find the type's description and the
 * mode's row getter in the views' data-type table; a type or mode not found there writes the time
 * text alone. Writers report errors through SimpleErrorHandler with their own name as the source
 * and return false.
 */
#include "desktop/shell/datafile/datafile.h"

#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/common_dialog.h"
#include "desktop/shell/general.h"
#include "desktop/shell/number_text.h"
#include "platform/qt/program_folder.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/data_types.h"
#include "platform/qt/textfile.h"

#include <QLocale>
#include <exception>

using namespace orbisk;

namespace General {

namespace {

// The time of day as the user's long time form without the time zone
// ("2:05:09 PM", "14:05:09").
QString timeOfDayText(const QTime& t)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Drops every 't' in the locale's format, the time-zone marker; trimming removes the space it
    // leaves, so "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(QLatin1Char('t'));
    return locale.toString(t, format.trimmed()).trimmed();
}

// The row of a data type and mode text; nullptr when there is none.
const orbisk::views::DataTypeMode* rowMode(const orbisk::views::DataTypeDesc* type, const QString& mode)
{
    if (!type) return nullptr;
    for (const orbisk::views::DataTypeMode& m : type->modes) {
        if (!m.row) continue;
        // Writers that take no mode text write their one mode.
        if (!m.rowMode || mode == QLatin1String(m.rowMode)) return &m;
    }
    return nullptr;
}

bool writeRow(const char* writerName, const QString& type, const QString& mode,
              const QString& timeText, const QString& path)
{
    return AppendDataLine(DataRowText(type, mode, timeText), path, QLatin1String(writerName));
}

} // namespace

// An unknown type gives an empty list, and the header then has no column line.
QStringList DataColumns(const QString& DataType)
{
    const orbisk::views::DataTypeDesc* type = orbisk::views::dataTypeOfFile(DataType);
    return type ? type->columns : QStringList();
}

QStringList DataFileHeader(const QString& DataType, const QDateTime& created)
{
    // Four fixed lines (title with the program version, date, time, type), then the column names
    // joined by commas when there are any.
    QStringList lines = {
        QStringLiteral("Talvane Orbisk Data File Version ") + shared().AppVersion,
        QStringLiteral("Date file created: ") + General::ShortDateText(created.date()),
        QStringLiteral("Time file created: ") + timeOfDayText(created.time()),
        DataType,
    };
    const QStringList columns = DataColumns(DataType);
    if (!columns.isEmpty()) lines << columns.join(QLatin1Char(','));
    return lines;
}

DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType)
{
    // The header is built only after the dialog returns a path, so the stamped time is when the
    // file is written.
    return CreateDataFileWith(CommonDialog1,
                              [&] { return DataFileHeader(DataType, orbisk::clock().now()); });
}

DataFileResult CreateDataFileWith(CommonDialog& CommonDialog1,
                                  const std::function<QStringList()>& headerLines)
{
    try {
        // A cancel then throws, and the catch below turns it into Cancelled.
        CommonDialog1.setCancelError(true);
        CommonDialog1.setFlags(CommonDialog::cdlOFNOverwritePrompt);
        CommonDialog1.setFilter(QStringLiteral("All Files (*.*)|*.*|Text Files") +
                                QStringLiteral("(*.txt)|*.txt|CSV Files (*.csv)|*.csv"));
        CommonDialog1.setFilterIndex(3);
        CommonDialog1.setInitDir(programPath(QLatin1String(DataFilesFolder)));
        // Cleared so the dialog does not suggest the previous file's name.
        CommonDialog1.setFileName(QString());
        CommonDialog1.ShowSave();
    } catch (...) {
        // A cancel (or a dialog that failed before a name was chosen): nothing
        // is written and DataFileName keeps its value.
        CommonDialog1.setFileName(QString());
        return DataFileResult::Cancelled;
    }

    const QString path = CommonDialog1.FileName();
    if (path.isEmpty()) return DataFileResult::Cancelled;
    // Stored before writing, so DataFileName holds the new path even when the header write fails.
    shared().DataFileName = path;
    try {
        QByteArray bytes;
        // The whole header goes out in one replace, which overwrites any earlier content of the
        // file.
        for (const QString& line : headerLines()) bytes += TextFile::line(line);
        TextFile::replace(path, bytes);
    } catch (const AppError& e) {
        SimpleErrorHandler(e, QStringLiteral("CreateDataFile"), QStringLiteral("General"));
        return DataFileResult::Failed;
    }
    return DataFileResult::Created;
}

bool AppendDataLine(const QString& line, const QString& path, const QString& Source)
{
    try {
        // An empty path is raised as an AppError so it goes through the same handler and returns
        // false.
        if (path.isEmpty())
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
        TextFile::append(path, TextFile::line(line));
        return true;
    } catch (const AppError& e) {
        SimpleErrorHandler(e, Source, QStringLiteral("General"));
    }
    return false;
}

// The time text, then count values, then the ticks, each after a comma: count 2 gives
// "time,v0,v1,ticks", count 0 gives "time,ticks". trimmed picks NumberText::TrimmedValue over
// NumberText::Value for every number.
QString DataRowText(const QString& TimeText, const double* values, int count, double ticks, bool trimmed)
{
    const auto text = trimmed ? &NumberText::TrimmedValue : &NumberText::Value;
    QString row = TimeText;
    for (int i = 0; i < count; ++i) row += QLatin1Char(',') + text(values[i]);
    return row + QLatin1Char(',') + text(ticks);
}

// Unlike AppendDataLine this throws instead of reporting, leaving the error to the caller.
void AppendDataRow(const QString& TimeText, const double* values, int count, double ticks, bool trimmed,
                   const QString& path)
{
    if (path.isEmpty()) throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
    TextFile::append(path, TextFile::line(DataRowText(TimeText, values, count, ticks, trimmed)));
}

QString DataRowText(const QString& DataType, const QString& Mode, const QString& TimeText)
{
    const orbisk::views::DataTypeDesc* type = orbisk::views::dataTypeOfFile(DataType);
    const orbisk::views::DataTypeMode* mode = rowMode(type, Mode);
    if (!mode) return TimeText;
    // Calls the mode's row getter, so the row holds the values at the time of writing.
    const orbisk::views::RowValues r = mode->row();
    return DataRowText(TimeText, r.values.constData(), r.values.size(), r.ticks, type->trimmedRow);
}

QString DataRowWriterName(const QString& DataType)
{
    // Maps each data type to the name of the function that writes its rows; an unknown type gives
    // an empty string.
    static const char* const writers[][2] = {
        {DataTypeSensorBits, "WriteSensorBitsToFile"},
        {DataTypeVectors, "WriteVectorsToFile"},
        {DataTypeQuaternions, "WriteQuaternionsToFile"},
        {DataTypeMatrix, "WriteMatrixToFile"},
        {DataTypeAngles, "WriteAnglesToFile"},
        {DataTypeQuatVecs, "WriteQuatVecsToFile"},
        {DataTypeAnglesAccRateVector, "WriteAnglesAccRateVectorsToFile"},
    };
    for (const auto& w : writers)
        if (DataType == QLatin1String(w[0])) return QLatin1String(w[1]);
    return QString();
}

bool WriteSensorBitsToFile(const QString& TimeText, const QString& path)
{
    // Passes no mode text, so only a mode with no text, or an empty one, is chosen.
    return writeRow("WriteSensorBitsToFile", DataTypeSensorBits, QString(), TimeText, path);
}

bool WriteVectorsToFile(const QString& Mode, const QString& TimeText, const QString& path)
{
    // Mode picks which of the type's row getters supplies the values.
    return writeRow("WriteVectorsToFile", DataTypeVectors, Mode, TimeText, path);
}

bool WriteQuaternionsToFile(const QString& Mode, const QString& TimeText, const QString& path)
{
    return writeRow("WriteQuaternionsToFile", DataTypeQuaternions, Mode, TimeText, path);
}

bool WriteMatrixToFile(const QString& Mode, const QString& TimeText, const QString& path)
{
    return writeRow("WriteMatrixToFile", DataTypeMatrix, Mode, TimeText, path);
}

bool WriteAnglesToFile(const QString& Mode, const QString& TimeText, const QString& path)
{
    return writeRow("WriteAnglesToFile", DataTypeAngles, Mode, TimeText, path);
}

bool WriteQuatVecsToFile(const QString& Mode, const QString& TimeText, const QString& path)
{
    return writeRow("WriteQuatVecsToFile", DataTypeQuatVecs, Mode, TimeText, path);
}

bool WriteAnglesAccRateVectorsToFile(const QString& TimeText, const QString& path)
{
    return writeRow("WriteAnglesAccRateVectorsToFile", DataTypeAnglesAccRateVector, QString(),
                    TimeText, path);
}

} // namespace General
