/*
 * The QuatVec view: table parameters for DataType::QuatVec and two text-box groups on TextBoxView,
 * the gyro group for mode 0 and the instantaneous group for mode 1. Sampling, decoding and display
 * stay with the skeleton. The view adds one behavior through two receive-step hooks: replyRead
 * nudges the frame window when a read is longer than the mode's reply length, and receiveFails
 * nudges it before a failure is reported. nudgeFrame converts the 50 twips to pixels at the
 * frame's logical DPI, moves the frame right, waits, and moves it back.
 */
#include "orbdesk/views/quat_vec.h"

#include "common/shell/communication.h"
#include "common/shell/frame.h"

#include <QLineEdit>

using orbisk::MDIForm1;
using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

namespace {

// Twips to pixels: at 96 logical DPI the step is 50 * 96 / 1440 = 3.33, which qRound makes 3
// pixels.
constexpr int NudgeTwips = 50;
constexpr int TwipsPerInch = 1440;
constexpr int NudgeWaitMs = 100;

// Moves the frame window 50 twips to the right and, 100 ms later (no event
// runs meanwhile), back. A maximised or minimised frame has nowhere to go.
void nudgeFrame()
{
    MDIForm1* frame = MDIForm1::instance();
    if (!frame) return;
    // A maximised, minimised or full-screen frame is left where it is, so no nudge happens.
    if (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    const int dx = qRound(double(NudgeTwips) * frame->logicalDpiX() / TwipsPerInch);
    frame->move(frame->x() + dx, frame->y());
    Communication::WaitMilliseconds(NudgeWaitMs);
    // x() is read again after the wait, so the same dx is subtracted from wherever the frame
    // stands then.
    frame->move(frame->x() - dx, frame->y());
}

} // namespace

// Each pair is a box's object name and its caption. The names match the header's ORBISK_TEXT_BOX
// members. The first group serves mode 0 and the second mode 1.
QuatVec::QuatVec(QWidget* parent)
    : TextBoxView(SamplingViewParams::fromTable(DataType::QuatVec),
                   {"fraGyro",
                    "Quaternion and Comp AngRate",
                    {{"txtHeader", "Header"},
                     {"txtStabQuat0", "Stabilized Quaternion 0"},
                     {"txtStabQuat1", "Stabilized Quaternion 1"},
                     {"txtStabQuat2", "Stabilized Quaternion 2"},
                     {"txtStabQuat3", "Stabilized Quaternion 3"},
                     {"txtMagX", "Instantaneous Magnetic Field X"},
                     {"txtMagY", "Instantaneous Magnetic Field Y"},
                     {"txtMagZ", "Instantaneous Magnetic Field Z"},
                     {"txtAccX", "Instantaneous Acceleration X"},
                     {"txtAccY", "Instantaneous Acceleration Y"},
                     {"txtAccZ", "Instantaneous Acceleration Z"},
                     {"txtARX", "Compensated Angular Rate X"},
                     {"txtARY", "Compensated Angular Rate Y"},
                     {"txtARZ", "Compensated Angular Rate Z"},
                     {"txtTimerTicks", "Timer Ticks"},
                     {"txtCS", "Check Sum"}}},
                   {"fraInstant",
                    "Quaternion and Instant AngRate",
                    {{"txtHeaderI", "Header"},
                     {"txtQuat0", "Stabilized Quaternion 0"},
                     {"txtQuat1", "Stabilized Quaternion 1"},
                     {"txtQuat2", "Stabilized Quaternion 2"},
                     {"txtQuat3", "Stabilized Quaternion 3"},
                     {"txtIMagX", "Instantaneous Magnetic Field X"},
                     {"txtIMagY", "Instantaneous Magnetic Field Y"},
                     {"txtIMagZ", "Instantaneous Magnetic Field Z"},
                     {"txtIAccX", "Instantaneous Acceleration X"},
                     {"txtIAccY", "Instantaneous Acceleration Y"},
                     {"txtIAccZ", "Instantaneous Acceleration Z"},
                     {"txtIARX", "Instantaneous Angular Rate X"},
                     {"txtIARY", "Instantaneous Angular Rate Y"},
                     {"txtIARZ", "Instantaneous Angular Rate Z"},
                     {"txtTimerTicksI", "Timer Ticks"},
                     {"txtCSI", "Check Sum"}}},
                   parent)
{
}

void QuatVec::replyRead(int mode, const QByteArray& read)
{
    // Only a read longer than the mode's reply length nudges. With replyLength 31, a 32-byte read
    // nudges, while a 31-byte or shorter read goes on unchanged. mode indexes params().modes, so
    // it must be 0 or 1.
    if (read.size() > params().modes[mode].replyLength) nudgeFrame();
}

void QuatVec::receiveFails(int)
{
    // The mode is ignored, so a failure in either mode nudges the same way before it is reported.
    nudgeFrame();
}

} // namespace orbdesk
