#pragma once

#include "orbnet/nodes/network_state.h"

#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace orbisk {
class FormActivation;
}

namespace orbnet {

// "Devices": the nodes of the network with their serial numbers and gain
// scales (from the node tables; it sends nothing), and the choice of the node
// (SelectedIndex) whose EEPROM map File > EEPROM Map opens. Every time it
// becomes the active window from another window of the program it refreshes
// all fifteen rows, ticks the active nodes and chooses the first of them.
class Devices : public QWidget {
    Q_OBJECT
public:
    // openEEPROMMap: what File > EEPROM Map does (nothing when empty).
    explicit Devices(std::function<void()> openEEPROMMap = {}, QWidget* parent = nullptr);
    ~Devices() override;

    // --- Controls (elements 1..15 by node address) ---
    QGroupBox* fraDevices;   // "Devices"
    orbnet::ByAddressArray<QRadioButton*> Option1{};
    orbnet::ByAddressArray<QCheckBox*> Check1{};
    orbnet::ByAddressArray<QLineEdit*> txtSerial{};
    orbnet::ByAddressArray<QLineEdit*> txtAGS{};
    orbnet::ByAddressArray<QLineEdit*> txtGGS{};
    orbnet::ByAddressArray<QLineEdit*> txtMGS{};
    QMenu* mnuFile;
    QAction* mnuEEPROMMap;
    QAction* mnuSep;
    QAction* mnuReturn;

    void Form_Activate();
    void Option1_Click(int index);
    void mnuEEPROMMap_Click();
    void mnuReturn_Click();

private:
    std::function<void()> openEEPROMMap_;
    orbisk::FormActivation* activation_;
};

class NetworkMain;
// Makes Tools > Devices show the window; openEEPROMMap as for Devices.
void registerDevicesWindow(NetworkMain& main, std::function<void()> openEEPROMMap = {});

} // namespace orbnet
