/*
 * Builds the programs' error records, writes them to the error log and runs the one error box,
 * along with the small module helpers around it: the version text, elapsed counter time, the
 * working folders and the caption used as a record's screen. ErrorRecord takes the clock's current
 * time and the profile's titles. appendRecord then writes the record between dash lines, and
 * SimpleErrorHandler shows the same text in a Retry/Cancel box. AppendErrorRecord writes the
 * record without any box. ElapsedSeconds divides by shared().CounterFrequency, so that value must
 * be set before it is called.
 */
#include "common/shell/general.h"

#include "platform/qt/app_error.h"
#include "common/shell/app_profile.h"
#include "platform/qt/clock.h"
#include "common/shell/frame.h"
#include "platform/qt/handler_run.h"
#include "common/shell/number_text.h"
#include "platform/qt/program_folder.h"
#include "platform/qt/seam.h"
#include "common/shell/shared_state.h"
#include "platform/qt/textfile.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>

using namespace orbisk;

namespace General {

// The path is built from programFolder() on every call, under the same LogsFolder name that
// TestForFileFolders creates.
QString ErrorLogPath()
{
    return programFolder() + QLatin1Char('/') + QLatin1String(LogsFolder) +
           QStringLiteral("/error.log");
}

namespace {

// The first separator of a date or time format: "M/d/yy" gives '/',
// "dd.MM.yy" '.', "HH:mm" ':'; fallback when the form has none.
QChar separatorOf(const QString& format, QChar fallback)
{
    // Letters, blanks, quote marks and commas belong to a format's fields, quoted literals or word
    // separation, so the first other character is taken as the separator.
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'') && c != QLatin1Char(',')) return c;
    return fallback;
}

} // namespace

