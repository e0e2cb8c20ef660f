/*
 * Implements the sampling skeleton shared by the measurement views. A view's parameters fix its
 * one or two modes, and the constructor turns them into a polling::Loop with its ports and
 * watchdog timers, plus the menu, indicators and labels. Menu handlers, port events and timers
 * forward by mode number to the loop. The loop calls back through the Host overrides here to check
 * and enable items, decode replies and hand accepted ones back. An accepted reply is captured at
 * once and drawn later through draw; while saving, the save gate decides which replies are also
 * written as rows to the view's own file.
 */
#include "desktop/views/sampling_view.h"

#include "desktop/views/decoders.h"
#include "desktop/views/lost_rows.h"
#include "desktop/views/warning_label.h"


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

// Period given to each mode's watchdog spec.
constexpr int WatchdogMs = 1000;
// Pause before and after the Capture Bias command is written on a sampling port.
constexpr int BiasWaitMs = 100;

} // namespace

// Each table mode becomes one Mode whose request is the single command byte, with that same byte
// as the expected echo. All modes share the data type's decoder and row layout.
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
        mode.decode = d.replyKind().decode;
        mode.row = d.row();
        params.modes.append(mode);
    }
    // No row layout leaves the type empty, and an empty type means no Save item is made.
    params.dataFileType = d.row() ? QLatin1String(d.row()->dataType) : QString();
    params.captureBias = d.captureBias;
    return params;
}

// Builds the loop first, so the ports and timers it owns can be named. Indicators, labels and the
// menu follow, and the per-mode control table is filled last, once every item exists.
SamplingView::SamplingView(const SamplingViewParams& params, QWidget* parent)
    : QWidget(parent), params_(params)
{
    // Anything but one or two modes is rejected before any control is made.
    if (params_.modes.size() != 1 && params_.modes.size() != 2)
        throw std::invalid_argument("a sampling view has one mode or two");
    setObjectName(params_.name);
    setWindowTitle(params_.caption);
    // Closing the window also deletes it, so the destructor runs on close.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool twoModes = params_.modes.size() == 2;

    // The loop makes the port controls and watchdogs under their names.
    QVector<QByteArray> requests;
    QVector<polling::ModeSpec> specs;
    for (int m = 0; m < params_.modes.size(); ++m) {
        const SamplingViewParams::Mode& mode = params_.modes[m];
        requests << mode.request;
        // Each spec carries the mode's number, the mode count, the exact reply length, the echo
        // byte and the watchdog period.
        specs << polling::samplingMode(m, params_.modes.size(), mode.replyLength, mode.echo, WatchdogMs);
    }
    polling::Options options;
    options.screen = params_.name;
    options.elapsedTime = params_.elapsedTime;
    options.passOverPortNotOpen = params_.passOverPortNotOpen;
    target_ = std::make_unique<polling::OneSensor>(requests);
    loop_ = new polling::Loop(this, *this, *target_, specs, options);
    MSComm1 = loop_->port(0);
    // Two modes get the Gyro and Instant timer names; one mode gets TimerSampling only.
    if (twoModes) {
        MSComm2 = loop_->port(1);
        TimerSamplingGyro = loop_->timer(0);
        TimerSamplingInstant = loop_->timer(1);
    } else {
        TimerSampling = loop_->timer(0);
    }
    // LEDI exists only for a view with two modes, and neither exists when indicator is false.
    if (params_.indicator) {
        LED = new CWButton(this);
        LED->setObjectName(QStringLiteral("LED"));
        if (twoModes) {
            LEDI = new CWButton(this);
            LEDI->setObjectName(QStringLiteral("LEDI"));
        }
    }

    lblWarning = makeWarningLabel(this);

    lostRows_ = std::make_unique<LostRows>(this);
    lblLostRows = lostRows_->label();

    CommonDialog1 = new CommonDialog(this);
    CommonDialog1->setObjectName(QStringLiteral("CommonDialog1"));

    // Save, the mode items, Capture Bias, a separator, Return.
    QMenu* menu = formMenuBar(this)->addMenu(params_.menuCaption);
    menu->setObjectName(params_.menuName);
    // Only one of mnuFile and mnuData is set, depending on the configured menu name.
    if (params_.menuName == QLatin1String("mnuFile")) mnuFile = menu;
    else mnuData = menu;
    // The Save item is checkable; it is left out for views that write no rows.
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

    // Mode 0 always takes MSComm1 and LED, mode 1 MSComm2 and LEDI; frames stay null until
    // setModeFrames.
    if (twoModes) {
        modes_[0] = {mnuSampleGyro, MSComm1, TimerSamplingGyro, LED, nullptr,
                     QStringLiteral("mnuSampleGyro_Click"), QStringLiteral("MSComm1_OnComm")};
        modes_[1] = {mnuSampleInstant, MSComm2, TimerSamplingInstant, LEDI, nullptr,
                     QStringLiteral("mnuSampleInstant_Click"), QStringLiteral("MSComm2_OnComm")};
    } else {
        modes_[0] = {mnuSample, MSComm1, TimerSampling, LED, nullptr,
                     QStringLiteral("mnuSample_Click"), QStringLiteral("MSComm1_OnComm")};
    }
}

