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

#include <QLocale>

using namespace orbisk;

namespace General {

namespace {

// The time of day as the user's long time form without the time zone
// ("2:05:09 PM", "14:05:09").
QString timeOfDayText(const QTime& t)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(t, format.trimmed()).trimmed();
}

bool writeRow(replies::Kind kind, const QString& TimeText, const replies::Reply& reply, const QString& path)
{
    const replies::RowLayout& row = replies::replyKind(kind).orbdesk;
    try {
        AppendDataRow(row, reply, TimeText, path);
        return true;
    } catch (const AppError& e) {
        SimpleErrorHandler(e, QLatin1String(row.writer), QStringLiteral("General"));
    }
    return false;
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
    if (const replies::ReplyKind* kind = replies::kindOfDeskFile(DataType.toLatin1().constData()))
        lines << QString::fromStdString(kind->orbdesk.columnLine("TimerTicks"));
    return lines;
}

DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType)
{
    return CreateDataFileWith(CommonDialog1,
                              [&] { return DataFileHeader(DataType, orbisk::clock().now()); });
}

DataFileResult CreateDataFileWith(CommonDialog& CommonDialog1,
                                  const std::function<QStringList()>& headerLines)
{
    try {
        CommonDialog1.setCancelError(true);
        CommonDialog1.setFlags(CommonDialog::cdlOFNOverwritePrompt);
        CommonDialog1.setFilter(QStringLiteral("All Files (*.*)|*.*|Text Files") +
                                QStringLiteral("(*.txt)|*.txt|CSV Files (*.csv)|*.csv"));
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

    const QString path = CommonDialog1.FileName();
    if (path.isEmpty()) return DataFileResult::Cancelled;
    try {
        QByteArray bytes;
        for (const QString& line : headerLines()) bytes += TextFile::line(line);
        TextFile::replace(path, bytes);
    } catch (const AppError& e) {
        SimpleErrorHandler(e, QStringLiteral("CreateDataFile"), QStringLiteral("General"));
        return DataFileResult::Failed;
    }
    return DataFileResult::Created;
}

QString DataRowText(const replies::RowLayout& row, const replies::Reply& reply, const QString& TimeText)
{
    const auto text = row.trimmed ? &NumberText::TrimmedValue : &NumberText::Value;
    QString line = TimeText;
    for (int i = 0; i < row.valueCount(); ++i)
        line += QLatin1Char(',') + text(reply.values[size_t(row.valueIndex(i))]);
    return line + QLatin1Char(',') + text(reply.frame.ticks);
}

void AppendDataLine(const QString& line, const QString& path)
{
    if (path.isEmpty()) throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
    TextFile::append(path, TextFile::line(line));
}

void AppendDataRow(const replies::RowLayout& row, const replies::Reply& reply, const QString& TimeText,
                   const QString& path)
{
    AppendDataLine(DataRowText(row, reply, TimeText), path);
}

// Each kept for its name.
bool WriteSensorBitsToFile(const QString& TimeText, const replies::Reply& reply, const QString& path)
{
    return writeRow(replies::Kind::SensorBits, TimeText, reply, path);
}

bool WriteVectorsToFile(const QString& TimeText, const replies::Reply& reply, const QString& path)
{
    return writeRow(replies::Kind::Vectors, TimeText, reply, path);
}

bool WriteQuaternionsToFile(const QString& TimeText, const replies::Reply& reply, const QString& path)
{
    return writeRow(replies::Kind::Quaternions, TimeText, reply, path);
}

bool WriteMatrixToFile(const QString& TimeText, const replies::Reply& reply, const QString& path)
{
    return writeRow(replies::Kind::Matrices, TimeText, reply, path);
}

bool WriteAnglesToFile(const QString& TimeText, const replies::Reply& reply, const QString& path)
{
    return writeRow(replies::Kind::Angles, TimeText, reply, path);
}

bool WriteQuatVecsToFile(const QString& TimeText, const replies::Reply& reply, const QString& path)
{
    return writeRow(replies::Kind::QuatVec, TimeText, reply, path);
}

bool WriteAnglesAccRateVectorsToFile(const QString& TimeText, const replies::Reply& reply, const QString& path)
{
    return writeRow(replies::Kind::AnglesAccRate, TimeText, reply, path);
}

} // namespace General
