/*
 * The sampling skeleton's implementation. fromTable turns a data-type entry into parameters, and
 * setupOf turns those parameters into the PollingWindow setup. The private overrides let the
 * polling loop drive the view: modeStarts and modeStopped at start and stop, decode for each read,
 * accepted for a valid reply, and draw when a display is due, which calls updateDisplay. An
 * accepted reply passes the save gate while saving, then captureDisplay stores it and loop().show
 * schedules the draw. gate_ is reset at each start, stop and Return.
 */
#include "orbdesk/views/sampling_view.h"

#include "platform/qt/app_error.h"
#include "platform/qt/common_dialog.h"
#include "platform/controls/cwbutton.h"
#include "common/shell/datafile.h"
#include "common/shell/general.h"
#include "common/shell/number_text.h"
#include "protocol/orbisk_protocol.h"
#include "common/shell/shared_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

using namespace orbisk;

namespace orbdesk {

namespace {

// WatchdogMs is each mode's watchdog period in setupOf. BiasWaitMs is the wait passed to the
// Capture Bias exchange.
constexpr int WatchdogMs = 1000;
constexpr int BiasWaitMs = 100;

// The connected sensor's gain scales, as they are at each reply.
orbisk::replies::GainScales gainScales()
{
    // The shared scales are read at each decode, so a change to them applies from the next reply
    // on.
    const SharedState& s = shared();
    return {s.MagGainScale, s.AccelGainScale, s.GyroGainScale};
}

} // namespace

// Each mode's request is its single command byte, and its echo is that same byte. For example,
// command 0x05 gives request "\x05" and echo 0x05. Every mode shares the entry's decoder and row
// layout. An entry without a row layout leaves dataFileType empty, which turns Save off.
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
    params.dataFileType = d.row() ? QLatin1String(d.row()->dataType) : QString();
    params.captureBias = d.captureBias;
    return params;
}

namespace {

// The window's half that every polling window shares, from the parameters.
orbisk::panels::PollingWindowSetup setupOf(const SamplingViewParams& params)
{
    orbisk::panels::PollingWindowSetup setup = orbisk::panels::samplingSetup(
        params.name, params.caption, params.modes, [](const SamplingViewParams::Mode& mode) {
            return orbisk::panels::SamplingModeSetup{mode.caption, mode.replyLength, mode.echo, WatchdogMs};
        });
    QVector<QByteArray> requests;
    // Requests are collected in mode order, so a request's index matches its mode number.
    for (const SamplingViewParams::Mode& mode : params.modes) requests << mode.request;
    setup.options.elapsedTime = params.elapsedTime;
    setup.options.passOverPortNotOpen = params.passOverPortNotOpen;
    setup.target = std::make_unique<orbisk::polling::OneSensor>(requests);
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
    // LED always comes from mode 0, while LEDI stays nullptr in a one-mode view.
    LED = modeIndicator(0);
    if (modeCount() == 2) LEDI = modeIndicator(1);
}

SamplingView::~SamplingView() = default;

void SamplingView::layOut(QLayout* content)
{
    // The layout is installed on the window itself, so a view calls layOut or layOutGroups once.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addWidget(lblWarning);
    layout->addWidget(lblLostRows);
}

void SamplingView::layOutGroups(std::initializer_list<QWidget*> groups)
{
    auto* row = new QHBoxLayout;
    // A stretch of 1 for every group gives each group the same width.
    for (QWidget* f : groups) row->addWidget(f, 1);
    layOut(row);
}

void SamplingView::captureDisplay(const Reply&) {}
void SamplingView::resetDisplays(int) {}
void SamplingView::startBegins(int) {}
void SamplingView::startSends(int) {}
void SamplingView::replyRead(int, const QByteArray&) {}
void SamplingView::receiveFails(int) {}

// ---- The loop's host ----

void SamplingView::modeStarts(int mode)
{
    // Order of a start: check the item, run the view's startBegins hook, unlight the indicator,
    // then reset the gate.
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
    // The view's reset comes last, after the item is unchecked and the indicator goes dark.
    resetDisplays(mode);
}

void SamplingView::setIndicator(int mode, bool lit)
{
    if (CWButton* light = modeIndicator(mode)) light->setValue(lit);
}

bool SamplingView::decode(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply)
{
    const orbisk::replies::Decode d = params_.modes[mode].decode;
    // A mode without a decoder rejects every reply.
    if (!d) return false;
    reply.decoded = d(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), gainScales());
    // A reply counts as valid only when it was both read and converted successfully.
    return reply.decoded.read && reply.decoded.ok;
}

void SamplingView::accepted(const orbisk::polling::Reply& reply)
{
    // With saveGate off or while not saving, every valid reply is shown. While saving, a reply the
    // gate refuses is neither shown nor written.
    if (params_.saveGate && saving()) {
        // While saving, the display follows the rows.
        if (!gate_.admit(reply.decoded.envelope.ticks, shared().WriteIntervalTicks)) return;
        showReply(reply);
        writeRow(reply);
    } else {
        showReply(reply);
    }
}

void SamplingView::showReply(const orbisk::polling::Reply& reply)
{
    captureDisplay(reply);
    // Capture and draw are separate steps: the values are stored now, and updateDisplay runs later
    // through draw.
    loop().show(reply.mode);
}

void SamplingView::draw(int mode) { updateDisplay(mode); }

void SamplingView::writeRow(const orbisk::polling::Reply& reply)
{
    const orbisk::replies::RowLayout* row = params_.modes[reply.mode].row;
    // A mode without a row layout writes nothing, even while saving.
    if (!row) return;
    saveRow(QLatin1String(row->writer), [&](const General::DataFile& file) {
        // The time column is the reply's own elapsed time, trimmed by NumberText.
        return General::AppendDataRow(*row, reply.decoded, NumberText::TrimmedValue(reply.elapsed), file);
    });
}

// ---- Capture Bias, Save, Return ----

void SamplingView::mnuCaptureBias_Click()
{
    try {
        // While idle, on MSComm1.
        loop().exchange(std::max(samplingMode(), 0), QByteArray(1, char(ORB_CMD_CAPTURE_BIAS)), BiasWaitMs);
    } catch (...) {
        // Any exception is reported under the handler's name instead of escaping the slot.
        reportFailure(AppError::fromCurrentException(), QStringLiteral("mnuCaptureBias_Click"));
    }
}

General::DataFile SamplingView::createDataFile()
{
    General::DataFile file;
    General::CreateDataFile(*CommonDialog1, params_.dataFileType, &file);
    return file;
}

void SamplingView::returning()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    gate_.reset();
}

} // namespace orbdesk
