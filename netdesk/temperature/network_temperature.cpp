/*
 * Polls the active nodes one at a time for their temperature over the window's own serial port and
 * shows each Celsius value on the slide for that node's address. start opens the port, arms the
 * one-second timer, sets PollIndex to 1 and sends the first request. Each complete reply reaching
 * MSComm1_OnComm is checked, decoded and shown, and only then is the next position asked, so one
 * request is outstanding at a time. A rejected reply asks the same node again. The timer restarts
 * sampling from the first node when watchdogRestartDue says so, and outage_ limits each run of
 * failures to one report until a reply comes.
 */
#include "netdesk/temperature/network_temperature.h"

#include "desktop/replies/decoders.h"
#include "desktop/shell/communication.h"
#include "desktop/shell/form_parts.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/general.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"
#include "desktop/views/reply_clock.h"
#include "netdesk/communications.h"
#include "netdesk/network_main.h"
#include "netdesk/node_boxes.h"
#include "netdesk/nodes/network_state.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwslide.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QVBoxLayout>

using orbisk::AppError;
using orbisk::shared;
namespace ErrorNumber = orbisk::ErrorNumber;

namespace {

// Used both as the request code given to SendRequest and as the first byte a reply must carry to
// be accepted.
constexpr int kTemperatureCode = 7;
// The size of a full reply holding one temperature word. It is also the receive threshold, and a
// read of any other size is rejected and asked again.
constexpr int kReplyLength = orbisk::replies::replyBytes(orbisk::replies::TemperatureWords);
// The interval of TimerSampling, which is the watchdog that restarts sampling.
constexpr int kWatchdogMs = 1000;
const QColor kAnswered(0, 255, 0);   // 65280
const QColor kBlack(0, 0, 0);
constexpr int kSubscriptOutOfRange = 9;

// Sends every caught error to the shared handler with the name of the failing method and the
// active form's caption.
void report(const AppError& e, const char* source)
{
    General::SimpleErrorHandler(e, QString::fromLatin1(source), Screen::ActiveFormCaption());
}

} // namespace

NetworkGetTemperature::NetworkGetTemperature(QWidget* parent) : QWidget(parent)
{
    using FormParts::named;
    constexpr int kSlidesPerRow = 8;
    setObjectName(QStringLiteral("NetworkGetTemperature"));
    setWindowTitle(QStringLiteral("Get Temperature"));
    setAttribute(Qt::WA_DeleteOnClose);

    fraUnits = named(new QGroupBox(QStringLiteral("Addresses"), this), "fraUnits");
    fraTemp = named(new QGroupBox(QStringLiteral("Temperature Centigrade"), this), "fraTemp");
    auto* units = new QGridLayout(fraUnits);
    auto* slides = new QGridLayout(fraTemp);
    // The arrays are indexed by the node address itself, not from zero, and the address also gives
    // the grid column (a - 1).
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
        const std::size_t i = std::size_t(a);
        Check1[i] = new QCheckBox(QString::number(a), fraUnits);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(a));
        // Every box starts disabled. Form_Load then offers the currently active nodes.
        Check1[i]->setEnabled(false);
        Option1[i] = new QRadioButton(fraUnits);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(a));
        Option1[i]->setEnabled(false);
        units->addWidget(Check1[i], 0, a - 1);
        units->addWidget(Option1[i], 1, a - 1, Qt::AlignHCenter);

        SlideDegreesC[i] = new CWSlide(fraTemp, Qt::Vertical);
        SlideDegreesC[i]->setObjectName(QStringLiteral("SlideDegreesC_%1").arg(a));
        SlideDegreesC[i]->setRange(-50, 100);
        SlideDegreesC[i]->setIncrement(1);
        SlideDegreesC[i]->setValue(0);
        SlideDegreesC[i]->setMinimumHeight(160);
        // Two rows, 1 to 8 and 9 to 15: fifteen scaled slides in one row are
        // wider than the frame's client area.
        const int row = 2 * ((a - 1) / kSlidesPerRow), column = (a - 1) % kSlidesPerRow;
        // For example, address 9 gives row 2 * (8 / 8) = 2 and column 0, with its label in row 3.
        // Address 8 gives row 0 and column 7.
        slides->addWidget(SlideDegreesC[i], row, column);
        slides->addWidget(new QLabel(QString::number(a), fraTemp), row + 1, column, Qt::AlignHCenter);
    }
    // Every caption is black until some node answers.
    ResetNodeColours();

    fraCS = named(new QGroupBox(QStringLiteral("CheckSum"), this), "fraCS");
    LED = named(new CWButton(fraCS), "LED");
    (new QHBoxLayout(fraCS))->addWidget(LED);
    // Shown when the port fails to open or the watchdog fires. Any received data hides it again.
    lblWarning = named(new QLabel(QStringLiteral("Comm failure: attempting re-sample"), this), "lblWarning");
    lblWarning->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(fraCS);
    bottom->addWidget(lblWarning, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraUnits);
    layout->addWidget(fraTemp, 1);
    layout->addLayout(bottom);

    // Each window creates its own port object, so its polling does not go through another window's
    // port.
    MSComm1 = named(new MSComm(this), "MSComm1");
    TimerSampling = named(new orbisk::Timer(this, kWatchdogMs), "TimerSampling");

    mnuFile = formMenuBar(this)->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // The checked state of Sample is the running flag that mnuSample_Click and the watchdog test.
    mnuSample = FormParts::menuItem(mnuFile, QStringLiteral("mnuSample"), QStringLiteral("&Sample"), true, this,
                                    &NetworkGetTemperature::mnuSample_Click);
    mnuSep = mnuFile->addSeparator();
    mnuSep->setObjectName(QStringLiteral("mnuSep"));
    mnuReturn = FormParts::menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                                    &NetworkGetTemperature::mnuReturn_Click);
    connect(MSComm1, &MSComm::OnComm, this, &NetworkGetTemperature::MSComm1_OnComm);
    connect(TimerSampling, &orbisk::Timer::Elapsed, this, &NetworkGetTemperature::TimerSampling_Timer);

    Form_Load();
}

