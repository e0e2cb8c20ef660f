#include "orbnet/views/network_view.h"

#include "orbnet/views/node_marks.h"
#include "orbnet/views/node_ring.h"

#include "common/replies/decoders.h"
#include "common/shell/app_profile.h"
#include "common/shell/general.h"
#include "common/shell/number_text.h"
#include "common/shell/shared_state.h"
#include "orbnet/datafile/network_general.h"
#include "orbnet/node_boxes.h"
#include "orbnet/nodes/network_state.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/panel_cache_style.h"
#include "platform/qt/app_error.h"
#include "platform/qt/common_dialog.h"
#include "platform/qt/seam.h"
#include "protocol/orbisk_protocol.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

using orbisk::AppError;
using orbisk::shared;

namespace orbnet {

namespace {

constexpr int BiasCode = ORB_CMD_CAPTURE_BIAS;
const int BiasReplyLength = orb_reply_length(ORB_CMD_CAPTURE_BIAS);
constexpr int BiasWaitMs = 100;
const QString Poll = QStringLiteral("Poll");
const QString BiasBoth = QStringLiteral("BiasBoth");

// NetworkMode while a capture runs on a sampling mode's port.
QString biasModeName(int mode) { return mode == 0 ? QStringLiteral("BiasGyro") : QStringLiteral("BiasInstant"); }

// The 5-byte bias reply: code 6, ticks word, checksum word (header + ticks),
// an envelope with no values.
bool CheckBiasReply(const QByteArray& bytes, orbisk::replies::Reply& out)
{
    out = orbisk::replies::readReply(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     std::size_t(bytes.size()), 0);
    return out.read && out.envelope.valid();
}

// The nodes in polling order, each with its serial number: what a data
// file's header and rows are made of.
std::vector<std::pair<int, int>> listedNodes()
{
    const NetworkState& n = network();
    std::vector<std::pair<int, int>> nodes;
    for (int i = 1; i <= n.ActiveNodes.count(); ++i) {
        const int a = n.ActiveNodes.at(i);
        nodes.emplace_back(a, n.Nodes.SerialNumbers[a]);
    }
    return nodes;
}

} // namespace

NetworkViewParams NetworkViewParams::ofKind(orbisk::replies::Kind kind, const QString& name,
                                             const QString& caption, const QVector<int>& watchdogMs,
                                             bool nodeVectors)
{
    const orbisk::replies::ReplyKind& k = orbisk::replies::replyKind(kind);
    const int modes = watchdogMs.size();
    if (!k.orbnet.dataType || modes < 1 || modes > k.modeCount())
        throw std::invalid_argument(name.toStdString() + " does not fit its reply kind");
    NetworkViewParams p;
    p.name = name;
    p.caption = caption;
    const QStringList captions = modes == 1
                                     ? QStringList{QStringLiteral("&Sample")}
                                     : QStringList{QStringLiteral("&Sample Gyro-Stabilized"),
                                                   QStringLiteral("Sample &Instantaneous")};
    for (int m = 0; m < modes; ++m)
        p.modes.append({captions[m], k.command(m), k.replyBytes(m), k.decode, watchdogMs[m]});
    if (nodeVectors) p.nodeVectorsAfter = k.quaternionWords;
    p.dataType = QLatin1String(k.orbnet.dataType);
    p.row = &k.orbnet;
    p.captureBias = true;
    return p;
}

namespace {

// The window's half that every polling window shares, from the parameters:
// the sampling modes, then the idle capture's mode.
orbisk::panels::PollingWindowSetup setupOf(const NetworkViewParams& params)
{
    orbisk::panels::PollingWindowSetup setup = orbisk::panels::samplingSetup(
        params.name, params.caption, params.modes, [](const NetworkViewParams::Mode& mode) {
            return orbisk::panels::SamplingModeSetup{mode.caption, mode.replyLength, quint8(mode.code),
                                                     mode.watchdogMs};
        });
    QVector<int> codes;
    for (const NetworkViewParams::Mode& mode : params.modes) codes << mode.code;
    if (params.captureBias) {
        orbisk::polling::ModeSpec bias;
        bias.portName = "MSCommBias";
        bias.timerName = "TimerSamplingBias";
        bias.replyLength = BiasReplyLength;
        bias.echo = BiasCode;
        bias.watchdogMs = params.biasWatchdogMs;
        bias.clickSource = QStringLiteral("mnuCaptureBias_Click");
        bias.commSource = QStringLiteral("MSCommBias_OnComm");
        setup.modes << bias;
    }
    setup.options.dataReceivedOnly = true;
    // A silent node stalls every pass, and so every row: the nodes before it
    // answering must not hide the warning.
    setup.options.wholePassEndsOutage = true;
    setup.target = std::make_unique<NodeRing>(codes);
    setup.menuName = QStringLiteral("mnuFile");
    setup.menuCaption = QStringLiteral("&File");
    setup.captureBias = params.captureBias;
    setup.captureBiasChecks = true;
    setup.lightNames = QStringList{QStringLiteral("LEDGyro"), QStringLiteral("LEDInstant")};
    return setup;
}

} // namespace

NetworkView::NetworkView(const NetworkViewParams& params, QWidget* parent)
    : PollingWindow(setupOf(params), parent), params_(params)
{
    // The addresses: a check box and an option button per address, all
    // disabled until the present nodes are offered below.
    fraUnits = new QGroupBox(QStringLiteral("Addresses"), this);
    fraUnits->setObjectName(QStringLiteral("fraUnits"));
    // Painted again behind a box whose mark moves, at every reply.
    fraUnits->setStyle(PanelCacheStyle::instance());
    auto* units = new QGridLayout(fraUnits);
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a) {
        Check1[a] = new QCheckBox(QString::number(a), fraUnits);
        Check1[a]->setObjectName(QStringLiteral("Check1_%1").arg(a));
        Check1[a]->setEnabled(false);
        // The boxes show presence; the user does not tick them.
        Check1[a]->setAttribute(Qt::WA_TransparentForMouseEvents);
        Check1[a]->setFocusPolicy(Qt::NoFocus);
        Option1[a] = new QRadioButton(fraUnits);
        Option1[a]->setObjectName(QStringLiteral("Option1_%1").arg(a));
        Option1[a]->setEnabled(false);
        connect(Option1[a], &QRadioButton::clicked, this, [this, a] { Option1_Click(a); });
        units->addWidget(Check1[a], 0, a - 1);
        units->addWidget(Option1[a], 1, a - 1);
    }

