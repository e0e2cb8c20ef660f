#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orbdesk {

// "Firmware and Serial": the firmware version and serial number read at the
// last successful connection. Sends nothing.
class VersionSerial : public QDialog {
    Q_OBJECT
public:
    explicit VersionSerial(QWidget* parent = nullptr);

    QGroupBox* fraVersionSerial;
    QLabel* Label1;  // "Firmware Version"
    QLineEdit* txtVersion;
    QLabel* Label2;  // "Serial Number"
    QLineEdit* txtSerialNumber;
    QPushButton* cmdOK;

    void Form_Load();
    void cmdOK_Click();
};

} // namespace orbdesk
