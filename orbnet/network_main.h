#pragma once

#include "common/shell/window_registry.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;

namespace orbnet {

// The main window of orbnet ("Main"): the first child window of the frame,
// with the sensor picture, the product title and the network application's
// menus. Its menus live on its own hidden menu bar; the frame shows them
// while it is the active child window.
//
// Every menu and item is a member named as the control, and every item is a
// QAction whose objectName is that name. Choosing an item runs its
// mnu..._Click slot where it has one (Exit, Help, About), else the registry's
// handler of that name. Exit, Help and About are the shared main-window
// commands (with orbnet's help file, box title and About texts); no item
// sends anything to the sensors, since the network is always polled.
//
// The menus are built from one table (menuTable()). The windows behind
// Connect, the Tools items and the Display items come from other parts of
// the program, which register them in the window registry shared with
// orbdesk (setItemHandler, registerModeless; an unknown item name throws);
// an item with neither its own slot nor a handler stops the start-up.
class NetworkMain : public QWidget {
    Q_OBJECT
public:
    explicit NetworkMain(QWidget* parent = nullptr);
    ~NetworkMain() override;

    // The main window of the running program (the last one created), or
    // nullptr.
    static NetworkMain* instance();

    QMenuBar* menuBar() const { return menuBar_; }

    // --- Controls ---
    QLabel* Picture2;  // the sensor picture; carries the advanced-mode gesture
    QLabel* Image2;    // the logo
    QLabel* Label1;    // "Orbisk Network Software"
    QLabel* Label2;    // "for RS-485"
    QLabel* Label3;    // "for firmware 3.1.00"

    // --- Menus ---
    QMenu* mnuFile;
    QMenu* mnuTools;    // disabled until a detection finds nodes
    QMenu* mnuDisplay;  // disabled until a detection finds nodes
    QMenu* mnuHelp;

    QAction* mnuConnect;
    QAction* mnuSep;
    QAction* mnuExit;
    QAction* mnuDevices;
    QAction* mnuTemperature;
    QAction* mnuAngles;
    QAction* mnuOrientationMatrix;
    QAction* mnuQuaternions;
    QAction* mnuQuatVectors;
    QAction* mnuSensorBits;
    QAction* mnuVectors;
    QAction* mnuHelpHelp;
    QAction* mnuAbout;

    // The menu table of orbnet's main window, in menu order.
    static const std::vector<orbisk::MenuEntry>& menuTable();
    // The items the window carries out whole with a slot of its own; every
    // other item runs a window registered for it.
    static QStringList ownCommands()
    {
        return {QStringLiteral("mnuExit"), QStringLiteral("mnuHelpHelp"), QStringLiteral("mnuAbout")};
    }
    // The window registry behind the items.
    orbisk::WindowRegistry& registry() { return registry_; }
    const orbisk::WindowRegistry& registry() const { return registry_; }

    // The item (or separator) of a control name; nullptr for another name.
    QAction* item(const QString& name) const;

    // Runs handler when the item is chosen; an empty handler removes it.
    // Throws std::invalid_argument for a name that is no item of this window.
    void setItemHandler(const QString& itemName, std::function<void()> handler);
    // The item shows one modeless window: created by create the first time
    // (as a child window of the frame when there is one), brought to the
    // front and activated while it is open.
    void registerModeless(const QString& itemName, std::function<QWidget*()> create);

public slots:
    // The items with work of their own; every other item runs its registered
    // window by the item's name.
    void mnuExit_Click();
    void mnuHelpHelp_Click();
    // Shows the About box (NetworkAbout) modally.
    void mnuAbout_Click();

    // The advanced-mode gesture (the same as orbdesk's): a middle-button
    // press with exactly Shift and Alt held sets AdvancedMode for the rest of
    // the run. Nothing in this window changes.
    void Picture2_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

private:
    void runItem(const QString& itemName);

    QMenuBar* menuBar_;
    QHash<QString, QAction*> items_;
    orbisk::WindowRegistry registry_;
};

} // namespace orbnet
