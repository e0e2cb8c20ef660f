/*
 * Builds the network program's main window: picture, logo, caption labels and the File, Tools,
 * Display and Help menus, each action made through MenuParts with items_, the table that item()
 * and setItemHandler look names up in. Most slots only pass their item name to runItem, which
 * calls whatever handler setItemHandler or registerModeless stored; Exit, Help and About act
 * directly. The last constructed window is reachable through instance().
 */
#include "netdesk/network_main.h"

#include "desktop/shell/dialogs/about.h"
#include "desktop/shell/form_parts.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/main/main_window.h"
#include "desktop/shell/main/menu_parts.h"
#include "desktop/shell/shared_state.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <memory>
#include <stdexcept>

namespace {

// Guarded pointer to the most recently constructed main window; Qt nulls it when that widget is
// destroyed, so instance() then returns null rather than a dangling pointer.
QPointer<NetworkMain> currentMain;

} // namespace

NetworkMain::NetworkMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NetworkMain"));
    setWindowTitle(QStringLiteral("Main"));
    menuBar_ = formMenuBar(this);

    auto label = [this](const char* name, const char* text) {
        return FormParts::named(new QLabel(QString::fromLatin1(text), this), name);
    };
    Picture2 = label("Picture2", "");
    Picture2->setPixmap(MainCommands::SensorPicture());
    MenuParts::onMouseDown(Picture2, [this](Qt::MouseButton b, Qt::KeyboardModifiers k, int x, int y) {
        Picture2_MouseDown(b, k, x, y);
    });
    Image2 = label("Image2", "");
    Image2->setPixmap(MainCommands::LogoPicture());
    Label1 = label("Label1", "Orbisk Network Software");
    Label2 = label("Label2", "for RS-485");
    Label3 = label("Label3", "for firmware 3.1.00");
    MenuParts::layOutFace(this, Picture2, Label1, Label2, Label3, Image2);

    auto menu = [this](const char* name, const QString& caption) {
        return MenuParts::menu(menuBar_, name, caption);
    };
    // Every action is made with items_ and wired to a member slot; the helper returns the action
    // so each menu field keeps it.
    auto add = [this](QMenu* m, const char* name, const QString& caption, void (NetworkMain::*slot)()) {
        QAction* a = MenuParts::item(m, name, caption, items_);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    mnuFile = menu("mnuFile", QStringLiteral("&File"));
    mnuConnect = add(mnuFile, "mnuConnect", QStringLiteral("&Connect"), &NetworkMain::mnuConnect_Click);
    mnuSep = MenuParts::separator(mnuFile, "mnuSep", items_);
    mnuExit = add(mnuFile, "mnuExit", QStringLiteral("E&xit"), &NetworkMain::mnuExit_Click);

    mnuTools = menu("mnuTools", QStringLiteral("&Tools"));
    mnuDevices = add(mnuTools, "mnuDevices", QStringLiteral("&Devices"), &NetworkMain::mnuDevices_Click);
    mnuTemperature = add(mnuTools, "mnuTemperature", QStringLiteral("Get &Temperature"),
                         &NetworkMain::mnuTemperature_Click);
    // Tools and Display start disabled; nothing in this file enables them.
    mnuTools->setEnabled(false);

    mnuDisplay = menu("mnuDisplay", QStringLiteral("&Display"));
    mnuAngles = add(mnuDisplay, "mnuAngles", QStringLiteral("&Euler Angles"), &NetworkMain::mnuAngles_Click);
    mnuOrientationMatrix = add(mnuDisplay, "mnuOrientationMatrix", QStringLiteral("&Orientation Matrix"),
                               &NetworkMain::mnuOrientationMatrix_Click);
    mnuQuaternions = add(mnuDisplay, "mnuQuaternions", QStringLiteral("&Quaternions"),
                         &NetworkMain::mnuQuaternions_Click);
    mnuQuatVectors = add(mnuDisplay, "mnuQuatVectors", QStringLiteral("Q&uaternion and Vectors"),
                         &NetworkMain::mnuQuatVectors_Click);
    mnuSensorBits = add(mnuDisplay, "mnuSensorBits", QStringLiteral("&Sensor Bits"),
                        &NetworkMain::mnuSensorBits_Click);
    mnuVectors = add(mnuDisplay, "mnuVectors", QStringLiteral("&Vectors"), &NetworkMain::mnuVectors_Click);
    mnuDisplay->setEnabled(false);

    mnuHelp = menu("mnuHelp", QStringLiteral("&Help"));
    mnuHelpHelp = add(mnuHelp, "mnuHelpHelp", QStringLiteral("&Help"), &NetworkMain::mnuHelpHelp_Click);
    mnuAbout = add(mnuHelp, "mnuAbout", QStringLiteral("&About"), &NetworkMain::mnuAbout_Click);

    // Set last, so instance() only sees a window whose menus and labels are already built.
    currentMain = this;
}

