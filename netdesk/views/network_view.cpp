#include "netdesk/views/network_view.h"
#include "protocol/orbisk_protocol.h"

#include "desktop/shell/communication.h"
#include "desktop/shell/form_parts.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/general.h"
#include "desktop/shell/number_text.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/reply_clock.h"
#include "netdesk/communications.h"
#include "netdesk/datafile/network_general.h"
#include "netdesk/nodes/network_state.h"
#include "platform/controls/cwbutton.h"
#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/common_dialog.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"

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
#include <QVBoxLayout>
#include <stdexcept>

using orbisk::AppError;
using orbisk::shared;

namespace orbnet {

namespace {

constexpr int BiasCode = ORB_CMD_CAPTURE_BIAS;
constexpr int BiasReplyLength = orb_reply_length(ORB_CMD_CAPTURE_BIAS);
constexpr int BiasWaitMs = 100;
const QString Poll = QStringLiteral("Poll");
const QString BiasBoth = QStringLiteral("BiasBoth");
const QColor Green(0, 255, 0);   // ForeColor 65280
const QColor Black(0, 0, 0);

void setForeColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// The 5-byte bias reply: code 6, ticks word, checksum word (header + ticks).
bool CheckBiasReply()
{
    orbisk::SharedState& s = shared();
    const QByteArray& r = s.ReplyBytes;
    if (r.size() < BiasReplyLength) return false;
    const auto word = [&](int i) { return quint8(r.at(i)) * 256 + quint8(r.at(i + 1)); };
    const int header = quint8(r.at(0));
    const int ticks = word(1);
    s.ReplyHeader = header;
    s.ReplyTicks = ticks;
    s.ReplyChecksum = word(3);
    s.ReplySum = (header + ticks) % 65536;
    return s.ReplySum == s.ReplyChecksum;
}

} // namespace

NetworkView::NetworkView(const NetworkViewParams& params, QWidget* parent) : QWidget(parent), params_(params)
{
    if (params_.modes.size() != 1 && params_.modes.size() != 2)
        throw std::invalid_argument("a network view has one mode or two");
    setObjectName(params_.name);
    setWindowTitle(params_.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    const bool twoModes = params_.modes.size() == 2;

    const auto makePort = [this](const char* name, void (NetworkView::*handler)()) {
        auto* port = new MSComm(this);
        port->setObjectName(QLatin1String(name));
        connect(port, &MSComm::OnComm, this, handler);
        return port;
    };
    const auto makeTimer = [this](const char* name, int ms, void (NetworkView::*handler)()) {
        auto* timer = new orbisk::Timer(this, ms, false);
        timer->setObjectName(QLatin1String(name));
        connect(timer, &orbisk::Timer::Elapsed, this, handler);
        return timer;
    };
    const auto makeLED = [this](const char* name) {
        auto* led = new CWButton(this);
        led->setObjectName(QLatin1String(name));
        return led;
    };

    MSComm1 = makePort("MSComm1", &NetworkView::MSComm1_OnComm);
    LEDGyro = makeLED("LEDGyro");
    if (twoModes) {
        MSComm2 = makePort("MSComm2", &NetworkView::MSComm2_OnComm);
        TimerSamplingGyro = makeTimer("TimerSamplingGyro", params_.modes[0].watchdogMs,
                                      &NetworkView::TimerSamplingGyro_Timer);
        TimerSamplingInstant = makeTimer("TimerSamplingInstant", params_.modes[1].watchdogMs,
                                         &NetworkView::TimerSamplingInstant_Timer);
        LEDInstant = makeLED("LEDInstant");
    } else {
        TimerSampling = makeTimer("TimerSampling", params_.modes[0].watchdogMs, &NetworkView::TimerSampling_Timer);
    }

    // The addresses: a check box and an option button per address, all
    // disabled until the present nodes are offered below.
    fraUnits = new QGroupBox(QStringLiteral("Addresses"), this);
    fraUnits->setObjectName(QStringLiteral("fraUnits"));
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
        MSCommBias = makePort("MSCommBias", &NetworkView::MSCommBias_OnComm);
        TimerSamplingBias = makeTimer("TimerSamplingBias", params_.biasWatchdogMs,
                                      &NetworkView::TimerSamplingBias_Timer);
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

    lblWarning = new QLabel(QStringLiteral("Comm failure: attempting re-sample"), this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    QPalette red = lblWarning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblWarning->setPalette(red);
    lblWarning->hide();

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
        modes_[0] = {mnuSampleGyro, MSComm1, TimerSamplingGyro, LEDGyro, nullptr,
                     QStringLiteral("mnuSampleGyro_Click"), QStringLiteral("MSComm1_OnComm"),
                     QStringLiteral("BiasGyro")};
        modes_[1] = {mnuSampleInstant, MSComm2, TimerSamplingInstant, LEDInstant, nullptr,
                     QStringLiteral("mnuSampleInstant_Click"), QStringLiteral("MSComm2_OnComm"),
                     QStringLiteral("BiasInstant")};
    } else {
        mnuSample = menuItem(mnuFile, QStringLiteral("mnuSample"), params_.modes[0].caption, true, this,
                             &NetworkView::mnuSample_Click);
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
}

NetworkView::~NetworkView() = default;

void NetworkView::setModeFrames(QWidget* gyroFrame, QWidget* instantFrame)
{
    modes_[0].frame = gyroFrame;
    modes_[1].frame = instantFrame;
}

void NetworkView::layOut(QWidget* content)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraUnits);
    layout->addWidget(content, 1);
    if (fraBias) layout->addWidget(fraBias);
    layout->addWidget(lblWarning);
}

QAction* NetworkView::modeItem(int mode) const { return modes_[mode].item; }
MSComm* NetworkView::modePort(int mode) const { return modes_[mode].port; }
orbisk::Timer* NetworkView::modeTimer(int mode) const { return modes_[mode].timer; }
CWButton* NetworkView::modeLED(int mode) const { return modes_[mode].led; }

int NetworkView::samplingMode() const
{
    for (int m = 0; m < modeCount(); ++m)
        if (modes_[m].item->isChecked()) return m;
    return -1;
}

int NetworkView::greenNode() const
{
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a)
        if (Check1[a]->palette().color(QPalette::WindowText) == Green) return a;
    return 0;
}

