#include "desktop/shell/datafile/datafile.h"

#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/common_dialog.h"
#include "desktop/shell/general.h"
#include "desktop/shell/number_text.h"
#include "platform/qt/program_folder.h"
#include "desktop/shell/shared_state.h"
#include "platform/qt/textfile.h"

#include <QLocale>
#include <QVector>
#include <exception>

using namespace orbisk;

namespace General {

namespace {

struct TypeColumns {
    const char* type;
    QStringList columns;
};

const QList<TypeColumns>& typeColumns()
{
    static const QList<TypeColumns> table = {
        {DataTypeVectors,
         {"MagX", "MagY", "MagZ", "AccX", "AccY", "AccZ", "AngRateX", "AngRateY", "AngRateZ"}},
        {DataTypeQuaternions, {"Quat0", "Quat1", "Quat2", "Quat3"}},
        {DataTypeMatrix, {"M11", "M21", "M31", "M12", "M22", "M32", "M13", "M23", "M33"}},
        {DataTypeSensorBits,
         {"Mag1", "Mag2", "Mag3", "Acc1", "Acc2", "Acc3", "AngRate1", "AngRate2", "AngRate3"}},
        {DataTypeAngles, {"Pitch", "Yaw", "Roll"}},
        {DataTypeQuatVecs,
         {"Quat0", "Quat1", "Quat2", "Quat3", "MagX", "MagY", "MagZ", "AccX", "AccY", "AccZ",
          "AngRateX", "AngRateY", "AngRateZ"}},
        {DataTypeAnglesAccRateVector,
         {"Roll", "Pitch", "Yaw", "AccX", "AccY", "AccZ", "AngRateX", "AngRateY", "AngRateZ"}},
    };
    return table;
}

// The time of day as the user's long time form without the time zone
// ("2:05:09 PM", "14:05:09").
QString timeOfDayText(const QTime& t)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(t, format.trimmed()).trimmed();
}

// What one row holds: the values in order, the ticks, and the text form.
struct RowContent {
    QVector<double> values;
    double ticks = 0;
    bool trimmed = false;
    bool valid = false;   // false: the row is the time text alone
};

void add(QVector<double>& out, const Vector3Set& v)
{
    out << v.X << v.Y << v.Z;
}

void add(QVector<double>& out, const QuaternionSet& q)
{
    out << q.q0 << q.q1 << q.q2 << q.q3;
}

RowContent rowContent(const QString& type, const QString& mode)
{
    const SharedState& s = shared();
    const bool gyro = mode == QLatin1String(ModeGyro);
    const bool instant = mode == QLatin1String(ModeInstant);
    RowContent r;
    if (type == QLatin1String(DataTypeSensorBits)) {
        for (int i = 0; i < RawSensorBitsSet::size; ++i) r.values << s.RawSensorBits[i];
        r.ticks = s.ReplyTicks;
        r.valid = true;
        return r;
    }
    if (type == QLatin1String(DataTypeAnglesAccRateVector)) {
        r.values << s.EulerAngles.Roll << s.EulerAngles.Pitch << s.EulerAngles.Yaw;
        add(r.values, s.InstantAccel);
        add(r.values, s.CompAngRate);
        r.ticks = s.ReplyTicks;
        r.trimmed = true;
        r.valid = true;
        return r;
    }
    if (!gyro && !instant) return r;
    r.ticks = gyro ? s.ReplyTicks : s.InstantReplyTicks;
    r.valid = true;
    if (type == QLatin1String(DataTypeVectors)) {
        add(r.values, gyro ? s.StabMagField : s.InstantMagField);
        add(r.values, gyro ? s.StabAccel : s.InstantAccel);
        add(r.values, gyro ? s.CompAngRate : s.InstantAngRate);
    } else if (type == QLatin1String(DataTypeQuaternions)) {
        add(r.values, gyro ? s.StabQuaternion : s.InstantQuaternion);
    } else if (type == QLatin1String(DataTypeMatrix)) {
        const MatrixSet& m = gyro ? s.StabMatrix : s.InstantMatrix;
        for (int i = 0; i < MatrixSet::size; ++i) r.values << m[i];
    } else if (type == QLatin1String(DataTypeAngles)) {
        r.values << s.EulerAngles.Pitch << s.EulerAngles.Yaw << s.EulerAngles.Roll;
    } else if (type == QLatin1String(DataTypeQuatVecs)) {
        add(r.values, gyro ? s.StabQuaternion : s.InstantQuaternion);
        add(r.values, s.InstantMagField);
        add(r.values, s.InstantAccel);
        add(r.values, gyro ? s.CompAngRate : s.InstantAngRate);
    } else {
        r.valid = false;
    }
    return r;
}

bool writeRow(const char* writerName, const QString& type, const QString& mode,
              const QString& timeText, const QString& path)
{
    try {
        if (path.isEmpty())
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
        TextFile::append(path, TextFile::line(DataRowText(type, mode, timeText)));
        return true;
    } catch (const AppError& e) {
        SimpleErrorHandler(e, QLatin1String(writerName), QStringLiteral("General"));
    }
    return false;
}

} // namespace

