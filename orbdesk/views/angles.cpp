/*
 * Shows Euler angles on three knob dials, each in its own group box above a read-only text box.
 * The dials' ValueChanged signals feed slots that write the value into the matching text box;
 * nothing else writes those boxes. captureDisplay only keeps roll, pitch and yaw. updateDisplay
 * sets the dials from them, and resetDisplays sets all three dials to 0. Both sampling modes land
 * on the same dials, and the Capturing group holds the LED and LEDI indicators.
 */
#include "orbdesk/views/angles.h"

#include "common/shell/number_text.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwknob.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

namespace {

// A group box with a knob dial over its text box.
QGroupBox* dialGroup(QWidget* parent, const char* name, const char* caption, double min, double max,
                     CWKnob*& dial, QLineEdit*& box, const char* dialName, const char* boxName)
{
    // Builds one dial group and hands the new dial and text box back through the reference
    // parameters, which sets the caller's members. The dial takes the spare height and the box
    // stays centred.
    auto* group = new QGroupBox(QLatin1String(caption), parent);
    group->setObjectName(QLatin1String(name));
    dial = new CWKnob(group);
    dial->setObjectName(QLatin1String(dialName));
    dial->setRange(min, max);
    dial->setMinimumSize(160, 160);
    box = new QLineEdit(group);
    box->setObjectName(QLatin1String(boxName));
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(dial, 1);
    layout->addWidget(box, 0, Qt::AlignHCenter);
    return group;
}

} // namespace

Angles::Angles(QWidget* parent) : SamplingView(SamplingViewParams::fromTable(DataType::Angles), parent)
{
    fraPitch = dialGroup(this, "fraPitch", "Pitch", -90, 90, dialPitch, txtPitch, "dialPitch", "txtPitch");
    fraRoll = dialGroup(this, "fraRoll", "Roll", -179.99, 179.99, dialRoll, txtRoll, "dialRoll", "txtRoll");
    fraYaw = dialGroup(this, "fraYaw", "Yaw", -179.99, 179.99, dialYaw, txtYaw, "dialYaw", "txtYaw");
    // Connected only after dialGroup has assigned the dial pointers; before that they are unset.
    connect(dialPitch, &CWKnob::ValueChanged, this, &Angles::dialPitch_ValueChange);
    connect(dialRoll, &CWKnob::ValueChanged, this, &Angles::dialRoll_ValueChange);
    connect(dialYaw, &CWKnob::ValueChanged, this, &Angles::dialYaw_ValueChange);

    fraCapturing = new QGroupBox(QStringLiteral("Capturing"), this);
    fraCapturing->setObjectName(QStringLiteral("fraCapturing"));
    auto* leds = new QGridLayout(fraCapturing);
    // LED and LEDI come from the base view and are moved into this group. LED sits beside the
    // gyro-stabilized label and LEDI beside the instantaneous one.
    LED->setParent(fraCapturing);
    LEDI->setParent(fraCapturing);
    leds->addWidget(LED, 0, 0);
    leds->addWidget(new QLabel(QStringLiteral("Gyro-Stablized"), fraCapturing), 0, 1);
    leds->addWidget(LEDI, 1, 0);
    leds->addWidget(new QLabel(QStringLiteral("Instantaneous"), fraCapturing), 1, 1);
    // No mode groups: a start leaves every group enabled.

    auto* dials = new QHBoxLayout;
    dials->addWidget(fraPitch);
    dials->addWidget(fraRoll);
    dials->addWidget(fraYaw);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(fraCapturing);
    // The stretch keeps the Capturing group at its own width on the left.
    bottom->addStretch(1);
    auto* content = new QVBoxLayout;
    content->addLayout(dials);
    content->addLayout(bottom);
    layOut(content);
}

// The pointer index is ignored; the value is written as plain number text.
void Angles::dialPitch_ValueChange(int, double value)
{
    txtPitch->setText(NumberText::Plain(value));
}

void Angles::dialRoll_ValueChange(int, double value)
{
    txtRoll->setText(NumberText::Plain(value));
}

void Angles::dialYaw_ValueChange(int, double value)
{
    txtYaw->setText(NumberText::Plain(value));
}

void Angles::captureDisplay(const Reply& reply)
{
    // The reply holds roll, pitch, yaw.
    const auto& v = reply.decoded.values;
    roll_ = v[0];
    pitch_ = v[1];
    yaw_ = v[2];
}

void Angles::updateDisplay(int)
{
    dialPitch->setValue(pitch_);
    dialYaw->setValue(yaw_);
    dialRoll->setValue(roll_);
}

void Angles::resetDisplays(int)
{
    dialPitch->setValue(0);
    dialYaw->setValue(0);
    dialRoll->setValue(0);
}

} // namespace orbdesk
