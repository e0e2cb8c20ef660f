/*
 * Writes files on a background thread; for each path only the latest text is kept. It shows that
 * writes are pending through an fcntl lock on a lock file. save queues text under mutex_ and takes
 * the lock. run takes one entry at a time and writes it with the mutex released. It drops the lock
 * once the queue is empty. waitWritten, run and the destructor all wait on the same condition
 * variable.
 */
#include "emulator/file_saver.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orbsim {

bool writeTextFile(const std::string &path, const std::string &text, std::string *error)
{
    // The temporary name carries the process id, so two processes saving the same path do not
    // share a temporary file. Any failure removes the temporary file and leaves path untouched.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE *f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(tmp.c_str());
        if (error) *error = path + ": cannot be written";
    }
    return ok;
}

// ending_ is set under the mutex so run cannot miss it between its check and its wait. run returns
// only once the queue is empty, so the join waits for every queued text.
FileSaver::~FileSaver()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (lockFd_ >= 0) {
        std::remove(lockPath_.c_str());
        close(lockFd_);
    }
}

// The thread starts even when the lock file then fails to open. Closing the old descriptor
// releases this process's fcntl lock on that file, so locked_ is reset. The lock is then taken
// again on the new file if work is pending.
bool FileSaver::start(const std::string &lockPath, std::string *error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    if (lockFd_ >= 0 && lockPath == lockPath_) return true;
    if (lockFd_ >= 0) close(lockFd_);
    locked_ = false;
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        if (error) *error = lockPath + ": " + std::strerror(errno);
        return false;
    }
    lockPath_ = lockPath;
    setPendingLock(!queued_.empty() || writing_);
    return true;
}

void FileSaver::setPendingLock(bool on)
{
    if (lockFd_ < 0 || on == locked_) return;
    // A lock on an open file: no disk is touched, so this never stalls.
    struct flock l {};
    l.l_type = on ? F_WRLCK : F_UNLCK;
    l.l_whence = SEEK_SET;
    // locked_ changes only when F_SETLK succeeds, so a refused attempt is made again on the next
    // call.
    if (fcntl(lockFd_, F_SETLK, &l) == 0) locked_ = on;
}

void FileSaver::save(const std::string &path, std::string text)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_[path] = std::move(text);
        setPendingLock(true);
    }
    changed_.notify_all();
}

bool FileSaver::waitWritten(double seconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto written = [this] { return queued_.empty() && !writing_; };
    if (seconds < 0) {
        changed_.wait(lock, written);
        return true;
    }
    // Returns the predicate's value when the time runs out, so a timeout that happens to end with
    // the queue drained still gives true.
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), written);
}

// writing_ stays true while a taken entry is written outside the mutex. Without it, waitWritten
// could report done while that file is still half way through. A failed write is reported on
// stderr and not retried.
void FileSaver::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !queued_.empty(); });
        if (queued_.empty()) return; // ending, all written
        auto next = queued_.begin();
        std::string path = next->first, text = std::move(next->second);
        queued_.erase(next);
        writing_ = true;
        lock.unlock();
        std::string error;
        if (!writeTextFile(path, text, &error)) std::fprintf(stderr, "orbsim: %s\n", error.c_str());
        lock.lock();
        writing_ = false;
        // The lock is kept when save queued more text during the write.
        if (queued_.empty()) setPendingLock(false);
        changed_.notify_all();
    }
}


} // namespace orbsim
