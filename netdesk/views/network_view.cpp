/*
 * Base window for network sampling views. It builds the address row of check and option buttons,
 * the mode menu items, the LEDs and optional bias-capture controls, then hands polling of the
 * active nodes to a polling Loop over a NodeRing of the modes' command codes. The loop calls back
 * through host methods such as divert, decode, accepted, draw, modeStarts and modeStopped, and the
 * view's menu, port and timer slots forward into the loop. networkMode_ decides where replies go:
 * Poll for sampling, a mode's biasMode for a capture on that mode's port, or BiasBoth for a
 * capture on the separate bias port while idle. Accepted replies of the selected node are held per
 * mode and shown at the next draw, and every accepted reply is added to a data row while saving.
 */
#include "netdesk/views/network_view.h"

#include "netdesk/views/node_marks.h"
#include "netdesk/views/node_ring.h"

#include "desktop/shell/communication.h"
#include "desktop/shell/form_parts.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/general.h"
#include "desktop/shell/number_text.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/lost_rows.h"
#include "desktop/views/warning_label.h"
#include "netdesk/communications.h"
#include "netdesk/datafile/network_general.h"
#include "netdesk/node_boxes.h"
#include "netdesk/nodes/network_state.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/panel_cache_style.h"
#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/common_dialog.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

using orbisk::AppError;
using orbisk::shared;

