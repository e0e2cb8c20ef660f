/*
 * Shows the firmware version and serial number held in the shared state in two line edits inside a
 * group box. The constructor builds the controls, wires OK and then fills the fields through
 * Form_Load; OK only closes the dialog, and nothing is written back anywhere.
 */
#include "orbdesk/shell/dialogs/version_serial.h"

#include "common/shell/form_parts.h"
#include "common/shell/number_text.h"
#include "common/shell/shared_state.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbdesk {

VersionSerial::VersionSerial(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VersionSerial"));
    setWindowTitle(QStringLiteral("Firmware and Serial"));

    using FormParts::named;
    fraVersionSerial = named(new QGroupBox(this), "fraVersionSerial");
    Label1 = named(new QLabel(QStringLiteral("Firmware Version"), fraVersionSerial), "Label1");
    txtVersion = named(new QLineEdit(fraVersionSerial), "txtVersion");
    Label2 = named(new QLabel(QStringLiteral("Serial Number"), fraVersionSerial), "Label2");
    txtSerialNumber = named(new QLineEdit(fraVersionSerial), "txtSerialNumber");
    cmdOK = FormParts::button(this, "cmdOK", "OK");
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout(fraVersionSerial);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtVersion, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtSerialNumber, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraVersionSerial);
    layout->addLayout(FormParts::buttonRow({cmdOK}));

    connect(cmdOK, &QPushButton::clicked, this, &VersionSerial::cmdOK_Click);

    // Filled once at construction, so the fields show the shared values as they stand when the
    // dialog opens; later changes to the shared state do not reach an open dialog.
    Form_Load();
}

void VersionSerial::Form_Load()
{
    const orbisk::SharedState& s = orbisk::shared();
    txtVersion->setText(s.FirmwareVersion);
    // The serial number goes through NumberText::Plain to become display text, while the firmware
    // version is shown as the shared text it already is.
    txtSerialNumber->setText(NumberText::Plain(s.SerialNumber));
}

void VersionSerial::cmdOK_Click()
{
    accept();
}

} // namespace orbdesk