    if (params_.captureBias) {
        biasMode_ = modeCount();
        capture_ = std::make_unique<NodePass>(BiasCode);
        loop().setTarget(biasMode_, *capture_);
        MSCommBias = loop().port(biasMode_);
        TimerSamplingBias = loop().timer(biasMode_);
        fraBias = new QGroupBox(QStringLiteral("Capture Bias"), this);
        fraBias->setObjectName(QStringLiteral("fraBias"));
        LEDBias = new CWButton(fraBias);
        LEDBias->setObjectName(QStringLiteral("LEDBias"));
        txtBiasTicks = new QLineEdit(fraBias);
        txtBiasTicks->setObjectName(QStringLiteral("txtBiasTicks"));
        txtBiasTicks->setReadOnly(true);
        auto* bias = new QHBoxLayout(fraBias);
        bias->addWidget(new QLabel(QStringLiteral("Timer Ticks"), fraBias));
        bias->addWidget(txtBiasTicks);
        bias->addWidget(LEDBias);
    }

    // Form_Load: the present nodes are offered, the first one selected.
    const NodeList& nodes = network().ActiveNodes;
    for (int i = 1; i <= nodes.count(); ++i) {
        const int a = nodes.at(i);
        Check1[a]->setEnabled(true);
        Check1[a]->setChecked(true);
        Option1[a]->setEnabled(true);
        if (i == 1) {
            Option1[a]->setChecked(true);
            Option1_Click(a);
        }
    }
    selectedIndex_ = nodes.count() > 0 ? 1 : 0;
    QVector<CWButton*> lights;
    for (int m = 0; m < modeCount(); ++m) lights << modeIndicator(m);
    LEDGyro = lights[0];
    LEDInstant = lights.value(1);
    marks_ = std::make_unique<NodeMarks>(Check1, lights);
    connect(&NodeTableSignals::instance(), &NodeTableSignals::activeNodesChanged, this, &NetworkView::refreshNodes);
}

NetworkView::~NetworkView() = default;

void NetworkView::layOut(QWidget* content)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraUnits);
    layout->addWidget(content, 1);
    // The labels beside the bias group rather than below it: with both
    // groups of boxes the vectors window is otherwise taller than the frame.
    auto* bottom = new QHBoxLayout;
    if (fraBias) bottom->addWidget(fraBias);
    auto* labels = new QVBoxLayout;
    labels->addWidget(lblWarning);
    labels->addWidget(lblLostRows);
    labels->addStretch();
    bottom->addLayout(labels, 1);
    layout->addLayout(bottom);
}

NodeRing& NetworkView::ring() const { return static_cast<NodeRing&>(target()); }
int NetworkView::pollIndex() const { return ring().pollIndex; }

int NetworkView::greenNode() const
{
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a)
        if (Check1[a]->palette().color(QPalette::WindowText) == NodeMarks::Answered) return a;
    return 0;
}

// ---- Nodes ----

void NetworkView::Option1_Click(int index) { SelectNode(index); }

