/*
 * A modal dialog with three tabs that find the sensor on serial ports 1-16 and bind the program to
 * it, all through the single port MSComm1, which onPort opens and closes for each probe. Auto
 * tries every port that opens at three rates, Manual tests one chosen port and rate, and Reset
 * writes the calculation-cycle defaults on every port at every rate. A successful probe records
 * FoundPort and FoundBaud. bindFoundSensor then copies these into shared state, writes the
 * defaults and reads the firmware, serial number and gain scales. finishConnection fills the tab's
 * result boxes, enables the main menus and closes.
 */
#include "orbdesk/shell/connect/connect.h"

#include "platform/qt/app_error.h"
#include "common/shell/communication.h"
#include "platform/controls/cwnumedit.h"
#include "common/eeprom/desktop_eeprom.h"
#include "common/shell/form_parts.h"
#include "common/shell/general.h"
#include "orbdesk/shell/main/main_window.h"
#include "platform/qt/mscomm.h"
#include "common/shell/number_text.h"
#include "protocol/orbisk_protocol.h"
#include "platform/qt/seam.h"
#include "common/shell/shared_state.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orbdesk {

using FormParts::button;
using FormParts::named;
using orbisk::AppError;
using orbisk::MsgBox;
using orbisk::MsgBoxButtons;
using orbisk::MsgBoxResult;
using orbisk::shared;

namespace {

// Caption of every message box in this dialog.
const QString kTitle = QStringLiteral("Orbisk");
const QString kSuccess = QStringLiteral("Orbisk connection successful!");
// Shown when a search finds nothing and no held port explains it.
const QString kAutoFailed = QStringLiteral(
    "Orbisk not found on comm ports 1-16! Check your cable, power supply, comm port, etc. If BAUD RATE was "
    "changed, cycle the Orbisk power. Click Retry to attempt re-connect or Cancel to quit.");

// The rates the search tries, in its order; the reset's order differs.
const char* const kSearchRates[] = {"38400", "115200", "19200"};
// Also the only rate texts takeFoundRate accepts.
const char* const kResetRates[] = {"19200", "38400", "115200"};
// Highest port number searched, the Manual tab's upper limit and the progress bars' maximum.
constexpr int kLastPort = 16;

// Line settings of a rate text.
QString lineSettings(const QString& rate)
{
    // Example: "38400" gives "38400,n,8,1".
    return rate + QStringLiteral(",n,8,1");
}

const unsigned char* bytesOf(const QByteArray& b)
{
    // Gives an unsigned byte view of the buffer for the protocol helpers.
    return reinterpret_cast<const unsigned char*>(b.constData());
}

unsigned wordAt(const QByteArray& b, int at)
{
    // Reads the protocol word that starts at byte offset at; callers check the buffer is long
    // enough first.
    return orb_word(bytesOf(b) + at);
}

void sendByte(MSComm& comm, unsigned char command)
{
    // Sends one command byte with no parameters.
    comm.Output(QByteArray(1, char(command)));
}

// A group box captioned "Progress" holding a bar 0..16.
QGroupBox* progressGroup(QWidget* tab, const char* name, const char* barName, QProgressBar** bar)
{
    // The bar's range matches the port numbers, so its value can be set to the port being tried.
    auto* group = named(new QGroupBox(QStringLiteral("Progress"), tab), name);
    *bar = named(new QProgressBar(group), barName);
    (*bar)->setRange(0, kLastPort);
    (*bar)->setValue(0);
    (*bar)->setTextVisible(false);
    (new QVBoxLayout(group))->addWidget(*bar);
    return group;
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    // The layout is left without a parent; the caller adds it to its tab layout.
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets) layout->addWidget(w);
    return layout;
}

void enableAll(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* w : widgets) w->setEnabled(on);
}

// The first port a search passed over because a window of this program
// holds it, and that window.
struct HeldPort {
    // 0 means no held port was found; real ports start at 1.
    int port = 0;
    QString window;

    // Notes a port that would not open when this program holds it.
    void note(int p)
    {
        // Only the first held port is kept, even if later ports are held too.
        if (port != 0) return;
        // An empty name means no window of this program holds the port, so the failure is not
        // noted.
        window = Communication::WindowHoldingPort(p);
        if (!window.isEmpty()) port = p;
    }
    QString text(const QString& again = QStringLiteral("connect again")) const
    {
        // The again text names what the user should retry once the port is freed.
        return Communication::HeldPortText(port, window, again);
    }
};

