#pragma once

#include <QDialog>
#include <QString>

class MSComm;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orbdesk {

// "Set Continuous/Polled Mode": writes the sensor's operating mode (EEPROM
// word 132: 0 polled, else the data command it streams) and tells the user
// whether the sensor took it.
class SetMode : public QDialog {
    Q_OBJECT
public:
    explicit SetMode(QWidget* parent = nullptr);

    QGroupBox* Frame1;  // "Select"
    QLabel* Label1;     // "Continuous Mode"
    QLabel* Label2;     // "Polled Mode"
    QRadioButton* optRSB;
    QRadioButton* optGSV;
    QRadioButton* optIV;
    QRadioButton* optGSQ;
    QRadioButton* optIQ;
    QRadioButton* optGSM;
    QRadioButton* optIM;
    QRadioButton* optGSEA;
    QRadioButton* optIEA;
    QRadioButton* optQIV;
    QRadioButton* optQCV;
    QRadioButton* optAAV;
    QRadioButton* optPolled;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    MSComm* MSComm1;

    // Name of the continuous mode chosen, for the result message.
    QString ModeName;

    void Form_Load();
    void cmdCancel_Click();
    void cmdOK_Click();
    // Sends the write and checks the sensor's reply; false when a step
    // failed or the reply is not a good write reply.
    bool WriteModeCommand(const QByteArray& write);

    // The options in the order they are examined, with their mode codes.
    struct Option {
        QRadioButton* button;
        unsigned char code;
    };
    QList<Option> options() const;
};

} // namespace orbdesk
