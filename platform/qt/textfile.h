#pragma once

#include <QByteArray>
#include <QString>

// The programs' text files (error log, data files, EEPROM logs): Windows-1252
// bytes, CR LF line ends, opened, written and closed for every record or row,
// so a file is complete on disk whenever the program ends.
namespace orbisk::TextFile {

// The text as Windows-1252 bytes; characters outside the code page become '?'.
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);

// Appends the bytes, creating the file when missing (never its folder).
// Throws AppError (fromErrno) on failure; the file is then as it was before
// (a full disk never leaves part of a record).
void append(const QString& path, const QByteArray& bytes);

// Creates or replaces the file with the bytes. Throws AppError on failure,
// leaving the file empty (or no file when there was none).
void replace(const QString& path, const QByteArray& bytes);

// One line ended by CR LF, as Windows-1252 bytes.
QByteArray line(const QString& text);

} // namespace orbisk::TextFile