// CurrentCommSettings from the rate of the last successful probe; any other
// text leaves it as it is.
void takeFoundRate(const QString& foundBaud)
{
    // An empty FoundBaud, as after a failed probe, matches no rate and changes nothing.
    for (const char* rate : kResetRates)
        if (foundBaud == QLatin1String(rate)) shared().CurrentCommSettings = lineSettings(foundBaud);
}

// The result boxes of each tab; the Manual tab's names end in "1".
constexpr const char* kResultNames[] = {"txtPort", "txtBaudRate", "txtSN", "txtFW", "txtAGS", "txtMGS", "txtGGS"};
constexpr const char* kResultLabels[] = {"Serial Port",      "Baud Rate",      "Serial Number",  "Firmware Version",
                                         "Acc Gain Scale",   "Mag Gain Scale", "Gyro Gain Scale"};
// Same order as kResultNames and as the texts in finishConnection.
constexpr QLineEdit* Connect::* kAutoResults[] = {&Connect::txtPort, &Connect::txtBaudRate, &Connect::txtSN,
                                                  &Connect::txtFW,   &Connect::txtAGS,      &Connect::txtMGS,
                                                  &Connect::txtGGS};
constexpr QLineEdit* Connect::* kManualResults[] = {&Connect::txtPort1, &Connect::txtBaudRate1, &Connect::txtSN1,
                                                    &Connect::txtFW1,   &Connect::txtAGS1,      &Connect::txtMGS1,
                                                    &Connect::txtGGS1};

} // namespace

Connect::Connect(Main* main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("Connect"));
    setWindowTitle(QStringLiteral("Connect"));
    setModal(true);

    // The only port this dialog uses; every probe changes its port number and settings.
    MSComm1 = named(new MSComm(this), "MSComm1");

    SSTab1 = named(new QTabWidget(this), "SSTab1");
    auto* autoTab = new QWidget;
    auto* manualTab = new QWidget;
    auto* resetTab = new QWidget;
    SSTab1->addTab(autoTab, QStringLiteral("Auto"));
    SSTab1->addTab(manualTab, QStringLiteral("Manual"));
    SSTab1->addTab(resetTab, QStringLiteral("Reset"));
    buildAutoTab(autoTab);
    buildManualTab(manualTab);
    buildResetTab(resetTab);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);

    connect(cmdConnectAuto, &QPushButton::clicked, this, &Connect::cmdConnectAuto_Click);
    connect(cmdQuitAuto, &QPushButton::clicked, this, &Connect::cmdQuitAuto_Click);
    connect(cmdConnectManual, &QPushButton::clicked, this, &Connect::cmdConnectManual_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &Connect::cmdQuit_Click);
    connect(cmdReset, &QPushButton::clicked, this, &Connect::cmdReset_Click);
    connect(cmdQuitReset, &QPushButton::clicked, this, &Connect::cmdQuitReset_Click);

    // Runs last, because it fills widgets the build functions create.
    Form_Load();
}

Connect::~Connect()
{
    // Turns the hourglass off even if the dialog is destroyed during an operation.
    setHourglass(false);
}

// Builds seven read-only boxes, names each with the suffix ("txtPort" plus "1" gives "txtPort1")
// and stores it in the member the table points to.
void Connect::addResultBoxes(QGroupBox* group, const ResultBoxes& boxes, const QString& nameSuffix)
{
    auto* form = new QFormLayout(group);
    for (int i = 0; i < 7; ++i) {
        auto* box = new QLineEdit;
        box->setReadOnly(true);
        box->setObjectName(QLatin1String(kResultNames[i]) + nameSuffix);
        form->addRow(QLatin1String(kResultLabels[i]), box);
        this->*boxes[i] = box;
    }
}

void Connect::buildAutoTab(QWidget* tab)
{
    fraProgress = progressGroup(tab, "fraProgress", "PBar", &PBar);
    fraParameters = named(new QGroupBox(tab), "fraParameters");
    addResultBoxes(fraParameters, kAutoResults, QString());
    cmdConnectAuto = button(tab, "cmdConnectAuto", "Connect");
    cmdQuitAuto = button(tab, "cmdQuitAuto", "Quit");

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(fraProgress);
    layout->addWidget(fraParameters);
    layout->addLayout(row({cmdConnectAuto, cmdQuitAuto}));
}

