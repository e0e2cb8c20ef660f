/*
 * Shows the temperature of each active node on a vertical slide for addresses 1 to 15 while a
 * polling loop samples them. The window hands itself to the loop: Sample and the port and timer
 * events go straight to the loop, and the window's mode hooks (modeStarts, modeStopped,
 * setIndicator, decode, accepted, draw) hold all of its reactions. A reading is first kept in
 * shownDegrees_ and reaches its slide only when draw runs, while marks_ colours the address
 * captions and the checksum LED. When a detection brings new nodes, refreshNodes offers them again
 * and restarts sampling if it was on.
 */
#include "orbnet/temperature/network_temperature.h"

#include "common/panels/warning_label.h"
#include "orbnet/views/node_marks.h"
#include "orbnet/views/node_ring.h"
#include "protocol/orbisk_protocol.h"

#include "common/replies/decoders.h"
#include "common/shell/communication.h"
#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "orbnet/communications.h"
#include "orbnet/network_main.h"
#include "orbnet/node_boxes.h"
#include "orbnet/nodes/network_state.h"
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

namespace orbnet {

using orbisk::formMenuBar;
using orbisk::AppError;

namespace {

constexpr int kTemperatureCode = ORB_CMD_TEMPERATURE;
const int kReplyLength = orb_reply_length(ORB_CMD_TEMPERATURE);
constexpr int kWatchdogMs = 1000;

} // namespace

NetworkGetTemperature::NetworkGetTemperature(QWidget* parent) : QWidget(parent)
{
    using FormParts::named;
    constexpr int kSlidesPerRow = 8;
    setObjectName(QStringLiteral("NetworkGetTemperature"));
    setWindowTitle(QStringLiteral("Get Temperature"));
    // Closing also deletes the window, and with it the loop (see the destructor).
    setAttribute(Qt::WA_DeleteOnClose);

    fraUnits = named(new QGroupBox(QStringLiteral("Addresses"), this), "fraUnits");
    fraTemp = named(new QGroupBox(QStringLiteral("Temperature Centigrade"), this), "fraTemp");
    auto* units = new QGridLayout(fraUnits);
    auto* slides = new QGridLayout(fraTemp);
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
        const std::size_t i = std::size_t(a);
        Check1[i] = new QCheckBox(QString::number(a), fraUnits);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(a));
        // Disabled until Form_Load offers the active nodes.
        Check1[i]->setEnabled(false);
        Option1[i] = new QRadioButton(fraUnits);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(a));
        Option1[i]->setEnabled(false);
        units->addWidget(Check1[i], 0, a - 1);
        units->addWidget(Option1[i], 1, a - 1, Qt::AlignHCenter);

        SlideDegreesC[i] = new CWSlide(fraTemp, Qt::Vertical);
        SlideDegreesC[i]->setObjectName(QStringLiteral("SlideDegreesC_%1").arg(a));
        // Degrees Celsius from -50 to 100, in steps of 1.
        SlideDegreesC[i]->setRange(-50, 100);
        SlideDegreesC[i]->setIncrement(1);
        SlideDegreesC[i]->setValue(0);
        SlideDegreesC[i]->setMinimumHeight(160);
        // Two rows, 1 to 8 and 9 to 15: fifteen scaled slides in one row are
        // wider than the frame's client area.
        const int row = 2 * ((a - 1) / kSlidesPerRow), column = (a - 1) % kSlidesPerRow;
        // Address 8 lands at row 0, column 7; address 9 at row 2, column 0, with its number label
        // at row 3.
        slides->addWidget(SlideDegreesC[i], row, column);
        slides->addWidget(new QLabel(QString::number(a), fraTemp), row + 1, column, Qt::AlignHCenter);
    }

    fraCS = named(new QGroupBox(QStringLiteral("CheckSum"), this), "fraCS");
    LED = named(new CWButton(fraCS), "LED");
    (new QHBoxLayout(fraCS))->addWidget(LED);
    marks_ = std::make_unique<orbnet::NodeMarks>(Check1, QVector<CWButton*>{LED});
    // Uses marks_, so it must follow its creation.
    ResetNodeColours();
    lblWarning = orbisk::panels::makeWarningLabel(this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(fraCS);
    bottom->addWidget(lblWarning, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraUnits);
    layout->addWidget(fraTemp, 1);
    layout->addLayout(bottom);

    // The loop makes the port control and its watchdog.
    const orbisk::polling::ModeSpec setup =
        orbisk::polling::samplingMode(0, 1, kReplyLength, kTemperatureCode, kWatchdogMs);
    orbisk::polling::Options options;
    options.screen = objectName();
    options.elapsedTime = false;
    options.passOverPortNotOpen = true;
    options.dataReceivedOnly = true;
    options.wholePassEndsOutage = true;   // a silent node keeps its warning up
    ring_ = std::make_unique<orbnet::NodeRing>(QVector<int>{kTemperatureCode});
    // The window is both the loop's parent and the object whose hooks it works through; loop_ is a
    // raw pointer deleted in the destructor.
    loop_ = new orbisk::polling::Loop(this, *this, *ring_, {setup}, options);
    MSComm1 = loop_->port(0);
    TimerSampling = loop_->timer(0);

    mnuFile = formMenuBar(this)->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSample = FormParts::menuItem(mnuFile, QStringLiteral("mnuSample"), QStringLiteral("&Sample"), true, this,
                                    &NetworkGetTemperature::mnuSample_Click);
    mnuSep = mnuFile->addSeparator();
    mnuSep->setObjectName(QStringLiteral("mnuSep"));
    mnuReturn = FormParts::menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                                    &NetworkGetTemperature::mnuReturn_Click);

    // Form_Load runs once every control exists, and the node signal is connected only afterwards,
    // so refreshNodes never meets boxes that were not offered yet.
    Form_Load();
    connect(&orbnet::NodeTableSignals::instance(), &orbnet::NodeTableSignals::activeNodesChanged, this,
            &NetworkGetTemperature::refreshNodes);
}