NetworkGetTemperature::~NetworkGetTemperature() = default;

void NetworkGetTemperature::Form_Load()
{
    offerActiveNodes(Check1, Option1);
}

QColor NetworkGetTemperature::nodeColour(int address) const
{
    // std::array::at throws for an address of 16 or more.
    return Check1.at(std::size_t(address))->palette().color(QPalette::WindowText);
}

void NetworkGetTemperature::setNodeColour(int address, const QColor& colour)
{
    QCheckBox* box = Check1.at(std::size_t(address));
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, colour);
    // Both text roles are set, so the caption shows the colour whichever role the style draws
    // check box text with.
    p.setColor(QPalette::ButtonText, colour);
    box->setPalette(p);
}

void NetworkGetTemperature::ResetNodeColours()
{
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) setNodeColour(a, kBlack);
}

void NetworkGetTemperature::ClearTemperatures()
{
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a)
        SlideDegreesC[std::size_t(a)]->setValue(0);
}

// Turns the position PollIndex (1 to count) into a node address. A position of 0, meaning never
// started, or one past the end of a shorter list throws AppError 9, which the callers catch and
// report.
int NetworkGetTemperature::polledAddress() const
{
    const orbnet::NodeList& nodes = orbnet::network().ActiveNodes;
    if (PollIndex < 1 || PollIndex > nodes.count())
        throw AppError(kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return nodes.at(PollIndex);
}

void NetworkGetTemperature::ask()
{
    // Asks the node at the current position. An out-of-range position throws here and no request
    // is sent.
    Communications::SendRequest(*MSComm1, kTemperatureCode, polledAddress());
}

void NetworkGetTemperature::mnuSample_Click()
{
    try {
        // Checked means sampling is running, so each click switches to the other state.
        if (mnuSample->isChecked()) stop();
        else start();
    } catch (const AppError& e) {
        // Only the first failure of an outage is reported. outage_ is cleared again when a reply
        // arrives.
        if (outage_) return;
        outage_ = true;
        report(e, "mnuSample_Click");
    }
}

void NetworkGetTemperature::start()
{
    mnuSample->setChecked(true);
    LED->setValue(false);
    // With the threshold at the full reply size, the receive event comes when a whole reply can be
    // read at once.
    MSComm1->setRThreshold(kReplyLength);
    try {
        MSComm1->setParityReplace(QString());
        Communication::OpenCommPortOrThrow(*MSComm1);
    } catch (const AppError& e) {
        if (!outage_) {
            outage_ = true;
            General::SimpleErrorHandler(e, QStringLiteral("OpenCommPort"), objectName());
        }
    }
    // The timer is enabled even when the port is closed, so the watchdog keeps trying to start
    // again.
    TimerSampling->setEnabled(true);
    // Every start, including a watchdog restart, begins again at the first active node.
    PollIndex = 1;
    if (!MSComm1->PortOpen()) {
        // Reported once; the watchdog, running now, tries again every second.
        lblWarning->show();
        return;
    }
    ask();
}

void NetworkGetTemperature::stop()
{
    // The timer goes off first, so the watchdog cannot restart sampling while stop runs.
    TimerSampling->setEnabled(false);
    Communication::CloseCommPort(*MSComm1, this);
    mnuSample->setChecked(false);
    LED->setValue(false);
    ClearTemperatures();
    ResetNodeColours();
}

void NetworkGetTemperature::MSComm1_OnComm()
{
    // Communication events other than received data are ignored.
    if (!Communications::IsDataReceived(*MSComm1)) return;
    try {
        // The reply time is stamped before any check, so even bytes that are rejected below count
        // as a reply.
        orbisk::views::stampLastReplyTime();
        lblWarning->hide();
        QByteArray read;
        try {
            read = MSComm1->Input();
        } catch (const AppError& e) {
            // An event still pending when sampling stopped.
            if (e.number() == ErrorNumber::PortNotOpen) return;
            throw;
        }
        shared().ReplyBytes = read;
        // Cleared for any data read, even a reply that is then rejected, so the next failure is
        // reported again.
        outage_ = false;   // the node answers
        // Looked up before the checks, so an out-of-range position throws here, before anything is
        // drawn.
        const int address = polledAddress();
        // A wrong size or a wrong first byte asks the same node again. PollIndex stays where it
        // is.
        if (read.size() != kReplyLength || quint8(read.at(0)) != kTemperatureCode) {
            ask();
            return;
        }
        // A frame that does not decode or check out asks the same node again and turns the LED
        // off.
        if (!DecodeTemperatureReply()) {
            ask();
            LED->setValue(false);
            return;
        }
        LED->setValue(true);
        const orbnet::NodeList& nodes = orbnet::network().ActiveNodes;
        // The caption of the previous position goes back to black, wrapping around. With 3 active
        // nodes and PollIndex 1, the node at position 3 is cleared.
        setNodeColour(nodes.at(PollIndex == 1 ? nodes.count() : PollIndex - 1), kBlack);
        setNodeColour(address, kAnswered);
        // The raw word is replaced in place by its Celsius value.
        TemperatureValue = orbisk::replies::temperatureCelsius(TemperatureValue);
        SlideDegreesC[std::size_t(address)]->setValue(TemperatureValue);
        // Moves to the next position, wrapping around: position 3 of 3 goes back to 1. The next
        // request follows straight away.
        PollIndex = PollIndex >= nodes.count() ? 1 : PollIndex + 1;
        ask();
    } catch (const AppError& e) {
        if (outage_) return;
        outage_ = true;
        report(e, "MSComm1_OnComm");
    }
}

bool NetworkGetTemperature::DecodeTemperatureReply()
{
    // Decodes the bytes that MSComm1_OnComm stored in the shared ReplyBytes.
    const QByteArray& bytes = shared().ReplyBytes;
    const orbisk::replies::Reply r = orbisk::replies::readFrame(
        reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()),
        orbisk::replies::TemperatureWords);
    // When the frame cannot be read, false is returned and TemperatureValue is left unchanged.
    if (!r.read) return false;
    const orbisk::views::FrameFields f = orbisk::views::frameFields(orbisk::views::Frame::Gyro);
    f.header = r.frame.header;
    f.ticks = r.frame.ticks;
    f.checksum = r.frame.checksum;
    f.sum = r.frame.sum;
    // The caller converts this raw first word to Celsius only after a successful decode.
    TemperatureValue = r.values[0];
    return r.frame.valid();
}

void NetworkGetTemperature::TimerSampling_Timer()
{
    if (orbisk::views::watchdogRestartDue()) {
        // The timer goes off here because the start that follows turns it back on.
        TimerSampling->setEnabled(false);
        lblWarning->show();
        // Stop, then start again from the first node; a start when idle.
        if (mnuSample->isChecked()) mnuSample_Click();
        mnuSample_Click();
    } else {
        lblWarning->hide();
    }
}

void NetworkGetTemperature::mnuReturn_Click()
{
    // No saving of its own, and no other window's to end.
    close();
}

void NetworkGetTemperature::closeEvent(QCloseEvent* event)
{
    // The port is free at once, not only when the window is deleted.
    TimerSampling->setEnabled(false);
    try {
        // Errors from closing the port are swallowed, so the window still closes.
        MSComm1->setPortOpen(false);
    } catch (const AppError&) {
    }
    QWidget::closeEvent(event);
}

void registerNetworkTemperatureWindow(NetworkMain& main)
{
    // Each time the item is chosen a new window is built. WA_DeleteOnClose deletes it when it
    // closes.
    main.registerModeless(QStringLiteral("mnuTemperature"), [] { return new NetworkGetTemperature; });
}
