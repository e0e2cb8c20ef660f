#include "desktop/views/sampling_view.h"

#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/common_dialog.h"
#include "desktop/shell/communication.h"
#include "platform/controls/cwbutton.h"
#include "desktop/views/data_type_table.h"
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
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <limits>

namespace orbisk::views {

namespace {

constexpr int WatchdogMs = 1000;
constexpr int BiasWaitMs = 100;
constexpr int SubscriptOutOfRange = 9;

} // namespace

SamplingViewParams SamplingViewParams::fromTable(const QString& view)
{
    SamplingViewParams params;
    const DataTypeEntry* e = dataTypeEntry(view);
    if (!e) return params;
    params.name = QLatin1String(e->view);
    params.caption = QLatin1String(e->caption);
    for (const DataTypeMode& m : e->modes)
        params.modes.append({QLatin1String(m.caption), m.command, e->replyBytes});
    params.dataFileType = e->dataFileType && e->save ? QLatin1String(e->dataFileType) : QString();
    params.captureBias = e->captureBias;
    return params;
}

SamplingView::SamplingView(const SamplingViewParams& params, QWidget* parent)
    : QWidget(parent), params_(params)
{
    Q_ASSERT(params_.modes.size() == 1 || params_.modes.size() == 2);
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
    lblWarning->hide();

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
}

SamplingView::~SamplingView() = default;

void SamplingView::setModeFrames(QWidget* gyroFrame, QWidget* instantFrame)
{
    frames_[0] = gyroFrame;
    frames_[1] = instantFrame;
}

QAction* SamplingView::modeItem(int mode) const
{
    if (modeCount() == 1) return mnuSample;
    return mode == 0 ? mnuSampleGyro : mnuSampleInstant;
}

MSComm* SamplingView::modePort(int mode) const
{
    return mode == 0 ? MSComm1 : MSComm2;
}

orbisk::Timer* SamplingView::modeTimer(int mode) const
{
    if (modeCount() == 1) return TimerSampling;
    return mode == 0 ? TimerSamplingGyro : TimerSamplingInstant;
}

CWButton* SamplingView::modeIndicator(int mode) const
{
    return mode == 0 ? LED : LEDI;
}

Frame SamplingView::modeFrame(int mode) const
{
    return mode == 0 ? Frame::Gyro : Frame::Instant;
}

QString SamplingView::modeText(int mode) const
{
    return QLatin1String(mode == 0 ? General::ModeGyro : General::ModeInstant);
}

int SamplingView::samplingMode() const
{
    for (int m = 0; m < modeCount(); ++m)
        if (modeItem(m)->isChecked()) return m;
    return -1;
}

QString SamplingView::clickSource(int mode) const
{
    if (modeCount() == 1) return QStringLiteral("mnuSample_Click");
    return mode == 0 ? QStringLiteral("mnuSampleGyro_Click") : QStringLiteral("mnuSampleInstant_Click");
}

QString SamplingView::commSource(int mode) const
{
    return mode == 0 ? QStringLiteral("MSComm1_OnComm") : QStringLiteral("MSComm2_OnComm");
}

void SamplingView::report(const AppError& error, const QString& source)
{
    General::SimpleErrorHandler(error, source, Screen::ActiveFormCaption());
}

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
    if (mode < 0 || mode >= modeCount()) return;
    try {
        if (modeItem(mode)->isChecked()) stop(mode);
        else start(mode);
    } catch (const AppError& e) {
        report(e, clickSource(mode));
    }
}

void SamplingView::setOtherModes(int mode, bool enabled)
{
    if (mnuSave) mnuSave->setEnabled(enabled);
    const int other = 1 - mode;
    if (modeCount() == 2) {
        modeItem(other)->setEnabled(enabled);
        if (frames_[other]) frames_[other]->setEnabled(enabled);
    }
}

void SamplingView::start(int mode)
{
    SharedState& s = shared();
    const SamplingViewParams::Mode& m = params_.modes[mode];
    modeItem(mode)->setChecked(true);
    setOtherModes(mode, false);
    startBegins(mode);
    if (CWButton* led = modeIndicator(mode)) led->setValue(false);
    MSComm* port = modePort(mode);
    port->setRThreshold(m.replyLength);
    Communication::OpenCommPort(*port, this);
    if (!port->PortOpen()) {
        // The port helper has reported it. Going on would only fail the send
        // and let the watchdog raise the same boxes every second or two.
        modeItem(mode)->setChecked(false);
        setOtherModes(mode, true);
        return;
    }
    modeTimer(mode)->setEnabled(true);
    if (params_.elapsedTime) {
        s.CounterNow = orbisk::clock().counterNow();
        s.SampleStartCount = s.CounterNow;
    }
    lastSavedTicks_ = 0;
    startSends(mode);
    sendCommand(mode);
}

