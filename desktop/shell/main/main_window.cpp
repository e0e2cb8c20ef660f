/*
 * The orbdesk main window: it paints the sensor and logo pictures, builds the File, Tools, Display
 * and Help menus, and sends most item clicks through runItem to a handler registered under the
 * item's control name. registerModeless and registerModal wrap a handler so that it first switches
 * the sensor to polled mode over MSComm1, and stops if the program has ended. An item with no
 * handler does that switch only when its click asks for it. The advanced Tools items stay hidden
 * until the picture gesture, and MainCommands holds the help, exit, gesture and picture code
 * shared with orbnet's main window.
 */
#include "desktop/shell/main/main_window.h"

#include "platform/qt/app_error.h"
#include "desktop/shell/app_profile.h"
#include "desktop/shell/communication.h"
#include "desktop/shell/main/desktop_eeprom.h"
#include "desktop/shell/main/menu_parts.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/general.h"
#include "platform/qt/mscomm.h"
#include "desktop/shell/number_text.h"
#include "platform/qt/program_folder.h"
#include "platform/qt/seam.h"
#include "desktop/shell/shared_state.h"
#include "platform/qt/timer.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using orbisk::shared;

namespace {

// A guarded pointer, so instance() gives null once the window is destroyed; it is set at the end
// of the constructor, so the latest constructed Main wins.
QPointer<Main> currentMain;

// The sensor: a dark housing with its connector and the three body axes.
QPixmap sensorPicture()
{
    // A 220 by 190 transparent canvas: the housing fills x 30 to 180 and y 40 to 130, and the
    // connector sits against its right edge from x 180 to 202.
    QPixmap pix(220, 190);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);

    // A vertical gradient from y 30 to 140, mid grey at the top to near black at the bottom,
    // spanning the housing's full height.
    QLinearGradient body(0, 30, 0, 140);
    body.setColorAt(0, QColor(70, 74, 82));
    body.setColorAt(1, QColor(28, 30, 34));
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(30, 40, 150, 90), 10, 10);

    p.setBrush(QColor(150, 150, 155));
    p.drawRoundedRect(QRectF(180, 70, 22, 30), 3, 3);   // connector

    p.setPen(QColor(230, 230, 235));
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(14);
    p.setFont(f);
    p.drawText(QRectF(30, 65, 150, 40), Qt::AlignCenter, QStringLiteral("Orbisk"));

    // Draws the axis line, then two 9-pixel strokes from the tip, each turned 25 degrees off the
    // line pointing back to the origin, to form the head; the label goes 4 pixels right of and
    // below the tip.
    auto arrow = [&p](QPointF from, QPointF to, const QColor& c, const QString& label) {
        p.setPen(QPen(c, 2.5));
        p.drawLine(from, to);
        const QLineF l(to, from);
        QLineF a = l, b = l;
        a.setLength(9);
        b.setLength(9);
        a.setAngle(l.angle() + 25);
        b.setAngle(l.angle() - 25);
        p.drawLine(a);
        p.drawLine(b);
        p.drawText(to + QPointF(4, 4), label);
    };
    QFont small = p.font();
    small.setPointSize(9);
    p.setFont(small);
    // A shared origin below the housing: X runs 55 pixels right, Z runs 45 pixels up, and Y runs
    // down to the left as the slanted third axis.
    const QPointF o(50, 155);
    arrow(o, QPointF(105, 155), QColor(200, 40, 40), QStringLiteral("X"));
    arrow(o, QPointF(50, 110), QColor(40, 150, 40), QStringLiteral("Z"));
    arrow(o, QPointF(20, 172), QColor(40, 80, 200), QStringLiteral("Y"));
    return pix;
}

QPixmap logoPicture()
{
    QPixmap pix(160, 40);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 60, 130));
    p.setPen(Qt::NoPen);
    // Qt arc angles count sixteenths of a degree, so the white ring starts at 30 degrees and spans
    // 300, leaving a 60-degree gap over the blue disc.
    p.drawEllipse(QRectF(2, 4, 32, 32));
    p.setPen(QPen(Qt::white, 3));
    p.drawArc(QRectF(9, 11, 18, 18), 30 * 16, 300 * 16);
    p.setPen(QColor(20, 60, 130));
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(15);
    p.setFont(f);
    p.drawText(QRectF(40, 0, 120, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Talvane"));
    return pix;
}

} // namespace

