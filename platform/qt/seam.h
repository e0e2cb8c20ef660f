#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// The one way out of the program to the user and the desktop: message boxes,
// the save-file dialog, opening a document through the shell, and ending the
// program. Code calls MsgBox(), the CommonDialog control, OpenDocument() and
// EndProgram(); the real seam shows Qt dialogs, a test installs a scripted
// seam that records what was shown and answers from a queue.
//
// A real box runs a nested event loop (QMessageBox::exec): timer ticks and
// serial events keep being handled under it, as the windows expect.
namespace orbisk {

enum class MsgBoxButtons { OKOnly, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgBoxIcon { None, Critical, Question, Exclamation, Information };
// The answer; the values are the classic ones (OK 1, Cancel 2, ...).
enum class MsgBoxResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MsgBoxRequest {
    QString prompt;   // the text, lines separated by "\r\n" or "\n"
    QString title;
    MsgBoxButtons buttons = MsgBoxButtons::OKOnly;
    MsgBoxIcon icon = MsgBoxIcon::None;
    int defaultButton = 1;   // 1, 2 or 3: which button (left to right) is the default
};

// The buttons of a box, left to right; the first is the default unless
// defaultButton says otherwise.
QList<MsgBoxResult> buttonsOf(MsgBoxButtons buttons);

struct SaveDialogRequest {
    QString title;
    QString initDir;         // starting folder
    QString filter;          // "Text Files (*.txt)|*.txt|CSV Files (*.csv)|*.csv": description|pattern pairs
    int filterIndex = 1;     // 1-based: the pair preselected
    QString fileName;        // starting file name
    bool overwritePrompt = false;  // ask before an existing file is replaced
};

class Seam {
public:
    virtual ~Seam() = default;
    // Shows a modal box and returns the button chosen.
    virtual MsgBoxResult messageBox(QWidget* owner, const MsgBoxRequest& request) = 0;
    // Shows the save dialog; the full path chosen, or the empty text on cancel.
    virtual QString saveFileName(QWidget* owner, const SaveDialogRequest& request) = 0;
    // Asks the desktop to open a document with its associated program
    // ("Open"). `failed` runs when nothing shows it: no program for it, or the
    // desktop's opener gave up (then from the event loop, some moments later).
    virtual void openDocument(QWidget* owner, const QString& path, const std::function<void()>& failed) = 0;
    // Ends the program at once. The real seam does not return; a test seam
    // records it and returns, and the caller then returns normally.
    virtual void endProgram() = 0;
};

// The extension a save dialog adds to a name typed without one while the
// file type nameFilter is chosen: "CSV Files (*.csv)" gives "csv"; a type of
// every file ("*", "*.*") gives "".
QString filterSuffix(const QString& nameFilter);

// The seam in use (the Qt one unless a test installed another).
Seam& seam();
// Installs a seam (not owned); nullptr puts the Qt seam back.
void setSeam(Seam* s);

// The title a box gets when the caller gives none: the product name of the
// running program ("Orbisk", or "Orbisk RS-485 Network"), set at start-up.
void setDefaultBoxTitle(const QString& title);
QString defaultBoxTitle();

// A message box owned by the active window. An empty title gives the default
// box title.
MsgBoxResult MsgBox(const QString& prompt, MsgBoxButtons buttons = MsgBoxButtons::OKOnly,
                    const QString& title = QString(), MsgBoxIcon icon = MsgBoxIcon::None,
                    int defaultButton = 1);

// Opens a document through the shell; `failed` runs when nothing shows it.
void OpenDocument(QWidget* owner, const QString& path, const std::function<void()>& failed = {});

// Ends the program at once: no further handler runs. Under a test seam the
// call returns, and from then on programEnded() is true and every guarded
// handler (HandlerRun, Timer, MSComm's OnComm) is skipped.
void EndProgram();
bool programEnded();
// For tests: forget an earlier EndProgram().
void resetProgramEnded();

// The window that owns a box shown now: the active modal dialog, else the
// active window, else none.
QWidget* boxOwner();

// A box or save dialog of the seam is open while one of these lives. The
// time a user spends reading a box is not the sensor's silence: the
// sampling watchdogs wait while one is open, whichever window showed it,
// and count a silence from its close.
class BoxShown {
public:
    BoxShown();
    ~BoxShown();
    BoxShown(const BoxShown&) = delete;
    BoxShown& operator=(const BoxShown&) = delete;
};
// Boxes and save dialogs open now (a box shown under another counts twice).
int boxesOpen();
// Raises closed() as each box or save dialog of the seam closes.
class BoxEvents : public QObject {
    Q_OBJECT
public:
    static BoxEvents& instance();
signals:
    void closed();
};

// The seam of the real program: Qt boxes and dialogs, QDesktopServices, _Exit.
class QtSeam : public Seam {
public:
    MsgBoxResult messageBox(QWidget* owner, const MsgBoxRequest& request) override;
    QString saveFileName(QWidget* owner, const SaveDialogRequest& request) override;
    void openDocument(QWidget* owner, const QString& path, const std::function<void()>& failed) override;
    void endProgram() override;
};

} // namespace orbisk