QString ErrorRecordDate(const QDateTime& when)
{
    // Day, month, four-digit year, 12-hour time, each part in two digits, with
    // the user's date and time separators ("03/06/2008 02:05:09 pm").
    const QLocale user;
    const QChar d = separatorOf(user.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QChar t = separatorOf(user.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    const QString format = QStringLiteral("dd") + d + QStringLiteral("MM") + d + QStringLiteral("yyyy hh") + t +
                           QStringLiteral("mm") + t + QStringLiteral("ss ap");
    // The separators come from the user's locale, but the text is rendered by the C locale, so
    // "ap" always gives a lowercase "am" or "pm" and the digits stay in their fixed form.
    return QLocale::c().toString(when, format);
}

QString ShortDateText(const QDate& date)
{
    const QLocale user;
    QString format = user.dateFormat(QLocale::ShortFormat);
    // A form that already has "yyyy" is left alone, because replacing "yy" inside it would give
    // eight y's.
    if (!format.contains(QStringLiteral("yyyy"))) format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return user.toString(date, format).trimmed();
}

QString ErrorRecord(const QDateTime& when, long Number, const QString& Source,
                    const QString& Screen, const QString& Description)
{
    const AppProfile& p = profile();
    // The seven lines always appear in this order with their labels, even when a field is empty.
    const QStringList lines = {
        QStringLiteral("Date: ") + ErrorRecordDate(when),
        QStringLiteral("Number: ") + QString::number(Number),
        QStringLiteral("Source: ") + Source,
        QStringLiteral("Screen: ") + Screen,
        QStringLiteral("Description: ") + Description,
        QStringLiteral("Application: ") + p.appTitle,
        QStringLiteral("Version: ") + versionText(p),
    };
    return lines.join(QStringLiteral("\r\n"));
}

namespace {

void appendRecord(const QString& record)
{
    const QByteArray dashes = TextFile::line(QStringLiteral("----------"));
    // TextFile::line adds each line end. A dash line goes above and below the record, then an
    // empty line, all in one append call.
    TextFile::append(ErrorLogPath(), dashes + TextFile::line(record) + dashes + TextFile::line(QString()));
}

} // namespace

void AppendErrorRecord(long Number, const QString& Source, const QString& Screen, const QString& Description)
{
    // Unlike SimpleErrorHandler, this lets the AppError from a failed append reach the caller.
    appendRecord(ErrorRecord(orbisk::clock().now(), Number, Source, Screen, Description));
}

void SimpleErrorHandler(long Number, const QString& Source, const QString& Screen,
                        const QString& Description)
{
    const QString title = profile().productTitle;
    // The record is built once, before anything is written, so the box shows exactly the text the
    // log received, timestamp included.
    const QString record = ErrorRecord(orbisk::clock().now(), Number, Source, Screen, Description);
    // Held until the function returns, this scope covers every exit: the early return after a
    // failed write, a Retry, and the Cancel path through EndProgram.
    HandlerRun::ErrorBoxScope waitingHere;

    try {
        appendRecord(record);
    } catch (const AppError&) {
        MsgBox(QStringLiteral("The SimpleErrorHandler sub routine has errored!"),
               MsgBoxButtons::OKOnly, title);
        return;
    }

    const QString crlf = QStringLiteral("\r\n");
    const QString box = QStringLiteral("The error shown below has occurred!") + crlf +
                        QStringLiteral("The data being generated at this time may have been corrupted.") + crlf +
                        QStringLiteral("Please correct the error or contact Talvane for customer support.") + crlf +
                        crlf + record + crlf + crlf +
                        QStringLiteral("RETRY will allow application to continue.") + crlf +
                        QStringLiteral("CANCEL will terminate application.") + crlf;
    // Any result other than Cancel returns to the caller, which then ends its failing procedure.
    if (MsgBox(box, MsgBoxButtons::RetryCancel, title, MsgBoxIcon::None, 1) != MsgBoxResult::Cancel)
        return;
    MsgBox(QStringLiteral("Application will terminate; correct error cause and run application again!"),
           MsgBoxButtons::OKOnly, title);
    EndProgram();
}

void SimpleErrorHandler(const AppError& error, const QString& Source, const QString& Screen)
{
    // Forwards the error's own number and description, so both overloads write the same record.
    SimpleErrorHandler(error.number(), Source, Screen, error.description());
}

void GetAppVersion()
{
    // Stored once in the shared state, so later readers take the text from there instead of the
    // profile.
    shared().AppVersion = versionText(profile());
}

double ElapsedSeconds(qint64 startCount)
{
    const qint64 now = orbisk::clock().counterNow();
    const qint64 frequency = shared().CounterFrequency;
    // Checked before dividing, because a zero frequency would give infinity or NaN instead of an
    // error.
    if (frequency == 0) throw AppError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    // With a frequency of 1000000, a difference of 2345678 counts gives 2.345678 seconds, rounded
    // to 2.35.
    return NumberText::RoundHalfEven(double(now - startCount) / double(frequency), 2);
}

void TestForFileFolders()
{
    try {
        // Both folders are handled inside one try, so the first failure skips the rest: a file
        // named like the data folder stops the logs folder from being made.
        for (const char* name : {DataFilesFolder, LogsFolder}) {
            // stat and mkdir take the local 8-bit file name, hence encodeName.
            const QByteArray path = QFile::encodeName(programPath(QLatin1String(name)));
            struct stat st;
            if (::stat(path.constData(), &st) == 0) {
                // An existing directory needs nothing. Anything else with that name is reported as
                // FileAlreadyExists and left in place.
                if (S_ISDIR(st.st_mode)) continue;
                throw AppError(ErrorNumber::FileAlreadyExists, QStringLiteral("File already exists"));
            }
            // mkdir creates one level only, and fromErrno turns the system's reason into the
            // AppError that gets logged.
            if (::mkdir(path.constData(), 0777) != 0) throw AppError::fromErrno(errno);
        }
    } catch (const AppError& e) {
        // The failure is handled here, so no exception leaves this function.
        SimpleErrorHandler(e, QStringLiteral("TestForFileFolders"), QStringLiteral("General"));
    }
}

} // namespace General

namespace Screen {

namespace {
bool isBox(const QWidget* w)
{
    // Message boxes and file dialogs are the only windows skipped; any other dialog counts as a
    // form.
    return qobject_cast<const QMessageBox*>(w) || qobject_cast<const QFileDialog*>(w);
}

// Past boxes and file dialogs to the window they belong to.
QWidget* formBelow(QWidget* w)
{
    while (w && isBox(w)) w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    // Each step moves to the top-level window of the box's parent, so a box over a box is passed
    // through as well. A box with no parent yields nullptr.
    return w;
}
} // namespace

QString ActiveFormCaption()
{
    // Without an application object there are no windows to ask, so the caption is empty.
    if (!qApp) return QString();
    // A modal window wins over the active window; a message box over a form gives that form's
    // caption.
    QWidget* w = formBelow(QApplication::activeModalWidget());
    if (!w) w = formBelow(QApplication::activeWindow());
    MDIForm1* frame = MDIForm1::instance();
    // When the frame itself is found, or nothing is active, the frame's active child supplies the
    // caption. With no active child, the frame's own caption is used.
    if (frame && (!w || w == frame)) {
        if (QWidget* child = frame->activeForm()) return child->windowTitle();
        w = frame;
    }
    return w ? w->windowTitle() : QString();
}

} // namespace Screen
