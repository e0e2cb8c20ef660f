#include "orbdesk/views/matrices.h"

#include "orbdesk/views/decoders.h"

#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

Matrices::Matrices(QWidget* parent)
    : TwoFrameView(SamplingViewParams::fromTable(DataType::Matrices),
                   {"fraGyro",
                    "Gyro-Stabilized Matrix",
                    {{"txtHeader", "Header"}, {"txtTimerTicks", "Timer Ticks"}, {"txtCS", "Check Sum"}},
                    3,
                    {{"txtS11", "M11"},
                     {"txtS12", "M12"},
                     {"txtS13", "M13"},
                     {"txtS21", "M21"},
                     {"txtS22", "M22"},
                     {"txtS23", "M23"},
                     {"txtS31", "M31"},
                     {"txtS32", "M32"},
                     {"txtS33", "M33"}}},
                   {"fraInstant",
                    "Instantaneous Matrix",
                    {{"txtHeaderI", "Header"}, {"txtTimerTicksI", "Timer Ticks"}, {"txtCSI", "Check Sum"}},
                    3,
                    {{"txt11", "M11"},
                     {"txt12", "M12"},
                     {"txt13", "M13"},
                     {"txt21", "M21"},
                     {"txt22", "M22"},
                     {"txt23", "M23"},
                     {"txt31", "M31"},
                     {"txt32", "M32"},
                     {"txt33", "M33"}}},
                   parent)
{
    QLineEdit** g[] = {&txtS11, &txtS12, &txtS13, &txtS21,    &txtS22,        &txtS23,
                       &txtS31, &txtS32, &txtS33, &txtHeader, &txtTimerTicks, &txtCS};
    for (int i = 0; i < 12; ++i) *g[i] = frame(0).boxes()[i];
    QLineEdit** in[] = {&txt11, &txt12, &txt13, &txt21,      &txt22,          &txt23,
                        &txt31, &txt32, &txt33, &txtHeaderI, &txtTimerTicksI, &txtCSI};
    for (int i = 0; i < 12; ++i) *in[i] = frame(1).boxes()[i];
}

bool Matrices::DecodeGyroMatrixReply()
{
    return orbdesk::DecodeGyroMatrixReply();
}

bool Matrices::DecodeInstantMatrixReply()
{
    return orbdesk::DecodeInstantMatrixReply();
}

void Matrices::captureDisplay(const Reply& reply)
{
    // The grid by row, then header, ticks and checksum; the reply holds the
    // matrix column by column.
    const orbisk::replies::Reply& r = reply.decoded;
    const auto& m = r.values;
    frame(reply.mode).capture({m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8], r.frame.header, r.frame.ticks,
                               r.frame.checksum});
}

} // namespace orbdesk
