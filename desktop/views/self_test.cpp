/*
 * Builds the self-test view: twelve read-only boxes for a raw sensor-bits reply, nine plots of the
 * raw counts on one chart, and four check boxes whose sum is sent as a self-test command. Each
 * click on a shift box recomputes the byte from all four boxes and sends it at once.
 * captureDisplay records a reply into the boxes' buffer and appends chart points. updateDisplay
 * draws both. The unshown_ flag marks a capture not yet drawn, so resetDisplays can still draw it
 * after a stop.
 */
#include "desktop/views/self_test.h"

#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwgraph.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::views;

namespace {

// One plot per raw count, numbered 1 to 9 on the chart.
constexpr int Plots = 9;
// Width of the x axis in reads; startBegins restores it at each start.
constexpr double XSpan = 200;
// Top of the y axis, the largest 16-bit unsigned count.
constexpr double CountMax = 65535;

// Table parameters for the SelfTest data type, with its own menu and flags. As in SensorBits, a
// receive event still pending after a stop finds the port closed and is passed over.
SamplingViewParams selfTestParams()
{
    SamplingViewParams p = SamplingViewParams::fromTable(DataType::SelfTest);
    p.menuName = QStringLiteral("mnuFile");
    p.menuCaption = QStringLiteral("&File");
    p.saveGate = false;
    p.passOverPortNotOpen = true;
    return p;
}

// Parented to the frame, so Qt deletes the box along with it. The object name lets the box be
// found by name.
QCheckBox* shiftBox(QGroupBox* frame, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QLatin1String(caption), frame);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

SelfTest::SelfTest(QWidget* parent)
    : SamplingView(selfTestParams(), parent),
      bits_(this, "fraBits", "Raw Sensor Bits",
            {{"txtHeader", "Header"},
             {"txtRawMag1", "Mag 1 (solid)"},
             {"txtRawMag2", "Mag 2 (dash)"},
             {"txtRawMag3", "Mag 3 (dot)"},
             {"txtRawAcc1", "Acc 1 (solid)"},
             {"txtRawAcc2", "Acc 2 (dash)"},
             {"txtRawAcc3", "Acc 3 (dot)"},
             {"txtRawAngRate1", "Ang Rate 1 (solid)"},
             {"txtRawAngRate2", "Ang Rate 2 (dash)"},
             {"txtRawAngRate3", "Ang Rate 3 (dot)"},
             {"txtTimerTicks", "Timer Ticks"},
             {"txtCS", "Check Sum"}},
            LED)
{
    nameBoxes(bits_);

    fraShift = new QGroupBox(QStringLiteral("Shift"), this);
    fraShift->setObjectName(QStringLiteral("fraShift"));
    chk0 = shiftBox(fraShift, "chk0", "Bit 0: Shift Gyros Negative");
    chk1 = shiftBox(fraShift, "chk1", "Bit 1: Shift Gyros/Accels Positive");
    chk2 = shiftBox(fraShift, "chk2", "Bit 2: Shift Mags");
    chk3 = shiftBox(fraShift, "chk3", "Bit 3: Reverse Mags Shift");
    // clicked: a click by the user, after the box changed; setChecked raises nothing.
    connect(chk0, &QCheckBox::clicked, this, &SelfTest::chk0_Click);
    connect(chk1, &QCheckBox::clicked, this, &SelfTest::chk1_Click);
    connect(chk2, &QCheckBox::clicked, this, &SelfTest::chk2_Click);
    connect(chk3, &QCheckBox::clicked, this, &SelfTest::chk3_Click);
    lblSelfTestByte = new QLabel(QStringLiteral("0"), fraShift);
    lblSelfTestByte->setObjectName(QStringLiteral("lblSelfTestByte"));
    lblSelfTestByte->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* shift = new QGridLayout(fraShift);
    shift->addWidget(chk0, 0, 0);
    shift->addWidget(chk1, 1, 0);
    shift->addWidget(chk2, 2, 0);
    shift->addWidget(chk3, 3, 0);
    shift->addWidget(lblSelfTestByte, 0, 1, Qt::AlignRight | Qt::AlignTop);
    shift->setColumnStretch(0, 1);
    // Disabled until startBegins and disabled again by resetDisplays, so a shift byte can be sent
    // only between those two calls.
    fraShift->setEnabled(false);

    fraGraph = new QGroupBox(QStringLiteral("Graph"), this);
    fraGraph->setObjectName(QStringLiteral("fraGraph"));
    CWGraph1 = new CWGraph(fraGraph, Plots);
    CWGraph1->setObjectName(QStringLiteral("CWGraph1"));
    // One colour per group (field, acceleration, rate); solid, dash, dot within it.
    const QColor groups[] = {QColor(200, 0, 0), QColor(0, 90, 220), QColor(0, 140, 0)};
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
    // Plot k takes colour (k-1)/3 and style (k-1)%3. For example, k = 5 gives the second colour,
    // dashed, which matches the "Acc 2 (dash)" label.
    for (int k = 1; k <= Plots; ++k) CWGraph1->setPlotStyle(k, groups[(k - 1) / 3], styles[(k - 1) % 3], 1.5);
    CWGraph1->setXAxisCaption(QStringLiteral("Reads"));
    CWGraph1->setYAxisCaption(QStringLiteral("Bits"));
    CWGraph1->setYAxisRange(0, CountMax);
    CWGraph1->setXAxisRange(0, XSpan);
    // Points come at the line's rate; the chart is drawn with the boxes.
    CWGraph1->setDeferAppends(true);
    CWGraph1->setMinimumSize(560, 360);
    auto* graph = new QVBoxLayout(fraGraph);
    graph->addWidget(CWGraph1);

    auto* left = new QVBoxLayout;
    left->addWidget(fraBits);
    left->addWidget(fraShift);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(fraGraph, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(lblWarning);
}

// Reads all four boxes, not just the one clicked, so the byte always matches what is shown: chk0
// and chk2 checked give 1 + 4 = 5. Shows the byte in the label, stores the two-byte command
// (command code, then the byte) in ReplyBytes and writes it to the port. An AppError from either
// step returns 0 while the label keeps the computed value. A byte of 0 also returns 0.
int SelfTest::SendShiftByte()
{
    int shift = 0;
    if (chk0->isChecked()) shift += 1;
    if (chk1->isChecked()) shift += 2;
    if (chk2->isChecked()) shift += 4;
    if (chk3->isChecked()) shift += 8;
    lblSelfTestByte->setText(QString::number(shift));
    try {
        SharedState& s = shared();
        s.ReplyBytes = QByteArray(1, char(ORB_CMD_SELF_TEST)) + char(shift);
        MSComm1->Output(s.ReplyBytes);
    } catch (const AppError&) {
        return 0;
    }
    return shift;
}

// Each box resends the whole byte; its own new state is read inside SendShiftByte.
void SelfTest::chk0_Click() { SendShiftByte(); }
void SelfTest::chk1_Click() { SendShiftByte(); }
void SelfTest::chk2_Click() { SendShiftByte(); }
void SelfTest::chk3_Click() { SendShiftByte(); }

void SelfTest::ClearSelfTestFields()
{
    bits_.clear();
}

// Delegates to the free decoder of the same name, which works on the reply held in shared state.
bool SelfTest::DecodeSensorBitsReply()
{
    return orbisk::views::DecodeSensorBitsReply();
}

// Start of a run: empties the boxes and the chart, restores the x range, drops any pending draw
// and enables the shift boxes.
void SelfTest::startBegins(int)
{
    ClearSelfTestFields();
    CWGraph1->ClearData();
    CWGraph1->setXAxisRange(0, XSpan);
    unshown_ = false;
    fraShift->setEnabled(true);
}

// Stores the twelve values in the order of the box list and gives plot k the element k-1. Nothing
// is drawn here; updateDisplay does that.
void SelfTest::captureDisplay(int)
{
    const SharedState& s = shared();
    const RawSensorBitsSet& b = s.RawSensorBits;
    bits_.capture({s.ReplyHeader, b.Mag1, b.Mag2, b.Mag3, b.Acc1, b.Acc2, b.Acc3, b.AngRate1, b.AngRate2,
                   b.AngRate3, s.ReplyTicks, s.ReplyChecksum});
    // Every valid reply is a point of each plot, drawn or not.
    for (int k = 1; k <= Plots; ++k) CWGraph1->ChartY(k, b[k - 1]);
    // Marks a reply as captured but not drawn, for resetDisplays.
    unshown_ = true;
}

void SelfTest::updateDisplay(int)
{
    // Cleared first, since the boxes and the chart are about to show the last capture.
    unshown_ = false;
    bits_.show();
    CWGraph1->replotNow();
}

void SelfTest::resetDisplays(int mode)
{
    // The shift boxes lock at the stop; the byte last sent is neither cleared nor resent.
    fraShift->setEnabled(false);
    // The boxes and the chart keep the last reply, also one that waited to be drawn.
    if (unshown_) updateDisplay(mode);
}
