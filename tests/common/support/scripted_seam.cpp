/*
 * ScriptedSeam replaces the global seam for its lifetime. It records boxes, save dialogs, opened
 * documents and end requests, and answers boxes and save dialogs from first-in-first-out queues. A
 * box may also show a real modal dialog, hold the event loop, or call back, while its nesting
 * depth is counted.
 */
#include "tests/common/support/scripted_seam.h"

#include "tests/common/support/desktop_env.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace orbtest {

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
    // The peak restarts from the boxes open now, so clear() called inside a box keeps the current
    // depth as the floor.
    mostOpen_ = openBoxes_;
}

namespace {

void showRealBox(QWidget* owner)
{
    QPointer<QWidget> before = QApplication::activeWindow();
    QDialog box(owner);
    box.setObjectName(QStringLiteral("ScriptedBox"));
    box.setModal(true);
    // The accept is queued for 0 ms so it runs inside exec() once the box is up; the box takes the
    // activation first, as a real one would.
    QTimer::singleShot(0, &box, [&box] {
        QApplication::setActiveWindow(&box);
        box.accept();
    });
    box.exec();
    // The activation goes back on a later event loop pass, not at once. QPointer yields null if
    // that window was deleted meanwhile.
    QTimer::singleShot(0, [before] {
        if (before) QApplication::setActiveWindow(before);
    });
}

} // namespace

orbisk::MsgBoxResult ScriptedSeam::messageBox(QWidget* owner, const orbisk::MsgBoxRequest& request)
{
    ShownBox box{request.prompt, request.title, request.buttons, request.icon, request.defaultButton};
    boxes_ << box;
    // The count goes up before the hold and the callback, so a box raised from them is counted at
    // depth 2.
    ++openBoxes_;
    mostOpen_ = qMax(mostOpen_, openBoxes_);
    if (realBoxes) showRealBox(owner);
    if (holdBoxesMs > 0) runEventLoop(holdBoxesMs);
    if (whileBoxOpen) whileBoxOpen(box);
    --openBoxes_;

    const QList<orbisk::MsgBoxResult> buttons = orbisk::buttonsOf(request.buttons);
    // A queued answer wins. Otherwise the default button is clamped into range: 0 becomes the
    // first button, and 5 with three buttons becomes the third.
    if (!answers_.isEmpty()) return answers_.takeFirst();
    return buttons.value(qBound(1, request.defaultButton, int(buttons.size())) - 1);
}

QString ScriptedSeam::saveFileName(QWidget*, const orbisk::SaveDialogRequest& request)
{
    saveDialogs_ << request;
    // An empty queue gives an empty path, which the caller reads as Cancel.
    return saveAnswers_.isEmpty() ? QString() : saveAnswers_.takeFirst();
}

void ScriptedSeam::openDocument(QWidget* owner, const QString& path, const std::function<void()>& failed)
{
    opened_ << path;
    if (realDocuments) {
        orbisk::QtSeam().openDocument(owner, path, failed);
        return;
    }
    // The document is recorded either way; failed() runs at once only when no viewer is simulated.
    if (noDocumentViewer) failed();
}

void ScriptedSeam::endProgram()
{
    ++endRequests_;
}

} // namespace orbtest