void Connect::buildManualTab(QWidget* tab)
{
    fraPort = named(new QGroupBox(QStringLiteral("Select Serial Port"), tab), "fraPort");
    NumEditCommPort = named(new CWNumEdit(fraPort), "NumEditCommPort");
    // Range 1-16, matching the Auto search.
    NumEditCommPort->setRange(1, kLastPort);
    NumEditCommPort->setIncrement(1);
    NumEditCommPort->setValue(1);
    (new QVBoxLayout(fraPort))->addWidget(NumEditCommPort);

    fraBaud = named(new QGroupBox(QStringLiteral("Select Baud Rate"), tab), "fraBaud");
    optBaud19200 = named(new QRadioButton(QStringLiteral("19200"), fraBaud), "optBaud19200");
    optBaud38400 = named(new QRadioButton(QStringLiteral("38400 (Default)"), fraBaud), "optBaud38400");
    optBaud115200 = named(new QRadioButton(QStringLiteral("115200"), fraBaud), "optBaud115200");
    auto* baudLayout = new QVBoxLayout(fraBaud);
    for (QRadioButton* b : {optBaud19200, optBaud38400, optBaud115200}) baudLayout->addWidget(b);

    Frame1 = named(new QGroupBox(tab), "Frame1");
    addResultBoxes(Frame1, kManualResults, QStringLiteral("1"));
    cmdConnectManual = button(tab, "cmdConnectManual", "Connect");
    cmdQuit = button(tab, "cmdQuit", "Quit");

    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(row({fraPort, fraBaud}));
    layout->addWidget(Frame1);
    layout->addLayout(row({cmdConnectManual, cmdQuit}));
}

void Connect::buildResetTab(QWidget* tab)
{
    fraReset = named(new QGroupBox(tab), "fraReset");
    lblReset = named(new QLabel(fraReset), "lblReset");
    lblReset->setWordWrap(true);
    (new QVBoxLayout(fraReset))->addWidget(lblReset);
    fraProgress1 = progressGroup(tab, "fraProgress1", "PBar1", &PBar1);
    cmdReset = button(tab, "cmdReset", "Reset");
    cmdQuitReset = button(tab, "cmdQuitReset", "Quit");

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(fraReset);
    layout->addWidget(fraProgress1);
    layout->addLayout(row({cmdReset, cmdQuitReset}));
}

// --- Window load and the simple buttons ---

void Connect::Form_Load()
{
    // Preselects the shared port, and the rate found as text in the shared settings. If none of
    // the three rates appears, no option is checked and selectedRateText returns empty.
    const orbisk::SharedState& s = shared();
    NumEditCommPort->setValue(s.CurrentCommPort);
    if (s.CurrentCommSettings.contains(QLatin1String("19200")))
        optBaud19200->setChecked(true);
    else if (s.CurrentCommSettings.contains(QLatin1String("38400")))
        optBaud38400->setChecked(true);
    else if (s.CurrentCommSettings.contains(QLatin1String("115200")))
        optBaud115200->setChecked(true);

    // Each step after an empty line. The break sequence LF CR LF CR ends two
    // lines; a label here would show each CR as a blank at the start of the
    // step, so the breaks are two plain line feeds.
    const QString br = QStringLiteral("\n\n");
    lblReset->setText(
        QStringLiteral("This function will attempt to locate and set the Orbisk Calculation Cycle to its "
                       "default value on every available comm port. If the Calculation Cycle has been "
                       "previously set to other than default, the Auto Connect and/or Manual Connect may "
                       "not work.") +
        br + QStringLiteral("Step 1: Click RESET.") + br + QStringLiteral("Step 2: Cycle the Orbisk power.") + br +
        QStringLiteral("Step 3: Proceed to Auto Connect or Manual Connect."));
}

void Connect::cmdQuitAuto_Click() { unload(); }
void Connect::cmdQuit_Click() { unload(); }
void Connect::cmdQuitReset_Click() { unload(); }

void Connect::unload()
{
    // Clears the hourglass before closing, so a cursor set during a search does not outlast the
    // dialog.
    setHourglass(false);
    close();
}

