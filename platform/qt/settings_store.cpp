#include "platform/qt/settings_store.h"

#include "platform/qt/app_error.h"

#include <QDir>
#include <QFileInfo>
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

} // namespace

QString settingsFile(const QString& appName)
{
    return configFolder() + QLatin1Char('/') + appName + QStringLiteral(".ini");
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& def)
{
    QSettings store(settingsFile(appName), QSettings::IniFormat);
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
    if (store.status() == QSettings::NoError) return;
    if (store.status() != QSettings::AccessError &&
        GetSetting(appName, section, key, value + QLatin1Char('x')) == value)
        return;
    throw AppError(ErrorNumber::PermissionDenied,
                   QStringLiteral("Setting ") + key + QStringLiteral(" could not be saved in ") + file);
}

QString settingsReadProblem(const QString& appName)
{
    const QString file = settingsFile(appName);
    if (!QFileInfo::exists(file)) return QString();
    QSettings store(file, QSettings::IniFormat);
    store.allKeys();
    switch (store.status()) {
    case QSettings::NoError:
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
