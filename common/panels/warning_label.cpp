#include "common/panels/warning_label.h"

#include <QLabel>

namespace orbisk::panels {

QLabel* makeWarningLabel(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("Comm failure: attempting re-sample"), parent);
    label->setObjectName(QStringLiteral("lblWarning"));
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
    // The label comes and goes with the line's state; the window must not jump.
    QSizePolicy keepRoom = label->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    label->setSizePolicy(keepRoom);
    label->hide();
    return label;
}

} // namespace orbisk::panels
