/*
 * Builds the text of orbnet's data file. The header combines the version, the nodes line, the data
 * type, an empty line and the column line of the type's reply kind. Each pass's row is built node
 * by node: AddNodeToRow adds NodeRowPart for every node in turn, and WriteToFile then appends the
 * finished row. Creating and appending both go through the General data-file helpers, and every
 * number is written by RowNumber.
 */
#include "orbnet/datafile/network_general.h"

#include "common/replies/decoders.h"
#include "common/replies/reply_kinds.h"
#include "common/shell/number_text.h"
#include "common/shell/shared_state.h"
#include "orbnet/nodes/network_state.h"

using orbisk::shared;

namespace orbnet::NetworkGeneral {

QString RowNumber(double x)
{
    return NumberText::TrimmedValue(x);
}

QString NodesLine(const orbnet::NodeTables& nodes)
{
    QString line = QStringLiteral("Nodes in Network: ");
    // Addresses FirstNodeAddress to LastNodeAddress inclusive, each followed by a blank, so the
    // line ends in one; serials 0 and 1021 at addresses 1 and 2 start it "Nodes in Network: 0 1021
    // ".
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
    // The kind is looked up by the data type's Latin-1 text; a type with no orbnet rows gives null
    // and the header ends at the empty line.
    if (const orbisk::replies::ReplyKind* kind = orbisk::replies::kindOfNetworkFile(DataType.toLatin1().constData()))
        lines << QString::fromStdString(kind->orbnet.columnLine("Ticks"));
    return lines;
}

General::DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType,
                                       const QString& NodesLine, General::DataFile* created)
{
    // The header is handed over as a callable, so the helper builds it itself.
    return General::CreateDataFileWith(
        CommonDialog1, [&] { return DataFileHeader(DataType, NodesLine); }, created);
}

General::RowAppended WriteToFile(const std::string& line, const General::DataFile& file)
{
    return General::AppendDataLine(QString::fromStdString(line), file);
}

QString NodeRowPart(const orbisk::replies::RowLayout& row, const orbisk::replies::Reply& reply)
{
    QString part;
    for (int i = 0; i < row.valueCount(); ++i) {
        // Column i of the layout takes reply.values at valueIndex(i).
        const double x = reply.values[size_t(row.valueIndex(i))];
        // A value the reply could not give leaves its field empty; the row keeps its columns.
        part += QLatin1Char(',');
        if (!orbisk::replies::isEmptyValue(x)) part += RowNumber(x);
    }
    // The ticks field closes every node's part: a layout of three values gives ",p,y,r,ticks".
    return part + QLatin1Char(',') + RowNumber(reply.envelope.ticks);
}

bool AddNodeToRow(const orbisk::replies::RowLayout& row, const orbisk::replies::Reply& reply,
                  const QString& elapsedText, int position, int nodes, std::string& line)
{
    const QString part = NodeRowPart(row, reply);
    // Position 1 (or below) replaces whatever line held from the previous pass, so the caller
    // never clears it; later positions append.
    if (position <= 1)
        line = (elapsedText + part).toStdString();
    else
        line += part.toStdString();
    // With nodes = 2, positions 1 and 2 return false, then true; a position past nodes also
    // returns true.
    return position >= nodes;
}

} // namespace orbnet::NetworkGeneral
