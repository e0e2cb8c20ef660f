/*
 * Shows the two quaternion replies side by side, each in a TextBoxFrame of seven boxes (header, q0
 * to q3, timer ticks, checksum) whose boxes are also reachable through the public txt pointers.
 * When the sampling skeleton accepts a reply it calls captureDisplay, which copies that mode's
 * values from the shared state into its frame; updateDisplay later shows what was captured. A stop
 * of either mode clears both frames.
 */
#include "desktop/views/quaternions.h"

#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::views;

// The base is constructed before these members, so LED and LEDI have already been made (or left
// null) by it when each frame is handed its indicator.
Quaternions::Quaternions(QWidget* parent)
    : SamplingView(SamplingViewParams::fromTable(DataType::Quaternions), parent),
      gyro_(this, "fraGyro", "Gyro-Stabilized Quaternion",
            {{"txtHeader", "Header"},
             {"txtStabQuat0", "Stabilized Quaternion 0"},
             {"txtStabQuat1", "Stabilized Quaternion 1"},
             {"txtStabQuat2", "Stabilized Quaternion 2"},
             {"txtStabQuat3", "Stabilized Quaternion 3"},
             {"txtTimerTicks", "Timer Ticks"},
             {"txtCS", "Check Sum"}},
            LED),
      instant_(this, "fraInstant", "Instantaneous Quaternion",
               {{"txtHeaderI", "Header"},
                {"txtQuat0", "Instantaneous Quaternion 0"},
                {"txtQuat1", "Instantaneous Quaternion 1"},
                {"txtQuat2", "Instantaneous Quaternion 2"},
                {"txtQuat3", "Instantaneous Quaternion 3"},
                {"txtTimerTicksI", "Timer Ticks"},
                {"txtCSI", "Check Sum"}},
               LEDI)
{
    fraGyro = gyro_.frame();
    QLineEdit** g[] = {&txtHeader, &txtStabQuat0, &txtStabQuat1, &txtStabQuat2, &txtStabQuat3, &txtTimerTicks, &txtCS};
    // Box i of the frame goes to the i-th pointer, so this order must match the order of the name
    // list given to gyro_ above.
    for (int i = 0; i < 7; ++i) *g[i] = gyro_.boxes()[i];
    fraInstant = instant_.frame();
    QLineEdit** in[] = {&txtHeaderI, &txtQuat0, &txtQuat1, &txtQuat2, &txtQuat3, &txtTimerTicksI, &txtCSI};
    for (int i = 0; i < 7; ++i) *in[i] = instant_.boxes()[i];
    // A start of one mode then disables the other mode's frame until the stop.
    setModeFrames(fraGyro, fraInstant);

    // Both frames get stretch 1 so they stay equally wide, with the warning and lost-rows labels
    // below them.
    auto* frames = new QHBoxLayout;
    frames->addWidget(fraGyro, 1);
    frames->addWidget(fraInstant, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(lblWarning);
    layout->addWidget(lblLostRows);
}

bool Quaternions::DecodeGyroQuaternionReply()
{
    return orbisk::views::DecodeGyroQuaternionReply();
}

bool Quaternions::DecodeInstantQuaternionReply()
{
    return orbisk::views::DecodeInstantQuaternionReply();
}

void Quaternions::ClearGyroFields()
{
    gyro_.clear();
}

void Quaternions::ClearInstantFields()
{
    instant_.clear();
}

void Quaternions::captureDisplay(int mode)
{
    const SharedState& s = shared();
    // Mode 0 reads the stabilized set and the Reply fields; any other mode number reads the
    // Instant fields, both in the frames' box order.
    if (mode == 0) {
        const QuaternionSet& q = s.StabQuaternion;
        gyro_.capture({s.ReplyHeader, q.q0, q.q1, q.q2, q.q3, s.ReplyTicks, s.ReplyChecksum});
    } else {
        const QuaternionSet& q = s.InstantQuaternion;
        instant_.capture({s.InstantReplyHeader, q.q0, q.q1, q.q2, q.q3, s.InstantReplyTicks, s.InstantReplyChecksum});
    }
}

void Quaternions::updateDisplay(int mode)
{
    (mode == 0 ? gyro_ : instant_).show();
}

// The stopped mode is ignored: both frames are emptied.
void Quaternions::resetDisplays(int)
{
    ClearGyroFields();
    ClearInstantFields();
}
