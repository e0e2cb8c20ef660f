#include "orbdesk/views/quat_vec.h"

#include "common/shell/communication.h"
#include "common/shell/frame.h"

#include <QLineEdit>

using orbisk::MDIForm1;
using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

namespace {

constexpr int NudgeTwips = 50;
constexpr int TwipsPerInch = 1440;
constexpr int NudgeWaitMs = 100;

// Moves the frame window 50 twips to the right and, 100 ms later (no event
// runs meanwhile), back. A maximised or minimised frame has nowhere to go.
void nudgeFrame()
{
    MDIForm1* frame = MDIForm1::instance();
    if (!frame) return;
    if (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    const int dx = qRound(double(NudgeTwips) * frame->logicalDpiX() / TwipsPerInch);
    frame->move(frame->x() + dx, frame->y());
    Communication::WaitMilliseconds(NudgeWaitMs);
    frame->move(frame->x() - dx, frame->y());
}

} // namespace

QuatVec::QuatVec(QWidget* parent)
    : TextBoxView(SamplingViewParams::fromTable(DataType::QuatVec),
                   {"fraGyro",
                    "Quaternion and Comp AngRate",
                    {{"txtHeader", "Header", &txtHeader},
                     {"txtStabQuat0", "Stabilized Quaternion 0", &txtStabQuat0},
                     {"txtStabQuat1", "Stabilized Quaternion 1", &txtStabQuat1},
                     {"txtStabQuat2", "Stabilized Quaternion 2", &txtStabQuat2},
                     {"txtStabQuat3", "Stabilized Quaternion 3", &txtStabQuat3},
                     {"txtMagX", "Instantaneous Magnetic Field X", &txtMagX},
                     {"txtMagY", "Instantaneous Magnetic Field Y", &txtMagY},
                     {"txtMagZ", "Instantaneous Magnetic Field Z", &txtMagZ},
                     {"txtAccX", "Instantaneous Acceleration X", &txtAccX},
                     {"txtAccY", "Instantaneous Acceleration Y", &txtAccY},
                     {"txtAccZ", "Instantaneous Acceleration Z", &txtAccZ},
                     {"txtARX", "Compensated Angular Rate X", &txtARX},
                     {"txtARY", "Compensated Angular Rate Y", &txtARY},
                     {"txtARZ", "Compensated Angular Rate Z", &txtARZ},
                     {"txtTimerTicks", "Timer Ticks", &txtTimerTicks},
                     {"txtCS", "Check Sum", &txtCS}}},
                   {"fraInstant",
                    "Quaternion and Instant AngRate",
                    {{"txtHeaderI", "Header", &txtHeaderI},
                     {"txtQuat0", "Stabilized Quaternion 0", &txtQuat0},
                     {"txtQuat1", "Stabilized Quaternion 1", &txtQuat1},
                     {"txtQuat2", "Stabilized Quaternion 2", &txtQuat2},
                     {"txtQuat3", "Stabilized Quaternion 3", &txtQuat3},
                     {"txtIMagX", "Instantaneous Magnetic Field X", &txtIMagX},
                     {"txtIMagY", "Instantaneous Magnetic Field Y", &txtIMagY},
                     {"txtIMagZ", "Instantaneous Magnetic Field Z", &txtIMagZ},
                     {"txtIAccX", "Instantaneous Acceleration X", &txtIAccX},
                     {"txtIAccY", "Instantaneous Acceleration Y", &txtIAccY},
                     {"txtIAccZ", "Instantaneous Acceleration Z", &txtIAccZ},
                     {"txtIARX", "Instantaneous Angular Rate X", &txtIARX},
                     {"txtIARY", "Instantaneous Angular Rate Y", &txtIARY},
                     {"txtIARZ", "Instantaneous Angular Rate Z", &txtIARZ},
                     {"txtTimerTicksI", "Timer Ticks", &txtTimerTicksI},
                     {"txtCSI", "Check Sum", &txtCSI}}},
                   parent)
{
}

void QuatVec::replyRead(int mode, const QByteArray& read)
{
    if (read.size() > params().modes[mode].replyLength) nudgeFrame();
}

void QuatVec::receiveFails(int)
{
    nudgeFrame();
}

} // namespace orbdesk
