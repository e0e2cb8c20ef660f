#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace orbisk {

// "Another copy of this program is running": a lock file in the runtime
// folder, named after the application and its program folder, so copies
// with different program folders (parallel tests) do not refuse each other.
// The lock is held while the object lives and dies with the process.
class SingleInstance {
public:
    SingleInstance(const QString& appName, const QString& programFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this object now holds the lock (also when it held it already);
    // false when another copy holds it.
    bool tryLock();
    bool isLocked() const;
    QString lockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace orbisk
