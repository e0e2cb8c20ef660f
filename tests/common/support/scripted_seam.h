#pragma once

#include "platform/qt/seam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace orbtest {

// A box as the program showed it.
struct ShownBox {
    QString prompt;
    QString title;
    orbisk::MsgBoxButtons buttons = orbisk::MsgBoxButtons::OKOnly;
    orbisk::MsgBoxIcon icon = orbisk::MsgBoxIcon::None;
    int defaultButton = 1;
};

// The seam of a test: records every box, save dialog, opened document and
// "end now", and answers from queues. Installs itself for its lifetime, puts
// the seam before it back when it goes, and forgets an earlier EndProgram on
// the way in and out.
//
//     orbtest::ScriptedSeam seam;
//     seam.answer(orbisk::MsgBoxResult::Cancel);   // the next box answers Cancel
//     ... run the handler ...
//     EXPECT_EQ(seam.prompts(), QStringList{...});
//     EXPECT_TRUE(seam.endRequested());
class ScriptedSeam : public orbisk::Seam {
public:
    ScriptedSeam();
    ~ScriptedSeam() override;
    ScriptedSeam(const ScriptedSeam&) = delete;
    ScriptedSeam& operator=(const ScriptedSeam&) = delete;

    // The answer of the next box not yet answered. A box with no answer
    // queued takes its default button (as a user pressing Enter).
    void answer(orbisk::MsgBoxResult r) { answers_ << r; }
    // The path the next save dialog returns; empty = Cancel. With none
    // queued, the dialog is cancelled.
    void saveAs(const QString& path) { saveAnswers_ << path; }

    // Keeps every box "open" for this many milliseconds, running the event
    // loop meanwhile, as a real modal box does while the user reads it:
    // timers and serial events are handled under it.
    int holdBoxesMs = 0;
    // Shows each box as a real modal window over its owner: the box takes
    // the activation, closes, and the window it came from gets it back from
    // the event loop afterwards, as a window manager hands it back.
    bool realBoxes = false;
    // Called while a box is open (after the hold), before its answer.
    std::function<void(const ShownBox&)> whileBoxOpen;

    const QList<ShownBox>& boxes() const { return boxes_; }
    QStringList prompts() const;
    // Boxes open right now (nested boxes count more than one).
    int openBoxes() const { return openBoxes_; }
    // The most boxes that were open at the same time.
    int mostOpenBoxes() const { return mostOpen_; }
    const QList<orbisk::SaveDialogRequest>& saveDialogs() const { return saveDialogs_; }
    const QStringList& openedDocuments() const { return opened_; }
    int endRequests() const { return endRequests_; }
    bool endRequested() const { return endRequests_ > 0; }
    // Forgets what was recorded and queued.
    void clear();

    orbisk::MsgBoxResult messageBox(QWidget* owner, const orbisk::MsgBoxRequest& request) override;
    QString saveFileName(QWidget* owner, const orbisk::SaveDialogRequest& request) override;
    // No program shows documents: each opening fails at once.
    bool noDocumentViewer = false;
    // Documents go to the real desktop (QtSeam), failures and all.
    bool realDocuments = false;
    void openDocument(QWidget* owner, const QString& path, const std::function<void()>& failed) override;
    void endProgram() override;

private:
    orbisk::Seam* previous_;
    QList<orbisk::MsgBoxResult> answers_;
    QStringList saveAnswers_;
    QList<ShownBox> boxes_;
    QList<orbisk::SaveDialogRequest> saveDialogs_;
    QStringList opened_;
    int endRequests_ = 0;
    int openBoxes_ = 0;
    int mostOpen_ = 0;
};

} // namespace orbtest
