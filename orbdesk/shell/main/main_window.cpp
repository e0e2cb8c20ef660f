/*
 * Builds orbdesk's main window from one static menu table and hands every chosen item to a window
 * registry that is shared with the rest of the program. The registry is built from the table in
 * the member initializer, before any menu exists; the menus and actions are then made from the
 * same table and bound to the named members. The registry's before-open hook is this window's
 * SetToPolledMode, so the items flagged in the table switch the sensor to polled mode on MSComm1
 * before their window opens. A file-level guarded pointer records the window for instance().
 */
#include "orbdesk/shell/main/main_window.h"

#include "platform/qt/app_error.h"
#include "common/shell/app_profile.h"
#include "common/shell/communication.h"
#include "common/eeprom/desktop_eeprom.h"
#include "common/shell/main_commands.h"
#include "common/shell/menu_parts.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "platform/qt/mscomm.h"
#include "common/shell/number_text.h"
#include "platform/qt/program_folder.h"
#include "platform/qt/seam.h"
#include "common/shell/shared_state.h"
#include "platform/qt/timer.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <stdexcept>

namespace orbdesk {

using orbisk::formMenuBar;
using orbisk::showFormWindow;
using orbisk::shared;

namespace {

// A guarded pointer, so instance() returns nullptr once the window is destroyed; each new Main
// overwrites it.
QPointer<Main> currentMain;

} // namespace

// The fourth column asks the registry to run the polled-mode switch before the item's window
// opens, and the fifth marks the advanced items. The entries with an empty caption are mnuSep and
// mnuSep1.
const std::vector<orbisk::MenuEntry>& Main::menuTable()
{
    // name, caption, menu, polled-mode switch first, advanced
    static const std::vector<orbisk::MenuEntry> table = {
        {"mnuFile", "&File", "", false, false},
        {"mnuConnect", "&Connect", "mnuFile", false, false},
        {"mnuSep", "", "mnuFile", false, false},
        {"mnuExit", "E&xit", "mnuFile", false, false},
        {"mnuTools", "&Tools", "", false, false},
        {"mnuEEPROMmap", "&EEPROM Map", "mnuTools", true, false},
        {"mnuGetVersionSerial", "Get &Firmware and Serial", "mnuTools", false, false},
        {"mnuGetTemperature", "&Get Temperature", "mnuTools", true, false},
        {"mnuHardIronCal", "&Hard Iron Calibration", "mnuTools", true, false},
        {"mnuSetMode", "Set Continuous/Polled &Mode", "mnuTools", true, false},
        {"mnuSetWriteRate", "&Set Data Acquisition Sampling Rate", "mnuTools", false, false},
        {"mnuSep1", "", "mnuTools", false, true},
        {"mnuAnalog", "Analog Outpu&t", "mnuTools", true, true},
        {"mnuTare", "Tare Coordinate S&ystem", "mnuTools", true, true},
        {"mnuRemove", "Remove Tare Coor&dinate System", "mnuTools", true, true},
        {"mnuGains", "Read/&Write System Gains", "mnuTools", true, true},
        {"mnuVertical", "&Vertical Gyro Mode", "mnuTools", true, true},
        {"mnuSelfTest", "Se&lf Test", "mnuTools", true, true},
        {"mnuSetCalcCycle", "Set Timer Tic&k Interval", "mnuTools", true, true},
        {"mnuDisplay", "&Display", "", false, false},
        {"mnuAngles", "Euler &Angles", "mnuDisplay", true, false},
        {"mnuAnglesAccRate", "Euler Angles, Accereleration and &Rate Vectors ", "mnuDisplay", true, false},
        {"mnuMatrices", "&Orientation Matrix", "mnuDisplay", true, false},
        {"mnuQuaternions", "&Quaternions", "mnuDisplay", true, false},
        {"mnuQuatVec", "Quaterions and Vec&tors", "mnuDisplay", true, false},
        {"mnuSensorBits", "&Sensor Bits", "mnuDisplay", true, false},
        {"mnuVectors", "&Vectors", "mnuDisplay", true, false},
        {"mnuAC", "Aircraft &Instruments", "mnuDisplay", true, false},
        {"mnuHelp", "&Help", "", false, false},
        {"mnuHelpHelp", "&Help", "mnuHelp", false, false},
        {"mnuAbout", "&About", "mnuHelp", false, false},
    };
    // Built once on the first call, so the registry initializer and buildMainWindowMenus both read
    // the same table, which lives until the program ends.
    return table;
}

// The registry gets the table here, in the initializer, so it exists before the menus that route
// their items into it.
Main::Main(QWidget* parent) : QWidget(parent), registry_(menuTable())
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Main"));
    menuBar_ = formMenuBar(this);

