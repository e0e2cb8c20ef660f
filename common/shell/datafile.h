#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class CommonDialog;

namespace orbisk::replies {
struct Reply;
struct RowLayout;
}

// The data-file writer of the module General: the save dialog and header of
// a new data file, and the row of a reply. A data file is text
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

// The header lines of a new file (without line ends): five, or four when no
// reply kind has orbdesk rows of the type (no column line). The date and
// time are the user's short date form and time of day (QLocale()).
QStringList DataFileHeader(const QString& DataType, const QDateTime& created);

enum class DataFileResult {
    Created,    // a name was chosen and the header written
    Cancelled,  // no name chosen (the user cancelled); nothing written
    Failed,     // a name was chosen but the file could not be created (reported)
};

// A data file rows go to: its path and the header lines it was created with.
struct DataFile {
    QString path;
    QStringList header;
};

// What a row did to its data file.
enum class RowAppended {
    Continued,        // appended to the file
    FileBegunAgain,   // the file was gone: begun again, header first
};

// Asks for a file name with the view's save dialog (starts empty, in
// "<program folder>/Data Files", CSV preselected, asks before replacing a
// file) and writes the header, replacing any file of that name; the caller
// takes the name from the dialog's FileName. A cancel ends it silently: the
// dialog's FileName is empty. A file that cannot be created is reported once
// (source "CreateDataFile", screen "General") and gives Failed: the caller
// leaves saving off. When Created, `created` (if given) gets the path and
// the header lines written.
DataFileResult CreateDataFile(CommonDialog& CommonDialog1, const QString& DataType,
                              DataFile* created = nullptr);

// The same with the header lines given by the program (orbnet's file has a
// header of its own): the dialog, the name, the replacing write and the one
// report of a failure are those of CreateDataFile. The lines are asked for
// once a name was chosen.
DataFileResult CreateDataFileWith(CommonDialog& CommonDialog1,
                                  const std::function<QStringList()>& headerLines,
                                  DataFile* created = nullptr);

// Appends one line (CR LF added) to the data file. Rows never go on without
// their header: a file that is gone (it or its folder deleted) is begun
// again with the header it was created with, then the line. Throws
// orbisk::AppError when it cannot (no file chosen, a missing folder, a
// read-only file, a full disk).
RowAppended AppendDataLine(const QString& line, const DataFile& file);

// The row of a reply: the time text, then ",value" for each decoded value the
// layout takes, then ",ticks"; values and ticks in the value text (" 12.5",
// "-.5"), or trimmed ("12.5") where the layout says so.
QString DataRowText(const orbisk::replies::RowLayout& row, const orbisk::replies::Reply& reply,
                    const QString& TimeText);
// That row appended to the data file (AppendDataLine); nothing is reported:
// the caller's lost-row policy decides.
RowAppended AppendDataRow(const orbisk::replies::RowLayout& row, const orbisk::replies::Reply& reply,
                          const QString& TimeText, const DataFile& file);

} // namespace General
