#include "orbnet/eeprommap/network_eeprom_map.h"

#include "common/eeprom/eeprom_field_table.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "common/shell/reply_deadline.h"
#include "common/shell/shared_state.h"
#include "orbnet/communications.h"
#include "orbnet/nodes/network_state.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "protocol/orbisk_protocol.h"

#include <QGroupBox>
#include <QPointer>

namespace orbnet {

using orbisk::EEPROMWalk;
using orbisk::EEPROMmap;
using orbisk::MDIForm1;
using orbisk::ReplyDeadline;
using orbisk::unloadForm;
using orbisk::AppError;
using orbisk::shared;

namespace {

const char kBaudMessage[] =
    "BAUD RATE changes will not take effect until 1) the program is exited/re-started and 2) the "
    "Orbisk is powered-down/re-powered!";
const char kNodeAddressMessage[] = "NODE ADDRESS changes require you to exit software and re-connect!";

} // namespace

// --- The walk ---

NetworkEEPROMWalk::NetworkEEPROMWalk(MSComm& port, QWidget* window, int node)
    : EEPROMWalk(port, window), node_(node), silence_(new ReplyDeadline(window))
{
    setObjectName(QStringLiteral("NetworkEEPROMWalk"));
}

NetworkEEPROMWalk::~NetworkEEPROMWalk()
{
    // Here, while release() is still this class's: the settings go back to mark.
    stop();
    delete silence_.data();
}

void NetworkEEPROMWalk::openPort()
{
    Communications::OpenCommPort(*port(), window());
}

void NetworkEEPROMWalk::toMark(MSComm* open)
{
    if (!space_) return;
    space_ = false;
    Communications::SetMarkParity();
    if (open) Communications::EndShortRead(*open, shared().CurrentCommSettings);
}

void NetworkEEPROMWalk::sendRead()
{
    MSComm& port = *this->port();
    toMark(&port);
    // The settings first: settings that carry no mark parity fail here,
    // before anything is sent.
    Communications::SetSpaceParity();
    space_ = true;
    Communications::StartShortRead(port, node_, address(), shared().CurrentCommSettings);
    // Bytes that come by the deadline are taken by the next tick, whose
    // request arms it again.
    if (silence_ && !silence_->armed()) silence_->arm(port, [] {}, [this] { silent(); });
}

void NetworkEEPROMWalk::silent()
{
    // The deadline closed the port.
    endTold(Outcome::Silent, [this](Kind) {
        orbisk::MsgBox(ReplyDeadline::NoAnswerMessage(QStringLiteral("Read process"), node_));
    });
}

void NetworkEEPROMWalk::readTick()
{
    if (pastEnd()) {
        finish(Outcome::Completed);
        return;
    }
    QByteArray input;
    try {
        // Any byte is an answer: the node is there, whatever it said.
        if (silence_ && port()->InBufferCount() > 0) silence_->disarm();
        input = Communications::ShortReadReply(*port());
    } catch (const AppError& e) {
        lineFailed(e);
        return;
    }
    const int word = Communications::ShortReadValue(input);
    if (word >= 0) {
        try {
            if (readSteps().store) readSteps().store(address(), unsigned(word));
        } catch (const AppError& e) {
            General::SimpleErrorHandler(e, sources().read, Screen::ActiveFormCaption());
            return;
        }
        if (!advance()) return;
    }
    // The next word, or the same one again when the reply was not two bytes.
    request();
}

void NetworkEEPROMWalk::writeTick()
{
    if (pastEnd()) {
        finish(Outcome::Completed);
        return;
    }
    const int a = address();
    double value = 0;
    try {
        value = writeSteps().value ? writeSteps().value(a) : 0.0;
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, sources().write, Screen::ActiveFormCaption());
        return;
    }
    try {
        Communications::SendShortWrite(*port(), node_, a, value);
    } catch (const AppError& e) {
        lineFailed(e);
        return;
    }
    if (writeSteps().sent) writeSteps().sent(a);
    // No reply is read: a packet that went out counts as written.
    if (writeSteps().done) writeSteps().done(a, true);
    if (running()) advance();
}

