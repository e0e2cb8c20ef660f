/*
 * Shows gyro-stabilized Euler angles on two Air instruments and in three text boxes. The
 * constructor puts an attitude instrument and a heading instrument in their group boxes, above the
 * angles group and the warning label. captureDisplay keeps roll, pitch and yaw and marks them
 * unshown. updateDisplay draws them and clears the mark. resetDisplays uses that mark, so a stop
 * draws a pending reply instead of clearing the display.
 */
#include "orbdesk/views/ac_instruments.h"

#include "platform/controls/air.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

namespace {

// Starts from the table entry for ACInstruments and turns off the indicator, the elapsed time and
// the save gate.
SamplingViewParams acParams()
{
    SamplingViewParams p = SamplingViewParams::fromTable(DataType::ACInstruments);
    p.indicator = false;
    p.elapsedTime = false;
    p.saveGate = false;
    return p;
}

// Moves the given instrument into a new captioned group box, alone in that box's layout, and
// returns the box.
QGroupBox* instrumentGroup(QWidget* parent, const char* name, const char* caption, Air* air)
{
    auto* group = new QGroupBox(QLatin1String(caption), parent);
    group->setObjectName(QLatin1String(name));
    air->setParent(group);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(air);
    return group;
}

} // namespace

ACInstruments::ACInstruments(QWidget* parent)
    : SamplingView(acParams(), parent),
      angles_(this, "fraAngles", "Angles",
              {{"txtPitch", "Pitch"}, {"txtRoll", "Roll"}, {"txtYaw", "Yaw"}})
{
    Air1 = new Air(Air::AttitudeInstrument);
    Air1->setObjectName(QStringLiteral("Air1"));
    Air2 = new Air(Air::HeadingInstrument);
    Air2->setObjectName(QStringLiteral("Air2"));
    fraAttitude = instrumentGroup(this, "fraAttitude", "Attitude (Pitch and Roll)", Air1);
    fraHeading = instrumentGroup(this, "fraHeading", "Heading (Yaw)", Air2);
    fraAngles = angles_.groupBox();

    auto* instruments = new QHBoxLayout;
    // Equal stretch, so the two instruments split the row's width evenly.
    instruments->addWidget(fraAttitude, 1);
    instruments->addWidget(fraHeading, 1);
    auto* below = new QHBoxLayout;
    below->addWidget(fraAngles);
    below->addWidget(lblWarning, 1, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(instruments, 1);
    layout->addLayout(below);
}

void ACInstruments::captureDisplay(const Reply& reply)
{
    // The reply holds roll, pitch, yaw.
    const auto& v = reply.decoded.values;
    roll_ = v[0];
    pitch_ = v[1];
    yaw_ = v[2];
    // Passed as pitch, roll, yaw to match the order of the angles group's boxes.
    angles_.capture({pitch_, roll_, yaw_});
    unshown_ = true;
}

void ACInstruments::updateDisplay(int)
{
    unshown_ = false;
    Air1->setPitch(pitch_);
    Air1->setRoll(roll_);
    Air1->setHeading(yaw_);
    // Air1 gets all three angles, with the yaw as its heading; Air2 gets only the yaw.
    Air2->setHeading(yaw_);
    angles_.show();
}

void ACInstruments::resetDisplays(int mode)
{
    // The instruments keep the last reply, also one that waited to be drawn.
    if (unshown_) updateDisplay(mode);
}

} // namespace orbdesk