SamplingView::~SamplingView()
{
    // The loop goes first: nothing of it runs on a half-destroyed view.
    delete loop_;
}

// With one mode, the second frame is stored but never consulted, since setOtherModes touches the
// other mode only when there are two.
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

// Each frame gets stretch 1, so all are equally wide.
void SamplingView::layOutFrames(std::initializer_list<QWidget*> frames)
{
    auto* row = new QHBoxLayout;
    for (QWidget* f : frames) row->addWidget(f, 1);
    layOut(row);
}

// Every handler below calls this first, so a mode number the view lacks throws before the loop
// sees it.
const SamplingView::ModeControls& SamplingView::controls(int mode) const
{
    if (mode < 0 || mode >= modeCount())
        throw std::out_of_range(params_.name.toStdString() + " has no sampling mode " + std::to_string(mode));
    return modes_[mode];
}

// The count of rows lost since a row was last written or saving was reset.
int SamplingView::lostRows() const { return lostRows_->count(); }

int SamplingView::samplingMode() const
{
    return loop_->samplingMode();
}

void SamplingView::report(const AppError& error, const QString& source)
{
    General::SimpleErrorHandler(error, source, Screen::ActiveFormCaption());
}

void SamplingView::reportFailure(const AppError& error, const QString& source)
{
    loop_->report(error, source);
}

// Default hooks that do nothing; views override those they need.
void SamplingView::captureDisplay(const Reply&) {}
void SamplingView::resetDisplays(int) {}
void SamplingView::startBegins(int) {}
void SamplingView::startSends(int) {}
void SamplingView::replyRead(int, const QByteArray&) {}
void SamplingView::receiveFails(int) {}

// ---- The loop's handlers ----

void SamplingView::mnuSampleGyro_Click() { sampleClick(0); }
void SamplingView::mnuSampleInstant_Click() { sampleClick(1); }
void SamplingView::mnuSample_Click() { sampleClick(0); }
// The port events and watchdogs map to modes 0 and 1 the same way the items do.
void SamplingView::MSComm1_OnComm() { receiveStep(0); }
void SamplingView::MSComm2_OnComm() { receiveStep(1); }
void SamplingView::TimerSamplingGyro_Timer() { watchdogTick(0); }
void SamplingView::TimerSamplingInstant_Timer() { watchdogTick(1); }
void SamplingView::TimerSampling_Timer() { watchdogTick(0); }

void SamplingView::sampleClick(int mode)
{
    controls(mode);
    loop_->click(mode);
}

void SamplingView::receiveStep(int mode)
{
    controls(mode);
    loop_->receive(mode);
}

void SamplingView::watchdogTick(int mode)
{
    controls(mode);
    loop_->watchdogTick(mode);
}

void SamplingView::flushDisplay() { loop_->flushDisplay(); }

// Hands the mode's port and mode number to the sensor target that holds the requests.
void SamplingView::sendCommand(int mode) { target_->send(*modes_[mode].port, mode); }

// ---- The loop's host ----

bool SamplingView::modeChecked(int mode) const { return modes_[mode].item->isChecked(); }

// Save follows the enabled state in both cases. With two modes, the other mode's item and its
// frame, if set, follow it too.
void SamplingView::setOtherModes(int mode, bool enabled)
{
    if (mnuSave) mnuSave->setEnabled(enabled);
    if (modeCount() == 2) {
        const ModeControls& other = modes_[1 - mode];
        other.item->setEnabled(enabled);
        if (other.frame) other.frame->setEnabled(enabled);
    }
}

