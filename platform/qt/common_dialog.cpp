/*
 * Packs the dialog's properties into a SaveDialogRequest, asks the seam for a file name with the
 * owner's top-level window as parent, and stores the answer.
 */
#include "platform/qt/common_dialog.h"

#include "platform/qt/app_error.h"
#include "platform/qt/seam.h"
#include "platform/qt/window_focus.h"

#include <QWidget>

CommonDialog::CommonDialog(QWidget* owner) : QObject(owner), owner_(owner)
{
}

void CommonDialog::ShowSave()
{
    orbisk::SaveDialogRequest req;
    // An empty title gives "Save As".
    req.title = title_.isEmpty() ? QStringLiteral("Save As") : title_;
    req.initDir = initDir_;
    req.filter = filter_;
    req.filterIndex = filterIndex_;
    req.fileName = fileName_;
    // Only the overwrite-prompt bit of Flags is passed on; other bits have no effect here.
    req.overwritePrompt = (flags_ & cdlOFNOverwritePrompt) != 0;
    orbisk::ActiveChildKeeper keep;
    QString chosen;
    {
        orbisk::BoxShown shown;
        chosen = orbisk::seam().saveFileName(owner_ ? owner_->window() : nullptr, req);
    }
    // FileName takes the answer even when it is empty, before the cancel error is thrown.
    fileName_ = chosen;
    if (chosen.isEmpty() && cancelError_)
        throw orbisk::AppError(orbisk::ErrorNumber::CancelSelected, QStringLiteral("Cancel was selected."));
}