void Connect::setHourglass(bool on)
{
    hourglass_.set(on);
}

void Connect::enableMainMenus()
{
    // Uses the owner passed in, else the current main window; with neither, no menus are enabled.
    Main* main = main_ ? main_ : Main::instance();
    if (!main) return;
    main->mnuTools->setEnabled(true);
    main->mnuDisplay->setEnabled(true);
}

QString Connect::selectedRateText() const
{
    if (optBaud19200->isChecked()) return QStringLiteral("19200");
    if (optBaud38400->isChecked()) return QStringLiteral("38400");
    if (optBaud115200->isChecked()) return QStringLiteral("115200");
    // Empty when no rate option is checked.
    return QString();
}

QString Connect::settingsOfSelectedRate() const
{
    const QString rate = selectedRateText();
    // An empty result tells cmdConnectManual_Click to keep the current shared settings.
    return rate.isEmpty() ? QString() : lineSettings(rate);
}

// --- Checks and texts ---

bool Connect::FirmwareReplyOk(const QByteArray& reply)
{
    // The reply must have the firmware reply length and echo the firmware command before its words
    // are read.
    if (reply.size() != orb_reply_length(ORB_CMD_FIRMWARE) || quint8(reply[0]) != ORB_CMD_FIRMWARE) return false;
    // Compared as plain numbers: a version word above 65295 never passes.
    return unsigned(quint8(reply[0])) + wordAt(reply, 1) == wordAt(reply, 3);
}

bool Connect::SensorInfoBlockOk(const QByteArray& block)
{
    // The replies one after the other: firmware, serial number and the three
    // gain-scale words.
    static const unsigned echoes[] = {ORB_CMD_FIRMWARE, ORB_CMD_SERIAL, ORB_CMD_EEPROM_READ, ORB_CMD_EEPROM_READ,
                                      ORB_CMD_EEPROM_READ};
    int at = 0;
    for (unsigned echo : echoes) {
        const int length = orb_reply_length(echo);
        // Each reply must be fully present, start with its command's echo and pass its own
        // checksum.
        if (block.size() < at + length || quint8(block[at]) != echo) return false;
        if (!orb_checksum_ok(bytesOf(block) + at, std::size_t(length))) return false;
        at += length;
    }
    // Extra bytes after the five replies also fail the block.
    return block.size() == at;
}

QString Connect::DottedFirmwareText(unsigned versionWord)
{
    const QString t = QString::number(versionWord);
    // Example: 12345 gives "12.3.45" and 1234 gives "1.2.34"; any length other than five digits is
    // split as one, one, then the rest, so 12 gives "1.2.".
    if (t.size() == 5) return t.mid(0, 2) + '.' + t.mid(2, 1) + '.' + t.mid(3, 2);
    return t.mid(0, 1) + '.' + t.mid(1, 1) + '.' + t.mid(2);
}

// --- The probes ---

bool Connect::onPort(int port, const QString& settings, const std::function<void()>& exchange)
{
    // A null settings string keeps the port's current settings. Any AppError from opening the port
    // or from the exchange closes it quietly and returns false.
    try {
        MSComm1->setCommPort(port);
        if (!settings.isNull()) MSComm1->setSettings(settings);
        MSComm1->setPortOpen(true);
        exchange();
        MSComm1->setPortOpen(false);
        return true;
    } catch (const AppError&) {
        Communication::CloseQuietly({MSComm1});
        return false;
    }
}

bool Connect::TestPort(int port)
{
    // Lets the progress bar and title repaint, since the search runs on the UI thread.
    QCoreApplication::processEvents();
    fraProgress->setTitle(QStringLiteral("Testing Port ") + QString::number(port));
    // Only checks that the port opens and closes; nothing is sent.
    return onPort(port, QString(), [] {});
}