QStringList DataColumns(const QString& DataType)
{
    for (const TypeColumns& t : typeColumns()) {
        if (DataType == QLatin1String(t.type))
            return QStringList{QStringLiteral("Time(Seconds)")} + t.columns +
                   QStringList{QStringLiteral("TimerTicks")};
    }
    return {};
}

QStringList DataFileHeader(const QString& DataType, const QDateTime& created)
{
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
        // is written and DataFileName keeps its value.
        CommonDialog1.setFileName(QString());
        return DataFileResult::Cancelled;
    }

    const QString path = CommonDialog1.FileName();
    if (path.isEmpty()) return DataFileResult::Cancelled;
    shared().DataFileName = path;
    try {
        QByteArray bytes;
        for (const QString& line : DataFileHeader(DataType, orbisk::clock().now()))
            bytes += TextFile::line(line);
        TextFile::replace(path, bytes);
    } catch (const AppError& e) {
        SimpleErrorHandler(e, QStringLiteral("CreateDataFile"), QStringLiteral("General"));
        return DataFileResult::Failed;
    }
    return DataFileResult::Created;
}

QString DataRowText(const QString& DataType, const QString& Mode, const QString& TimeText)
{
    const RowContent r = rowContent(DataType, Mode);
    QString row = TimeText;
    if (!r.valid) return row;
    const auto text = r.trimmed ? &NumberText::TrimmedValue : &NumberText::Value;
    for (double v : r.values) row += QLatin1Char(',') + text(v);
    row += QLatin1Char(',') + text(r.ticks);
    return row;
}

bool WriteDataRow(const QString& DataType, const QString& Mode, const QString& TimeText,
                  const QString& path)
{
    if (DataType == QLatin1String(DataTypeSensorBits)) return WriteSensorBitsToFile(TimeText, path);
    if (DataType == QLatin1String(DataTypeVectors)) return WriteVectorsToFile(Mode, TimeText, path);
    if (DataType == QLatin1String(DataTypeQuaternions))
        return WriteQuaternionsToFile(Mode, TimeText, path);
    if (DataType == QLatin1String(DataTypeMatrix)) return WriteMatrixToFile(Mode, TimeText, path);
    if (DataType == QLatin1String(DataTypeAngles)) return WriteAnglesToFile(Mode, TimeText, path);
    if (DataType == QLatin1String(DataTypeQuatVecs)) return WriteQuatVecsToFile(Mode, TimeText, path);
    if (DataType == QLatin1String(DataTypeAnglesAccRateVector))
        return WriteAnglesAccRateVectorsToFile(TimeText, path);
    return false;
}

bool WriteSensorBitsToFile(const QString& TimeText, const QString& path)
{
    return writeRow("WriteSensorBitsToFile", DataTypeSensorBits, QString(), TimeText, path);
}

bool WriteVectorsToFile(const QString& Mode, const QString& TimeText, const QString& path)
{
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
