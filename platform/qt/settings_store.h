#pragma once

#include <QString>

// The per-user settings store: text values under an application name, a
// section and a key. Kept in $XDG_CONFIG_HOME/<application>.ini (else
// ~/.config), read anew on every call, written through at once (the program
// may end right after a write).
namespace orbisk {

// The stored text, or def when the key is absent. A key holding the empty
// text gives the empty text, not the default.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& def = QString());

// Stores the text; replaces an earlier value. Throws AppError (70) when the
// store cannot be written. A damaged file is written anew (its unreadable
// lines are lost) and that is no failure.
void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value);

// Why the application's settings file cannot be read (damaged, not
// readable, not text at all), or the empty text when it reads cleanly or
// does not exist.
QString settingsReadProblem(const QString& appName);

// The file that holds an application's settings.
QString settingsFile(const QString& appName);

} // namespace orbisk