    picOrbisk = new QLabel(this);
    picOrbisk->setObjectName(QStringLiteral("picOrbisk"));
    picOrbisk->setPixmap(MainCommands::SensorPicture());
    // Every press on the picture is forwarded with its button, modifiers and position;
    // picOrbisk_MouseDown decides whether it is the advanced-mode gesture.
    MenuParts::onMouseDown(picOrbisk, [this](Qt::MouseButton b, Qt::KeyboardModifiers k, int x, int y) {
        picOrbisk_MouseDown(b, k, x, y);
    });
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(MainCommands::LogoPicture());

    Label3 = new QLabel(QStringLiteral("Orbisk Data Acquisition and Display"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label1 = new QLabel(QStringLiteral("for RS-232"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("for firmware 3.1.01 and higher"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    MenuParts::layOutFace(this, picOrbisk, Label3, Label1, Label2, Image2);

    MSComm1 = new MSComm(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    // Both timers are created with a 1000 ms interval and switched off; this window never starts
    // them itself.
    TimerTare = new orbisk::Timer(this, 1000, false);
    TimerTare->setObjectName(QStringLiteral("TimerTare"));
    TimerRemove = new orbisk::Timer(this, 1000, false);
    TimerRemove->setObjectName(QStringLiteral("TimerRemove"));

    // The callback passed in routes a chosen item's name to runItem, so the registry decides what
    // each item does.
    const orbisk::BuiltMenus built = orbisk::buildMainWindowMenus(this, menuBar_, menuTable(),
                                                                  [this](const QString& item) { runItem(item); });
    // Kept so that item() can look up an action by its control name after construction.
    items_ = built.items;
    // Fills the member pointers from the built menus and items by their control names; the members
    // are not usable before this point.
    orbisk::bindMembers(built.menus, {ORBISK_NAMED(mnuFile), ORBISK_NAMED(mnuTools), ORBISK_NAMED(mnuDisplay),
                                      ORBISK_NAMED(mnuHelp)});
    orbisk::bindMembers(
        items_, {ORBISK_NAMED(mnuConnect),     ORBISK_NAMED(mnuSep),          ORBISK_NAMED(mnuExit),
                 ORBISK_NAMED(mnuEEPROMmap),   ORBISK_NAMED(mnuGetVersionSerial), ORBISK_NAMED(mnuGetTemperature),
                 ORBISK_NAMED(mnuHardIronCal), ORBISK_NAMED(mnuSetMode),      ORBISK_NAMED(mnuSetWriteRate),
                 ORBISK_NAMED(mnuSep1),        ORBISK_NAMED(mnuAnalog),       ORBISK_NAMED(mnuTare),
                 ORBISK_NAMED(mnuRemove),      ORBISK_NAMED(mnuGains),        ORBISK_NAMED(mnuVertical),
                 ORBISK_NAMED(mnuSelfTest),    ORBISK_NAMED(mnuSetCalcCycle), ORBISK_NAMED(mnuAngles),
                 ORBISK_NAMED(mnuAnglesAccRate), ORBISK_NAMED(mnuMatrices),   ORBISK_NAMED(mnuQuaternions),
                 ORBISK_NAMED(mnuQuatVec),     ORBISK_NAMED(mnuSensorBits),   ORBISK_NAMED(mnuVectors),
                 ORBISK_NAMED(mnuAC),          ORBISK_NAMED(mnuHelpHelp),     ORBISK_NAMED(mnuAbout)});

    // Each open first runs the switch, then reports false once orbisk::programEnded() is true;
    // that test runs after the switch.
    registry_.setBeforeOpen([this] {
        SetToPolledMode();
        return !orbisk::programEnded();
    });
    registry_.setShowWindow(showFormWindow);

    // Set last, so instance() only ever returns a fully built window.
    currentMain = this;
}

Main::~Main() = default;

Main* Main::instance()
{
    return currentMain.data();
}

QAction* Main::item(const QString& name) const
{
    // The lookup uses a default value, so an unknown name returns nullptr and leaves the map
    // unchanged.
    return items_.value(name, nullptr);
}

QList<QAction*> Main::advancedItems() const
{
    // The same eight entries that carry the advanced flag in the table, in table order; the
    // picture gesture makes exactly these visible.
    return {mnuSep1, mnuAnalog, mnuTare, mnuRemove, mnuGains, mnuVertical, mnuSelfTest, mnuSetCalcCycle};
}

// --- The hook ---

void Main::setItemHandler(const QString& itemName, std::function<void()> handler)
{
    registry_.setHandler(itemName, std::move(handler));
}

void Main::showModeless(const QString& itemName, const std::function<QWidget*()>& create)
{
    registry_.showModeless(itemName, create);
}

// This path bypasses the registry: the switch always runs, and run is skipped when the program has
// ended or when run is empty.
void Main::showModal(const std::function<void()>& run)
{
    SetToPolledMode();
    if (orbisk::programEnded()) return;
    if (run) run();
}

void Main::registerModeless(const QString& itemName, std::function<QWidget*()> create)
{
    registry_.registerModeless(itemName, std::move(create));
}

void Main::registerModal(const QString& itemName, std::function<void()> run)
{
    registry_.registerModal(itemName, std::move(run));
}

QWidget* Main::openWindow(const QString& itemName) const
{
    return registry_.openWindow(itemName);
}

void Main::runItem(const QString& itemName)
{
    registry_.run(itemName);
}

// --- The polled-mode switch ---

void Main::SetToPolledMode()
{
    // The order is open, switch, close. A throw from any of these three steps skips the remaining
    // ones and lands in the handler below.
    try {
        Communication::OpenCommPort(*MSComm1, this);
        DesktopEEPROM::PolledModeSwitch(*MSComm1);
        Communication::CloseCommPort(*MSComm1, this);
    } catch (const orbisk::AppError& e) {
        // Release the port before the box: a control left holding it would
        // make every other window's open fail until the program ends.
        Communication::CloseQuietly({MSComm1});
        // The error is reported under the source "SetToPolledMode" with the caption of whichever
        // form is active, not necessarily this one.
        General::SimpleErrorHandler(e, QStringLiteral("SetToPolledMode"), Screen::ActiveFormCaption());
    }
}

// --- Menu handlers with work of their own ---
// Every other item runs through the registry by its name.

void Main::mnuExit_Click() { MainCommands::Exit(); }

double Main::FirmwareLeadingNumber(const QString& firmwareVersion)
{
    // NumberText::Val reads only the leading number of the text, for example "3.1.01" gives 3.1
    // and an empty text gives 0.
    return NumberText::Val(firmwareVersion);
}

void Main::mnuHardIronCal_Click()
{
    const QString& version = shared().FirmwareVersion;
    // "3.1.01" reads as 3.1 and passes the gate, "3.0.9" reads as 3.0 and gets the message, and an
    // empty version reads as 0 and also gets it.
    if (FirmwareLeadingNumber(version) >= 3.1) {
        runItem(QStringLiteral("mnuHardIronCal"));
        return;
    }
    orbisk::MsgBox(QStringLiteral("Hard Iron Calibration is not supported in firmware version ") + version +
                       QStringLiteral("!"),
                   orbisk::MsgBoxButtons::OKOnly, QStringLiteral("Orbisk"));
}

void Main::mnuHelpHelp_Click()
{
    MainCommands::HelpHelp(this);
}

// --- The advanced-mode gesture ---

void Main::picOrbisk_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int /*x*/, int /*y*/)
{
    // The check of the button and modifiers lives in MainCommands; any other press returns here
    // with no effect.
    if (!MainCommands::IsAdvancedGesture(button, shift)) return;
    shared().AdvancedMode = true;
    // Nothing in this window hides these items again, so once shown they stay shown, and
    // AdvancedMode stays set.
    for (QAction* a : advancedItems()) a->setVisible(true);
}

} // namespace orbdesk
