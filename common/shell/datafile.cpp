/*
 * Creates and fills the data files of the module General. CreateDataFile builds its header with
 * DataFileHeader and passes it to CreateDataFileWith, which runs the save dialog and then writes
 * the header in one replacing write. DataRowText formats a reply's row, and AppendDataLine adds it
 * to the file, writing the stored header again first when the file has vanished. The DataFile that
 * CreateDataFileWith fills carries the path and the header to every later append, so the caller
 * keeps it.
 */
#include "common/shell/datafile.h"

#include "common/replies/decoders.h"
#include "common/replies/reply_kinds.h"
#include "common/shell/general.h"
#include "common/shell/number_text.h"
#include "common/shell/shared_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/common_dialog.h"
#include "platform/qt/program_folder.h"
#include "platform/qt/textfile.h"

#include <QFileInfo>
#include <QLocale>

using namespace orbisk;

namespace General {

namespace {

// The time of day as the user's long time form without the time zone
// ("2:05:09 PM", "14:05:09").
QString timeOfDayText(const QTime& t)
{
    // The long format may end in the time-zone letter 't'. Removing it and trimming leaves
    // "h:mm:ss AP" from "h:mm:ss AP t".
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(t, format.trimmed()).trimmed();
}

// Each line goes through TextFile::line, so the whole block reaches the file in a single write.
QByteArray linesText(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) bytes += TextFile::line(line);
    return bytes;
}

} // namespace

QStringList DataFileHeader(const QString& DataType, const QDateTime& created)
{
    QStringList lines = {
        QStringLiteral("Talvane Orbisk Data File Version ") + shared().AppVersion,
        QStringLiteral("Date file created: ") + General::ShortDateText(created.date()),
        QStringLiteral("Time file created: ") + timeOfDayText(created.time()),
        DataType,
    };
    // The column line is added only when the data type names a reply kind with desk-file rows;
    // else the header has four lines.
    if (const replies::ReplyKind* kind = replies::kindOfDeskFile(DataType.toLatin1().constData()))
        lines << QString::fromStdString(kind->orbdesk.columnLine("TimerTicks"));
    return lines;
}

DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType, DataFile* created)
{
    return CreateDataFileWith(
        CommonDialog1, [&] { return DataFileHeader(DataType, orbisk::clock().now()); }, created);
}

DataFileResult CreateDataFileWith(CommonDialog& CommonDialog1,
                                  const std::function<QStringList()>& headerLines, DataFile* created)
{
    try {
        // A cancel then throws, so the catch below is the cancel path.
        CommonDialog1.setCancelError(true);
        CommonDialog1.setFlags(CommonDialog::cdlOFNOverwritePrompt);
        CommonDialog1.setFilter(QStringLiteral("All Files (*.*)|*.*|Text Files") +
                                QStringLiteral("(*.txt)|*.txt|CSV Files (*.csv)|*.csv"));
        // Index 3 is the filter's third pair, the CSV files.
        CommonDialog1.setFilterIndex(3);
        CommonDialog1.setInitDir(programPath(QLatin1String(DataFilesFolder)));
        CommonDialog1.setFileName(QString());
        CommonDialog1.ShowSave();
    } catch (...) {
        // A cancel (or a dialog that failed before a name was chosen): nothing
        // is written.
        CommonDialog1.setFileName(QString());
        return DataFileResult::Cancelled;
    }

    DataFile file{CommonDialog1.FileName(), {}};
    // A dialog that returns without throwing but gives no name also counts as a cancel.
    if (file.path.isEmpty()) return DataFileResult::Cancelled;
    try {
        // The header is built only once a name is chosen, so its time is the time of writing.
        file.header = headerLines();
        TextFile::replace(file.path, linesText(file.header));
    } catch (const AppError& e) {
        SimpleErrorHandler(e, QStringLiteral("CreateDataFile"), QStringLiteral("General"));
        return DataFileResult::Failed;
    }
    // On Cancelled or Failed, created keeps whatever it held before.
    if (created) *created = file;
    return DataFileResult::Created;
}

QString DataRowText(const replies::RowLayout& row, const replies::Reply& reply, const QString& TimeText)
{
    const auto text = row.trimmed ? &NumberText::TrimmedValue : &NumberText::Value;
    QString line = TimeText;
    for (int i = 0; i < row.valueCount(); ++i)
        line += QLatin1Char(',') + text(reply.values[size_t(row.valueIndex(i))]);
    return line + QLatin1Char(',') + text(reply.envelope.ticks);
}

RowAppended AppendDataLine(const QString& line, const DataFile& file)
{
    if (file.path.isEmpty())
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
    if (QFileInfo::exists(file.path)) {
        TextFile::append(file.path, TextFile::line(line));
        return RowAppended::Continued;
    }
    // Rows alone would not say what they are: the file starts again whole.
    TextFile::append(file.path, linesText(file.header) + TextFile::line(line));
    return RowAppended::FileBegunAgain;
}

RowAppended AppendDataRow(const replies::RowLayout& row, const replies::Reply& reply, const QString& TimeText,
                          const DataFile& file)
{
    return AppendDataLine(DataRowText(row, reply, TimeText), file);
}

} // namespace General
