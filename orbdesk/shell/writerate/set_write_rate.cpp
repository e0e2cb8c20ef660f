/*
 * Edits the shared WriteIntervalTicks as a rate in samples per second. Form_Load turns ticks into
 * the rate as 1000 / ticks / TickMs, and OK turns the rate back into ticks the same way. The
 * checkbox stands for ticks = 0, the unrestricted rate. Cancel leaves the shared value as it was.
 */
#include "orbdesk/shell/writerate/set_write_rate.h"

#include "platform/controls/cwnumedit.h"
#include "common/shell/form_parts.h"
#include "common/shell/shared_state.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbdesk {

using FormParts::named;
using orbisk::shared;

SetWriteRate::SetWriteRate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetWriteRate"));
    setWindowTitle(QStringLiteral("Set Data Acquisition Sampling Rate"));

    Frame1 = named(new QGroupBox(QStringLiteral("Select"), this), "Frame1");
    chkUnrestricted = named(new QCheckBox(QStringLiteral("Maximum (default)"), Frame1), "chkUnrestricted");
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(chkUnrestricted);

    NumEditRate = named(new CWNumEdit(this), "NumEditRate");
    // The edit accepts 0.01 to 157 samples per second in steps of 1. The 10 set here is what stays
    // shown when the stored ticks are negative.
    NumEditRate->setRange(0.01, 157);
    NumEditRate->setIncrement(1);
    NumEditRate->setValue(10);
    Label1 = named(new QLabel(QStringLiteral("Samples per Second"), this), "Label1");

    cmdOK = FormParts::button(this, "cmdOK", "OK");
    cmdOK->setDefault(true);
    cmdCancel = FormParts::button(this, "cmdCancel", "Cancel");

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(NumEditRate);
    rateRow->addWidget(Label1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(rateRow);
    layout->addLayout(FormParts::buttonRow({cmdOK, cmdCancel}));

    // The box's reaction also runs when the program sets it.
    connect(chkUnrestricted, &QCheckBox::toggled, this, &SetWriteRate::chkUnrestricted_Click);
    connect(cmdOK, &QPushButton::clicked, this, &SetWriteRate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SetWriteRate::cmdCancel_Click);

    // Run after the connect calls, so setChecked(true) toggles the box and chkUnrestricted_Click
    // disables the edit. From the unchecked start, setChecked(false) emits nothing, and the edit
    // stays enabled.
    Form_Load();
}

void SetWriteRate::showModal(QWidget* parent)
{
    // The dialog lives on the stack and exec blocks until OK or Cancel; the result code is not
    // used.
    SetWriteRate dialog(parent);
    dialog.exec();
}

void SetWriteRate::Form_Load()
{
    const double ticks = shared().WriteIntervalTicks;
    // A stored 0 checks the box, a positive value is shown as a rate, and a negative value leaves
    // the controls as constructed.
    if (ticks == 0) {
        chkUnrestricted->setChecked(true);
    } else if (ticks > 0) {
        chkUnrestricted->setChecked(false);
        // For example, 5 ticks show as 1000 / 5 / TickMs, which is 200 / TickMs samples per
        // second.
        NumEditRate->setValue(1000 / ticks / TickMs);
    }
}

void SetWriteRate::chkUnrestricted_Click()
{
    if (chkUnrestricted->isChecked()) {
        // Zeroing the edit means the checked box and the rate agree; either one leads OK to store
        // 0.
        NumEditRate->setValue(0);
        NumEditRate->setEnabled(false);
    } else {
        NumEditRate->setEnabled(true);
    }
}

void SetWriteRate::cmdOK_Click()
{
    const double rate = NumEditRate->Value();
    // A checked box or a rate of 0 or less stores 0. Otherwise a rate of 10 stores 1000 / 10 /
    // TickMs, which is 100 / TickMs ticks.
    if (chkUnrestricted->isChecked() || rate <= 0)
        shared().WriteIntervalTicks = 0;
    else
        shared().WriteIntervalTicks = (1000 / rate) / TickMs;
    accept();
}

void SetWriteRate::cmdCancel_Click()
{
    // Rejecting writes nothing, so the shared WriteIntervalTicks keeps its value.
    reject();
}

} // namespace orbdesk