void NetworkView::refreshNodes()
{
    // The pass under way, its row and a capture belong to the old list.
    const int mode = samplingMode();
    if (mode >= 0) sampleClick(mode);
    else if (mnuCaptureBias && mnuCaptureBias->isChecked()) mnuCaptureBias_Click();
    dataLine_.clear();
    // Rows of other nodes would not match the file's header, so its saving
    // ends here; the same nodes found again leave it saving, untold.
    if (saving() && listedNodes() != fileNodes_) {
        const QString file = dataFile();
        savingOff();
        // Told once the other windows have the new nodes too, not from
        // inside the handler that announced them.
        QTimer::singleShot(0, this, [file] {
            orbisk::MsgBox(QStringLiteral("The network's nodes changed: saving to %1 has ended. "
                                          "Choose Save to start a new file.")
                               .arg(file),
                           orbisk::MsgBoxButtons::OKOnly, QString(), orbisk::MsgBoxIcon::Information);
        });
    }
    int shown = 0;
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a)
        if (Option1[a]->isChecked()) shown = a;
    selectedIndex_ = 0;
    const int chosen = reofferActiveNodes(Check1, Option1, shown);
    if (chosen) Option1_Click(chosen);
    if (mode >= 0 && chosen) sampleClick(mode);
}

void NetworkView::SelectNode(int index)
{
    const NodeList& nodes = network().ActiveNodes;
    for (int i = 1; i <= nodes.count(); ++i)
        if (nodes.at(i) == index) selectedIndex_ = i;
}

void NetworkView::ResetNodeColours() { marks_->reset(); }

QString NetworkView::valueText(double value)
{
    return orbisk::replies::isEmptyValue(value) ? QString() : NumberText::Plain(value);
}

orbisk::replies::GainScales NetworkView::nodeGains(int address)
{
    const NodeTables& t = network().Nodes;
    return {t.MagGainScales[address], t.AccelGainScales[address], t.GyroGainScales[address]};
}

// ---- The loop's host ----

bool NetworkView::modeChecked(int mode) const
{
    return mode == biasMode_ ? mnuCaptureBias->isChecked() : PollingWindow::modeChecked(mode);
}

bool NetworkView::capturing(int mode) const { return mode == biasMode_ || loop().inPass(mode); }

// Save, the sampling items and their groups, and the bias group, while an
// idle capture runs.
void NetworkView::setSamplingEnabled(bool enabled)
{
    mnuSave->setEnabled(enabled);
    for (int m = 0; m < modeCount(); ++m) {
        modeItem(m)->setEnabled(enabled);
        if (QWidget* group = controls(m).group) group->setEnabled(enabled);
        marks_->setLight(m, false);
    }
    fraBias->setEnabled(enabled);
}

void NetworkView::modeStarts(int mode)
{
    if (mode == biasMode_) {
        mnuCaptureBias->setChecked(true);
        setSamplingEnabled(false);
        LEDBias->setValue(false);
        networkMode_ = BiasBoth;
        return;
    }
    checkMode(mode, true);
    marks_->setLight(mode, false);
    networkMode_ = Poll;
}

void NetworkView::modeStopped(int mode)
{
    if (mode == biasMode_) {
        setSamplingEnabled(true);
        clearBiasDisplay();
        mnuCaptureBias->setChecked(false);
        return;
    }
    checkMode(mode, false);
    marks_->setLight(mode, false);
    // The stop drops a draw still waiting: the run's last values are not shown.
    valuesDue_[0] = valuesDue_[1] = false;
    for (int m = modeCount() - 1; m >= 0; --m) clearFields(m);
    ResetNodeColours();
    // A capture on this port ends with it.
    if (networkMode_ == biasModeName(mode)) {
        networkMode_ = Poll;
        if (mnuCaptureBias) mnuCaptureBias->setChecked(false);
        clearBiasDisplay();
    }
}

void NetworkView::setIndicator(int mode, bool lit)
{
    if (capturing(mode)) {
        LEDBias->setValue(lit);
        return;
    }
    if (lit) marks_->wantLight(mode, true);
    else marks_->failTurn(mode);
    loop().show(mode);
}

bool NetworkView::divert(int mode)
{
    if (mode == biasMode_) return networkMode_ != BiasBoth || !mnuCaptureBias->isChecked();
    if (networkMode_ == biasModeName(mode)) return false;
    return networkMode_ != Poll || !modeItem(mode)->isChecked();
}

bool NetworkView::decode(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply)
{
    if (mode == biasMode_ || reply.pass) return CheckBiasReply(bytes, reply.decoded);
    return decodeNode(mode, bytes, reply.node, reply.decoded);
}