namespace orbnet {

namespace {

constexpr int BiasCode = ORB_CMD_CAPTURE_BIAS;
// Bias reply length from the protocol table; it is used both as the receive threshold and to
// reject wrongly sized replies.
const int BiasReplyLength = orb_reply_length(ORB_CMD_CAPTURE_BIAS);
// Pause between the two reads that drain a sampling port when a capture starts on it, so a late
// sampling reply is drained too.
constexpr int BiasWaitMs = 100;
const QString Poll = QStringLiteral("Poll");
const QString BiasBoth = QStringLiteral("BiasBoth");

// The 5-byte bias reply: code 6, ticks word, checksum word (header + ticks).
bool CheckBiasReply()
{
    orbisk::SharedState& s = shared();
    const QByteArray& r = s.ReplyBytes;
    // A short reply fails before any byte is read, so the at() calls below stay in range.
    if (r.size() < BiasReplyLength) return false;
    // Big-endian 16-bit word at byte i: bytes 0x01 0x2C give 1 * 256 + 44 = 300.
    const auto word = [&](int i) { return quint8(r.at(i)) * 256 + quint8(r.at(i + 1)); };
    const int header = quint8(r.at(0));
    const int ticks = word(1);
    // Header, ticks and checksum are stored before the check, so a failing reply still leaves them
    // in the shared state.
    s.ReplyHeader = header;
    s.ReplyTicks = ticks;
    s.ReplyChecksum = word(3);
    // The sum wraps at 16 bits like the checksum word: header 6 with ticks 65533 gives 65539 %
    // 65536 = 3, which must equal the checksum.
    s.ReplySum = (header + ticks) % 65536;
    return s.ReplySum == s.ReplyChecksum;
}

} // namespace

// Builds a view's parameters from a reply kind, with one mode per watchdog interval. Each mode
// takes the kind's command and reply length, and the kind's decode function only when tableDecoder
// is set. Throws when the kind has no orbnet data type, or when the interval count is 0 or more
// than the kind's modes.
NetworkViewParams NetworkViewParams::ofKind(orbisk::replies::Kind kind, const QString& name,
                                             const QString& caption, const QVector<int>& watchdogMs,
                                             bool tableDecoder)
{
    const orbisk::replies::ReplyKind& k = orbisk::replies::replyKind(kind);
    const int modes = watchdogMs.size();
    if (!k.orbnet.dataType || modes < 1 || modes > k.modeCount())
        throw std::invalid_argument(name.toStdString() + " does not fit its reply kind");
    NetworkViewParams p;
    p.name = name;
    p.caption = caption;
    // One mode gets a plain Sample caption; two get the gyro-stabilized caption for mode 0 and the
    // instantaneous caption for mode 1.
    const QStringList captions = modes == 1
                                     ? QStringList{QStringLiteral("&Sample")}
                                     : QStringList{QStringLiteral("&Sample Gyro-Stabilized"),
                                                   QStringLiteral("Sample &Instantaneous")};
    for (int m = 0; m < modes; ++m)
        p.modes.append({captions[m], k.command(m), k.replyBytes(m), tableDecoder ? k.decode : nullptr,
                        watchdogMs[m]});
    p.dataType = QLatin1String(k.orbnet.dataType);
    // Points at the kind's orbnet row; addToRow passes it to AddNodeToRow for each saved reply.
    p.row = &k.orbnet;
    return p;
}

NetworkView::NetworkView(const NetworkViewParams& params, QWidget* parent) : QWidget(parent), params_(params)
{
    // Other counts are rejected, since modes_, the LEDs and the menus cover one or two modes.
    if (params_.modes.size() != 1 && params_.modes.size() != 2)
        throw std::invalid_argument("a network view has one mode or two");
    setObjectName(params_.name);
    setWindowTitle(params_.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    const bool twoModes = params_.modes.size() == 2;

    const auto makeLED = [this](const char* name) {
        auto* led = new CWButton(this);
        led->setObjectName(QLatin1String(name));
        return led;
    };

    // The loop makes the sampling ports and their watchdogs under their names.
    QVector<orbisk::polling::ModeSpec> specs;
    for (int m = 0; m < params_.modes.size(); ++m) {
        const NetworkViewParams::Mode& mode = params_.modes[m];
        specs << orbisk::polling::samplingMode(m, params_.modes.size(), mode.replyLength, quint8(mode.code),
                                                mode.watchdogMs);
    }
    orbisk::polling::Options options;
    options.screen = params_.name;
    options.dataReceivedOnly = true;
    QVector<int> codes;
    for (const NetworkViewParams::Mode& mode : params_.modes) codes << mode.code;
    // The ring is made before the loop, which is given it by reference; the destructor deletes the
    // loop before the ring_ member is destroyed.
    ring_ = std::make_unique<NodeRing>(codes);
    loop_ = new orbisk::polling::Loop(this, *this, *ring_, specs, options);
    MSComm1 = loop_->port(0);
    LEDGyro = makeLED("LEDGyro");
    // Two-mode views get separate gyro and instant timers, a second port and a second LED;
    // one-mode views use TimerSampling and only LEDGyro.
    if (twoModes) {
        MSComm2 = loop_->port(1);
        TimerSamplingGyro = loop_->timer(0);
        TimerSamplingInstant = loop_->timer(1);
        LEDInstant = makeLED("LEDInstant");
    } else {
        TimerSampling = loop_->timer(0);
    }

    // The addresses: a check box and an option button per address, all
    // disabled until the present nodes are offered below.
    fraUnits = new QGroupBox(QStringLiteral("Addresses"), this);
    fraUnits->setObjectName(QStringLiteral("fraUnits"));
    // Painted again behind a box whose mark moves, at every reply.
    fraUnits->setStyle(PanelCacheStyle::instance());
    auto* units = new QGridLayout(fraUnits);
    // Column a - 1 places each address by its number, check box above option button; all start
    // disabled.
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
        // The address is captured by value, so each button selects its own node.
        connect(Option1[a], &QRadioButton::clicked, this, [this, a] { Option1_Click(a); });
        units->addWidget(Check1[a], 0, a - 1);
        units->addWidget(Option1[a], 1, a - 1);
    }

    // The bias port, watchdog, frame, LED and ticks box are made only with captureBias; layOut,
    // clearBiasDisplay, closeEvent, ownWatchdogRuns and MSCommBias_OnComm test these pointers
    // before use.
    if (params_.captureBias) {
        MSCommBias = new MSComm(this);
        MSCommBias->setObjectName(QStringLiteral("MSCommBias"));
        connect(MSCommBias, &MSComm::OnComm, this, &NetworkView::MSCommBias_OnComm);
        // The bias watchdog stays disabled here; startCapture enables it for an idle capture and
        // endIdleCapture disables it.
        TimerSamplingBias = new orbisk::Timer(this, params_.biasWatchdogMs, false);
        TimerSamplingBias->setObjectName(QStringLiteral("TimerSamplingBias"));
        connect(TimerSamplingBias, &orbisk::Timer::Elapsed, this, &NetworkView::TimerSamplingBias_Timer);
        fraBias = new QGroupBox(QStringLiteral("Capture Bias"), this);
        fraBias->setObjectName(QStringLiteral("fraBias"));
        LEDBias = makeLED("LEDBias");
        LEDBias->setParent(fraBias);
        txtBiasTicks = new QLineEdit(fraBias);
        txtBiasTicks->setObjectName(QStringLiteral("txtBiasTicks"));
        txtBiasTicks->setReadOnly(true);
        auto* bias = new QHBoxLayout(fraBias);
        bias->addWidget(new QLabel(QStringLiteral("Timer Ticks"), fraBias));
        bias->addWidget(txtBiasTicks);
        bias->addWidget(LEDBias);
    }

    lblWarning = orbisk::views::makeWarningLabel(this);
    lostRows_ = std::make_unique<orbisk::views::LostRows>(this);
    lblLostRows = lostRows_->label();

    CommonDialog1 = new CommonDialog(this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));

