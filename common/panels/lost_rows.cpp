/*
 * Counts a window's rows that could not be written and shows the count on a warning label. lost()
 * raises the count and shows the label; written() and reset() zero it and hide the label. Only the
 * first loss of a run goes to the error handler. begunAgain() queues its message box rather than
 * opening it in the caller.
 */
#include "common/panels/lost_rows.h"

#include "common/shell/general.h"
#include "common/panels/warning_label.h"
#include "platform/qt/app_error.h"
#include "platform/qt/seam.h"

#include <QLabel>
#include <QTimer>

namespace orbisk::panels {

LostRows::LostRows(QWidget* window) : label_(makeWarningLabel(window))
{
    label_->setObjectName(QStringLiteral("lblLostRows"));
    label_->clear();
}

void LostRows::written()
{
    // With no loss counted the label is already hidden, so there is nothing to change.
    if (count_ == 0) return;
    count_ = 0;
    label_->hide();
}

void LostRows::lost(const AppError& error, const QString& source)
{
    ++count_;
    label_->setText(count_ == 1 ? QStringLiteral("1 row not saved to the data file")
                                : QStringLiteral("%1 rows not saved to the data file").arg(count_));
    label_->show();
    // Only the first loss since the count last ended is reported; losses two and three only update
    // the label's text.
    if (count_ == 1) General::SimpleErrorHandler(error, source, QStringLiteral("General"));
}

void LostRows::begunAgain(const QString& path)
{
    // Not from inside the receive step: the sensor's next replies are taken
    // while the user reads it.
    QTimer::singleShot(0, label_, [path] {
        MsgBox(QStringLiteral("The data file %1 was gone: a new file of that name was begun, header first, "
                              "and saving goes on.")
                   .arg(path),
               MsgBoxButtons::OKOnly, QString(), MsgBoxIcon::Information);
    });
}

void LostRows::reset()
{
    count_ = 0;
    label_->hide();
}

} // namespace orbisk::panels