void NetworkView::reportFailure(const AppError& error, const QString& source)
{
    if (outage_) return;
    outage_ = true;
    General::SimpleErrorHandler(error, source, Screen::ActiveFormCaption());
}

// ---- Nodes ----

void NetworkView::Option1_Click(int index) { SelectNode(index); }

void NetworkView::SelectNode(int index)
{
    const NodeList& nodes = network().ActiveNodes;
    for (int i = 1; i <= nodes.count(); ++i)
        if (nodes.at(i) == index) selectedIndex_ = i;
}

void NetworkView::ResetNodeColours()
{
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a) setForeColor(Check1[a], Black);
}

void NetworkView::markNode(int position)
{
    const NodeList& nodes = network().ActiveNodes;
    const int before = position == 1 ? nodes.count() : position - 1;
    setForeColor(Check1[nodes.at(before)], Black);
    setForeColor(Check1[nodes.at(position)], Green);
}

// ---- Requests ----

void NetworkView::sendRequest(MSComm& port, int code)
{
    const int address = network().ActiveNodes.at(pollIndex_);
    Communications::SendRequest(port, code, address);
}

void NetworkView::sendModeRequest(int mode) { sendRequest(*modes_[mode].port, params_.modes[mode].code); }

void NetworkView::sendBiasRequest(MSComm& port) { sendRequest(port, BiasCode); }

// ---- Start and stop ----

void NetworkView::mnuSampleGyro_Click() { sampleClick(0); }
void NetworkView::mnuSampleInstant_Click() { sampleClick(1); }
void NetworkView::mnuSample_Click() { sampleClick(0); }

void NetworkView::sampleClick(int mode)
{
    const ModeControls& c = modes_[mode];
    try {
        if (c.item->isChecked()) stop(mode);
        else start(mode);
    } catch (...) {
        reportFailure(AppError::fromCurrentException(), c.clickSource);
    }
}

void NetworkView::setOtherModes(int mode, bool enabled)
{
    mnuSave->setEnabled(enabled);
    if (modeCount() == 2) {
        const ModeControls& other = modes_[1 - mode];
        other.item->setEnabled(enabled);
        if (other.frame) other.frame->setEnabled(enabled);
    }
}

void NetworkView::start(int mode)
{
    orbisk::SharedState& s = shared();
    const ModeControls& c = modes_[mode];
    c.item->setChecked(true);
    setOtherModes(mode, false);
    c.led->setValue(false);
    c.port->setRThreshold(params_.modes[mode].replyLength);
    try {
        if (!c.port->PortOpen()) c.port->setParityReplace(QString());
        Communication::OpenCommPortOrThrow(*c.port);
    } catch (const AppError& e) {
        // As the port helper reports it, but once per outage.
        if (!outage_) {
            outage_ = true;
            General::SimpleErrorHandler(e, QStringLiteral("OpenCommPort"), objectName());
        }
    }
    c.timer->setEnabled(true);
    networkMode_ = Poll;
    s.CounterNow = orbisk::clock().counterNow();
    s.SampleStartCount = s.CounterNow;
    pollIndex_ = 1;
    if (!c.port->PortOpen()) {
        // Reported once; the watchdog retries the start.
        lblWarning->show();
        return;
    }
    sendModeRequest(mode);
}

