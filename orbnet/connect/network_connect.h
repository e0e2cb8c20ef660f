#pragma once

#include "common/shell/form_parts.h"
#include "orbnet/nodes/detection.h"
#include "orbnet/nodes/network_state.h"

#include <QDialog>
#include <QString>
#include <memory>

class MSComm;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orbnet {

class NetworkMain;

// orbnet's connection window ("Connect"), shown modally from File > Connect.
//
// Auto Detect searches ports 1 to 16 at 19200, 38400 and 115200 baud for
// nodes at addresses 1 to 15 (orbnet::NetworkDetection) and shows the nodes
// it found. OK takes the result: ActiveNodes and the node tables, the port
// and line settings in the two boxes (also into the settings store), and
// Tools and Display of the main window. Closing the window any other way
// changes nothing. Every exchange uses the window's own control MSComm1.
class NetworkConnect : public QDialog {
    Q_OBJECT
public:
    // main: the window whose Tools and Display OK switches
    // (NetworkMain::instance() when null).
    explicit NetworkConnect(NetworkMain* main = nullptr, QWidget* parent = nullptr);
    ~NetworkConnect() override;

    // --- Controls ---
    QGroupBox* fraSettings;
    QLineEdit* txtCommPort;     // "Comm Port"
    QLineEdit* txtBaudRate;     // "Comm Settings"
    QGroupBox* fraPBar;         // "Detect Progress"; the port under test while searching
    QProgressBar* PBar;         // 0..15: the address under test
    QGroupBox* fraUnits;        // "Addresses and Serial Numbers"
    orbnet::ByAddressArray<QCheckBox*> Check1{};         // elements 1..15
    orbnet::ByAddressArray<QLabel*> lblSerialNumber{};   // elements 1..15, "-----"
    QPushButton* cmdAutoDetect;
    QPushButton* cmdOK;
    MSComm* MSComm1;

    // The line the search talks through: MSComm1 unless a test gives another
    // (not owned; null gives MSComm1 back).
    void setLine(orbnet::DetectionLine* line);
    const orbnet::NetworkDetection& detection() const { return detection_; }

public slots:
    void Form_Load();
    void cmdAutoDetect_Click();
    void cmdOK_Click();

public:
    // Ticks and labels every address with a non-zero serial number; the
    // others are left as they are.
    void ShowNodes();

private:
    class CommLine;
    class Progress;
    void setMainMenus(bool on);

    NetworkMain* main_;
    orbnet::NetworkDetection detection_;
    std::unique_ptr<CommLine> commLine_;
    orbnet::DetectionLine* line_;
    orbisk::Hourglass hourglass_;
};

// Makes File > Connect show the window modally.
void registerNetworkConnectWindow(NetworkMain& main);

} // namespace orbnet