bool NetworkView::decodeNode(int mode, const QByteArray& bytes, int address, orbisk::replies::Reply& out)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (params_.nodeVectorsAfter < 0) {
        out = params_.modes[mode].decode(b, size_t(bytes.size()), nodeGains(address));
        return out.read && out.ok;
    }
    out = orbisk::replies::decodeNodeVectors(b, size_t(bytes.size()), params_.nodeVectorsAfter, nodeGains(address));
    if (out.empty > 0 && zeroGainTold_.insert(address).second) {
        // Told after the receive step, so the box never holds up the handler.
        QTimer::singleShot(0, this, [address] {
            orbisk::MsgBox(QStringLiteral("Node %1 has a gain scale of 0: its vectors are left empty.").arg(address),
                           orbisk::MsgBoxButtons::OKOnly, orbisk::profile().productTitle);
        });
    }
    return out.ok;
}

void NetworkView::accepted(const orbisk::polling::Reply& reply)
{
    if (reply.mode == biasMode_ || reply.pass) {
        txtBiasTicks->setText(QString::number(reply.decoded.envelope.ticks));
        return;
    }
    // The node that answered last is marked green, the one before black.
    marks_->want(reply.node);
    // A reply with values missing keeps the pass going, but its turn is shown
    // failed, as a checksum's is.
    if (reply.decoded.empty > 0) marks_->failTurn(reply.mode);
    if (reply.position == selectedIndex_) {
        shown_[reply.mode] = reply.decoded;
        valuesDue_[reply.mode] = true;
    }
    loop().show(reply.mode);
    if (saving()) addToRow(reply);
}

void NetworkView::draw(int mode)
{
    // A failing turn drawn first: the latest one follows at the next draw.
    if (marks_->draw()) loop().show(mode);
    if (!valuesDue_[mode]) return;
    valuesDue_[mode] = false;
    const orbisk::replies::Reply& r = shown_[mode];
    showValues(mode, r, r.envelope.ticks - prevDisplayedTicks_);
    prevDisplayedTicks_ = r.envelope.ticks;
}

void NetworkView::addToRow(const orbisk::polling::Reply& reply)
{
    if (!NetworkGeneral::AddNodeToRow(*params_.row, reply.decoded, NetworkGeneral::RowNumber(reply.elapsed),
                                      reply.position, reply.count, dataLine_))
        return;
    saveRow(QStringLiteral("WriteToFile"),
            [this](const General::DataFile& file) { return NetworkGeneral::WriteToFile(dataLine_, file); });
}

void NetworkView::watchdogDone(int mode)
{
    if (mode == biasMode_) return;
    if (mnuCaptureBias) mnuCaptureBias->setChecked(false);
    clearBiasDisplay();
}

void NetworkView::passEnded(int)
{
    // Sampling resumes at the first node with the view's own request.
    networkMode_ = Poll;
    mnuCaptureBias->setChecked(false);
}

void NetworkView::clearBiasDisplay()
{
    if (LEDBias) LEDBias->setValue(false);
    if (txtBiasTicks) txtBiasTicks->clear();
}

// ---- Capture Bias ----

void NetworkView::TimerSamplingBias_Timer() { loop().watchdogTick(biasMode_); }
void NetworkView::MSCommBias_OnComm() { loop().receive(biasMode_); }

void NetworkView::mnuCaptureBias_Click()
{
    if (!mnuCaptureBias) return;
    const bool checked = mnuCaptureBias->isChecked();
    // Idle, the capture is the loop's mode on MSCommBias.
    if (checked ? networkMode_ == BiasBoth : samplingMode() < 0) {
        loop().click(biasMode_);
        return;
    }
    try {
        if (checked) {
            mnuCaptureBias->setChecked(false);
            for (int m = 0; m < modeCount(); ++m) {
                if (networkMode_ == biasModeName(m) && modeItem(m)->isChecked()) {
                    networkMode_ = Poll;
                    loop().endPass(m);
                }
            }
            // An abort by the user ends the outage.
            loop().endOutage();
        } else {
            mnuCaptureBias->setChecked(true);
            const int mode = samplingMode();
            networkMode_ = biasModeName(mode);
            LEDBias->setValue(false);
            // The reply to the last sampling request is dropped, also a late one.
            loop().beginPass(mode, *capture_, BiasReplyLength, BiasCode, BiasWaitMs);
        }
    } catch (...) {
        reportFailure(AppError::fromCurrentException(), QStringLiteral("mnuCaptureBias_Click"));
    }
}

// ---- Save ----

General::DataFile NetworkView::createDataFile()
{
    const QString nodesLine = NetworkGeneral::NodesLine(network().Nodes);
    General::DataFile file;
    if (NetworkGeneral::CreateDataFile(*CommonDialog1, params_.dataType, nodesLine, &file) ==
        General::DataFileResult::Created) {
        dataLine_.clear();
        fileNodes_ = listedNodes();
        return file;
    }
    CommonDialog1->setFileName(QString());
    return {};
}

} // namespace orbnet