    using FormParts::menuItem;
    mnuFile = formMenuBar(this)->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSave = menuItem(mnuFile, QStringLiteral("mnuSave"), QStringLiteral("Sa&ve"), true, this,
                       &NetworkView::mnuSave_Click);
    if (twoModes) {
        mnuSampleGyro = menuItem(mnuFile, QStringLiteral("mnuSampleGyro"), params_.modes[0].caption, true, this,
                                 &NetworkView::mnuSampleGyro_Click);
        mnuSampleInstant = menuItem(mnuFile, QStringLiteral("mnuSampleInstant"), params_.modes[1].caption, true,
                                    this, &NetworkView::mnuSampleInstant_Click);
        // Each mode's controls are its menu item, port, timer, LED, a frame set later by
        // setModeFrames, handler names (commSource serves as biasStep's error source), and the
        // networkMode_ value marking a capture on that port.
        modes_[0] = {mnuSampleGyro, MSComm1, TimerSamplingGyro, LEDGyro, nullptr,
                     QStringLiteral("mnuSampleGyro_Click"), QStringLiteral("MSComm1_OnComm"),
                     QStringLiteral("BiasGyro")};
        modes_[1] = {mnuSampleInstant, MSComm2, TimerSamplingInstant, LEDInstant, nullptr,
                     QStringLiteral("mnuSampleInstant_Click"), QStringLiteral("MSComm2_OnComm"),
                     QStringLiteral("BiasInstant")};
    } else {
        mnuSample = menuItem(mnuFile, QStringLiteral("mnuSample"), params_.modes[0].caption, true, this,
                             &NetworkView::mnuSample_Click);
        // A one-mode view uses LEDGyro and BiasGyro for its single mode.
        modes_[0] = {mnuSample, MSComm1, TimerSampling, LEDGyro, nullptr, QStringLiteral("mnuSample_Click"),
                     QStringLiteral("MSComm1_OnComm"), QStringLiteral("BiasGyro")};
    }
    if (params_.captureBias)
        mnuCaptureBias = menuItem(mnuFile, QStringLiteral("mnuCaptureBias"), QStringLiteral("&Capture Bias"), true,
                                  this, &NetworkView::mnuCaptureBias_Click);
    mnuFile->addSeparator();
    mnuReturn = menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                         &NetworkView::mnuReturn_Click);

    // Form_Load: the present nodes are offered, the first one selected.
    const NodeList& nodes = network().ActiveNodes;
    // NodeList positions are 1-based, 1 to count; the first active node is checked and selected.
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
    // selectedIndex_ is a 1-based position in ActiveNodes, or 0 with no nodes; accepted compares
    // it with reply.position.
    selectedIndex_ = nodes.count() > 0 ? 1 : 0;
    QVector<CWButton*> lights;
    for (int m = 0; m < modeCount(); ++m) lights << modes_[m].led;
    marks_ = std::make_unique<NodeMarks>(Check1, lights);
    connect(&NodeTableSignals::instance(), &NodeTableSignals::activeNodesChanged, this, &NetworkView::refreshNodes);
}

