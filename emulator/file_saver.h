// Writes text files on a thread of its own. A file system that stalls (a
// busy disk can hold a write back for a tenth of a second) then holds the
// emulator up no longer than it chooses to wait, so a reply is never late
// for a file.
#ifndef ORBSIM_FILE_SAVER_H
#define ORBSIM_FILE_SAVER_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace orbsim {

// Writes the text to a temporary file and renames it to path, so a reader
// never sees half. False with *error naming the file when it fails.
bool writeTextFile(const std::string &path, const std::string &text, std::string *error);

class FileSaver {
public:
    FileSaver() = default;
    // Writes what is still queued; removes the lock file.
    ~FileSaver();
    FileSaver(const FileSaver &) = delete;
    FileSaver &operator=(const FileSaver &) = delete;

    // Queues the text for the file. A text queued earlier for the same file
    // and not yet taken up is replaced; files are written in turn, each by
    // way of a temporary file and a rename, so a reader never sees half.
    void save(const std::string &path, std::string text);
    // Waits until every queued text is written, at most `seconds` (no limit
    // when negative). True when all are written.
    bool waitWritten(double seconds);

    // Starts the writing thread (so no save waits for its start) and makes
    // the file lockPath, which tells other processes when a write is
    // pending: from a save() until every queued text is written, this
    // process holds a write lock (fcntl) on it. A reader that must see the
    // latest text waits until it could take a read lock.
    bool start(const std::string &lockPath, std::string *error);

private:
    void run();
    // The lock on while texts are queued or written; mutex_ held.
    void setPendingLock(bool on);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> queued_;
    bool writing_ = false;
    bool ending_ = false;
    std::thread thread_;
    std::string lockPath_;
    int lockFd_ = -1;
    bool locked_ = false;
};

} // namespace orbsim

#endif
