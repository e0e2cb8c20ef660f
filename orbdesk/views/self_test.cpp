/*
 * The Self Test view: a raw-sensor-bits panel plus a Shift group of four check boxes. The table
 * parameters are changed so the menu sits under File, there is no save gate and a closed port is
 * passed over. A click on any box sends ORB_CMD_SELF_TEST followed by the boxes' summed bit
 * weights on MSComm1. The Shift group is enabled from a start until a stop. unshown_ marks a
 * captured reply that has not been drawn yet, so a stop can still draw it.
 */
#include "orbdesk/views/self_test.h"

#include "platform/controls/cwbutton.h"
#include "platform/controls/cwgraph.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

namespace {

SamplingViewParams selfTestParams()
{
    SamplingViewParams p = SamplingViewParams::fromTable(DataType::SelfTest);
    p.menuName = QStringLiteral("mnuFile");
    p.menuCaption = QStringLiteral("&File");
    // Without the save gate, every valid reply is shown and no rows are written.
    p.saveGate = false;
    p.passOverPortNotOpen = true;
    return p;
}

QCheckBox* shiftBox(QGroupBox* group, const char* name, const char* caption)
{
    // Each box is parented to the group; the grid places it below.
    auto* box = new QCheckBox(QLatin1String(caption), group);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

SelfTest::SelfTest(QWidget* parent)
    : SamplingView(selfTestParams(), parent), panel_(new RawBitsPanel(RawBitsPanel::selfTest(), LED, this))
{
    // Copies the panel's RawBitsControls part into the view's own RawBitsControls base, so members
    // used later, such as CWGraph1, refer to what the panel built.
    static_cast<RawBitsControls&>(*this) = *panel_;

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
    // Disabled until a start enables it.
    fraShift->setEnabled(false);

    panel_->addBelowBoxes(fraShift);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel_, 1);
    layout->addWidget(lblWarning);
}

int SelfTest::SendShiftByte()
{
    // Bit weights 1, 2, 4 and 8 follow chk0 to chk3. For example, chk0 and chk2 checked give 1 + 4
    // = 5, and the two bytes ORB_CMD_SELF_TEST then 5 are sent.
    int shift = 0;
    if (chk0->isChecked()) shift += 1;
    if (chk1->isChecked()) shift += 2;
    if (chk2->isChecked()) shift += 4;
    if (chk3->isChecked()) shift += 8;
    // The label shows the sum even if the send fails.
    lblSelfTestByte->setText(QString::number(shift));
    try {
        MSComm1->Output(QByteArray(1, char(ORB_CMD_SELF_TEST)) + char(shift));
    } catch (const AppError&) {
        // An AppError gives 0, the same result as no box checked. Other exceptions pass on to the
        // caller.
        return 0;
    }
    return shift;
}

void SelfTest::chk0_Click() { SendShiftByte(); }
void SelfTest::chk1_Click() { SendShiftByte(); }
void SelfTest::chk2_Click() { SendShiftByte(); }
void SelfTest::chk3_Click() { SendShiftByte(); }

void SelfTest::ClearSelfTestFields()
{
    panel_->clearBoxes();
}

void SelfTest::startBegins(int)
{
    ClearSelfTestFields();
    CWGraph1->ClearData();
    // The chart restarts empty with its x axis at 0 to ChartSpan.
    CWGraph1->setXAxisRange(0, RawBitsPanel::ChartSpan);
    unshown_ = false;
    fraShift->setEnabled(true);
}

void SelfTest::captureDisplay(const Reply& reply)
{
    panel_->capture(reply.decoded, reply.decoded.envelope.ticks);
    // The panel keeps the values, and unshown_ stays true until the next draw.
    unshown_ = true;
}

void SelfTest::updateDisplay(int)
{
    unshown_ = false;
    panel_->show();
}

void SelfTest::resetDisplays(int mode)
{
    // The Shift group is disabled at every stop, whichever mode stopped.
    fraShift->setEnabled(false);
    // The boxes and the chart keep the last reply, also one that waited to be drawn.
    if (unshown_) updateDisplay(mode);
}

} // namespace orbdesk
