#pragma once

// Helpers of the view tests: replies built by the test's own checksum code.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace viewtest {

// A framed reply: echo, words big-endian, ticks, checksum (+ delta to spoil it).
inline QByteArray reply(quint8 echo, std::initializer_list<quint16> words, quint16 ticks,
                        int checksumDelta = 0)
{
    QByteArray out(1, char(echo));
    unsigned sum = echo;
    auto put = [&out](quint16 w) {
        out += char(w >> 8);
        out += char(w & 0xFF);
    };
    for (quint16 w : words) {
        put(w);
        sum += w;
    }
    put(ticks);
    sum += ticks;
    put(quint16((sum + unsigned(checksumDelta)) & 0xFFFF));
    return out;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The data rows of a data file (the lines after the five header lines).
inline QStringList dataRows(const QString& path)
{
    QStringList lines = QString::fromLatin1(readFile(path)).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.mid(5);
}

} // namespace viewtest