bool Connect::TestBaudRate(int port, const QString& rate)
{
    QCoreApplication::processEvents();
    fraProgress->setTitle(QStringLiteral("Testing Port ") + QString::number(port) + QStringLiteral(" at ") + rate +
                          QStringLiteral(" baud"));
    QByteArray reply;
    const bool ok = onPort(port, lineSettings(rate), [&] {
        // Switches the sensor to polled mode, asks for the firmware version and reads whatever
        // arrived after 100 ms.
        DesktopEEPROM::PolledModeSwitch(*MSComm1);
        sendByte(*MSComm1, ORB_CMD_FIRMWARE);
        Communication::WaitMilliseconds(100);
        reply = DesktopEEPROM::ReadInput(*MSComm1);
    }) && FirmwareReplyOk(reply);
    // Every probe overwrites both fields, so they always describe the last probe; FoundBaud is
    // empty after a failure.
    if (ok) {
        FoundPort = qint16(port);
        FoundBaud = rate;
    } else {
        FoundPort = 0;
        FoundBaud.clear();
    }
    return ok;
}

bool Connect::WriteCalcCycleDefaults(int port, const QString& rate)
{
    // Address and value pairs: continuous mode off, then the four timer words at their protocol
    // defaults, written in this order.
    static const int defaults[][2] = {
        {ORB_ADDR_CONTINUOUS_MODE, 0},
        {ORB_ADDR_TIMER_PRESCALER, ORB_DEFAULT_PRESCALER},
        {ORB_ADDR_TIMER_POSTSCALER, ORB_DEFAULT_POSTSCALER},
        {ORB_ADDR_TIMER_COMPARE, ORB_DEFAULT_COMPARE},
        {ORB_ADDR_TIMER_TICKS_INTERVAL, ORB_DEFAULT_TICKS_INTERVAL},
    };
    QCoreApplication::processEvents();
    // True when the port opened and all five requests were sent with 100 ms between them; no
    // replies are read here.
    return onPort(port, lineSettings(rate), [this] {
        for (const auto& word : defaults) {
            DesktopEEPROM::SendWriteRequest(*MSComm1, word[0], word[1]);
            Communication::WaitMilliseconds(100);
        }
    });
}

bool Connect::ResetCalcCycle(int port, const QString& rate)
{
    // Reset and binding use the same default writes.
    return WriteCalcCycleDefaults(port, rate);
}

bool Connect::ReadSensorInfo()
{
    orbisk::SharedState& s = shared();
    QByteArray block;
    try {
        Communication::OpenCommPort(*MSComm1, this);
        // Empties the input first, so the block read later starts with the firmware reply.
        DesktopEEPROM::ReadInput(*MSComm1);
        sendByte(*MSComm1, ORB_CMD_FIRMWARE);
        Communication::WaitMilliseconds(100);
        sendByte(*MSComm1, ORB_CMD_SERIAL);
        Communication::WaitMilliseconds(100);
        // The read requests go gyro, accel, mag, which is the order of the scales at offsets 11,
        // 18 and 25 below.
        for (int address : {ORB_ADDR_GYRO_GAIN_SCALE, ORB_ADDR_ACCEL_GAIN_SCALE, ORB_ADDR_MAG_GAIN_SCALE}) {
            DesktopEEPROM::SendReadRequest(*MSComm1, address);
            Communication::WaitMilliseconds(100);
        }
        block = DesktopEEPROM::ReadInput(*MSComm1);
        Communication::CloseCommPort(*MSComm1, this);
    } catch (const AppError&) {
        Communication::CloseQuietly({MSComm1});
        return false;
    }

    // Every echo and every checksum must hold: a corrupted block would set
    // wrong gain scales for the whole session.
    if (!SensorInfoBlockOk(block)) return false;

    // Fixed offsets; SensorInfoBlockOk has already checked every reply's length and echo, so they
    // fall inside the block.
    const unsigned version = wordAt(block, 1);
    s.FirmwareVersionNumber = version;
    s.FirmwareVersion = DottedFirmwareText(version);
    s.SerialNumber = wordAt(block, 6);

    struct Scale {
        double* value;
        int at;
        const char* warning;
    };
    const Scale scales[] = {
        {&s.GyroGainScale, 11,
         "Gyro Gain Scale has not been initialized! Program performance may be affected."},
        {&s.AccelGainScale, 18,
         "Acc Gain Scale has not been initialized! Program performance may be affected."},
        {&s.MagGainScale, 25,
         "Mag Gain Scale has not been initialized! Program performance may be affected."},
    };
    for (const Scale& scale : scales) {
        *scale.value = wordAt(block, scale.at);
        // A word of 65535 (all bits set) triggers the warning but is still stored as the scale.
        if (*scale.value == 65535) MsgBox(QLatin1String(scale.warning), MsgBoxButtons::OKOnly, kTitle);
    }
    return true;
}

