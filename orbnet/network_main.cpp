/*
 * Builds orbnet's main window: the sensor picture, the logo and three captions laid out by
 * MenuParts, and the menus built from the static menuTable. Every menu item goes through runItem
 * into the registry, where other windows attach handlers or modeless factories by item name. The
 * constructor records the window for NetworkMain::instance(). Exit, help, About and the
 * advanced-mode gesture on the sensor picture are handled here directly.
 */
#include "orbnet/network_main.h"

#include "common/shell/about.h"
#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "common/shell/main_commands.h"
#include "common/shell/menu_parts.h"
#include "common/shell/shared_state.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

using orbisk::About;
using orbisk::formMenuBar;
using orbisk::showFormWindow;

namespace orbnet {

namespace {

// A QPointer, so instance() gives null once the window is destroyed; the most recently constructed
// window wins.
QPointer<NetworkMain> currentMain;

} // namespace

// registry_ is built from the same table as the menus, before the body runs.
NetworkMain::NetworkMain(QWidget* parent) : QWidget(parent), registry_(menuTable())
{
    setObjectName(QStringLiteral("NetworkMain"));
    setWindowTitle(QStringLiteral("Main"));
    menuBar_ = formMenuBar(this);

    auto label = [this](const char* name, const char* text) {
        return FormParts::named(new QLabel(QString::fromLatin1(text), this), name);
    };
    Picture2 = label("Picture2", "");
    Picture2->setPixmap(MainCommands::SensorPicture());
    // x and y are passed on, but Picture2_MouseDown ignores them.
    MenuParts::onMouseDown(Picture2, [this](Qt::MouseButton b, Qt::KeyboardModifiers k, int x, int y) {
        Picture2_MouseDown(b, k, x, y);
    });
    Image2 = label("Image2", "");
    Image2->setPixmap(MainCommands::LogoPicture());
    Label1 = label("Label1", "Orbisk Network Software");
    Label2 = label("Label2", "for RS-485");
    Label3 = label("Label3", "for firmware 3.1.00");
    MenuParts::layOutFace(this, Picture2, Label1, Label2, Label3, Image2);

    // Every menu action calls runItem with its item name, so what an item does is decided by the
    // registry at run time, not here.
    const orbisk::BuiltMenus built = orbisk::buildMainWindowMenus(this, menuBar_, menuTable(),
                                                                  [this](const QString& item) { runItem(item); });
    items_ = built.items;
    // The menu and item members are taken from the built menus and actions by the names given in
    // menuTable.
    orbisk::bindMembers(built.menus, {ORBISK_NAMED(mnuFile), ORBISK_NAMED(mnuTools), ORBISK_NAMED(mnuDisplay),
                                      ORBISK_NAMED(mnuHelp)});
    orbisk::bindMembers(items_, {ORBISK_NAMED(mnuConnect), ORBISK_NAMED(mnuSep), ORBISK_NAMED(mnuExit),
                                 ORBISK_NAMED(mnuDevices), ORBISK_NAMED(mnuTemperature), ORBISK_NAMED(mnuAngles),
                                 ORBISK_NAMED(mnuOrientationMatrix), ORBISK_NAMED(mnuQuaternions),
                                 ORBISK_NAMED(mnuQuatVectors), ORBISK_NAMED(mnuSensorBits), ORBISK_NAMED(mnuVectors),
                                 ORBISK_NAMED(mnuHelpHelp), ORBISK_NAMED(mnuAbout)});
    // Modeless windows registered later are shown through showFormWindow.
    registry_.setShowWindow(showFormWindow);

    // Set at the end of construction, so instance() refers to this window only once its menus and
    // registry are in place.
    currentMain = this;
}

NetworkMain::~NetworkMain() = default;

// Entries with an empty menu field are the top-level menus; each other entry names the menu it
// belongs to; mnuSep has no caption.
const std::vector<orbisk::MenuEntry>& NetworkMain::menuTable()
{
    // name, caption, menu, before-open step (none: the network is always
    // polled), advanced
    static const std::vector<orbisk::MenuEntry> table = {
        {"mnuFile", "&File", "", false, false},
        {"mnuConnect", "&Connect", "mnuFile", false, false},
        {"mnuSep", "", "mnuFile", false, false},
        {"mnuExit", "E&xit", "mnuFile", false, false},
        {"mnuTools", "&Tools", "", false, false},
        {"mnuDevices", "&Devices", "mnuTools", false, false},
        {"mnuTemperature", "Get &Temperature", "mnuTools", false, false},
        {"mnuDisplay", "&Display", "", false, false},
        {"mnuAngles", "&Euler Angles", "mnuDisplay", false, false},
        {"mnuOrientationMatrix", "&Orientation Matrix", "mnuDisplay", false, false},
        {"mnuQuaternions", "&Quaternions", "mnuDisplay", false, false},
        {"mnuQuatVectors", "Q&uaternion and Vectors", "mnuDisplay", false, false},
        {"mnuSensorBits", "&Sensor Bits", "mnuDisplay", false, false},
        {"mnuVectors", "&Vectors", "mnuDisplay", false, false},
        {"mnuHelp", "&Help", "", false, false},
        {"mnuHelpHelp", "&Help", "mnuHelp", false, false},
        {"mnuAbout", "&About", "mnuHelp", false, false},
    };
    // A function-local static, built once and shared by every caller, including registry_ and the
    // menu builder.
    return table;
}

NetworkMain* NetworkMain::instance()
{
    return currentMain.data();
}

QAction* NetworkMain::item(const QString& name) const
{
    // An unknown name gives null.
    return items_.value(name, nullptr);
}

void NetworkMain::setItemHandler(const QString& itemName, std::function<void()> handler)
{
    registry_.setHandler(itemName, std::move(handler));
}

void NetworkMain::registerModeless(const QString& itemName, std::function<QWidget*()> create)
{
    registry_.registerModeless(itemName, std::move(create));
}

void NetworkMain::runItem(const QString& itemName)
{
    registry_.run(itemName);
}

void NetworkMain::mnuExit_Click() { MainCommands::Exit(); }
void NetworkMain::mnuHelpHelp_Click() { MainCommands::HelpHelp(this); }

void NetworkMain::mnuAbout_Click()
{
    About::Texts texts;
    texts.formName = QStringLiteral("NetworkAbout");
    texts.title = QStringLiteral("Orbisk RS-485 Network Software");
    // The link is cleared, so the About box gets none.
    texts.link.clear();
    texts.contact = QStringLiteral("Talvane Sensor Systems\nTechnical support: support@talvane.example");
    // The About logo is the pixmap of the logo label.
    texts.logo = Image2->pixmap(Qt::ReturnByValue);
    // Modal over the top-level window; the box lives only for the exec() call.
    About box(texts, window());
    box.exec();
}

void NetworkMain::Picture2_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int /*x*/, int /*y*/)
{
    // This only ever turns AdvancedMode on; nothing here turns it off.
    if (MainCommands::IsAdvancedGesture(button, shift)) orbisk::shared().AdvancedMode = true;
}

} // namespace orbnet
