/*
 * Builds the Euler angles view on top of NetworkView: its parameters, three knob dials, and one
 * four-box frame for each mode. The two mode frames go to setModeFrames and the assembled content
 * goes to layOut. NetworkView calls showValues and clearFields with a mode index: 0 is
 * gyro-stabilized and any other value is instantaneous. Each angle box moves its dial through
 * textChanged, and showValues then sets the dials again directly from the decoded values.
 */
#include "netdesk/views/network_angles.h"

#include "desktop/shell/number_text.h"
#include "desktop/views/text_box_frame.h"
#include "platform/controls/cwknob.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using orbisk::views::TextBoxFrame;

namespace orbnet {

namespace {

// Returns the frame and hands the new knob back through the dial reference, so the caller keeps a
// pointer to it.
QGroupBox* dialFrame(QWidget* parent, const char* name, const char* caption, double min, double max,
                     CWKnob*& dial, const char* dialName)
{
    auto* frame = new QGroupBox(QLatin1String(caption), parent);
    frame->setObjectName(QLatin1String(name));
    dial = new CWKnob(frame);
    dial->setObjectName(QLatin1String(dialName));
    dial->setRange(min, max);
    dial->setMinimumSize(140, 140);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(dial);
    return frame;
}

// A box drives its dial: the number at the start of its text, read with a
// point (an empty text is 0).
void follow(QLineEdit* box, CWKnob* dial)
{
    // The dial is the context of the connection, so Qt drops the connection when the dial is
    // destroyed.
    QObject::connect(box, &QLineEdit::textChanged, dial,
                     [dial](const QString& text) { dial->setValue(NumberText::Val(text)); });
}

} // namespace

NetworkViewParams networkAnglesParams()
{
    // Uses the shared Angles reply kind, with one value of 5000 for each mode.
    NetworkViewParams p = NetworkViewParams::ofKind(orbisk::replies::Kind::Angles, QStringLiteral("NetworkAngles"),
                                                    QStringLiteral("Euler Angles"), {5000, 5000});
    // Bias capture is on, with a 3000 ms watchdog for the bias.
    p.captureBias = true;
    p.biasWatchdogMs = 3000;
    return p;
}

NetworkAngles::NetworkAngles(QWidget* parent) : NetworkView(networkAnglesParams(), parent)
{
    fraPitch = dialFrame(this, "fraPitch", "Pitch", -90, 90, dialPitch, "dialPitch");
    fraYaw = dialFrame(this, "fraYaw", "Yaw", -179.99, 179.99, dialYaw, "dialYaw");
    fraRoll = dialFrame(this, "fraRoll", "Roll", -179.99, 179.99, dialRoll, "dialRoll");

    // The box order pitch, yaw, roll, ticks fixes the indices 0 to 3 that the fields below and
    // showValues use.
    gyro_ = std::make_unique<TextBoxFrame>(
        this, "fraGyro", "Gyro-Stabilized Angles",
        std::initializer_list<TextBoxFrame::Box>{{"txtGyroPitch", "Pitch"}, {"txtGyroYaw", "Yaw"},
                                                 {"txtGyroRoll", "Roll"}, {"txtGyroTicks", "Elapsed Ticks"}},
        LEDGyro);
    instant_ = std::make_unique<TextBoxFrame>(
        this, "fraInstant", "Instantaneous Angles",
        std::initializer_list<TextBoxFrame::Box>{{"txtInstantPitch", "Pitch"}, {"txtInstantYaw", "Yaw"},
                                                 {"txtInstantRoll", "Roll"}, {"txtInstantTicks", "Elapsed Ticks"}},
        LEDInstant);
    fraGyro = gyro_->frame();
    fraInstant = instant_->frame();
    txtGyroPitch = gyro_->boxes()[0];
    txtGyroYaw = gyro_->boxes()[1];
    txtGyroRoll = gyro_->boxes()[2];
    txtGyroTicks = gyro_->boxes()[3];
    txtInstantPitch = instant_->boxes()[0];
    txtInstantYaw = instant_->boxes()[1];
    txtInstantRoll = instant_->boxes()[2];
    txtInstantTicks = instant_->boxes()[3];
    // The gyro and instant boxes for the same angle share one dial, so the dial shows whichever
    // mode was written last.
    for (QLineEdit* b : {txtGyroPitch, txtInstantPitch}) follow(b, dialPitch);
    for (QLineEdit* b : {txtGyroYaw, txtInstantYaw}) follow(b, dialYaw);
    for (QLineEdit* b : {txtGyroRoll, txtInstantRoll}) follow(b, dialRoll);
    setModeFrames(fraGyro, fraInstant);

    auto* content = new QWidget(this);
    auto* dials = new QHBoxLayout;
    // The dials are laid out pitch, roll, yaw, which is not the order they were built in.
    dials->addWidget(fraPitch);
    dials->addWidget(fraRoll);
    dials->addWidget(fraYaw);
    auto* frames = new QHBoxLayout;
    frames->addWidget(fraGyro);
    frames->addWidget(fraInstant);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(dials);
    layout->addLayout(frames);
    layOut(content);
}

NetworkAngles::~NetworkAngles() = default;

QList<QLineEdit*> NetworkAngles::modeBoxes(int mode) const
{
    return mode == 0 ? gyro_->boxes() : instant_->boxes();
}

void NetworkAngles::showValues(int mode, const orbisk::replies::Reply& r, double ticksDifference)
{
    // The reply holds roll, pitch, yaw in that order, so roll goes to box 2, pitch to box 0 and
    // yaw to box 1.
    const double roll = r.values[0], pitch = r.values[1], yaw = r.values[2];
    const QList<QLineEdit*> b = modeBoxes(mode);
    b[2]->setText(NumberText::Plain(roll));
    b[0]->setText(NumberText::Plain(pitch));
    b[1]->setText(NumberText::Plain(yaw));
    b[3]->setText(NumberText::Plain(ticksDifference));
    // With a decimal comma a box reads back only its whole part: the dials
    // take the decoded values themselves.
    dialRoll->setValue(roll);
    // These calls must come after the setText calls, whose textChanged signals have already moved
    // the dials to the number read back from the text.
    dialPitch->setValue(pitch);
    dialYaw->setValue(yaw);
}

void NetworkAngles::clearFields(int mode)
{
    // Any mode other than 0 clears the instantaneous frame.
    if (mode == 0) ClearGyroFields();
    else ClearInstantFields();
}

void NetworkAngles::ClearGyroFields() { gyro_->clear(); }
void NetworkAngles::ClearInstantFields() { instant_->clear(); }

} // namespace orbnet
