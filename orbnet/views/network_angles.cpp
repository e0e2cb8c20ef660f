/*
 * Builds the Euler angles window on the text-box view: each mode's group holds pitch, yaw, roll
 * and ticks boxes, and three knob dials sit in a row above the groups. Every pitch, yaw and roll
 * box, in both modes, is wired to its dial, so any text that lands in a box also turns the dial.
 * showValues additionally sets the dials straight from the decoded reply. The reply carries roll,
 * pitch, yaw, and boxValues reorders them into the boxes' pitch, yaw, roll order.
 */
#include "orbnet/views/network_angles.h"

#include "common/shell/number_text.h"
#include "platform/controls/cwknob.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <qwt_dial.h>

namespace orbnet {

namespace {

// Returns the captioned group and hands back the knob inside it through `dial`, so one call yields
// both: the knob is named, given the min..max range, and kept at least 140 by 140.
QGroupBox* dialGroup(QWidget* parent, const char* name, const char* caption, double min, double max,
                     CWKnob*& dial, const char* dialName)
{
    auto* group = new QGroupBox(QLatin1String(caption), parent);
    group->setObjectName(QLatin1String(name));
    dial = new CWKnob(group);
    dial->setObjectName(QLatin1String(dialName));
    dial->setRange(min, max);
    dial->setMinimumSize(140, 140);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(dial);
    return group;
}

// A box drives its dial: the number at the start of its text, read with a
// point (an empty text is 0).
void follow(QLineEdit* box, CWKnob* dial)
{
    // Both modes' boxes feed the same dial, so the dial shows whichever box changed last; the
    // ticks boxes are never wired.
    QObject::connect(box, &QLineEdit::textChanged, dial,
                     [dial](const QString& text) { dial->setValue(NumberText::Val(text)); });
}

} // namespace

// The two watchdog entries make two sampling modes, each with a 5000 ms watchdog; ofKind throws if
// the Angles kind has fewer modes or no data type.
NetworkViewParams networkAnglesParams()
{
    return NetworkViewParams::ofKind<orbisk::replies::Kind::Angles>(
        QStringLiteral("NetworkAngles"), QStringLiteral("Euler Angles"), {5000, 5000});
}

NetworkAngles::NetworkAngles(QWidget* parent)
    : NetworkTextBoxView(networkAnglesParams(),
                          {"fraGyro", "Gyro-Stabilized Angles",
                           {{"txtGyroPitch", "Pitch"},
                            {"txtGyroYaw", "Yaw"},
                            {"txtGyroRoll", "Roll"},
                            {"txtGyroTicks", "Elapsed Ticks"}}},
                          {"fraInstant", "Instantaneous Angles",
                           {{"txtInstantPitch", "Pitch"},
                            {"txtInstantYaw", "Yaw"},
                            {"txtInstantRoll", "Roll"},
                            {"txtInstantTicks", "Elapsed Ticks"}}},
                          parent)
{
    // Pitch is limited to -90..90, while yaw and roll both run -179.99..179.99.
    fraPitch = dialGroup(this, "fraPitch", "Pitch", -90, 90, dialPitch, "dialPitch");
    fraYaw = dialGroup(this, "fraYaw", "Yaw", -179.99, 179.99, dialYaw, "dialYaw");
    fraRoll = dialGroup(this, "fraRoll", "Roll", -179.99, 179.99, dialRoll, "dialRoll");
    for (QLineEdit* b : {txtGyroPitch, txtInstantPitch}) follow(b, dialPitch);
    for (QLineEdit* b : {txtGyroYaw, txtInstantYaw}) follow(b, dialYaw);
    for (QLineEdit* b : {txtGyroRoll, txtInstantRoll}) follow(b, dialRoll);

    // The dials above the groups.
    auto* dials = new QHBoxLayout;
    // In the row the dials stand pitch, roll, yaw, but tab order below goes pitch, yaw, roll.
    dials->addWidget(fraPitch);
    dials->addWidget(fraRoll);
    dials->addWidget(fraYaw);
    // Index 0 puts the dials above the groups' row that the base already placed in content().
    content()->insertLayout(0, dials);
    // Tab reaches the dials before the boxes below them.
    QList<QWidget*> order{dialPitch->dial(), dialYaw->dial(), dialRoll->dial()};
    // Mode 0's four boxes come first, then mode 1's, each in its group's layout order.
    for (int m = 0; m < 2; ++m)
        for (QLineEdit* box : modeBoxes(m)) order << box;
    // Chaining each widget after the one before it: three dials plus eight boxes give ten
    // setTabOrder calls.
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

NetworkAngles::~NetworkAngles() = default;

QVector<double> NetworkAngles::boxValues(const orbisk::replies::Reply& r, double ticksDifference) const
{
    // Example: values {10, -5, 90} give roll 10, pitch -5 and yaw 90, so the boxes receive {-5,
    // 90, 10, ticks}.
    const double roll = r.values[0], pitch = r.values[1], yaw = r.values[2];
    return {pitch, yaw, roll, ticksDifference};
}

void NetworkAngles::showValues(int mode, const orbisk::replies::Reply& r, double ticksDifference)
{
    NetworkTextBoxView::showValues(mode, r, ticksDifference);
    // With a decimal comma a box reads back only its whole part: the dials
    // take the decoded values themselves.
    dialRoll->setValue(r.values[0]);
    dialPitch->setValue(r.values[1]);
    dialYaw->setValue(r.values[2]);
}

} // namespace orbnet