// --- The three operations ---

bool Connect::bindFoundSensor()
{
    // The shared port and rate are set before the defaults are written; the sensor information is
    // read only if that write succeeds.
    shared().CurrentCommPort = FoundPort;
    takeFoundRate(FoundBaud);
    return ResetCalcCycle(FoundPort, FoundBaud) && ReadSensorInfo();
}

void Connect::finishConnection(const ResultBoxes& boxes, bool saveSettings)
{
    const orbisk::SharedState& s = shared();
    // Same order as kResultNames, so text i goes into box i.
    const QString texts[] = {NumberText::Plain(s.CurrentCommPort), FoundBaud,
                             NumberText::Plain(s.SerialNumber),    s.FirmwareVersion,
                             NumberText::Plain(s.AccelGainScale),  NumberText::Plain(s.MagGainScale),
                             NumberText::Plain(s.GyroGainScale)};
    for (int i = 0; i < 7; ++i) (this->*boxes[i])->setText(texts[i]);
    MsgBox(kSuccess, MsgBoxButtons::OKOnly, kTitle);
    // Only the Manual tab saves its port and rate for the next start.
    if (saveSettings) {
        // The connection stands either way; a port and rate that will not be
        // kept for the next start are reported, not passed over.
        try {
            Communication::SavePortSettings();
        } catch (const AppError& e) {
            General::SimpleErrorHandler(e, QStringLiteral("cmdConnectManual_Click"), Screen::ActiveFormCaption());
            // If the error handler ended the program, nothing more is done to this window.
            if (orbisk::programEnded()) return;
        }
    }
    enableMainMenus();
    unload();
}

void Connect::cmdConnectAuto_Click()
{
    try {
        // Each Retry repeats the whole search from port 1.
        for (;;) {
            setHourglass(true);
            enableAll({cmdConnectAuto, cmdQuitAuto, SSTab1}, false);

            bool found = false;
            HeldPort held;
            // Stops at the first port where a rate answers; ports that do not open are checked for
            // being held by this program.
            for (int port = 1; port <= kLastPort && !found; ++port) {
                PBar->setValue(port);
                if (!TestPort(port)) {
                    held.note(port);
                    continue;
                }
                // 38400 is tried first and 19200 last.
                for (const char* rate : kSearchRates) {
                    if (TestBaudRate(port, QLatin1String(rate))) {
                        found = true;
                        break;
                    }
                }
            }

            setHourglass(false);
            fraProgress->setTitle(QStringLiteral("Progress"));
            PBar->setValue(0);

            // A sensor found but not bound falls through to the retry message, like a failed
            // search.
            if (found && bindFoundSensor()) {
                finishConnection(kAutoResults, false);
                return;
            }
            // The sensor is likelier behind the port this program's own
            // sampling holds than on none: a retry now would find it held again.
            if (!found && held.port != 0) {
                MsgBox(held.text(), MsgBoxButtons::OKOnly, kTitle);
                enableAll({cmdConnectAuto, cmdQuitAuto, SSTab1}, true);
                return;
            }
            // Cancel closes the dialog; Retry re-enables the buttons and searches again.
            if (MsgBox(kAutoFailed, MsgBoxButtons::RetryCancel, kTitle) != MsgBoxResult::Retry) {
                unload();
                return;
            }
            enableAll({cmdConnectAuto, cmdQuitAuto, SSTab1}, true);
        }
    } catch (const AppError& e) {
        setHourglass(false);
        General::SimpleErrorHandler(e, QStringLiteral("cmdConnectAuto_Click"), Screen::ActiveFormCaption());
    }
}