NetworkView::~NetworkView()
{
    // The loop goes first: nothing of it runs on a half-destroyed view.
    delete loop_;
}

// Subclasses call this after building their frames; a null frame, as for a one-mode view's second
// mode, is skipped by setOtherModes, startCapture and endIdleCapture.
void NetworkView::setModeFrames(QWidget* gyroFrame, QWidget* instantFrame)
{
    modes_[0].frame = gyroFrame;
    modes_[1].frame = instantFrame;
}

// Installs the window's layout, called once by the subclass constructor after setModeFrames:
// address row on top, the content stretched in the middle, the bias frame and the labels at the
// bottom.
void NetworkView::layOut(QWidget* content)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraUnits);
    layout->addWidget(content, 1);
    // The labels beside the bias frame rather than below it: with both
    // frames of boxes the vectors window is otherwise taller than the frame.
    auto* bottom = new QHBoxLayout;
    if (fraBias) bottom->addWidget(fraBias);
    auto* labels = new QVBoxLayout;
    labels->addWidget(lblWarning);
    labels->addWidget(lblLostRows);
    labels->addStretch();
    bottom->addLayout(labels, 1);
    layout->addLayout(bottom);
}

QAction* NetworkView::modeItem(int mode) const { return modes_[mode].item; }
MSComm* NetworkView::modePort(int mode) const { return modes_[mode].port; }
orbisk::Timer* NetworkView::modeTimer(int mode) const { return modes_[mode].timer; }
CWButton* NetworkView::modeLED(int mode) const { return modes_[mode].led; }
int NetworkView::pollIndex() const { return ring_->pollIndex; }
int NetworkView::lostRows() const { return lostRows_->count(); }
int NetworkView::samplingMode() const { return loop_->samplingMode(); }

// Finds the answered node by the check box's text colour, which NodeMarks sets to Answered;
// returns the lowest such address, or 0 when none is marked.
int NetworkView::greenNode() const
{
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a)
        if (Check1[a]->palette().color(QPalette::WindowText) == NodeMarks::Answered) return a;
    return 0;
}

void NetworkView::reportFailure(const AppError& error, const QString& source) { loop_->report(error, source); }

// ---- Nodes ----

void NetworkView::Option1_Click(int index) { SelectNode(index); }

void NetworkView::refreshNodes()
{
    // The pass under way, its row and a capture belong to the old list.
    const int mode = samplingMode();
    // The running mode is clicked here and again at the end once a node is chosen, so sampling
    // restarts on the new list; a checked capture is toggled off the same way.
    if (mode >= 0) sampleClick(mode);
    else if (mnuCaptureBias && mnuCaptureBias->isChecked()) mnuCaptureBias_Click();
    dataLine_.clear();
    // The file's header lists the old nodes: rows of the new ones would not
    // match it, so its saving ends here.
    if (saving_) {
        const QString file = dataFile_;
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
    // The address shown before the change is passed to reofferActiveNodes, and the address it
    // returns is then selected; 0 means no option was checked.
    int shown = 0;
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a)
        if (Option1[a]->isChecked()) shown = a;
    selectedIndex_ = 0;
    const int chosen = reofferActiveNodes(Check1, Option1, shown);
    if (chosen) Option1_Click(chosen);
    // Sampling restarts only when it ran before and a node is now offered; with no nodes left it
    // stays stopped.
    if (mode >= 0 && chosen) sampleClick(mode);
}

// Turns an address into its 1-based position in ActiveNodes; an address not in the list leaves
// selectedIndex_ unchanged.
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

// Gain scales are read by address from the network tables at each decode, so a change to the
// tables applies from the next reply.
orbisk::replies::GainScales NetworkView::nodeGains(int address)
{
    const NodeTables& t = network().Nodes;
    return {t.MagGainScales[address], t.AccelGainScales[address], t.GyroGainScales[address]};
}

// ---- Requests ----