void SamplingView::stop(int mode)
{
    modeTimer(mode)->setEnabled(false);
    Communication::CloseCommPort(*modePort(mode), this);
    modeItem(mode)->setChecked(false);
    setOtherModes(mode, true);
    if (CWButton* led = modeIndicator(mode)) led->setValue(false);
    lastSavedTicks_ = 0;
    resetDisplays(mode);
}

void SamplingView::sendCommand(int mode)
{
    SharedState& s = shared();
    s.ReplyBytes = QByteArray(1, char(params_.modes[mode].command));
    modePort(mode)->Output(s.ReplyBytes);
}

// ---- Receive step ----

void SamplingView::MSComm1_OnComm() { receiveStep(0); }
void SamplingView::MSComm2_OnComm() { receiveStep(1); }

void SamplingView::receiveStep(int mode)
{
    if (mode < 0 || mode >= modeCount()) return;
    SharedState& s = shared();
    const SamplingViewParams::Mode& m = params_.modes[mode];
    MSComm* port = modePort(mode);
    s.LastReplyTime = ReplyTime::NowToTheSecond();
    lblWarning->hide();
    try {
        QByteArray read;
        try {
            read = port->Input();
        } catch (const AppError& e) {
            // An event that was still pending when the mode stopped.
            if (params_.passOverPortNotOpen && e.number() == ErrorNumber::PortNotOpen) return;
            throw;
        }
        s.ReplyBytes = read;
        if (read.isEmpty()) throw AppError(SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        replyRead(mode, read);
        if (read.size() != m.replyLength || quint8(read.at(0)) != m.command) {
            if (params_.drainRejected) {
                while (port->InBufferCount() != 0) s.ReplyBytes = port->Input();
            }
            sendCommand(mode);
            return;
        }
        if (params_.elapsedTime)
            s.ElapsedTimeText = NumberText::TrimmedValue(General::ElapsedSeconds());
        CWButton* led = modeIndicator(mode);
        if (decodeReply(mode)) {
            if (led) led->setValue(true);
            if (params_.saveGate && saving_) saveGate(mode);
            else updateDisplay(mode);
            sendCommand(mode);
        } else {
            sendCommand(mode);
            if (led) led->setValue(false);
        }
    } catch (const AppError& e) {
        receiveFails(mode);
        report(e, commSource(mode));
    }
}

void SamplingView::saveGate(int mode)
{
    const double ticks = frameFields(modeFrame(mode)).ticks;
    // The ticks word has wrapped since the last row.
    if (ticks < lastSavedTicks_) lastSavedTicks_ -= 65536;
    if (ticks - lastSavedTicks_ < shared().WriteIntervalTicks) return;
    updateDisplay(mode);
    // A failing writer has reported once; saving stops so that it does not
    // report again for every row.
    if (!General::WriteDataRow(params_.dataFileType, modeText(mode), shared().ElapsedTimeText, dataFile_))
        savingOff();
    lastSavedTicks_ = ticks;
}

// ---- Watchdog ----

void SamplingView::TimerSamplingGyro_Timer() { watchdogTick(0); }
void SamplingView::TimerSamplingInstant_Timer() { watchdogTick(1); }
void SamplingView::TimerSampling_Timer() { watchdogTick(0); }

void SamplingView::watchdogTick(int mode)
{
    if (mode < 0 || mode >= modeCount()) return;
    if (ReplyTime::WholeSecondsSince(shared().LastReplyTime) > 1) {
        modeTimer(mode)->setEnabled(false);
        lblWarning->show();
        if (modeItem(mode)->isChecked()) {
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
    try {
        const int mode = samplingMode();
        if (mode >= 0) {
            MSComm* port = modePort(mode);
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
    if (mnuSave) mnuSave->setChecked(false);
}

void SamplingView::mnuSave_Click()
{
    if (!mnuSave) return;
    if (mnuSave->isChecked()) {
        savingOff();
        return;
    }
    mnuSave->setChecked(true);
    if (General::CreateDataFile(*CommonDialog1, params_.dataFileType) == General::DataFileResult::Created) {
        dataFile_ = CommonDialog1->FileName();
        saving_ = true;
    } else {
        savingOff();
    }
}

void SamplingView::mnuReturn_Click()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    savingOff();
    lastSavedTicks_ = 0;
    close();
}

void SamplingView::closeEvent(QCloseEvent* event)
{
    // Closing disposes of the timers and port controls: the port is free at
    // once, not only when the window is deleted.
    for (int m = 0; m < modeCount(); ++m) {
        modeTimer(m)->setEnabled(false);
        try {
            modePort(m)->setPortOpen(false);
        } catch (const AppError&) {
        }
    }
    savingOff();
    QWidget::closeEvent(event);
}

} // namespace orbisk::views