void NetworkEEPROMWalk::release()
{
    if (silence_) silence_->disarm();
    EEPROMWalk::release();
    try {
        toMark(nullptr);
    } catch (const AppError&) {
        // The settings held space parity, so the switch back cannot fail.
    }
}

// --- The window ---

EEPROMmap::Params NetworkEEPROMmap::params(int node)
{
    Params p;
    p.variant = orbisk::EEPROMVariant::Network;
    p.makeWalk = [node](MSComm& port, QWidget* window) { return new NetworkEEPROMWalk(port, window, node); };
    p.activated = [](EEPROMmap& map) { map.mnuRead_Click(); };
    p.minMaxKey = false;
    p.writeKeepsMarks = true;
    p.writeNeedsRead = true;
    p.writes = [](const EEPROMmap& map, int index) {
        const double v = map.fieldValue(index);
        // A value outside the limits can only have been read: it stays on
        // the node as it is.
        return map.isKnown(index) && v >= map.NumEdit[index]->Minimum() && v <= map.NumEdit[index]->Maximum();
    };
    p.afterWrite = [](EEPROMmap& map) { static_cast<NetworkEEPROMmap&>(map).afterWrite(); };
    return p;
}

NetworkEEPROMmap::NetworkEEPROMmap(int node, QWidget* parent) : EEPROMmap(params(node), parent), node_(node)
{
    setObjectName(QStringLiteral("NetworkEEPROMmap"));
    fraPB->setObjectName(QStringLiteral("fraPBar"));
    setWindowTitle(windowTitle() + QStringLiteral(" for Address: ") + QString::number(node));
}

void NetworkEEPROMmap::UpdateNodeGainScales(int node)
{
    orbnet::NodeTables& t = orbnet::network().Nodes;
    if (isKnown(GyroScaleIndex)) t.GyroGainScales[node] = fieldValue(GyroScaleIndex);
    if (isKnown(AccelScaleIndex)) t.AccelGainScales[node] = fieldValue(AccelScaleIndex);
    if (isKnown(MagScaleIndex)) t.MagGainScales[node] = fieldValue(MagScaleIndex);
}

void NetworkEEPROMmap::afterWrite()
{
    UpdateNodeGainScales(node_);
    orbisk::MsgBox(QStringLiteral("Write process has completed!"));
    orbisk::MsgBox(QString::fromLatin1(kBaudMessage));
    SaveCommSettings();
    orbisk::MsgBox(QString::fromLatin1(kNodeAddressMessage));
}

int selectedNetworkNode()
{
    const orbnet::NetworkState& n = orbnet::network();
    if (n.ActiveNodes.count() == 0) return 0;
    const int position = n.SelectedIndex >= 1 && n.SelectedIndex <= n.ActiveNodes.count() ? n.SelectedIndex : 1;
    return n.ActiveNodes.at(position);
}

NetworkEEPROMmap* showNetworkEEPROMmap()
{
    const int node = selectedNetworkNode();
    if (node == 0) return nullptr;
    MDIForm1* frame = MDIForm1::instance();
    NetworkEEPROMmap* map = frame ? frame->findForm<NetworkEEPROMmap>() : nullptr;
    if (map && map->node() != node) {
        if (map->walk()->running()) {
            // A walk of another node is never cut off: that map comes back.
            const QPointer<NetworkEEPROMmap> running(map);
            orbisk::MsgBox(QStringLiteral("The EEPROM Map for Address: %1 is still reading or writing!")
                               .arg(map->node()));
            map = running.data();
            if (!map) return nullptr;
        } else {
            unloadForm(map);
            map = nullptr;
        }
    }
    if (!map) map = new NetworkEEPROMmap(node);
    if (frame) {
        frame->showForm(map);
    } else {
        map->show();
        map->raise();
        map->activateWindow();
    }
    return map;
}

} // namespace orbnet