void NetworkView::sendRequest(MSComm& port, int code) { ring_->sendCode(port, code); }

void NetworkView::sendModeRequest(int mode) { ring_->send(*modes_[mode].port, mode); }

// Bias requests go through the ring too; biasStep advances ring_->pollIndex to reach each active
// node in turn.
void NetworkView::sendBiasRequest(MSComm& port) { sendRequest(port, BiasCode); }

// ---- The loop's handlers ----

void NetworkView::mnuSampleGyro_Click() { sampleClick(0); }
void NetworkView::mnuSampleInstant_Click() { sampleClick(1); }
void NetworkView::mnuSample_Click() { sampleClick(0); }
void NetworkView::MSComm1_OnComm() { receiveStep(0); }
void NetworkView::MSComm2_OnComm() { receiveStep(1); }
void NetworkView::TimerSamplingGyro_Timer() { watchdogTick(0); }
void NetworkView::TimerSamplingInstant_Timer() { watchdogTick(1); }
void NetworkView::TimerSampling_Timer() { watchdogTick(0); }
// Menu, port and timer slots all reach the loop with a mode index; one-mode views use index 0
// through the plainly named slots.
void NetworkView::sampleClick(int mode) { loop_->click(mode); }
void NetworkView::receiveStep(int mode) { loop_->receive(mode); }
void NetworkView::watchdogTick(int mode) { loop_->watchdogTick(mode); }

// ---- The loop's host ----

bool NetworkView::modeChecked(int mode) const { return modes_[mode].item->isChecked(); }

// While a mode runs, Save and the other mode's item and frame are disabled; a one-mode view has no
// other mode, so only Save changes.
void NetworkView::setOtherModes(int mode, bool enabled)
{
    mnuSave->setEnabled(enabled);
    if (modeCount() == 2) {
        const ModeControls& other = modes_[1 - mode];
        other.item->setEnabled(enabled);
        if (other.frame) other.frame->setEnabled(enabled);
    }
}

// networkMode_ goes back to Poll, so divert treats the port's replies as sampling replies.
void NetworkView::modeStarts(int mode)
{
    const ModeControls& c = modes_[mode];
    c.item->setChecked(true);
    setOtherModes(mode, false);
    marks_->setLight(mode, false);
    networkMode_ = Poll;
}

void NetworkView::modeStopped(int mode)
{
    const ModeControls& c = modes_[mode];
    c.item->setChecked(false);
    setOtherModes(mode, true);
    marks_->setLight(mode, false);
    // The stop drops a draw still waiting: the run's last values are not shown.
    valuesDue_[0] = valuesDue_[1] = false;
    for (int m = modeCount() - 1; m >= 0; --m) clearFields(m);
    ResetNodeColours();
    // A capture on this port ends with it.
    if (networkMode_ == c.biasMode) {
        networkMode_ = Poll;
        if (mnuCaptureBias) mnuCaptureBias->setChecked(false);
        clearBiasDisplay();
    }
}

void NetworkView::showWarning(bool shown) { lblWarning->setVisible(shown); }

// A lit indicator is requested for the mode, and an unlit one marks the turn failed; either way
// the loop is asked to show the mode.
void NetworkView::setIndicator(int mode, bool lit)
{
    if (lit) marks_->wantLight(mode, true);
    else marks_->failTurn(mode);
    loop_->show(mode);
}

// Returns true when the reply is not for sampling. During a capture on this port, the reply goes
// to biasStep. Otherwise it is diverted while another capture runs (networkMode_ not Poll) or
// while this mode's item is unchecked.
bool NetworkView::divert(int mode)
{
    const ModeControls& c = modes_[mode];
    if (networkMode_ == c.biasMode) {
        biasStep(*c.port, mode);
        return true;
    }
    return networkMode_ != Poll || !c.item->isChecked();
}

bool NetworkView::decode(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply)
{
    return decodeReply(mode, bytes, reply);
}