Main::Main(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Main"));
    menuBar_ = formMenuBar(this);

    picOrbisk = new QLabel(this);
    picOrbisk->setObjectName(QStringLiteral("picOrbisk"));
    picOrbisk->setPixmap(sensorPicture());
    // Each press on the picture goes to picOrbisk_MouseDown, which ignores every press but the
    // advanced gesture.
    MenuParts::onMouseDown(picOrbisk, [this](Qt::MouseButton b, Qt::KeyboardModifiers k, int x, int y) {
        picOrbisk_MouseDown(b, k, x, y);
    });
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(logoPicture());

    Label3 = new QLabel(QStringLiteral("Orbisk Data Acquisition and Display"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label1 = new QLabel(QStringLiteral("for RS-232"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("for firmware 3.1.01 and higher"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    MenuParts::layOutFace(this, picOrbisk, Label3, Label1, Label2, Image2);

    MSComm1 = new MSComm(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    TimerTare = new orbisk::Timer(this, 1000, false);
    TimerTare->setObjectName(QStringLiteral("TimerTare"));
    TimerRemove = new orbisk::Timer(this, 1000, false);
    TimerRemove->setObjectName(QStringLiteral("TimerRemove"));

    auto menu = [this](const char* name, const QString& caption) {
        return MenuParts::menu(menuBar_, name, caption);
    };
    // Separators are entered in items_ like items, so item() finds them by name too.
    auto separator = [this](QMenu* m, const char* name) { return MenuParts::separator(m, name, items_); };

    mnuFile = menu("mnuFile", QStringLiteral("&File"));
    mnuConnect = addItem(mnuFile, "mnuConnect", QStringLiteral("&Connect"), &Main::mnuConnect_Click);
    mnuSep = separator(mnuFile, "mnuSep");
    mnuExit = addItem(mnuFile, "mnuExit", QStringLiteral("E&xit"), &Main::mnuExit_Click);

    mnuTools = menu("mnuTools", QStringLiteral("&Tools"));
    mnuEEPROMmap = addItem(mnuTools, "mnuEEPROMmap", QStringLiteral("&EEPROM Map"), &Main::mnuEEPROMmap_Click);
    mnuGetVersionSerial = addItem(mnuTools, "mnuGetVersionSerial", QStringLiteral("Get &Firmware and Serial"),
                                  &Main::mnuGetVersionSerial_Click);
    mnuGetTemperature = addItem(mnuTools, "mnuGetTemperature", QStringLiteral("&Get Temperature"),
                                &Main::mnuGetTemperature_Click);
    mnuHardIronCal = addItem(mnuTools, "mnuHardIronCal", QStringLiteral("&Hard Iron Calibration"),
                             &Main::mnuHardIronCal_Click);
    mnuSetMode = addItem(mnuTools, "mnuSetMode", QStringLiteral("Set Continuous/Polled &Mode"),
                         &Main::mnuSetMode_Click);
    mnuSetWriteRate = addItem(mnuTools, "mnuSetWriteRate", QStringLiteral("&Set Data Acquisition Sampling Rate"),
                              &Main::mnuSetWriteRate_Click);
    mnuSep1 = separator(mnuTools, "mnuSep1");
    mnuAnalog = addItem(mnuTools, "mnuAnalog", QStringLiteral("Analog Outpu&t"), &Main::mnuAnalog_Click);
    mnuTare = addItem(mnuTools, "mnuTare", QStringLiteral("Tare Coordinate S&ystem"), &Main::mnuTare_Click);
    mnuRemove = addItem(mnuTools, "mnuRemove", QStringLiteral("Remove Tare Coor&dinate System"),
                        &Main::mnuRemove_Click);
    mnuGains = addItem(mnuTools, "mnuGains", QStringLiteral("Read/&Write System Gains"), &Main::mnuGains_Click);
    mnuVertical = addItem(mnuTools, "mnuVertical", QStringLiteral("&Vertical Gyro Mode"), &Main::mnuVertical_Click);
    mnuSelfTest = addItem(mnuTools, "mnuSelfTest", QStringLiteral("Se&lf Test"), &Main::mnuSelfTest_Click);
    mnuSetCalcCycle = addItem(mnuTools, "mnuSetCalcCycle", QStringLiteral("Set Timer Tic&k Interval"),
                              &Main::mnuSetCalcCycle_Click);
    // The advanced items, their separator included, stay hidden until picOrbisk_MouseDown shows
    // them; the whole Tools menu also starts disabled.
    for (QAction* a : advancedItems()) a->setVisible(false);
    mnuTools->setEnabled(false);

    mnuDisplay = menu("mnuDisplay", QStringLiteral("&Display"));
    mnuAngles = addItem(mnuDisplay, "mnuAngles", QStringLiteral("Euler &Angles"), &Main::mnuAngles_Click);
    mnuAnglesAccRate = addItem(mnuDisplay, "mnuAnglesAccRate",
                               QStringLiteral("Euler Angles, Accereleration and &Rate Vectors "),
                               &Main::mnuAnglesAccRate_Click);
    mnuMatrices = addItem(mnuDisplay, "mnuMatrices", QStringLiteral("&Orientation Matrix"), &Main::mnuMatrices_Click);
    mnuQuaternions = addItem(mnuDisplay, "mnuQuaternions", QStringLiteral("&Quaternions"),
                             &Main::mnuQuaternions_Click);
    mnuQuatVec = addItem(mnuDisplay, "mnuQuatVec", QStringLiteral("Quaterions and Vec&tors"), &Main::mnuQuatVec_Click);
    mnuSensorBits = addItem(mnuDisplay, "mnuSensorBits", QStringLiteral("&Sensor Bits"), &Main::mnuSensorBits_Click);
    mnuVectors = addItem(mnuDisplay, "mnuVectors", QStringLiteral("&Vectors"), &Main::mnuVectors_Click);
    mnuAC = addItem(mnuDisplay, "mnuAC", QStringLiteral("Aircraft &Instruments"), &Main::mnuAC_Click);
    mnuDisplay->setEnabled(false);

    mnuHelp = menu("mnuHelp", QStringLiteral("&Help"));
    mnuHelpHelp = addItem(mnuHelp, "mnuHelpHelp", QStringLiteral("&Help"), &Main::mnuHelpHelp_Click);
    mnuAbout = addItem(mnuHelp, "mnuAbout", QStringLiteral("&About"), &Main::mnuAbout_Click);

    // Set last, so instance() yields this window only once its menus exist.
    currentMain = this;
}

Main::~Main() = default;

Main* Main::instance()
{
    return currentMain.data();
}

// Names the action, enters it in items_ under that name for item() to look up, and connects its
// trigger to the member slot on this window.
QAction* Main::addItem(QMenu* menu, const char* name, const QString& caption, void (Main::*slot)())
{
    QAction* a = MenuParts::item(menu, name, caption, items_);
    connect(a, &QAction::triggered, this, slot);
    return a;
}

// Null for a name never added.
QAction* Main::item(const QString& name) const
{
    return items_.value(name, nullptr);
}

// The eight actions that the gesture shows together.
QList<QAction*> Main::advancedItems() const
{
    return {mnuSep1, mnuAnalog, mnuTare, mnuRemove, mnuGains, mnuVertical, mnuSelfTest, mnuSetCalcCycle};
}

// --- The hook ---

void Main::setItemHandler(const QString& itemName, std::function<void()> handler)
{
    // An empty function unregisters the item, so later clicks fall back to runItem's default;
    // registering a name again replaces the earlier handler.
    if (handler) handlers_.insert(itemName, std::move(handler));
    else handlers_.remove(itemName);
}

void Main::showModeless(const QString& itemName, const std::function<QWidget*()>& create)
{
    // The switch comes before any window: it opens and closes the port itself, so the new window
    // finds the sensor polled and the port released.
    SetToPolledMode();
    // If the program has ended, whether before or during the switch, nothing is created or shown.
    if (orbisk::programEnded()) return;
    // One slot per item name, and QPointer clears it when the window is deleted: a deleted window
    // is created again, while an open one is only brought forward. A null result from create
    // leaves the slot empty, so the next click tries again.
    QPointer<QWidget>& window = windows_[itemName];
    if (!window) {
        window = create ? create() : nullptr;
        if (!window) return;
    }
    // Inside the frame the window is shown through MDIForm1; without one it becomes a raised,
    // activated top-level window.
    if (MDIForm1* frame = MDIForm1::instance()) {
        frame->showForm(window);
    } else {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void Main::showModal(const std::function<void()>& run)
{
    SetToPolledMode();
    if (orbisk::programEnded()) return;
    // The same switch and ended check as showModeless; a null run does only the switch.
    if (run) run();
}

void Main::registerModeless(const QString& itemName, std::function<QWidget*()> create)
{
    // Captures the name and factory by value, so the handler outlives the caller's arguments.
    setItemHandler(itemName, [this, itemName, create = std::move(create)] { showModeless(itemName, create); });
}

void Main::registerModal(const QString& itemName, std::function<void()> run)
{
    setItemHandler(itemName, [this, run = std::move(run)] { showModal(run); });
}

QWidget* Main::openWindow(const QString& itemName) const
{
    // value() inserts nothing: the result is null for an unknown item, for one never opened, or
    // for one whose window has been deleted.
    return windows_.value(itemName).data();
}

void Main::runItem(const QString& itemName, bool polledSwitch)
{
    // Handlers do their own polled switch through showModeless or showModal, so polledSwitch only
    // covers items without one. An unregistered mnuAngles still switches the sensor, while an
    // unregistered mnuConnect does nothing.
    const auto it = handlers_.constFind(itemName);
    if (it != handlers_.constEnd()) {
        // A copy: the handler may register another one while it runs.
        const std::function<void()> handler = it.value();
        handler();
    } else if (polledSwitch) {
        SetToPolledMode();
    }
}

// --- The polled-mode switch ---

void Main::SetToPolledMode()
{
    try {
        // Open, switch and close run in that order; an AppError from any step skips the rest and
        // lands in the catch.
        Communication::OpenCommPort(*MSComm1, this);
        DesktopEEPROM::PolledModeSwitch(*MSComm1);
        Communication::CloseCommPort(*MSComm1, this);
    } catch (const orbisk::AppError& e) {
        // Release the port before the box: a control left holding it would
        // make every other window's open fail until the program ends.
        try {
            // A failure to close is swallowed, so the box shows the first error.
            MSComm1->setPortOpen(false);
        } catch (const orbisk::AppError&) {
        }
        // Reported with SetToPolledMode as the source and the active form's caption as the screen;
        // the caller is not told and carries on.
        General::SimpleErrorHandler(e, QStringLiteral("SetToPolledMode"), Screen::ActiveFormCaption());
    }
}

// --- Menu handlers ---

void Main::mnuConnect_Click() { runItem(QStringLiteral("mnuConnect"), false); }
// Exit bypasses runItem: it ends the program with no handler lookup and no polled switch.
void Main::mnuExit_Click() { MainCommands::Exit(); }
void Main::mnuEEPROMmap_Click() { runItem(QStringLiteral("mnuEEPROMmap"), true); }
void Main::mnuGetVersionSerial_Click() { runItem(QStringLiteral("mnuGetVersionSerial"), false); }
void Main::mnuGetTemperature_Click() { runItem(QStringLiteral("mnuGetTemperature"), true); }
void Main::mnuSetMode_Click() { runItem(QStringLiteral("mnuSetMode"), true); }
void Main::mnuSetWriteRate_Click() { runItem(QStringLiteral("mnuSetWriteRate"), false); }
void Main::mnuAnalog_Click() { runItem(QStringLiteral("mnuAnalog"), true); }
void Main::mnuTare_Click() { runItem(QStringLiteral("mnuTare"), true); }
void Main::mnuRemove_Click() { runItem(QStringLiteral("mnuRemove"), true); }
void Main::mnuGains_Click() { runItem(QStringLiteral("mnuGains"), true); }
void Main::mnuVertical_Click() { runItem(QStringLiteral("mnuVertical"), true); }
void Main::mnuSelfTest_Click() { runItem(QStringLiteral("mnuSelfTest"), true); }
void Main::mnuSetCalcCycle_Click() { runItem(QStringLiteral("mnuSetCalcCycle"), true); }
void Main::mnuAngles_Click() { runItem(QStringLiteral("mnuAngles"), true); }
void Main::mnuAnglesAccRate_Click() { runItem(QStringLiteral("mnuAnglesAccRate"), true); }
void Main::mnuMatrices_Click() { runItem(QStringLiteral("mnuMatrices"), true); }
void Main::mnuQuaternions_Click() { runItem(QStringLiteral("mnuQuaternions"), true); }
void Main::mnuQuatVec_Click() { runItem(QStringLiteral("mnuQuatVec"), true); }
void Main::mnuSensorBits_Click() { runItem(QStringLiteral("mnuSensorBits"), true); }
void Main::mnuVectors_Click() { runItem(QStringLiteral("mnuVectors"), true); }
void Main::mnuAC_Click() { runItem(QStringLiteral("mnuAC"), true); }
void Main::mnuAbout_Click() { runItem(QStringLiteral("mnuAbout"), false); }

double Main::FirmwareLeadingNumber(const QString& firmwareVersion)
{
    // The version text's value as NumberText::Val reads it; mnuHardIronCal compares it with 3.1.
    return NumberText::Val(firmwareVersion);
}

void Main::mnuHardIronCal_Click()
{
    const QString& version = shared().FirmwareVersion;
    // At 3.1 or above the item runs like the others, with the polled switch when no handler is
    // registered; below 3.1, a box names the version and nothing else happens.
    if (FirmwareLeadingNumber(version) >= 3.1) {
        runItem(QStringLiteral("mnuHardIronCal"), true);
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
    // Only the exact gesture counts; it sets AdvancedMode and shows the advanced items, and
    // nothing in this file hides them again.
    if (!MainCommands::IsAdvancedGesture(button, shift)) return;
    shared().AdvancedMode = true;
    for (QAction* a : advancedItems()) a->setVisible(true);
}

// --- Commands shared with orbnet's main window ---

namespace MainCommands {

void HelpHelp(QWidget* owner)
{
    try {
        // The help file name comes from the program profile and is looked up in the program's
        // folder. The file opens only when that path is a regular file; otherwise a box names the
        // missing file under the product title.
        const QString name = orbisk::profile().helpFileName;
        const QString path = orbisk::programPath(name);
        if (QFileInfo(path).isFile())
            orbisk::OpenDocument(owner, path);
        else
            orbisk::MsgBox(name + QStringLiteral(" missing from application path!"), orbisk::MsgBoxButtons::OKOnly,
                           orbisk::profile().productTitle);
    } catch (const orbisk::AppError& e) {
        // Any AppError is reported under mnuHelpHelp_Click, also when orbnet's window makes the
        // call.
        General::SimpleErrorHandler(e, QStringLiteral("mnuHelpHelp_Click"), Screen::ActiveFormCaption());
    }
}

void Exit()
{
    orbisk::EndProgram();
}

bool IsAdvancedGesture(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Control, Alt and Meta count, so flags such as the keypad one are ignored. The
    // press must be the middle button with exactly Shift and Alt, so Shift+Alt+Control gives
    // false.
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return button == Qt::MiddleButton && keys == (Qt::ShiftModifier | Qt::AltModifier);
}

QPixmap SensorPicture()
{
    // These return the same drawings, so orbnet's window shows the same pictures.
    return sensorPicture();
}

QPixmap LogoPicture()
{
    return logoPicture();
}

} // namespace MainCommands
