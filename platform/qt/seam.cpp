/*
 * Routes message boxes, save dialogs, document opening and program end through a replaceable Seam,
 * defaulting to the Qt-backed QtSeam. File-scope state holds the current seam, the default box
 * title, the end flag and a count of boxes open. MsgBox fills a request, falls back to the default
 * title, counts the box with BoxShown for as long as it is shown, and asks the current seam, with
 * the active modal widget or window as owner. QtSeam maps the control's button sets and icons to
 * QMessageBox, converts pipe-separated filters for QFileDialog, and runs xdg-open itself to learn
 * whether opening failed.
 */
#include "platform/qt/seam.h"

#include "platform/qt/window_focus.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace orbisk {

namespace {

// Never null: setSeam falls back to it, so seam() can always dereference.
QtSeam qtSeam;
Seam* current = &qtSeam;
QString boxTitle;
// Set by EndProgram; only resetProgramEnded clears it.
bool ended = false;
int openBoxes = 0;

QMessageBox::StandardButton standardButton(MsgBoxResult r)
{
    switch (r) {
    case MsgBoxResult::OK: return QMessageBox::Ok;
    case MsgBoxResult::Cancel: return QMessageBox::Cancel;
    case MsgBoxResult::Abort: return QMessageBox::Abort;
    case MsgBoxResult::Retry: return QMessageBox::Retry;
    case MsgBoxResult::Ignore: return QMessageBox::Ignore;
    case MsgBoxResult::Yes: return QMessageBox::Yes;
    case MsgBoxResult::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(MsgBoxIcon icon)
{
    switch (icon) {
    case MsgBoxIcon::None: return QMessageBox::NoIcon;
    case MsgBoxIcon::Critical: return QMessageBox::Critical;
    case MsgBoxIcon::Question: return QMessageBox::Question;
    case MsgBoxIcon::Exclamation: return QMessageBox::Warning;
    case MsgBoxIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// "CSV Files (*.csv)" + "*.csv" -> "CSV Files (*.csv)"; "*.*" means every file.
QStringList qtFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts come in description, pattern pairs; a trailing odd part is dropped. "Text|*.txt;*.log"
    // gives "Text (*.txt *.log)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const int paren = desc.indexOf(QLatin1Char('('));
        // A description that already lists its patterns loses them, so they are not shown twice.
        if (paren >= 0) desc = desc.left(paren).trimmed();
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        out << desc + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out;
}

} // namespace

QString filterSuffix(const QString& nameFilter)
{
    // Only the first pattern counts: "CSV (*.csv *.txt)" yields "csv"; "All (*)" and "Files
    // (*.c*)" yield an empty suffix.
    const int open = nameFilter.indexOf(QLatin1Char('('));
    const int close = nameFilter.lastIndexOf(QLatin1Char(')'));
    // Without parentheses the whole text is read as patterns.
    const QString patterns = open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
    const QString first = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    if (!first.startsWith(QStringLiteral("*."))) return QString();
    const QString suffix = first.mid(2);
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?'))) return QString();
    return suffix;
}

// Buttons come in display order; with no Cancel, the last one is what an Escape close returns.
QList<MsgBoxResult> buttonsOf(MsgBoxButtons buttons)
{
    using R = MsgBoxResult;
    switch (buttons) {
    case MsgBoxButtons::OKOnly: return {R::OK};
    case MsgBoxButtons::OKCancel: return {R::OK, R::Cancel};
    case MsgBoxButtons::AbortRetryIgnore: return {R::Abort, R::Retry, R::Ignore};
    case MsgBoxButtons::YesNoCancel: return {R::Yes, R::No, R::Cancel};
    case MsgBoxButtons::YesNo: return {R::Yes, R::No};
    case MsgBoxButtons::RetryCancel: return {R::Retry, R::Cancel};
    }
    return {R::OK};
}

Seam& seam()
{
    return *current;
}

void setSeam(Seam* s)
{
    // Null restores the Qt seam.
    current = s ? s : &qtSeam;
}

void setDefaultBoxTitle(const QString& title)
{
    boxTitle = title;
}

QString defaultBoxTitle()
{
    return boxTitle;
}

QWidget* boxOwner()
{
    // No application object means no owner; otherwise a modal widget is preferred over the active
    // window.
    if (!qApp) return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

BoxShown::BoxShown()
{
    ++openBoxes;
}

BoxShown::~BoxShown()
{
    // Decremented before closed is emitted, so listeners see the count without this box.
    --openBoxes;
    emit BoxEvents::instance().closed();
}

int boxesOpen()
{
    return openBoxes;
}

BoxEvents& BoxEvents::instance()
{
    static BoxEvents events;
    return events;
}

MsgBoxResult MsgBox(const QString& prompt, MsgBoxButtons buttons, const QString& title,
                    MsgBoxIcon icon, int defaultButton)
{
    MsgBoxRequest req;
    req.prompt = prompt;
    // An empty title takes the one set by setDefaultBoxTitle.
    req.title = title.isEmpty() ? boxTitle : title;
    req.buttons = buttons;
    req.icon = icon;
    req.defaultButton = defaultButton;
    ActiveChildKeeper keep;
    // Counts the box until the seam returns, also when it throws.
    BoxShown shown;
    return seam().messageBox(boxOwner(), req);
}

void OpenDocument(QWidget* owner, const QString& path, const std::function<void()>& failed)
{
    // An empty callback becomes a no-op, so a seam may call it unconditionally.
    seam().openDocument(owner, path, failed ? failed : [] {});
}

void EndProgram()
{
    // Set first: QtSeam's endProgram does not return.
    ended = true;
    seam().endProgram();
}

bool programEnded()
{
    return ended;
}

void resetProgramEnded()
{
    ended = false;
}

MsgBoxResult QtSeam::messageBox(QWidget* owner, const MsgBoxRequest& request)
{
    QMessageBox box(standardIcon(request.icon), request.title, request.prompt, QMessageBox::NoButton,
                    owner);
    const QList<MsgBoxResult> order = buttonsOf(request.buttons);
    QList<QPushButton*> pushButtons;
    for (MsgBoxResult r : order) pushButtons << box.addButton(standardButton(r));
    // defaultButton is one-based and clamped: 3 with YesNo picks No, 0 picks Yes.
    const int def = qBound(1, request.defaultButton, int(order.size())) - 1;
    box.setDefaultButton(pushButtons[def]);
    box.exec();
    // indexOf gives -1 when no button was clicked.
    const int chosen = pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    if (chosen >= 0) return order[chosen];
    // Closed without a button (Escape): the Cancel button when there is one.
    return order.contains(MsgBoxResult::Cancel) ? MsgBoxResult::Cancel : order.back();
}

QString QtSeam::saveFileName(QWidget* owner, const SaveDialogRequest& request)
{
    QFileDialog dialog(owner, request.title, request.initDir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = qtFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is one-based and clamped to the filters present.
        const int index = qBound(1, request.filterIndex, int(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    // A name typed without an extension takes that of the chosen file type
    // (CSV Files: ".csv"), before the dialog asks about replacing a file.
    dialog.setDefaultSuffix(filterSuffix(dialog.selectedNameFilter()));
    // Switching the file type in the dialog switches the suffix with it.
    QObject::connect(&dialog, &QFileDialog::filterSelected,
                     [&dialog](const QString& f) { dialog.setDefaultSuffix(filterSuffix(f)); });
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    // Cancel returns an empty name.
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void QtSeam::openDocument(QWidget*, const QString& path, const std::function<void()>& failed)
{
    // QDesktopServices starts xdg-open and forgets it, so a desktop with no
    // program for the file says so on stderr only. Run it here and hear how
    // it ended. Without it, QDesktopServices knows what else there is.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Without xdg-open the only failure heard is openUrl's refusal.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) failed();
        return;
    }
    // No parent: the viewer xdg-open may wait for must outlive the window.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Only a failed start is handled here; a started process is judged by finished, which then
    // deletes it.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        failed();
        process->deleteLater();
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         // A crash or a nonzero exit code counts as a failure.
                         if (status != QProcess::NormalExit || code != 0) failed();
                         process->deleteLater();
                     });
    process->start(opener, {path});
}

void QtSeam::endProgram()
{
    // At once: no further handler, no window asked; ports and files close
    // with the process.
    std::fflush(nullptr);
    // _Exit runs no destructors or atexit handlers and flushes no streams, hence the fflush of all
    // C streams before it.
    std::_Exit(0);
}

} // namespace orbisk
