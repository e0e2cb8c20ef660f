/*
 * Installs itself as the program's seam for the object's lifetime and records every message box,
 * save dialog, opened document and end request for the test to inspect. Queued answers are taken
 * first-in-first-out. With none left, a message box returns its default button and a save dialog
 * returns an empty string. Construction and destruction both reset the program-ended flag, so one
 * test's end request never shows in the next.
 */
#include "tests/desktop/support/scripted_seam.h"

#include "tests/desktop/support/desktop_env.h"

namespace orbtest {

// The seam in place beforehand is kept so the destructor can restore it.
ScriptedSeam::ScriptedSeam() : previous_(&orbisk::seam())
{
    orbisk::setSeam(this);
    orbisk::resetProgramEnded();
}

ScriptedSeam::~ScriptedSeam()
{
    orbisk::setSeam(previous_);
    orbisk::resetProgramEnded();
}

QStringList ScriptedSeam::prompts() const
{
    QStringList out;
    for (const ShownBox& b : boxes_) out << b.prompt;
    return out;
}

void ScriptedSeam::clear()
{
    answers_.clear();
    saveAnswers_.clear();
    boxes_.clear();
    saveDialogs_.clear();
    opened_.clear();
    endRequests_ = 0;
    // mostOpen_ restarts from the boxes still open, not zero, so a clear made while a box is shown
    // still counts that box.
    mostOpen_ = openBoxes_;
}

orbisk::MsgBoxResult ScriptedSeam::messageBox(QWidget*, const orbisk::MsgBoxRequest& request)
{
    ShownBox box{request.prompt, request.title, request.buttons, request.icon, request.defaultButton};
    boxes_ << box;
    ++openBoxes_;
    mostOpen_ = qMax(mostOpen_, openBoxes_);
    // The event loop runs while the box is counted as open, so timers and port events fire during
    // it.
    if (holdBoxesMs > 0) runEventLoop(holdBoxesMs);
    if (whileBoxOpen) whileBoxOpen(box);
    --openBoxes_;

    const QList<orbisk::MsgBoxResult> buttons = orbisk::buttonsOf(request.buttons);
    if (!answers_.isEmpty()) return answers_.takeFirst();
    // defaultButton is 1-based and clamped into range: with three buttons, 5 yields the third and
    // 0 the first.
    return buttons.value(qBound(1, request.defaultButton, int(buttons.size())) - 1);
}

QString ScriptedSeam::saveFileName(QWidget*, const orbisk::SaveDialogRequest& request)
{
    saveDialogs_ << request;
    return saveAnswers_.isEmpty() ? QString() : saveAnswers_.takeFirst();
}

void ScriptedSeam::openDocument(QWidget*, const QString& path)
{
    opened_ << path;
}

void ScriptedSeam::endProgram()
{
    ++endRequests_;
}

} // namespace orbtest
