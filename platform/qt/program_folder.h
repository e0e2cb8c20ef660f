#pragma once

#include <QString>

namespace orbisk {

// The program's own folder, which holds "Data Files", "Logs" and the help
// file: $ORBISK_HOME when set (tests point it at a temporary folder), else
// the folder of the executable. Read anew on every call.
QString programFolder();

// A path below the program folder: programFolder() + "/" + relative.
QString programPath(const QString& relative);

// The working folders below the program folder. "Logs" is the one spelling
// used for the folder everywhere (the error log, the EEPROM logs, the
// time-tick table).
inline const char* const DataFilesFolder = "Data Files";
inline const char* const LogsFolder = "Logs";

} // namespace orbisk