NetworkGetTemperature::~NetworkGetTemperature()
{
    // The loop goes first: nothing of it runs on a half-destroyed window.
    delete loop_;
}

void NetworkGetTemperature::Form_Load()
{
    offerActiveNodes(Check1, Option1);
}

void NetworkGetTemperature::refreshNodes()
{
    // The Sample click works as a toggle here: once to stop a running sample, and once more to
    // start it again.
    const bool sampling = mnuSample->isChecked();
    if (sampling) mnuSample_Click();
    // The options are exclusive, so at most one is checked; 0 when none is.
    int chosen = 0;
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a)
        if (Option1[std::size_t(a)]->isChecked()) chosen = a;
    const bool any = reofferActiveNodes(Check1, Option1, chosen) != 0;
    // With no active nodes left, sampling stays off.
    if (sampling && any) mnuSample_Click();
}

QColor NetworkGetTemperature::nodeColour(int address) const
{
    // The caption colour that setNodeColour last gave this address.
    return Check1.at(std::size_t(address))->palette().color(QPalette::WindowText);
}

void NetworkGetTemperature::ResetNodeColours() { marks_->reset(); }

void NetworkGetTemperature::ClearTemperatures()
{
    // The stored readings are zeroed too, so a later draw cannot bring old values back.
    shownDegrees_.fill(0);
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a)
        SlideDegreesC[std::size_t(a)]->setValue(0);
}

int NetworkGetTemperature::pollIndex() const { return ring_->pollIndex; }

// Mode 0 is the window's only mode, the one setup built above.
void NetworkGetTemperature::mnuSample_Click() { loop_->click(0); }
void NetworkGetTemperature::MSComm1_OnComm() { loop_->receive(0); }
void NetworkGetTemperature::TimerSampling_Timer() { loop_->watchdogTick(0); }

bool NetworkGetTemperature::modeChecked(int) const { return mnuSample->isChecked(); }

void NetworkGetTemperature::modeStarts(int)
{
    mnuSample->setChecked(true);
    // The checksum LED goes out at both start and stop.
    marks_->setLight(0, false);
}

void NetworkGetTemperature::modeStopped(int)
{
    mnuSample->setChecked(false);
    marks_->setLight(0, false);
    ClearTemperatures();
    // A stopped window shows no old reading and no node marked as last answered.
    ResetNodeColours();
}

void NetworkGetTemperature::showWarning(bool shown) { lblWarning->setVisible(shown); }

void NetworkGetTemperature::setIndicator(int, bool lit)
{
    // Out at once: a failing node is seen even while the display waits.
    if (!lit) {
        marks_->setLight(0, false);
        return;
    }
    marks_->wantLight(0, true);
    loop_->show(0);
}

bool NetworkGetTemperature::decode(int, const QByteArray& bytes, orbisk::polling::Reply& reply)
{
    return DecodeTemperatureReply(bytes, reply.decoded);
}

void NetworkGetTemperature::accepted(const orbisk::polling::Reply& reply)
{
    // The node that answered last is marked green, the one before black.
    marks_->want(reply.node);
    // The first decoded value is the temperature; it waits here, by node address, until draw.
    shownDegrees_[std::size_t(reply.node)] = reply.decoded.values[0];
    loop_->show(0);
}

void NetworkGetTemperature::draw(int)
{
    marks_->draw();
    // Only the active nodes' slides are set, by position 1 to count(); the others keep what they
    // show.
    for (int i = 1; i <= orbnet::network().ActiveNodes.count(); ++i) {
        const std::size_t a = std::size_t(orbnet::network().ActiveNodes.at(i));
        SlideDegreesC[a]->setValue(shownDegrees_[a]);
    }
}

bool NetworkGetTemperature::DecodeTemperatureReply(const QByteArray& bytes, orbisk::replies::Reply& out)
{
    out = orbisk::replies::decodeTemperature(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                             std::size_t(bytes.size()));
    // Both flags must be set for the reply to be taken.
    return out.read && out.ok;
}

void NetworkGetTemperature::mnuReturn_Click()
{
    // No saving of its own, and no other window's to end.
    close();
}

void NetworkGetTemperature::closeEvent(QCloseEvent* event)
{
    // The port is free at once, not only when the window is deleted.
    loop_->shutDown();
    QWidget::closeEvent(event);
}

void registerNetworkTemperatureWindow(NetworkMain& main)
{
    // The factory runs whenever the item needs a new window.
    main.registerModeless(QStringLiteral("mnuTemperature"), [] { return new NetworkGetTemperature; });
}

} // namespace orbnet
