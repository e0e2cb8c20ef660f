#pragma once

#include "common/replies/decoders.h"

#include <QDialog>

class CWSlide;
class MSComm;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orbdesk {

// "Get Temperature": reads the sensor's temperature (command 0x07) once per
// press of Get and shows it in Celsius, Fahrenheit, Reaumur, Kelvin and
// Rankine, and on a slide. The reply is decoded into a value of the dialog's
// own; the shared state is not touched.
class GetTemperature : public QDialog {
    Q_OBJECT
public:
    explicit GetTemperature(QWidget* parent = nullptr);

    QLineEdit* txtC;
    QLineEdit* txtF;
    QLineEdit* txtRe;
    QLineEdit* txtK;
    QLineEdit* txtRa;
    QLabel* Label1;  // "Degrees"
    QLabel* Label2;  // "Celsius"
    QLabel* Label3;  // "Fahrenheit"
    QLabel* Label4;  // Reaumur, with its accent set at load
    QLabel* Label5;  // "Kelvin"
    QLabel* Label6;  // "Rankine"
    CWSlide* SlideDegreesC;
    QPushButton* cmdGet;
    QPushButton* cmdOK;
    MSComm* MSComm1;

    // The Celsius value of the last good reply; the scale conversions read it.
    double TemperatureValue = 0;
    // The last reply read whole: its envelope and the temperature (in Celsius
    // when its checksum matched, else the raw word).
    orbisk::replies::Reply reply;

    void Form_Load();
    void cmdGet_Click();
    void MSComm1_OnComm();
    // The reply's bytes into `out`; true when the checksum matches.
    static bool DecodeTemperatureReply(const QByteArray& bytes, orbisk::replies::Reply& out);
    void txtC_Change();
    void cmdOK_Click();
};

} // namespace orbdesk
