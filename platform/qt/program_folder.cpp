/*
 * Finds the program folder anew on each call: ORBISK_HOME first, then the application object, then
 * the executable's link; programPath appends below it.
 */
#include "platform/qt/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orbisk {

QString programFolder()
{
    const QByteArray home = qgetenv("ORBISK_HOME");
    if (!home.isEmpty()) return QDir::cleanPath(QFile::decodeName(home));
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // section drops the file name.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

QString programPath(const QString& relative)
{
    return programFolder() + QLatin1Char('/') + relative;
}

} // namespace orbisk