// Order: the item is checked, the other controls are disabled, the startBegins hook runs, the
// indicator goes unlit, then the save gate starts afresh.
void SamplingView::modeStarts(int mode)
{
    const ModeControls& c = modes_[mode];
    c.item->setChecked(true);
    setOtherModes(mode, false);
    startBegins(mode);
    if (c.indicator) c.indicator->setValue(false);
    gate_.reset();
}

// The view's displays are reset only after the controls and save gate are back to their idle
// state.
void SamplingView::modeStopped(int mode)
{
    const ModeControls& c = modes_[mode];
    c.item->setChecked(false);
    setOtherModes(mode, true);
    if (c.indicator) c.indicator->setValue(false);
    gate_.reset();
    resetDisplays(mode);
}

void SamplingView::showWarning(bool shown) { lblWarning->setVisible(shown); }

void SamplingView::setIndicator(int mode, bool lit)
{
    if (modes_[mode].indicator) modes_[mode].indicator->setValue(lit);
}

// A mode without a decoder never yields an accepted reply. Otherwise the decoder gets the raw
// bytes and the gain scales, and the reply counts only if it was both read and ok.
bool SamplingView::decode(int mode, const QByteArray& bytes, polling::Reply& reply)
{
    const replies::Decode d = params_.modes[mode].decode;
    if (!d) return false;
    reply.decoded = d(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), gainScales());
    return reply.decoded.read && reply.decoded.ok;
}

// While saving under the gate, a reply the gate refuses by ticks and WriteIntervalTicks is neither
// shown nor written. Without saving, every accepted reply is shown.
void SamplingView::accepted(const polling::Reply& reply)
{
    if (params_.saveGate && saving_) {
        // While saving, the display follows the rows.
        if (!gate_.admit(reply.decoded.frame.ticks, shared().WriteIntervalTicks)) return;
        showReply(reply);
        writeRow(reply);
    } else {
        showReply(reply);
    }
}

// The values are captured now, because the loop may draw them later within its display interval.
void SamplingView::showReply(const polling::Reply& reply)
{
    captureDisplay(reply);
    loop_->show(reply.mode);
}

void SamplingView::draw(int mode) { updateDisplay(mode); }

// A row that fails to write is counted as lost under the writer's name instead of stopping the
// save; a written row is reported to LostRows.
void SamplingView::writeRow(const polling::Reply& reply)
{
    const replies::RowLayout* row = params_.modes[reply.mode].row;
    if (!row) return;
    try {
        General::AppendDataRow(*row, reply.decoded, NumberText::TrimmedValue(reply.elapsed), dataFile_);
        lostRows_->written();
    } catch (const AppError& e) {
        lostRows_->lost(e, QLatin1String(row->writer));
    }
}

// ---- Capture Bias, Save, Return ----

void SamplingView::mnuCaptureBias_Click()
{
    loop_->handler([this] {
        SharedState& s = shared();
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
            // Errors are reported under this handler's name, and the loop carries on.
            report(e, QStringLiteral("mnuCaptureBias_Click"));
        }
    });
}

// Ending a save also clears the lost-row count and unchecks Save; dataFile_ keeps the old name.
void SamplingView::savingOff()
{
    saving_ = false;
    lostRows_->reset();
    if (mnuSave) mnuSave->setChecked(false);
}

void SamplingView::mnuSave_Click()
{
    if (!mnuSave) return;
    loop_->handler([this] {
        // A checked item means saving is on, so a click turns it off.
        if (mnuSave->isChecked()) {
            savingOff();
            return;
        }
        // The item is checked before the file dialog; any result other than Created unchecks it
        // again through savingOff.
        mnuSave->setChecked(true);
        if (General::CreateDataFile(*CommonDialog1, params_.dataFileType) == General::DataFileResult::Created) {
            dataFile_ = CommonDialog1->FileName();
            saving_ = true;
            lostRows_->reset();
        } else {
            savingOff();
        }
    });
}

// Pops every stacked override cursor, ends saving, then closes, which also runs closeEvent.
void SamplingView::mnuReturn_Click()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    savingOff();
    gate_.reset();
    close();
}

// The loop is shut down before saving ends, so no reply can write a row in between.
void SamplingView::closeEvent(QCloseEvent* event)
{
    // Closing disposes of the timers and port controls: the port is free at
    // once, not only when the window is deleted.
    loop_->shutDown();
    savingOff();
    QWidget::closeEvent(event);
}

} // namespace orbisk::views
