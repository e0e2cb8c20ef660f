#include "netdesk/datafile/network_general.h"

#include "desktop/replies/decoders.h"
#include "desktop/shell/number_text.h"
#include "desktop/shell/shared_state.h"
#include "netdesk/nodes/network_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/textfile.h"

using orbisk::shared;
using orbnet::network;

namespace NetworkGeneral {

namespace {

struct TypeColumns {
    const char* type;
    QStringList columns;
};

const QList<TypeColumns>& typeColumns()
{
    static const QStringList vectors = {"MagX", "MagY", "MagZ", "AccX", "AccY", "AccZ",
                                        "AngRateX", "AngRateY", "AngRateZ"};
    static const QStringList quaternion = {"Quat0", "Quat1", "Quat2", "Quat3"};
    static const QList<TypeColumns> table = {
        {DataTypeEulerAngles, {"Pitch", "Yaw", "Roll"}},
        {DataTypeVectors, vectors},
        {DataTypeQuaternions, quaternion},
        {DataTypeMatrix, {"M11", "M21", "M31", "M12", "M22", "M32", "M13", "M23", "M33"}},
        {DataTypeSensorBits, {"Mag1", "Mag2", "Mag3", "Acc1", "Acc2", "Acc3", "AR1", "AR2", "AR3"}},
        {DataTypeQuatVectors, quaternion + vectors},
    };
    return table;
}

} // namespace

QStringList DataColumns(const QString& DataType)
{
    for (const TypeColumns& t : typeColumns()) {
        if (DataType == QLatin1String(t.type))
            return QStringList{QStringLiteral("Time(Seconds)")} + t.columns +
                   QStringList{QStringLiteral("Ticks")};
    }
    return {};
}

QString RowNumber(double x)
{
    return NumberText::TrimmedValue(x);
}

QString NodesLine(const orbnet::NodeTables& nodes)
{
    QString line = QStringLiteral("Nodes in Network: ");
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a)
        line += RowNumber(nodes.SerialNumbers[a]) + QLatin1Char(' ');
    return line;
}

QStringList DataFileHeader(const QString& DataType, const QString& NodesLine)
{
    QStringList lines = {
        QStringLiteral("Talvane Orbisk RS-485 Network Data File Version ") + shared().AppVersion,
        NodesLine,
        DataType,
        QString(),
    };
    const QStringList columns = DataColumns(DataType);
    if (!columns.isEmpty()) lines << columns.join(QLatin1Char(','));
    return lines;
}

General::DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType,
                                       const QString& NodesLine)
{
    const General::DataFileResult r = General::CreateDataFileWith(
        CommonDialog1, [&] { return DataFileHeader(DataType, NodesLine); });
    network().SaveCancelled = r != General::DataFileResult::Created;
    return r;
}

bool WriteToFile()
{
    return General::AppendDataLine(QString::fromStdString(network().DataLine),
                                   shared().DataFileName, QStringLiteral("WriteToFile"));
}

QVector<double> NodeRowValues(const QString& DataType)
{
    const orbisk::SharedState& s = shared();
    QVector<double> v;
    const auto addQuaternion = [&] {
        for (int i = 0; i < orbisk::QuaternionSet::size; ++i) v << s.StabQuaternion[i];
    };
    const auto addVectors = [&] {
        for (double x : network().NodeVectors) v << x;
    };
    if (DataType == QLatin1String(DataTypeEulerAngles)) {
        v << s.EulerAngles.Pitch << s.EulerAngles.Yaw << s.EulerAngles.Roll;
    } else if (DataType == QLatin1String(DataTypeVectors)) {
        addVectors();
    } else if (DataType == QLatin1String(DataTypeQuaternions)) {
        addQuaternion();
    } else if (DataType == QLatin1String(DataTypeMatrix)) {
        for (int i = 0; i < orbisk::MatrixSet::size; ++i) v << s.StabMatrix[i];
    } else if (DataType == QLatin1String(DataTypeSensorBits)) {
        for (int i = 0; i < orbisk::RawSensorBitsSet::size; ++i) v << s.RawSensorBits[i];
    } else if (DataType == QLatin1String(DataTypeQuatVectors)) {
        addQuaternion();
        addVectors();
    }
    return v;
}

QString NodeRowPart(const QString& DataType)
{
    QString part;
    for (double x : NodeRowValues(DataType)) part += QLatin1Char(',') + RowNumber(x);
    part += QLatin1Char(',') + RowNumber(shared().ReplyTicks);
    return part;
}

bool AddNodeToRow(const QString& DataType)
{
    orbnet::NetworkState& n = network();
    return AddNodeToRow(DataType, n.PollIndex, n.ActiveNodes.count(), n.DataLine, shared().DataFileName);
}

namespace {

bool addPart(const QString& part, const QString& elapsedText, int position, int nodes, std::string& DataLine,
             const QString& path)
{
    if (position <= 1)
        DataLine = (elapsedText + part).toStdString();
    else
        DataLine += part.toStdString();
    if (position < nodes) return false;
    General::AppendDataLine(QString::fromStdString(DataLine), path, QStringLiteral("WriteToFile"));
    return true;
}

} // namespace

bool AddNodeToRow(const QString& DataType, int position, int count, std::string& DataLine, const QString& path)
{
    return addPart(NodeRowPart(DataType), shared().ElapsedTimeText, position, count, DataLine, path);
}

bool AddNodeToRow(const double* values, int count, double ticks, const QString& elapsedText, int position,
                  int nodes, std::string& DataLine, const QString& path)
{
    QString part;
    for (int i = 0; i < count; ++i) {
        // A value the reply could not give leaves its field empty; the row keeps its columns.
        part += QLatin1Char(',');
        if (!orbisk::replies::isEmptyValue(values[i])) part += RowNumber(values[i]);
    }
    part += QLatin1Char(',') + RowNumber(ticks);
    if (position <= 1)
        DataLine = (elapsedText + part).toStdString();
    else
        DataLine += part.toStdString();
    if (position < nodes) return false;
    if (path.isEmpty())
        throw orbisk::AppError(orbisk::ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
    orbisk::TextFile::append(path, orbisk::TextFile::line(QString::fromStdString(DataLine)));
    return true;
}

} // namespace NetworkGeneral
