#pragma once

#include "desktop/config/walk/eeprom_walk.h"
#include "tests/desktop/support/scripted_seam.h"

#include <QString>
#include <QStringList>

namespace orbtest {

// The boxes of a walk whose sensor went away, less the one "did not answer"
// box of a word that was waiting for its reply when the line went: whether a
// word was waiting then is a race no test can steer, and that box is true.
// What is left must be the one report of the lost line.
inline QStringList boxesBeyondAWaitingWord(const ScriptedSeam& seam)
{
    QStringList shown = seam.prompts();
    shown.removeOne(QString::fromLatin1(EEPROMWalk::kNoAnswerMessage));
    return shown;
}

} // namespace orbtest
