#include "platform/qt/settings_store.h"

#include "platform/qt/app_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStringList>

namespace orbisk {

namespace {

QString configFolder()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && xdg.startsWith('/')) return QFile::decodeName(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

// Qt parses a file once and hands later readers its parsed copy, without
// the error the first reader saw; so what the first reader saw is kept.
QHash<QString, QSettings::Status>& readStatus()
{
    static QHash<QString, QSettings::Status> seen;
    return seen;
}

void noteRead(const QString& file, const QSettings& store)
{
    if (store.status() != QSettings::NoError) readStatus().insert(file, store.status());
}

// Qt takes any bytes for a settings file: random ones mostly give a format
// error, but now and then read as one junk key and no error at all. A
// settings file is text, so control characters mean it is something else.
bool holdsNoText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) return true;
    }
    return false;
}

} // namespace

QString settingsFile(const QString& appName)
{
    return configFolder() + QLatin1Char('/') + appName + QStringLiteral(".ini");
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& def)
{
    const QString file = settingsFile(appName);
    QSettings store(file, QSettings::IniFormat);
    noteRead(file, store);
    store.beginGroup(section);
    if (!store.contains(key)) return def;
    const QVariant v = store.value(key);
    // A hand-written unquoted "38400,n,8,1" reads back as a list.
    if (v.type() == QVariant::StringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value)
{
    const QString file = settingsFile(appName);
    QDir().mkpath(configFolder());
    QSettings store(file, QSettings::IniFormat);
    store.beginGroup(section);
    store.setValue(key, value);
    store.endGroup();
    store.sync();
    // status() keeps the first error of the store's life, so a file that was
    // damaged when read still says FormatError after a good write: judge the
    // write by what the file holds now.
    if (store.status() == QSettings::NoError ||
        (store.status() != QSettings::AccessError &&
         GetSetting(appName, section, key, value + QLatin1Char('x')) == value)) {
        readStatus().remove(file);   // written anew
        return;
    }
    throw AppError(ErrorNumber::PermissionDenied,
                   QStringLiteral("Setting ") + key + QStringLiteral(" could not be saved in ") + file);
}

QString settingsReadProblem(const QString& appName)
{
    const QString file = settingsFile(appName);
    if (!QFileInfo::exists(file)) return QString();
    QSettings store(file, QSettings::IniFormat);
    noteRead(file, store);
    switch (readStatus().value(file, QSettings::NoError)) {
    case QSettings::NoError:
        if (holdsNoText(file))
            return QStringLiteral("Settings file ") + file +
                   QStringLiteral(" is no text file; the settings take their defaults");
        return QString();
    case QSettings::FormatError:
        return QStringLiteral("Settings file ") + file +
               QStringLiteral(" is damaged; settings not read from it take their defaults");
    default:
        return QStringLiteral("Settings file ") + file +
               QStringLiteral(" could not be read; the settings take their defaults");
    }
}

} // namespace orbisk