// The default uses the mode's table decoder; with none (tableDecoder false) it returns false, so
// such a view overrides it. A reply counts only when both read and ok are set.
bool NetworkView::decodeReply(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply)
{
    const NetworkViewParams::Decode d = params_.modes[mode].decode;
    if (!d) return false;
    reply.decoded = d(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                      nodeGains(reply.node));
    return reply.decoded.read && reply.decoded.ok;
}

void NetworkView::accepted(const orbisk::polling::Reply& reply)
{
    // The node that answered last is marked green, the one before black.
    marks_->want(reply.node);
    // A reply with values missing keeps the pass going, but its turn is shown
    // failed, as a checksum's is.
    if (reply.decoded.empty > 0) marks_->failTurn(reply.mode);
    // Only the selected node's reply is kept for display: with nodes 3, 5 and 7 active and 5
    // selected, replies at position 2 are stored, and those at positions 1 and 3 only move the
    // marks.
    if (reply.position == selectedIndex_) {
        shown_[reply.mode] = reply.decoded;
        valuesDue_[reply.mode] = true;
    }
    loop_->show(reply.mode);
    // While saving, every accepted reply is added to the row, not only the selected node's.
    if (saving_) addToRow(reply);
}

void NetworkView::draw(int mode)
{
    // A failing turn drawn first: the latest one follows at the next draw.
    if (marks_->draw()) loop_->show(mode);
    if (!valuesDue_[mode]) return;
    valuesDue_[mode] = false;
    const orbisk::replies::Reply& r = shown_[mode];
    // The tick difference is taken between consecutive drawn replies, and prevDisplayedTicks_ is
    // shared by both modes: ticks 1500 drawn after 1200 show 300.
    showValues(mode, r, r.frame.ticks - prevDisplayedTicks_);
    prevDisplayedTicks_ = r.frame.ticks;
}

// AddNodeToRow builds dataLine_ from the reply's position and count; a true result means a row was
// written and counted. A write error is counted as a lost row, and sampling goes on.
void NetworkView::addToRow(const orbisk::polling::Reply& reply)
{
    try {
        if (NetworkGeneral::AddNodeToRow(*params_.row, reply.decoded, shared().ElapsedTimeText, reply.position,
                                         reply.count, dataLine_, dataFile_))
            lostRows_->written();
    } catch (const AppError& e) {
        lostRows_->lost(e, QStringLiteral("WriteToFile"));
    }
}

// True only while the bias watchdog is enabled, which startCapture does only for an idle capture.
bool NetworkView::ownWatchdogRuns() const { return TimerSamplingBias && TimerSamplingBias->Enabled(); }

void NetworkView::watchdogDone(int)
{
    if (mnuCaptureBias) mnuCaptureBias->setChecked(false);
    clearBiasDisplay();
}

// ---- Bias watchdog ----

void NetworkView::TimerSamplingBias_Timer()
{
    // Under a box the silence is the box's.
    if (loop_->watchdogHeld()) return;
    // When the loop reports a restart due, the bias watchdog is stopped and the warning shown
    // before captureClick runs with byUser false, which leaves the outage in place.
    if (loop_->restartDue()) {
        TimerSamplingBias->setEnabled(false);
        lblWarning->show();
        if (mnuCaptureBias->isChecked()) captureClick(false);
        captureClick(false);
    } else {
        lblWarning->hide();
    }
}

// Null checks let views without bias capture reach this through modeStopped and watchdogDone.
void NetworkView::clearBiasDisplay()
{
    if (LEDBias) LEDBias->setValue(false);
    if (txtBiasTicks) txtBiasTicks->clear();
}

// ---- Capture Bias ----

void NetworkView::mnuCaptureBias_Click() { captureClick(true); }

// Toggles the capture inside the loop's handler wrapper, and any exception is reported under the
// menu handler's name. Views without bias capture return at once.
void NetworkView::captureClick(bool byUser)
{
    if (!mnuCaptureBias) return;
    loop_->handler([this, byUser] {
        try {
            if (mnuCaptureBias->isChecked()) {
                mnuCaptureBias->setChecked(false);
                abortCapture();
                // An abort by the user ends the outage and its warning; one by
                // the watchdog does not.
                if (byUser) {
                    loop_->endOutage();
                    if (samplingMode() < 0) lblWarning->hide();
                }
            } else {
                mnuCaptureBias->setChecked(true);
                startCapture();
            }
        } catch (...) {
            reportFailure(AppError::fromCurrentException(), QStringLiteral("mnuCaptureBias_Click"));
        }
    });
}

