#pragma once

// Helpers of the view tests: replies built by the test's own checksum code,
// the shared state a sampling view starts from, an exchange on a test's port.
#include "common/replies/decoders.h"
#include "common/shell/shared_state.h"
#include "platform/qt/clock.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/pty_port.h"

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

// A good reply value with these values, in reply order, and ticks.
inline orbisk::replies::Reply replyOf(std::initializer_list<double> values, double ticks)
{
    orbisk::replies::Reply r;
    r.read = r.ok = true;
    for (double v : values) r.values[size_t(r.count++)] = v;
    r.envelope.ticks = ticks;
    return r;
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

// The time column of each row, in order.
inline QList<double> rowTimes(const QStringList& rows)
{
    QList<double> t;
    for (const QString& r : rows) t << r.section(',', 0, 0).toDouble();
    return t;
}

// The sensor on COM1 at 38400, the counter's frequency for the elapsed
// time, gain scales of 2000.
inline void sensorOnCom1()
{
    orbisk::SharedState& s = orbisk::shared();
    s.CurrentCommPort = 1;
    s.CurrentCommSettings = "38400,n,8,1";
    s.CounterFrequency = orbisk::clock().counterFrequency();
    s.MagGainScale = s.AccelGainScale = s.GyroGainScale = 2000;
}

// Sends a reply from the far end and gives what the program sent next,
// running the event loop meanwhile.
inline QByteArray exchange(const orbtest::PtyPort& pty, const QByteArray& reply)
{
    pty.send(reply);
    QByteArray out;
    orbtest::waitUntil([&] { out += pty.receive(0); return !out.isEmpty(); });
    return out;
}

} // namespace viewtest
