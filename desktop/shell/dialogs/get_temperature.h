#pragma once

#include <QDialog>

class CWSlide;
class MSComm;
class QLabel;
class QLineEdit;
class QPushButton;

// "Get Temperature": reads the sensor's temperature (command 0x07) once per
// press of Get and shows it in Celsius, Fahrenheit, Reaumur, Kelvin and
// Rankine, and on a slide.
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

    // The raw temperature word after decoding, the Celsius value after a good
    // reply; the scale conversions read it as Celsius.
    double TemperatureValue = 0;

    void Form_Load();
    void cmdGet_Click();
    void MSComm1_OnComm();
    // Splits ReplyBytes into the reply frame; true when the checksum matches.
    bool DecodeTemperatureReply();
    void txtC_Change();
    void cmdOK_Click();
};
