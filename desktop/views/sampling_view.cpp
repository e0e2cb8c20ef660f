#include "desktop/views/sampling_view.h"

#include "desktop/views/reply_clock.h"

#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/common_dialog.h"
#include "desktop/shell/communication.h"
#include "platform/controls/cwbutton.h"
#include "desktop/shell/datafile/datafile.h"
#include "desktop/shell/form_parts.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/general.h"
#include "platform/qt/mscomm.h"
#include "desktop/shell/number_text.h"
#include "desktop/shell/reply_time.h"
#include "protocol/orbisk_protocol.h"
#include "desktop/shell/shared_state.h"
#include "platform/qt/timer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace orbisk::views {

namespace {

constexpr int WatchdogMs = 1000;
constexpr int BiasWaitMs = 100;

} // namespace

SamplingViewParams SamplingViewParams::fromTable(DataType type)
{
    const DataTypeDesc& d = dataType(type);
    SamplingViewParams params;
    params.name = QLatin1String(d.view);
    params.caption = QLatin1String(d.caption);
    for (const DataTypeMode& m : d.modes) {
        Mode mode;
        mode.caption = QLatin1String(m.caption);
        mode.request = QByteArray(1, char(m.command));
        mode.echo = m.command;
        mode.replyLength = m.replyBytes();
        mode.decode = m.decode;
        mode.rowMode = m.rowMode ? QLatin1String(m.rowMode) : QString();
        params.modes.append(mode);
    }
    params.dataFileType = d.dataFileType ? QLatin1String(d.dataFileType) : QString();
    params.captureBias = d.captureBias;
    return params;
}

