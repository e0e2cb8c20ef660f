/*
 * Builds a lock file path from the application name and a hash of the program folder, and holds a
 * QLockFile on it for this object's life; tryLock takes it without waiting.
 */
#include "platform/qt/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

namespace orbisk {

namespace {

QString runtimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir(QFile::decodeName(xdg)).exists()) return QFile::decodeName(xdg);
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString& appName, const QString& programFolder)
{
    // The first 16 hex digits of the SHA-1 of the cleaned path, so "/opt/x/" and "/opt/x" give the
    // same lock.
    const QByteArray folderHash =
        QCryptographicHash::hash(QDir::cleanPath(programFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    path_ = runtimeFolder() + QLatin1Char('/') + appName + QLatin1Char('-') +
            QString::fromLatin1(folderHash) + QStringLiteral(".lock");
    lock_ = std::make_unique<QLockFile>(path_);
    // Only a dead holder makes the lock stale, never its age.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    if (lock_->isLocked()) return true;
    // A timeout of 0 tries once and returns false at once while another process holds it.
    return lock_->tryLock(0);
}

bool SingleInstance::isLocked() const
{
    return lock_->isLocked();
}

} // namespace orbisk