void NetworkView::stop(int mode)
{
    const ModeControls& c = modes_[mode];
    c.timer->setEnabled(false);
    Communication::CloseCommPort(*c.port, this);
    c.item->setChecked(false);
    setOtherModes(mode, true);
    c.led->setValue(false);
    for (int m = modeCount() - 1; m >= 0; --m) clearFields(m);
    ResetNodeColours();
    // A capture on this port ends with it.
    if (networkMode_ == c.biasMode) {
        networkMode_ = Poll;
        if (mnuCaptureBias) mnuCaptureBias->setChecked(false);
        clearBiasDisplay();
    }
}

// ---- Receive step ----

void NetworkView::MSComm1_OnComm() { receiveStep(0); }
void NetworkView::MSComm2_OnComm() { receiveStep(1); }

void NetworkView::receiveStep(int mode)
{
    const ModeControls& c = modes_[mode];
    if (!Communications::IsDataReceived(*c.port)) return;
    if (networkMode_ == c.biasMode) {
        biasStep(*c.port, mode);
        return;
    }
    if (networkMode_ != Poll || !c.item->isChecked()) return;
    orbisk::SharedState& s = shared();
    const NetworkViewParams::Mode& m = params_.modes[mode];
    try {
        orbisk::views::stampLastReplyTime();
        lblWarning->hide();
        s.ReplyBytes = c.port->Input();
        if (s.ReplyBytes.isEmpty()) throw AppError::subscriptOutOfRange();
        outage_ = false;
        if (s.ReplyBytes.size() != m.replyLength || quint8(s.ReplyBytes.at(0)) != m.code) {
            sendModeRequest(mode);
            return;
        }
        s.ElapsedTimeText = NetworkGeneral::RowNumber(General::ElapsedSeconds());
        if (!m.decode || !m.decode()) {
            sendModeRequest(mode);
            c.led->setValue(false);
            return;
        }
        // The next node is asked before this reply is marked, shown and
        // written: it works on its reply meanwhile. That reply is handled only
        // after this step, so the shared values still hold this one below.
        const int answered = pollIndex_;
        pollIndex_ = pollIndex_ >= network().ActiveNodes.count() ? 1 : pollIndex_ + 1;
        sendModeRequest(mode);
        c.led->setValue(true);
        markNode(answered);
        if (answered == selectedIndex_) {
            const double ticks = s.ReplyTicks;
            showValues(mode, ticks - prevDisplayedTicks_);
            prevDisplayedTicks_ = ticks;
        }
        if (saving_) addToRow(answered);
    } catch (...) {
        reportFailure(AppError::fromCurrentException(), c.commSource);
    }
}

void NetworkView::addToRow(int position)
{
    NetworkGeneral::AddNodeToRow(params_.dataType, position, network().ActiveNodes.count(), dataLine_, dataFile_);
}

// ---- Watchdogs ----

void NetworkView::TimerSamplingGyro_Timer() { watchdogTick(0); }
void NetworkView::TimerSamplingInstant_Timer() { watchdogTick(1); }
void NetworkView::TimerSampling_Timer() { watchdogTick(0); }

void NetworkView::watchdogTick(int mode)
{
    const ModeControls& c = modes_[mode];
    if (orbisk::views::watchdogRestartDue()) {
        c.timer->setEnabled(false);
        lblWarning->show();
        if (c.item->isChecked()) sampleClick(mode);
        sampleClick(mode);
    } else {
        lblWarning->hide();
    }
    if (mnuCaptureBias) mnuCaptureBias->setChecked(false);
    clearBiasDisplay();
}

void NetworkView::TimerSamplingBias_Timer()
{
    if (orbisk::views::watchdogRestartDue()) {
        TimerSamplingBias->setEnabled(false);
        lblWarning->show();
        if (mnuCaptureBias->isChecked()) mnuCaptureBias_Click();
        mnuCaptureBias_Click();
    } else {
        lblWarning->hide();
    }
}

void NetworkView::clearBiasDisplay()
{
    if (LEDBias) LEDBias->setValue(false);
    if (txtBiasTicks) txtBiasTicks->clear();
}

// ---- Capture Bias ----

void NetworkView::mnuCaptureBias_Click()
{
    if (!mnuCaptureBias) return;
    try {
        if (mnuCaptureBias->isChecked()) {
            mnuCaptureBias->setChecked(false);
            abortCapture();
        } else {
            mnuCaptureBias->setChecked(true);
            startCapture();
        }
    } catch (...) {
        reportFailure(AppError::fromCurrentException(), QStringLiteral("mnuCaptureBias_Click"));
    }
}

