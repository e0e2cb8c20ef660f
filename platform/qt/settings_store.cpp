#include "platform/qt/settings_store.h"

#include "platform/qt/app_error.h"

#include <QDir>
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
    if (store.status() != QSettings::NoError)
        throw AppError(ErrorNumber::PermissionDenied,
                       QStringLiteral("Setting ") + key + QStringLiteral(" could not be saved in ") + file);
}

} // namespace orbisk
