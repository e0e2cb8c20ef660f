#pragma once

#include "common/shell/form_parts.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

class CWNumEdit;
class MSComm;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace orbdesk {

class Main;

// The connection window ("Connect"), shown modally from File > Connect.
//
// Auto searches ports 1 to 16 at 38400, 115200 and 19200 baud for a sensor
// that answers the firmware-version command; Manual tries one chosen port and
// rate and saves both in the settings store; Reset writes the default
// calculation cycle on every port that opens, at all three rates. A
// successful connection writes the calculation-cycle defaults, reads the
// firmware version, serial number and gain scales into the shared state,
// shows them, enables the main window's Tools and Display menus and closes
// the window. Every exchange uses the window's own control MSComm1, open only
// for one probe, one defaults write or one information read.
class Connect : public QDialog {
    Q_OBJECT
public:
    // main: the window whose Tools and Display a connection enables
    // (Main::instance() when null).
    explicit Connect(Main* main = nullptr, QWidget* parent = nullptr);
    ~Connect() override;

    // --- Controls ---
    QTabWidget* SSTab1;          // "Auto", "Manual", "Reset"
    MSComm* MSComm1;

    // Auto
    QPushButton* cmdConnectAuto;
    QPushButton* cmdQuitAuto;
    QGroupBox* fraProgress;      // the probes write their progress as its title
    QProgressBar* PBar;          // 0..16: the port being searched
    QGroupBox* fraParameters;
    QLineEdit* txtPort;
    QLineEdit* txtBaudRate;
    QLineEdit* txtSN;
    QLineEdit* txtFW;
    QLineEdit* txtAGS;
    QLineEdit* txtMGS;
    QLineEdit* txtGGS;

    // Manual
    QGroupBox* fraPort;
    CWNumEdit* NumEditCommPort;  // 1..16
    QGroupBox* fraBaud;
    QRadioButton* optBaud19200;
    QRadioButton* optBaud38400;
    QRadioButton* optBaud115200;
    QPushButton* cmdConnectManual;
    QPushButton* cmdQuit;
    QGroupBox* Frame1;
    QLineEdit* txtPort1;
    QLineEdit* txtBaudRate1;
    QLineEdit* txtSN1;
    QLineEdit* txtFW1;
    QLineEdit* txtAGS1;
    QLineEdit* txtMGS1;
    QLineEdit* txtGGS1;

    // Reset
    QGroupBox* fraReset;
    QLabel* lblReset;
    QPushButton* cmdReset;
    QPushButton* cmdQuitReset;
    QGroupBox* fraProgress1;
    QProgressBar* PBar1;         // 0..16: the port being reset

    // --- Window state ---
    qint16 FoundPort = 0;        // port of the last successful rate probe
    QString FoundBaud;           // its rate text; empty after a failed probe

    // The firmware text shown for a version word: five digits give
    // "12.3.45", any other length "d.d.rest" (3101 gives 3.1.01, 0 gives 0..).
    static QString DottedFirmwareText(unsigned versionWord);
    // Whether the information block is sound: 31 bytes, every echo byte
    // (0xF0, 0xF1, 0x28, 0x28, 0x28 at 0, 5, 10, 17, 24) and every checksum.
    static bool SensorInfoBlockOk(const QByteArray& block);
    // Whether a firmware-version reply passes the probe: exactly 5 bytes,
    // 0xF0 first, and byte 0 + the version word equal to the last word, with
    // no reduction modulo 65536.
    static bool FirmwareReplyOk(const QByteArray& reply);

public slots:
    void Form_Load();
    void cmdConnectAuto_Click();
    void cmdConnectManual_Click();
    void cmdReset_Click();
    void cmdQuitAuto_Click();
    void cmdQuit_Click();
    void cmdQuitReset_Click();

public:
    // The probes; each turns every failure of its own into a False result
    // without showing or logging it.
    bool TestPort(int port);
    bool TestBaudRate(int port, const QString& rate);
    bool WriteCalcCycleDefaults(int port, const QString& rate);
    bool ResetCalcCycle(int port, const QString& rate);
    // Reads the information on CurrentCommPort with CurrentCommSettings into
    // the shared state. A block that is not sound gives False and changes
    // nothing. (A port that does not open is logged by OpenCommPort.)
    bool ReadSensorInfo();

private:
    // The seven result boxes of a tab, in the order port, baud rate, serial
    // number, firmware, accelerometer, magnetometer and gyro gain scale.
    using ResultBoxes = QLineEdit* Connect::* const[7];

    void buildAutoTab(QWidget* tab);
    void buildManualTab(QWidget* tab);
    void buildResetTab(QWidget* tab);
    void addResultBoxes(QGroupBox* group, const ResultBoxes& boxes, const QString& nameSuffix);
    void setHourglass(bool on);
    void unload();
    void enableMainMenus();
    // Both connections after a successful probe: the port and rate found,
    // the calculation-cycle defaults, the sensor information.
    bool bindFoundSensor();
    // Both connections once bound: the results, the success box, the
    // settings store (manual only), Tools and Display, unload.
    void finishConnection(const ResultBoxes& boxes, bool saveSettings);
    // One probe's use of MSComm1: port (and settings unless null), open, the
    // exchange, close. Any failure closes the port and gives False.
    bool onPort(int port, const QString& settings, const std::function<void()>& exchange);
    QString settingsOfSelectedRate() const;
    QString selectedRateText() const;

    Main* main_;
    orbisk::Hourglass hourglass_;
};

// Makes File > Connect show the connection window modally (no polled-mode
// switch: the window does its own probing).
void registerConnectWindow(Main& main);

} // namespace orbdesk
