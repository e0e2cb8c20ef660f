/*
 * Writes the network data file: header lines naming the nodes, data type and columns, then one row
 * per polling pass holding the elapsed time followed by each node's values and ticks. NodeRowPart
 * renders one node's share, and AddNodeToRow gathers the shares into the caller's DataLine,
 * writing it when the last position arrives.
 */
#include "netdesk/datafile/network_general.h"

#include "desktop/replies/decoders.h"
#include "desktop/replies/reply_kinds.h"
#include "desktop/shell/number_text.h"
#include "desktop/shell/shared_state.h"
#include "netdesk/nodes/network_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/textfile.h"

using orbisk::shared;
using orbnet::network;

namespace NetworkGeneral {

QStringList DataColumns(const QString& DataType)
{
    // A type text that no reply kind claims yields no columns, and DataFileHeader then leaves out
    // the column line.
    const orbisk::replies::ReplyKind* kind = orbisk::replies::kindOfNetworkFile(DataType.toLatin1().constData());
    if (!kind) return {};
    QStringList c{QStringLiteral("Time(Seconds)")};
    for (const char* name : kind->orbnet.columns) c << QLatin1String(name);
    return c << QStringLiteral("Ticks");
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
    // Any outcome other than Created, a cancel or a failed header alike, marks the save as
    // cancelled.
    network().SaveCancelled = r != General::DataFileResult::Created;
    return r;
}

bool WriteToFile()
{
    return General::AppendDataLine(QString::fromStdString(network().DataLine),
                                   shared().DataFileName, QStringLiteral("WriteToFile"));
}

QString NodeRowPart(const orbisk::replies::RowLayout& row, const orbisk::replies::Reply& reply)
{
    QString part;
    for (int i = 0; i < row.valueCount(); ++i) {
        const double x = reply.values[size_t(row.valueIndex(i))];
        // A value the reply could not give leaves its field empty; the row keeps its columns.
        part += QLatin1Char(',');
        if (!orbisk::replies::isEmptyValue(x)) part += RowNumber(x);
    }
    // Ticks close each node's part, so two nodes with three values each give a row of Time plus
    // eight fields.
    return part + QLatin1Char(',') + RowNumber(reply.frame.ticks);
}

bool AddNodeToRow(const orbisk::replies::RowLayout& row, const orbisk::replies::Reply& reply,
                  const QString& elapsedText, int position, int nodes, std::string& DataLine, const QString& path)
{
    const QString part = NodeRowPart(row, reply);
    // Position 1 or below discards the previous row and starts a new one with the elapsed time;
    // later positions append.
    if (position <= 1)
        DataLine = (elapsedText + part).toStdString();
    else
        DataLine += part.toStdString();
    // With nodes 1 the first call both starts and writes the row; otherwise it stays unwritten
    // until position reaches nodes.
    if (position < nodes) return false;
    if (path.isEmpty())
        throw orbisk::AppError(orbisk::ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
    orbisk::TextFile::append(path, orbisk::TextFile::line(QString::fromStdString(DataLine)));
    return true;
}

} // namespace NetworkGeneral