// When idle, Save, the mode items and the frames are disabled, and the capture runs on the
// separate bias port as BiasBoth. While a mode samples, the capture runs on that mode's port under
// its biasMode, and the mode's item stays checked.
void NetworkView::startCapture()
{
    orbisk::SharedState& s = shared();
    const int mode = samplingMode();
    if (mode < 0) {
        mnuSave->setEnabled(false);
        for (int m = 0; m < modeCount(); ++m) {
            modes_[m].item->setEnabled(false);
            if (modes_[m].frame) modes_[m].frame->setEnabled(false);
            marks_->setLight(m, false);
        }
        fraBias->setEnabled(false);
        LEDBias->setValue(false);
        networkMode_ = BiasBoth;
        // The port raises a receive event only once a whole bias reply has arrived.
        MSCommBias->setRThreshold(BiasReplyLength);
        if (!MSCommBias->PortOpen()) ring_->preparePort(*MSCommBias);
        loop_->openPort(*MSCommBias);
        // The ring restarts and the watchdog is armed before the open result is checked, so the
        // watchdog still runs after a failed open.
        ring_->restart();
        TimerSamplingBias->setEnabled(true);
        if (!MSCommBias->PortOpen()) {
            // Reported once; the bias watchdog tries again.
            lblWarning->show();
            return;
        }
        sendBiasRequest(*MSCommBias);
        return;
    }
    MSComm& port = *modes_[mode].port;
    networkMode_ = modes_[mode].biasMode;
    LEDBias->setValue(false);
    // The reply to the last sampling request is dropped, also a late one.
    s.ReplyBytes = port.Input();
    Communication::WaitMilliseconds(BiasWaitMs);
    s.ReplyBytes = port.Input();
    // The threshold switches to the bias reply length; resumePolling or biasStep sets it back to
    // the mode's reply length.
    port.setRThreshold(BiasReplyLength);
    ring_->restart();
    sendBiasRequest(port);
}

// An idle capture is torn down; a capture on a sampling port returns that mode to polling only
// while its item is still checked, and otherwise nothing changes.
void NetworkView::abortCapture()
{
    if (networkMode_ == BiasBoth) {
        endIdleCapture();
        return;
    }
    for (int m = 0; m < modeCount(); ++m) {
        if (networkMode_ == modes_[m].biasMode && modes_[m].item->isChecked()) {
            resumePolling(m);
            return;
        }
    }
}

// Reverses startCapture's idle branch: the watchdog is off, the bias port is closed, and Save, the
// mode items, the frames and the bias frame are enabled again.
void NetworkView::endIdleCapture()
{
    TimerSamplingBias->setEnabled(false);
    Communication::CloseCommPort(*MSCommBias, this);
    mnuSave->setEnabled(true);
    for (int m = 0; m < modeCount(); ++m) {
        modes_[m].item->setEnabled(true);
        if (modes_[m].frame) modes_[m].frame->setEnabled(true);
        marks_->setLight(m, false);
    }
    fraBias->setEnabled(true);
    clearBiasDisplay();
    mnuCaptureBias->setChecked(false);
}

void NetworkView::resumePolling(int mode)
{
    orbisk::SharedState& s = shared();
    const ModeControls& c = modes_[mode];
    networkMode_ = Poll;
    mnuCaptureBias->setChecked(false);
    // A bias reply still on its way is not a sampling reply.
    s.ReplyBytes = c.port->Input();
    // The threshold goes back to the mode's reply length and the watchdog is re-armed before the
    // first request, so sampling starts again from the ring's start.
    c.port->setRThreshold(params_.modes[mode].replyLength);
    c.timer->setEnabled(true);
    ring_->restart();
    sendModeRequest(mode);
}