void Connect::cmdConnectManual_Click()
{
    orbisk::SharedState& s = shared();
    try {
        for (;;) {
            // The chosen port and rate go into shared state before the test and stay there if it
            // fails.
            s.CurrentCommPort = NumberText::ToInteger16(NumEditCommPort->Value());
            const QString settings = settingsOfSelectedRate();
            if (!settings.isEmpty()) s.CurrentCommSettings = settings;

            setHourglass(true);
            enableAll({cmdConnectManual, cmdQuit, SSTab1, fraPort, fraBaud}, false);
            const QString rate = selectedRateText();

            HeldPort held;
            const bool opens = TestPort(s.CurrentCommPort);
            if (!opens) held.note(s.CurrentCommPort);
            // The rate is tested only if the port opens.
            bool connected = opens && TestBaudRate(s.CurrentCommPort, rate);
            // A port held by another window of this program ends the attempt with that message and
            // no retry.
            if (held.port != 0) {
                setHourglass(false);
                MsgBox(held.text(), MsgBoxButtons::OKOnly, kTitle);
                enableAll({cmdConnectManual, cmdQuit, SSTab1, fraPort, fraBaud}, true);
                return;
            }
            if (connected) {
                setHourglass(false);
                connected = bindFoundSensor();
            }
            if (connected) {
                finishConnection(kManualResults, true);
                return;
            }

            setHourglass(false);
            const MsgBoxResult answer =
                MsgBox(QStringLiteral("Orbisk not found on comm port ") + QString::number(s.CurrentCommPort) +
                           QStringLiteral(" at ") + rate +
                           QStringLiteral(" baud rate! Check your cable, power supply, comm port, baud rate "
                                          "setting, etc. Cycle the Orbisk power. Click Retry to attempt "
                                          "re-connect or Cancel to stop."),
                       MsgBoxButtons::RetryCancel, kTitle);
            enableAll({cmdConnectManual, cmdQuit, SSTab1, fraPort, fraBaud}, true);
            // Cancel leaves the dialog open on the Manual tab.
            if (answer != MsgBoxResult::Retry) return;
        }
    } catch (const AppError& e) {
        setHourglass(false);
        General::SimpleErrorHandler(e, QStringLiteral("cmdConnectManual_Click"), Screen::ActiveFormCaption());
    }
}

void Connect::cmdReset_Click()
{
    try {
        setHourglass(true);
        enableAll({cmdReset, cmdQuitReset, SSTab1}, false);

        bool interrupted = false;
        HeldPort held;
        // On each port that opens, the defaults are written at all three rates. After a failure,
        // Retry goes on to the next rate and Cancel ends both loops.
        for (int port = 1; port <= kLastPort && !interrupted; ++port) {
            PBar1->setValue(port);
            if (!TestPort(port)) {
                held.note(port);
                continue;
            }
            for (const char* rate : kResetRates) {
                if (WriteCalcCycleDefaults(port, QLatin1String(rate))) continue;
                const MsgBoxResult answer =
                    MsgBox(QStringLiteral("Orbisk reset failed on comm port ") + QString::number(port) +
                               QStringLiteral(" at ") + QLatin1String(rate) +
                               QStringLiteral(" baud rate! Click Retry to continue reset attempts or Cancel "
                                              "to stop."),
                           MsgBoxButtons::RetryCancel, kTitle);
                if (answer != MsgBoxResult::Retry) {
                    interrupted = true;
                    break;
                }
            }
        }

        setHourglass(false);
        enableAll({cmdReset, cmdQuitReset, SSTab1}, true);
        PBar1->setValue(0);
        fraProgress->setTitle(QStringLiteral("Progress"));
        QString done = interrupted ? QStringLiteral("Reset was interrupted!")
                                   : QStringLiteral("Reset attempted on all active comm ports! CYCLE THE Orbisk POWER "
                                                    "and proceed to Auto Connect or Manual Connect.");
        // The held-port text is added to the final message, telling the user to reset again once
        // the port is free.
        if (held.port != 0) done += QStringLiteral("\r\n") + held.text(QStringLiteral("Reset again"));
        MsgBox(done, MsgBoxButtons::OKOnly, kTitle);
    } catch (const AppError& e) {
        setHourglass(false);
        General::SimpleErrorHandler(e, QStringLiteral("cmdReset_Click"), Screen::ActiveFormCaption());
    }
}

void registerConnectWindow(Main& main)
{
    // The handler holds a guarded pointer, so it never uses a deleted main window; the dialog
    // lives only for the duration of exec.
    QPointer<Main> owner(&main);
    main.setItemHandler(QStringLiteral("mnuConnect"), [owner] {
        Connect form(owner.data(), owner ? owner->window() : nullptr);
        form.exec();
    });
}

} // namespace orbdesk