NetworkMain::~NetworkMain() = default;

NetworkMain* NetworkMain::instance()
{
    return currentMain.data();
}

QAction* NetworkMain::item(const QString& name) const
{
    // A name with no registered action gives null rather than throwing.
    return items_.value(name, nullptr);
}

void NetworkMain::setItemHandler(const QString& itemName, std::function<void()> handler)
{
    // Only names already in items_ can take a handler; a misspelt name throws invalid_argument
    // instead of never firing.
    if (!items_.contains(itemName))
        throw std::invalid_argument("no item " + itemName.toStdString() + " in orbnet's main window");
    // An empty std::function clears the entry, so runItem goes back to doing nothing for that
    // item.
    if (handler) handlers_.insert(itemName, std::move(handler));
    else handlers_.remove(itemName);
}

void NetworkMain::registerModeless(const QString& itemName, std::function<QWidget*()> create)
{
    // The window pointer sits in a shared_ptr because std::function copies its lambda; every copy
    // then sees the same guarded pointer.
    auto window = std::make_shared<QPointer<QWidget>>();
    setItemHandler(itemName, [window, create] {
        QWidget* form = window->data();
        // The form is created on the first click and again after it has been destroyed, which
        // nulls the QPointer; otherwise the existing window is shown again.
        if (!form) *window = form = create();
        showFormWindow(form);
    });
}

void NetworkMain::runItem(const QString& itemName)
{
    const auto it = handlers_.constFind(itemName);
    // An item without a handler is ignored, so clicking it before setItemHandler does nothing.
    if (it == handlers_.constEnd()) return;
    // A copy: the handler may register another one while it runs.
    const std::function<void()> handler = it.value();
    handler();
}

// These slots only forward their item name, so what a click does is decided by the handler
// registered for it.
void NetworkMain::mnuConnect_Click() { runItem(QStringLiteral("mnuConnect")); }
void NetworkMain::mnuExit_Click() { MainCommands::Exit(); }
void NetworkMain::mnuDevices_Click() { runItem(QStringLiteral("mnuDevices")); }
void NetworkMain::mnuTemperature_Click() { runItem(QStringLiteral("mnuTemperature")); }
void NetworkMain::mnuAngles_Click() { runItem(QStringLiteral("mnuAngles")); }
void NetworkMain::mnuOrientationMatrix_Click() { runItem(QStringLiteral("mnuOrientationMatrix")); }
void NetworkMain::mnuQuaternions_Click() { runItem(QStringLiteral("mnuQuaternions")); }
void NetworkMain::mnuQuatVectors_Click() { runItem(QStringLiteral("mnuQuatVectors")); }
void NetworkMain::mnuSensorBits_Click() { runItem(QStringLiteral("mnuSensorBits")); }
void NetworkMain::mnuVectors_Click() { runItem(QStringLiteral("mnuVectors")); }
void NetworkMain::mnuHelpHelp_Click() { MainCommands::HelpHelp(this); }

void NetworkMain::mnuAbout_Click()
{
    About::Texts texts;
    texts.formName = QStringLiteral("NetworkAbout");
    texts.title = QStringLiteral("Orbisk RS-485 Network Software");
    texts.link.clear();
    texts.contact = QStringLiteral("Talvane Sensor Systems\nTechnical support: support@talvane.example");
    // The logo is taken from Image2's current pixmap, so the box shows what the face shows.
    texts.logo = Image2->pixmap(Qt::ReturnByValue);
    About box(texts, window());
    box.exec();
}

void NetworkMain::Picture2_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int /*x*/, int /*y*/)
{
    // The gesture only ever turns AdvancedMode on; this handler never switches it off, and the
    // click position is ignored.
    if (MainCommands::IsAdvancedGesture(button, shift)) orbisk::shared().AdvancedMode = true;
}
