/*
 * Builds the tare run's Progress window: a top-level window (Qt::Window) under the given parent,
 * holding a captioned group box with a text-less bar whose range is 0 to 11.
 */
#include "orbdesk/shell/tare/progress.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orbdesk {

Progress::Progress(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress"));

    fraPB = new QGroupBox(QStringLiteral("Keep Orbisk Stationary!"), this);
    fraPB->setObjectName(QStringLiteral("fraPB"));
    PBar = new QProgressBar(fraPB);
    PBar->setObjectName(QStringLiteral("PBar"));
    // TareRuns steps this bar from 0 through 9 and wraps back to 1.
    PBar->setRange(0, 11);
    PBar->setValue(0);
    PBar->setTextVisible(false);

    auto* inner = new QVBoxLayout(fraPB);
    inner->addWidget(PBar);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(fraPB);
    setMinimumWidth(320);
}

} // namespace orbdesk