void NetworkView::startCapture()
{
    orbisk::SharedState& s = shared();
    const int mode = samplingMode();
    if (mode < 0) {
        mnuSave->setEnabled(false);
        for (int m = 0; m < modeCount(); ++m) {
            modes_[m].item->setEnabled(false);
            if (modes_[m].frame) modes_[m].frame->setEnabled(false);
            modes_[m].led->setValue(false);
        }
        fraBias->setEnabled(false);
        LEDBias->setValue(false);
        networkMode_ = BiasBoth;
        MSCommBias->setRThreshold(BiasReplyLength);
        Communications::OpenCommPort(*MSCommBias, this);
        pollIndex_ = 1;
        TimerSamplingBias->setEnabled(true);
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
    port.setRThreshold(BiasReplyLength);
    pollIndex_ = 1;
    sendBiasRequest(port);
}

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

void NetworkView::endIdleCapture()
{
    TimerSamplingBias->setEnabled(false);
    Communication::CloseCommPort(*MSCommBias, this);
    mnuSave->setEnabled(true);
    for (int m = 0; m < modeCount(); ++m) {
        modes_[m].item->setEnabled(true);
        if (modes_[m].frame) modes_[m].frame->setEnabled(true);
        modes_[m].led->setValue(false);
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
    c.port->setRThreshold(params_.modes[mode].replyLength);
    c.timer->setEnabled(true);
    pollIndex_ = 1;
    sendModeRequest(mode);
}

void NetworkView::MSCommBias_OnComm()
{
    if (!MSCommBias || !Communications::IsDataReceived(*MSCommBias)) return;
    if (networkMode_ != BiasBoth || !mnuCaptureBias->isChecked()) return;
    biasStep(*MSCommBias, -1);
}

void NetworkView::biasStep(MSComm& port, int mode)
{
    orbisk::SharedState& s = shared();
    const QString source = mode < 0 ? QStringLiteral("MSCommBias_OnComm") : modes_[mode].commSource;
    try {
        orbisk::views::stampLastReplyTime();
        lblWarning->hide();
        s.ReplyBytes = port.Input();
        outage_ = false;
        if (s.ReplyBytes.size() != BiasReplyLength || quint8(s.ReplyBytes.at(0)) != BiasCode) {
            sendBiasRequest(port);
            return;
        }
        if (!CheckBiasReply()) {
            sendBiasRequest(port);
            LEDBias->setValue(false);
            return;
        }
        LEDBias->setValue(true);
        txtBiasTicks->setText(QString::number(s.ReplyTicks));
        ++pollIndex_;
        if (pollIndex_ <= network().ActiveNodes.count()) {
            sendBiasRequest(port);
            return;
        }
        if (mode >= 0) {
            // Sampling resumes at the first node with the view's own request.
            networkMode_ = Poll;
            mnuCaptureBias->setChecked(false);
            port.setRThreshold(params_.modes[mode].replyLength);
            modes_[mode].timer->setEnabled(true);
            pollIndex_ = 1;
            sendModeRequest(mode);
        } else {
            endIdleCapture();
        }
    } catch (...) {
        reportFailure(AppError::fromCurrentException(), source);
    }
}

// ---- Save and Return ----

void NetworkView::savingOff()
{
    saving_ = false;
    mnuSave->setChecked(false);
}

void NetworkView::mnuSave_Click()
{
    const QString nodesLine = NetworkGeneral::NodesLine(network().Nodes);
    if (mnuSave->isChecked()) {
        savingOff();
        return;
    }
    mnuSave->setChecked(true);
    const auto result = NetworkGeneral::CreateDataFile(*CommonDialog1, params_.dataType, nodesLine);
    if (result == General::DataFileResult::Created && !CommonDialog1->FileName().isEmpty()) {
        dataFile_ = CommonDialog1->FileName();
        saving_ = true;
        dataLine_.clear();
    } else {
        savingOff();
        CommonDialog1->setFileName(QString());
    }
}

void NetworkView::mnuReturn_Click()
{
    savingOff();
    close();
}

void NetworkView::closeEvent(QCloseEvent* event)
{
    // Closing is Return: saving ends, and the ports and timers go with the window.
    savingOff();
    for (orbisk::Timer* t : {TimerSamplingGyro, TimerSamplingInstant, TimerSampling, TimerSamplingBias})
        if (t) t->setEnabled(false);
    for (MSComm* p : {MSComm1, MSComm2, MSCommBias}) {
        if (!p) continue;
        try {
            p->setPortOpen(false);
        } catch (const AppError&) {
        }
    }
    QWidget::closeEvent(event);
}

} // namespace orbnet