void NetworkView::MSCommBias_OnComm()
{
    // Acts only on received data while an idle capture is checked; other port events and late
    // replies after an abort are ignored.
    if (!MSCommBias || !Communications::IsDataReceived(*MSCommBias)) return;
    if (networkMode_ != BiasBoth || !mnuCaptureBias->isChecked()) return;
    biasStep(*MSCommBias, -1);
}

void NetworkView::biasStep(MSComm& port, int mode)
{
    orbisk::SharedState& s = shared();
    const QString source = mode < 0 ? QStringLiteral("MSCommBias_OnComm") : modes_[mode].commSource;
    loop_->handler([&] {
        try {
            loop_->stampReply();
            lblWarning->hide();
            s.ReplyBytes = port.Input();
            loop_->endOutage();
            // A reply of the wrong length or code is discarded and the request is sent again to
            // the same node, without advancing the poll index.
            if (s.ReplyBytes.size() != BiasReplyLength || quint8(s.ReplyBytes.at(0)) != BiasCode) {
                orbisk::polling::settleRejected(port);
                sendBiasRequest(port);
                return;
            }
            // A bad checksum resends to the same node and turns the bias LED off; the poll index
            // is not advanced.
            if (!CheckBiasReply()) {
                sendBiasRequest(port);
                LEDBias->setValue(false);
                return;
            }
            LEDBias->setValue(true);
            txtBiasTicks->setText(QString::number(s.ReplyTicks));
            // Moves to the next node; with 3 active nodes, requests go on until pollIndex passes
            // 3.
            ++ring_->pollIndex;
            if (ring_->pollIndex <= network().ActiveNodes.count()) {
                sendBiasRequest(port);
                return;
            }
            // A mode of -1 marks the idle capture on MSCommBias; any other mode returns its own
            // port to sampling.
            if (mode >= 0) {
                // Sampling resumes at the first node with the view's own request.
                networkMode_ = Poll;
                mnuCaptureBias->setChecked(false);
                port.setRThreshold(params_.modes[mode].replyLength);
                modes_[mode].timer->setEnabled(true);
                ring_->restart();
                sendModeRequest(mode);
            } else {
                endIdleCapture();
            }
        } catch (...) {
            reportFailure(AppError::fromCurrentException(), source);
        }
    });
}

// ---- Save and Return ----

void NetworkView::savingOff()
{
    saving_ = false;
    lostRows_->reset();
    mnuSave->setChecked(false);
}

void NetworkView::mnuSave_Click()
{
    loop_->handler([this] {
        // The nodes line is taken when Save is clicked, so a new file's header lists the nodes
        // present then; refreshNodes ends saving when they change.
        const QString nodesLine = NetworkGeneral::NodesLine(network().Nodes);
        if (mnuSave->isChecked()) {
            savingOff();
            return;
        }
        mnuSave->setChecked(true);
        const auto result = NetworkGeneral::CreateDataFile(*CommonDialog1, params_.dataType, nodesLine);
        // Saving starts only when the file was created and a name was chosen; otherwise the item
        // is unchecked and the dialog's file name is cleared.
        if (result == General::DataFileResult::Created && !CommonDialog1->FileName().isEmpty()) {
            dataFile_ = CommonDialog1->FileName();
            saving_ = true;
            lostRows_->reset();
            // dataLine_ starts empty, so the new file's first row holds only replies received
            // after this point.
            dataLine_.clear();
        } else {
            savingOff();
            CommonDialog1->setFileName(QString());
        }
    });
}

void NetworkView::mnuReturn_Click()
{
    // Saving ends before close; closeEvent then shuts the loop down.
    savingOff();
    close();
}

void NetworkView::closeEvent(QCloseEvent* event)
{
    // Closing is Return: saving ends, and the ports and timers go with the window.
    savingOff();
    // The loop is shut down before the bias watchdog and port; an AppError from closing the bias
    // port is caught, so the window still closes.
    loop_->shutDown();
    if (TimerSamplingBias) TimerSamplingBias->setEnabled(false);
    if (MSCommBias) {
        try {
            MSCommBias->setPortOpen(false);
        } catch (const AppError&) {
        }
    }
    QWidget::closeEvent(event);
}

} // namespace orbnet
