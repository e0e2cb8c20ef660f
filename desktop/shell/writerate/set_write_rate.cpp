/*
 * A modal dialog that edits the shared WriteIntervalTicks, the sampling interval in timer ticks,
 * shown as a rate in samples per second. The constructor builds and connects the controls, then
 * loads the current value. OK converts the rate back into ticks and stores it; Cancel leaves the
 * shared state unchanged. A tick count of 0 means the unrestricted maximum and is shown by the
 * checked box.
 */
#include "set_write_rate.h"

#include "cwnumedit.h"
#include "shared_state.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using orbisk::shared;

SetWriteRate::SetWriteRate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetWriteRate"));
    setWindowTitle(QStringLiteral("Set Data Acquisition Sampling Rate"));

    Frame1 = new QGroupBox(QStringLiteral("Select"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    chkUnrestricted = new QCheckBox(QStringLiteral("Maximum (default)"), Frame1);
    chkUnrestricted->setObjectName(QStringLiteral("chkUnrestricted"));
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(chkUnrestricted);

    NumEditRate = new CWNumEdit(this);
    NumEditRate->setObjectName(QStringLiteral("NumEditRate"));
    // Allowed rates run from 0.01 to 157 samples per second; 10 stays shown until Form_Load
    // replaces it.
    NumEditRate->setRange(0.01, 157);
    NumEditRate->setIncrement(1);
    NumEditRate->setValue(10);
    Label1 = new QLabel(QStringLiteral("Samples per Second"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(NumEditRate);
    rateRow->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(rateRow);
    layout->addLayout(buttons);

    // The box's reaction also runs when the program sets it.
    connect(chkUnrestricted, &QCheckBox::toggled, this, &SetWriteRate::chkUnrestricted_Click);
    connect(cmdOK, &QPushButton::clicked, this, &SetWriteRate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SetWriteRate::cmdCancel_Click);

    // This runs after the connections are made, so checking the box here also disables the rate
    // edit.
    Form_Load();
}

void SetWriteRate::showModal(QWidget* parent)
{
    // exec blocks until OK or Cancel; the dialog lives on the stack and is destroyed on return.
    SetWriteRate dialog(parent);
    dialog.exec();
}

void SetWriteRate::Form_Load()
{
    const double ticks = shared().WriteIntervalTicks;
    if (ticks == 0) {
        chkUnrestricted->setChecked(true);
    } else if (ticks > 0) {
        chkUnrestricted->setChecked(false);
        // The interval in ms is ticks times TickMs, and the rate is 1000 divided by that. Negative
        // tick counts leave the box unchecked and the rate at 10.
        NumEditRate->setValue(1000 / ticks / TickMs);
    }
}

void SetWriteRate::chkUnrestricted_Click()
{
    if (chkUnrestricted->isChecked()) {
        NumEditRate->setValue(0);
        NumEditRate->setEnabled(false);
    } else {
        NumEditRate->setEnabled(true);
    }
}

void SetWriteRate::cmdOK_Click()
{
    const double rate = NumEditRate->Value();
    // A rate of 0 or less, as the checked box leaves it, also stores 0; otherwise this is the
    // inverse of Form_Load, so 10 per second stores 100 ms divided by TickMs.
    if (chkUnrestricted->isChecked() || rate <= 0)
        shared().WriteIntervalTicks = 0;
    else
        shared().WriteIntervalTicks = (1000 / rate) / TickMs;
    accept();
}

void SetWriteRate::cmdCancel_Click()
{
    reject();
}
