#pragma once

#include <QDateTime>
#include <QString>

namespace orbisk {
class AppError;
}

// The module General: the error logger, the version text, the elapsed time
// and the working folders. (The data-file writer adds its procedures to this
// namespace from its own files.)
namespace General {

// The one error logger. Appends a record to <program folder>/Logs/error.log
// and shows it in a Retry/Cancel box titled with the product name. Retry
// returns to the caller, which then ends the failing procedure. Cancel shows
// "Application will terminate; ..." and ends the program (EndProgram; under a
// test seam the call returns). When the record cannot be written, shows only
// "The SimpleErrorHandler sub routine has errored!" and returns.
//
// Callers pass the failure's number and description, their own procedure name
// as Source ("mnuSampleGyro_Click", "OpenCommPort"), and as Screen the caption
// of the active window (Screen::ActiveFormCaption()); module procedures pass
// their module's name ("General"), the port helpers the owning window's name.
//
// While its boxes are open, the handler runs that led here count as waiting
// in an error box (orbisk::HandlerRun): they are not run again meanwhile.
void SimpleErrorHandler(long Number, const QString& Source, const QString& Screen,
                        const QString& Description);
// The same for a caught AppError.
void SimpleErrorHandler(const orbisk::AppError& error, const QString& Source, const QString& Screen);

// Appends the same record to the error log but asks nothing: for a fault
// the program works around by itself. Throws AppError when the log cannot be
// written.
void AppendErrorRecord(long Number, const QString& Source, const QString& Screen,
                       const QString& Description);

// Sets shared().AppVersion from the profile's version numbers ("2.0.5").
void GetAppVersion();

// Seconds since the counter reading `startCount` (orbisk::clock()), rounded
// half to even to 2 decimals: a loop's elapsed time (polling::Loop). Throws
// AppError 11 "Division by zero" when CounterFrequency is 0.
double ElapsedSeconds(qint64 startCount);

// Creates "Data Files", then "Logs", below the program folder when missing.
// A failure (a file in the way, no permission) is logged with source
// "TestForFileFolders" and screen "General"; the folder not yet handled is
// not attempted.
void TestForFileFolders();

// The error log's path: <program folder>/Logs/error.log.
QString ErrorLogPath();

// The record's date: "dd/mm/yyyy hh:mm:ss am/pm", 12-hour clock, with the
// user's date and time separators in place of "/" and ":".
QString ErrorRecordDate(const QDateTime& when);

// The date in the user's short date form, the year always with four digits
// ("6/3/2008" where the form is "M/d/yy").
QString ShortDateText(const QDate& date);

// The seven record lines, joined by CR LF (no line end after the last).
QString ErrorRecord(const QDateTime& when, long Number, const QString& Source,
                    const QString& Screen, const QString& Description);

} // namespace General

// The window the user works in (the active form).
namespace Screen {

// Caption of the application's active window: a modal dialog when one is
// open (boxes and file dialogs do not count), else the active child window of
// the frame, else the active top-level window; empty when there is none.
QString ActiveFormCaption();

} // namespace Screen
