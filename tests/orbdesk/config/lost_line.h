#pragma once

#include "common/eeprom/eeprom_walk.h"
#include "tests/common/support/scripted_seam.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace orbtest {

// The boxes of a walk whose sensor went away, less the one "did not answer"
// box of a word that was waiting for its reply when the line went: whether a
// word was waiting then is a race no test can steer, and that box is true.
// What is left must be the one report of the lost line.
inline QStringList boxesBeyondAWaitingWord(const ScriptedSeam& seam)
{
    QStringList shown = seam.prompts();
    shown.removeOne(QString::fromLatin1(orbisk::EEPROMWalk::kNoAnswerMessage));
    return shown;
}

// The counts of "Write process failed: n of m words were not written!" with
// its " k more were sent but not confirmed." when present; notWritten is -1
// when the text is no such message.
struct WriteFailure {
    int notWritten = -1;
    int total = -1;
    int unconfirmed = 0;
    // The words it says the sensor took.
    int written() const { return total - notWritten - unconfirmed; }
};

inline WriteFailure parseWriteFailure(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^Write process failed: (\\d+) of (\\d+) words (?:was|were) not written!"
        "(?: (\\d+) more (?:was|were) sent but not confirmed\\.)?$"));
    const QRegularExpressionMatch m = form.match(text);
    WriteFailure f;
    if (!m.hasMatch()) return f;
    f.notWritten = m.captured(1).toInt();
    f.total = m.captured(2).toInt();
    f.unconfirmed = m.captured(3).toInt();
    return f;
}

// The port's own report of a lost line: one record in the error log, with
// the source of the handler that started the walk.
inline ::testing::AssertionResult reportedOnce(const QString& errorLog, const char* source)
{
    if (errorLog.count(QStringLiteral("Source: ")) == 1 && errorLog.contains(QStringLiteral("Source: ") + source))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not one report from " << source << ":\n" << errorLog.toStdString();
}

// How many of the requests start with the command byte.
inline int countCommand(const QList<QByteArray>& requests, int command)
{
    int n = 0;
    for (const QByteArray& r : requests)
        if (!r.isEmpty() && quint8(r[0]) == command) ++n;
    return n;
}

} // namespace orbtest
