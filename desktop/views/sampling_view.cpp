#include "desktop/views/sampling_view.h"

#include "desktop/views/lost_rows.h"

#include "platform/qt/app_error.h"
#include "platform/qt/common_dialog.h"
#include "platform/controls/cwbutton.h"
#include "desktop/shell/datafile/datafile.h"
#include "desktop/shell/general.h"
#include "protocol/orbisk_protocol.h"
#include "desktop/shell/shared_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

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
        const replies::ReplyKind* kind = replies::kindOfCommand(m.command);
        if (kind) {
            mode.pure = kind->decode;
            mode.store = m.store;
            if (m.row) mode.row = &kind->orbdesk;
        }
        params.modes.append(mode);
    }
    params.dataFileType = d.dataFileType ? QLatin1String(d.dataFileType) : QString();
    params.trimmedRow = d.trimmedRow;
    params.captureBias = d.captureBias;
    return params;
}

namespace {

// The window's half that every polling window shares, from the parameters.
panels::PollingWindowSetup setupOf(const SamplingViewParams& params)
{
    panels::PollingWindowSetup setup;
    setup.name = params.name;
    setup.caption = params.caption;
    // The loop makes the port controls and watchdogs under their names.
    QVector<QByteArray> requests;
    for (int m = 0; m < params.modes.size(); ++m) {
        const SamplingViewParams::Mode& mode = params.modes[m];
        requests << mode.request;
        setup.modes << polling::samplingMode(m, params.modes.size(), mode.replyLength, mode.echo, WatchdogMs);
        setup.modeCaptions << mode.caption;
    }
    setup.options.screen = params.name;
    setup.options.elapsedTime = params.elapsedTime;
    setup.options.passOverPortNotOpen = params.passOverPortNotOpen;
    setup.target = std::make_unique<polling::OneSensor>(requests);
    setup.menuName = params.menuName;
    setup.menuCaption = params.menuCaption;
    setup.save = !params.dataFileType.isEmpty();
    setup.captureBias = params.captureBias;
    if (params.indicator) setup.lightNames = QStringList{QStringLiteral("LED"), QStringLiteral("LEDI")};
    return setup;
}

} // namespace

SamplingView::SamplingView(const SamplingViewParams& params, QWidget* parent)
    : PollingWindow(setupOf(params), parent), params_(params)
{
    LED = modeIndicator(0);
    if (modeCount() == 2) LEDI = modeIndicator(1);
}

SamplingView::~SamplingView() = default;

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

void SamplingView::sendCommand(int mode) { target().send(*modePort(mode), mode); }

// ---- The loop's host ----

Frame SamplingView::replyFrame(int mode) const { return mode == 1 ? Frame::Instant : Frame::Gyro; }

void SamplingView::modeStarts(int mode)
{
    checkMode(mode, true);
    startBegins(mode);
    if (CWButton* light = modeIndicator(mode)) light->setValue(false);
    gate_.reset();
}

void SamplingView::modeStopped(int mode)
{
    checkMode(mode, false);
    if (CWButton* light = modeIndicator(mode)) light->setValue(false);
    gate_.reset();
    resetDisplays(mode);
}

void SamplingView::setIndicator(int mode, bool lit)
{
    if (CWButton* light = modeIndicator(mode)) light->setValue(lit);
}

bool SamplingView::decode(int mode, const QByteArray& bytes, polling::Reply& reply)
{
    const SamplingViewParams::Mode& m = params_.modes[mode];
    if (!m.pure || !m.store) return decodeReply(mode);
    reply.decoded = m.pure(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                           gainScales());
    return m.store(reply.decoded);
}

void SamplingView::accepted(const polling::Reply& reply)
{
    const int mode = reply.mode;
    if (params_.saveGate && saving()) {
        // While saving, the display follows the rows.
        if (!gate_.admit(frameFields(replyFrame(mode)).ticks, shared().WriteIntervalTicks)) return;
        showReply(mode);
        writeRow(reply);
    } else {
        showReply(mode);
    }
}

void SamplingView::showReply(int mode)
{
    captureDisplay(mode);
    loop().show(mode);
}

void SamplingView::draw(int mode) { updateDisplay(mode); }

void SamplingView::writeRow(const polling::Reply& reply)
{
    const replies::RowLayout* row = params_.modes[reply.mode].row;
    if (!row) return;
    const replies::Reply& r = reply.decoded;
    double values[replies::MaxWords];
    const int n = row->valueCount();
    for (int i = 0; i < n; ++i) values[i] = r.values[size_t(row->valueIndex(i))];
    try {
        General::AppendDataRow(shared().ElapsedTimeText, values, n, r.frame.ticks, params_.trimmedRow, dataFile());
        lostRowsPolicy().written();
    } catch (const AppError& e) {
        lostRowsPolicy().lost(e, General::DataRowWriterName(params_.dataFileType));
    }
}

// ---- Capture Bias, Save, Return ----

void SamplingView::mnuCaptureBias_Click()
{
    loop().handler([this] {
        try {
            // While idle, on MSComm1.
            loop().exchange(std::max(samplingMode(), 0), QByteArray(1, char(ORB_CMD_CAPTURE_BIAS)), BiasWaitMs);
        } catch (...) {
            reportFailure(AppError::fromCurrentException(), QStringLiteral("mnuCaptureBias_Click"));
        }
    });
}

QString SamplingView::createDataFile()
{
    if (General::CreateDataFile(*CommonDialog1, params_.dataFileType) != General::DataFileResult::Created)
        return QString();
    return CommonDialog1->FileName();
}

void SamplingView::returning()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    gate_.reset();
}

} // namespace orbisk::views
