#include "platform/qt/textfile.h"

#include "platform/qt/app_error.h"

#include <QFile>
#include <QTextCodec>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orbisk::TextFile {

namespace {

QTextCodec* cp1252()
{
    static QTextCodec* codec = QTextCodec::codecForName("windows-1252");
    return codec;
}

// Writes all the bytes or none of them: a record cut by a full disk (or a
// size limit) would glue its start to the next record written, so on any
// failure the file goes back to its length before the write (a new file is
// removed).
void writeAll(const QString& path, const QByteArray& bytes, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    const bool existed = ::access(name.constData(), F_OK) == 0;
    const int fd = ::open(name.constData(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw AppError::fromErrno(errno);
    const off_t before = (flags & O_APPEND) ? ::lseek(fd, 0, SEEK_END) : 0;
    const auto fail = [&](int err) {
        if (!existed) {
            ::unlink(name.constData());
        } else if (before >= 0) {
            while (::ftruncate(fd, before) != 0 && errno == EINTR) {}
        }
        ::close(fd);
        throw AppError::fromErrno(err);
    };
    if (before < 0) fail(errno);
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += n;
        left -= n;
    }
    if (::close(fd) != 0) {
        // The bytes may not have reached the file: cut them off again.
        const int err = errno;
        const int again = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (again >= 0) {
            if (!existed) ::unlink(name.constData());
            else (void)!::ftruncate(again, before);
            ::close(again);
        }
        throw AppError::fromErrno(err);
    }
}

} // namespace

QByteArray toCp1252(const QString& text)
{
    QTextCodec* codec = cp1252();
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += '?';
            ++i;
        } else if (codec->canEncode(c)) {
            out += codec->fromUnicode(QString(c));
        } else {
            out += '?';
        }
    }
    return out;
}

QString fromCp1252(const QByteArray& bytes)
{
    return cp1252()->toUnicode(bytes);
}

void append(const QString& path, const QByteArray& bytes)
{
    writeAll(path, bytes, O_APPEND);
}

void replace(const QString& path, const QByteArray& bytes)
{
    writeAll(path, bytes, O_TRUNC);
}

QByteArray line(const QString& text)
{
    return toCp1252(text) + "\r\n";
}

} // namespace orbisk::TextFile