SamplingView::SamplingView(const SamplingViewParams& params, QWidget* parent)
    : QWidget(parent), params_(params)
{
    if (params_.modes.size() != 1 && params_.modes.size() != 2)
        throw std::invalid_argument("a sampling view has one mode or two");
    setObjectName(params_.name);
    setWindowTitle(params_.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    const bool twoModes = params_.modes.size() == 2;

    MSComm1 = new MSComm(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    connect(MSComm1, &MSComm::OnComm, this, &SamplingView::MSComm1_OnComm);
    if (twoModes) {
        MSComm2 = new MSComm(this);
        MSComm2->setObjectName(QStringLiteral("MSComm2"));
        connect(MSComm2, &MSComm::OnComm, this, &SamplingView::MSComm2_OnComm);
        TimerSamplingGyro = new orbisk::Timer(this, WatchdogMs, false);
        TimerSamplingGyro->setObjectName(QStringLiteral("TimerSamplingGyro"));
        connect(TimerSamplingGyro, &Timer::Elapsed, this, &SamplingView::TimerSamplingGyro_Timer);
        TimerSamplingInstant = new orbisk::Timer(this, WatchdogMs, false);
        TimerSamplingInstant->setObjectName(QStringLiteral("TimerSamplingInstant"));
        connect(TimerSamplingInstant, &Timer::Elapsed, this, &SamplingView::TimerSamplingInstant_Timer);
    } else {
        TimerSampling = new orbisk::Timer(this, WatchdogMs, false);
        TimerSampling->setObjectName(QStringLiteral("TimerSampling"));
        connect(TimerSampling, &Timer::Elapsed, this, &SamplingView::TimerSampling_Timer);
    }
    if (params_.indicator) {
        LED = new CWButton(this);
        LED->setObjectName(QStringLiteral("LED"));
        if (twoModes) {
            LEDI = new CWButton(this);
            LEDI->setObjectName(QStringLiteral("LEDI"));
        }
    }

    lblWarning = new QLabel(QStringLiteral("Comm failure: attempting re-sample"), this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    QPalette red = lblWarning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblWarning->setPalette(red);
    // The labels come and go with the line's state; the window must not jump.
    QSizePolicy keepRoom = lblWarning->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    lblWarning->setSizePolicy(keepRoom);
    lblWarning->hide();

    lblLostRows = new QLabel(this);
    lblLostRows->setObjectName(QStringLiteral("lblLostRows"));
    lblLostRows->setPalette(red);
    lblLostRows->setSizePolicy(keepRoom);
    lblLostRows->hide();

    displayTimer_.setSingleShot(true);
    connect(&displayTimer_, &QTimer::timeout, this, &SamplingView::flushDisplay);

    CommonDialog1 = new CommonDialog(this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));

    // Save, the mode items, Capture Bias, a separator, Return.
    QMenu* menu = formMenuBar(this)->addMenu(params_.menuCaption);
    menu->setObjectName(params_.menuName);
    if (params_.menuName == QLatin1String("mnuFile")) mnuFile = menu;
    else mnuData = menu;
    if (!params_.dataFileType.isEmpty())
        mnuSave = FormParts::menuItem(menu, QStringLiteral("mnuSave"), QStringLiteral("Sa&ve"), true, this,
                          &SamplingView::mnuSave_Click);
    if (twoModes) {
        mnuSampleGyro = FormParts::menuItem(menu, QStringLiteral("mnuSampleGyro"), params_.modes[0].caption, true,
                                this, &SamplingView::mnuSampleGyro_Click);
        mnuSampleInstant = FormParts::menuItem(menu, QStringLiteral("mnuSampleInstant"), params_.modes[1].caption,
                                   true, this, &SamplingView::mnuSampleInstant_Click);
    } else {
        mnuSample = FormParts::menuItem(menu, QStringLiteral("mnuSample"), params_.modes[0].caption, true, this,
                            &SamplingView::mnuSample_Click);
    }
    if (params_.captureBias)
        mnuCaptureBias = FormParts::menuItem(menu, QStringLiteral("mnuCaptureBias"), QStringLiteral("&Capture Bias"),
                                 false, this, &SamplingView::mnuCaptureBias_Click);
    menu->addSeparator();
    mnuReturn = FormParts::menuItem(menu, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                        &SamplingView::mnuReturn_Click);

    if (twoModes) {
        modes_[0] = {mnuSampleGyro, MSComm1, TimerSamplingGyro, LED, nullptr, Frame::Gyro,
                     QStringLiteral("mnuSampleGyro_Click"), QStringLiteral("MSComm1_OnComm")};
        modes_[1] = {mnuSampleInstant, MSComm2, TimerSamplingInstant, LEDI, nullptr, Frame::Instant,
                     QStringLiteral("mnuSampleInstant_Click"), QStringLiteral("MSComm2_OnComm")};
    } else {
        modes_[0] = {mnuSample, MSComm1, TimerSampling, LED, nullptr, Frame::Gyro,
                     QStringLiteral("mnuSample_Click"), QStringLiteral("MSComm1_OnComm")};
    }
}

SamplingView::~SamplingView() = default;

void SamplingView::setModeFrames(QWidget* gyroFrame, QWidget* instantFrame)
{
    modes_[0].frame = gyroFrame;
    modes_[1].frame = instantFrame;
}

void SamplingView::layOut(QLayout* content)
{
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addWidget(lblWarning);
    layout->addWidget(lblLostRows);
}

void SamplingView::layOutFrames(std::initializer_list<QWidget*> frames)
{
    auto* row = new QHBoxLayout;
    for (QWidget* f : frames) row->addWidget(f, 1);
    layOut(row);
}

const SamplingView::ModeControls& SamplingView::controls(int mode) const
{
    if (mode < 0 || mode >= modeCount())
        throw std::out_of_range(params_.name.toStdString() + " has no sampling mode " + std::to_string(mode));
    return modes_[mode];
}

int SamplingView::samplingMode() const
{
    for (int m = 0; m < modeCount(); ++m)
        if (modes_[m].item->isChecked()) return m;
    return -1;
}

void SamplingView::report(const AppError& error, const QString& source)
{
    General::SimpleErrorHandler(error, source, Screen::ActiveFormCaption());
}

void SamplingView::reportFailure(const AppError& error, const QString& source)
{
    if (outage_) return;
    outage_ = true;
    report(error, source);
}

bool SamplingView::decodeReply(int mode)
{
    const auto decode = params_.modes[mode].decode;
    return decode && decode();
}

void SamplingView::captureDisplay(int) {}
void SamplingView::resetDisplays(int) {}
void SamplingView::startBegins(int) {}
void SamplingView::startSends(int) {}
void SamplingView::replyRead(int, const QByteArray&) {}
void SamplingView::receiveFails(int) {}

// ---- Start and stop ----

void SamplingView::mnuSampleGyro_Click() { sampleClick(0); }
void SamplingView::mnuSampleInstant_Click() { sampleClick(1); }
void SamplingView::mnuSample_Click() { sampleClick(0); }

void SamplingView::sampleClick(int mode)
{
    const ModeControls& c = controls(mode);
    HandlerScope running(handlerDepth_);
    try {
        if (c.item->isChecked()) stop(mode);
        else start(mode);
    } catch (const AppError& e) {
        reportFailure(e, c.clickSource);
    }
}

void SamplingView::setOtherModes(int mode, bool enabled)
{
    if (mnuSave) mnuSave->setEnabled(enabled);
    if (modeCount() == 2) {
        const ModeControls& other = modes_[1 - mode];
        other.item->setEnabled(enabled);
        if (other.frame) other.frame->setEnabled(enabled);
    }
}

void SamplingView::start(int mode)
{
    SharedState& s = shared();
    const ModeControls& c = modes_[mode];
    c.item->setChecked(true);
    setOtherModes(mode, false);
    startBegins(mode);
    if (c.indicator) c.indicator->setValue(false);
    c.port->setRThreshold(params_.modes[mode].replyLength);
    openPort(mode);
    c.timer->setEnabled(true);
    if (params_.elapsedTime) {
        s.CounterNow = orbisk::clock().counterNow();
        s.SampleStartCount = s.CounterNow;
    }
    gate_.reset();
    if (!c.port->PortOpen()) {
        // Reported once; the watchdog, running now, tries again every second.
        lblWarning->show();
        return;
    }
    startSends(mode);
    sendCommand(mode);
}

void SamplingView::openPort(int mode)
{
    try {
        Communication::OpenCommPortOrThrow(*modes_[mode].port);
    } catch (const AppError& e) {
        if (outage_) return;
        outage_ = true;
        General::SimpleErrorHandler(e, QStringLiteral("OpenCommPort"), objectName());
    }
}

void SamplingView::stop(int mode)
{
    const ModeControls& c = modes_[mode];
    c.timer->setEnabled(false);
    Communication::CloseCommPort(*c.port, this);
    c.item->setChecked(false);
    setOtherModes(mode, true);
    if (c.indicator) c.indicator->setValue(false);
    gate_.reset();
    // A reply of the run that ended is not shown after the stop.
    displayTimer_.stop();
    pendingDisplay_ = -1;
    resetDisplays(mode);
}

void SamplingView::sendCommand(int mode)
{
    SharedState& s = shared();
    s.ReplyBytes = params_.modes[mode].request;
    modes_[mode].port->Output(s.ReplyBytes);
}

// ---- Receive step ----

void SamplingView::MSComm1_OnComm() { receiveStep(0); }
void SamplingView::MSComm2_OnComm() { receiveStep(1); }

void SamplingView::receiveStep(int mode)
{
    const ModeControls& c = controls(mode);
    HandlerScope running(handlerDepth_);
    SharedState& s = shared();
    const SamplingViewParams::Mode& m = params_.modes[mode];
    stampLastReplyTime();
    lblWarning->hide();
    try {
        QByteArray read;
        try {
            read = c.port->Input();
        } catch (const AppError& e) {
            // An event that was still pending when the mode stopped.
            if (params_.passOverPortNotOpen && e.number() == ErrorNumber::PortNotOpen) return;
            throw;
        }
        s.ReplyBytes = read;
        if (read.isEmpty()) throw AppError::subscriptOutOfRange();
        outage_ = false;   // the sensor answers
        replyRead(mode, read);
        if (read.size() != m.replyLength || quint8(read.at(0)) != m.echo) {
            if (params_.drainRejected) {
                while (c.port->InBufferCount() != 0) s.ReplyBytes = c.port->Input();
            }
            sendCommand(mode);
            return;
        }
        if (params_.elapsedTime)
            s.ElapsedTimeText = NumberText::TrimmedValue(General::ElapsedSeconds());
        if (!decodeReply(mode)) {
            sendCommand(mode);
            if (c.indicator) c.indicator->setValue(false);
            return;
        }
        if (c.indicator) c.indicator->setValue(true);
        // The next request leaves before this reply is written or shown: the
        // sensor works on it meanwhile. Its reply is handled only after this
        // step, so the shared sets still hold this reply below.
        sendCommand(mode);
        if (params_.saveGate && saving_) {
            // While saving, the display follows the rows.
            if (!gate_.admit(frameFields(c.replyFrame).ticks, s.WriteIntervalTicks)) return;
            showReply(mode);
            writeRow(mode);
        } else {
            showReply(mode);
        }
    } catch (const AppError& e) {
        receiveFails(mode);
        reportFailure(e, c.commSource);
    }
}

void SamplingView::showReply(int mode)
{
    captureDisplay(mode);
    if (displayIntervalMs_ <= 0) {
        updateDisplay(mode);
        return;
    }
    pendingDisplay_ = mode;
    if (!displayTimer_.isActive()) displayTimer_.start(displayIntervalMs_);
}

void SamplingView::flushDisplay()
{
    displayTimer_.stop();
    const int mode = pendingDisplay_;
    pendingDisplay_ = -1;
    if (mode >= 0) updateDisplay(mode);
}

void SamplingView::writeRow(int mode)
{
    const SharedState& s = shared();
    try {
        General::AppendDataRow(params_.dataFileType, params_.modes[mode].rowMode, s.ElapsedTimeText, dataFile_);
        if (lostRows_ > 0) {
            lostRows_ = 0;
            lblLostRows->hide();
        }
    } catch (const AppError& e) {
        // The first lost row is reported; the ones after it are counted where
        // the user sees them, until a row is written again.
        const bool first = lostRows_ == 0;
        ++lostRows_;
        lblLostRows->setText(lostRows_ == 1 ? QStringLiteral("1 row not saved to the data file")
                                            : QStringLiteral("%1 rows not saved to the data file").arg(lostRows_));
        lblLostRows->show();
        if (first)
            General::SimpleErrorHandler(e, General::DataRowWriterName(params_.dataFileType),
                                        QStringLiteral("General"));
    }
}

// ---- Watchdog ----

void SamplingView::TimerSamplingGyro_Timer() { watchdogTick(0); }
void SamplingView::TimerSamplingInstant_Timer() { watchdogTick(1); }
void SamplingView::TimerSampling_Timer() { watchdogTick(0); }

void SamplingView::watchdogTick(int mode)
{
    const ModeControls& c = controls(mode);
    // A handler of this view waits in its box: the silence is the box's, not
    // the sensor's.
    if (handlerDepth_ > 0) return;
    if (watchdogRestartDue()) {
        c.timer->setEnabled(false);
        lblWarning->show();
        if (c.item->isChecked()) {
            sampleClick(mode);
            sampleClick(mode);
        } else {
            sampleClick(mode);
        }
    } else {
        lblWarning->hide();
    }
}

// ---- Capture Bias, Save, Return ----

void SamplingView::mnuCaptureBias_Click()
{
    SharedState& s = shared();
    HandlerScope running(handlerDepth_);
    try {
        const int mode = samplingMode();
        if (mode >= 0) {
            MSComm* port = modes_[mode].port;
            port->setRThreshold(0);
            Communication::WaitMilliseconds(BiasWaitMs);
            s.ReplyBytes = QByteArray(1, char(ORB_CMD_CAPTURE_BIAS));
            port->Output(s.ReplyBytes);
            Communication::WaitMilliseconds(BiasWaitMs);
            // The reply to the last sampling command and the bias reply alike.
            s.ReplyBytes = port->Input();
            port->setRThreshold(params_.modes[mode].replyLength);
            sendCommand(mode);
        } else {
            Communication::OpenCommPort(*MSComm1, this);
            s.ReplyBytes = QByteArray(1, char(ORB_CMD_CAPTURE_BIAS));
            MSComm1->Output(s.ReplyBytes);
            Communication::CloseCommPort(*MSComm1, this);
        }
    } catch (const AppError& e) {
        report(e, QStringLiteral("mnuCaptureBias_Click"));
    }
}

void SamplingView::savingOff()
{
    saving_ = false;
    lostRows_ = 0;
    lblLostRows->hide();
    if (mnuSave) mnuSave->setChecked(false);
}

void SamplingView::mnuSave_Click()
{
    if (!mnuSave) return;
    HandlerScope running(handlerDepth_);
    if (mnuSave->isChecked()) {
        savingOff();
        return;
    }
    mnuSave->setChecked(true);
    if (General::CreateDataFile(*CommonDialog1, params_.dataFileType) == General::DataFileResult::Created) {
        dataFile_ = CommonDialog1->FileName();
        saving_ = true;
        lostRows_ = 0;
    } else {
        savingOff();
    }
}

void SamplingView::mnuReturn_Click()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    savingOff();
    gate_.reset();
    close();
}

void SamplingView::closeEvent(QCloseEvent* event)
{
    // Closing disposes of the timers and port controls: the port is free at
    // once, not only when the window is deleted.
    displayTimer_.stop();
    for (int m = 0; m < modeCount(); ++m) {
        modes_[m].timer->setEnabled(false);
        try {
            modes_[m].port->setPortOpen(false);
        } catch (const AppError&) {
        }
    }
    savingOff();
    QWidget::closeEvent(event);
}

} // namespace orbisk::views
