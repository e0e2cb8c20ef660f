#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "common/shell/window_registry.h"

class MSComm;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;

namespace orbisk {
class Timer;
}

namespace orbdesk {

// The main window of orbdesk ("Main"): the first child window of the frame,
// with the sensor picture, the product title and the application's menus.
// Its menus live on its own hidden menu bar; the frame shows them while Main
// is the active child window and shows the active child's own menus
// otherwise.
//
// Every menu and item is a member named as the control (mnuTools,
// mnuVectors, ...), and every item is a QAction whose objectName is that
// name. Choosing an item runs its mnu..._Click slot where it has one (Exit,
// the hard-iron gate, Help), else the registry's handler of that name.
//
// The menus are built from one table (menuTable(): name, caption, menu,
// polled-mode switch, advanced). The windows behind the items come from other
// parts of the program, which register them in the window registry shared
// with orbnet (setItemHandler, registerModeless, registerModal; an unknown
// item name throws). The registry runs the polled-mode switch before the
// window of every item whose table entry asks for it. An item without a
// handler runs the switch (where the item has one) and opens nothing; the
// program's start-up refuses one (registerOrbdeskWindows). The
// hard-iron item runs its handler only after the firmware gate passes.
class Main : public QWidget {
    Q_OBJECT
public:
    explicit Main(QWidget* parent = nullptr);
    ~Main() override;

    // The main window of the running program (the last one created), or
    // nullptr.
    static Main* instance();

    // The window's menu bar (hidden; the frame shows its menus).
    QMenuBar* menuBar() const { return menuBar_; }

    // --- Controls ---
    QLabel* picOrbisk;   // the sensor picture; carries the advanced-mode gesture
    QLabel* Image2;      // the logo
    QLabel* Label3;      // "Orbisk Data Acquisition and Display"
    QLabel* Label1;      // "for RS-232"
    QLabel* Label2;      // "for firmware 3.1.01 and higher"
    MSComm* MSComm1;     // the window's one port control
    orbisk::Timer* TimerTare;    // 1000 ms, off at start (tare runs)
    orbisk::Timer* TimerRemove;  // 1000 ms, off at start (remove-tare runs)

    // --- Menus ---
    QMenu* mnuFile;
    QMenu* mnuTools;     // disabled until a connection succeeds
    QMenu* mnuDisplay;   // disabled until a connection succeeds
    QMenu* mnuHelp;

    QAction* mnuConnect;
    QAction* mnuSep;
    QAction* mnuExit;

    QAction* mnuEEPROMmap;
    QAction* mnuGetVersionSerial;
    QAction* mnuGetTemperature;
    QAction* mnuHardIronCal;
    QAction* mnuSetMode;
    QAction* mnuSetWriteRate;
    QAction* mnuSep1;    // this and the seven items after it: the advanced items
    QAction* mnuAnalog;
    QAction* mnuTare;
    QAction* mnuRemove;
    QAction* mnuGains;
    QAction* mnuVertical;
    QAction* mnuSelfTest;
    QAction* mnuSetCalcCycle;

    QAction* mnuAngles;
    QAction* mnuAnglesAccRate;
    QAction* mnuMatrices;
    QAction* mnuQuaternions;
    QAction* mnuQuatVec;
    QAction* mnuSensorBits;
    QAction* mnuVectors;
    QAction* mnuAC;

    QAction* mnuHelpHelp;
    QAction* mnuAbout;

    // The menu table of orbdesk's main window, in menu order.
    static const std::vector<orbisk::MenuEntry>& menuTable();
    // The items the window carries out whole with a slot of its own; every
    // other item runs a window registered for it.
    static QStringList ownCommands() { return {QStringLiteral("mnuExit"), QStringLiteral("mnuHelpHelp")}; }
    // The window registry behind the items.
    orbisk::WindowRegistry& registry() { return registry_; }
    const orbisk::WindowRegistry& registry() const { return registry_; }

    // The item (or separator) of a control name; nullptr for another name.
    QAction* item(const QString& name) const;
    // The eight advanced entries: mnuSep1 and the seven items after it.
    QList<QAction*> advancedItems() const;

    // --- The hook for the windows behind the items ---
    // Runs handler when the item is chosen, instead of the default action.
    // An empty handler puts the default back.
    void setItemHandler(const QString& itemName, std::function<void()> handler);
    // The polled-mode switch (where the item's entry has it), then the item's
    // window as a child window of the frame: created by create() the first
    // time, brought to the front and activated when it is open already (one
    // instance per item).
    void showModeless(const QString& itemName, const std::function<QWidget*()>& create);
    // The polled-mode switch, then run (which shows a modal window).
    void showModal(const std::function<void()>& run);
    // Shorthands: the item's handler becomes showModeless(itemName, create),
    // or the polled-mode switch (where the item's entry has it) and run.
    void registerModeless(const QString& itemName, std::function<QWidget*()> create);
    void registerModal(const QString& itemName, std::function<void()> run);
    // The open window of an item shown through showModeless, or nullptr.
    QWidget* openWindow(const QString& itemName) const;

    // Switches the sensor to polled mode on MSComm1: opens it with
    // Communication::OpenCommPort, writes 0 to EEPROM word 132, waits 100 ms,
    // drops the input and closes the port. A failure is logged with source
    // "SetToPolledMode"; the port is closed on every path, so no other window
    // finds it held.
    void SetToPolledMode();

    // The number the leading part of a firmware text spells: "3.1.01" gives
    // 3.1, "10.1.23" 10.1, "" 0.
    static double FirmwareLeadingNumber(const QString& firmwareVersion);

public slots:
    // The items with work of their own; every other item runs its registered
    // window by the item's name.
    void mnuExit_Click();
    void mnuHardIronCal_Click();
    void mnuHelpHelp_Click();

    // The advanced-mode gesture: a middle-button press with exactly Shift
    // and Alt, or Shift and Ctrl, held (no other modifier) sets AdvancedMode
    // and shows the advanced items for the rest of the run. Anything else
    // does nothing.
    void picOrbisk_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

private:
    // The registered handler, or else the default: the switch when the item
    // has one.
    void runItem(const QString& itemName);

    QMenuBar* menuBar_;
    QHash<QString, QAction*> items_;
    orbisk::WindowRegistry registry_;
};

} // namespace orbdesk
