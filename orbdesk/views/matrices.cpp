/*
 * Shows the orientation matrix in two groups of text boxes, gyro-stabilized first and
 * instantaneous second. Each group has nine element boxes plus header, timer ticks and checksum.
 * captureDisplay reorders the column-by-column reply into row order and hands it to the group of
 * the reply's mode.
 */
#include "orbdesk/views/matrices.h"

#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

Matrices::Matrices(QWidget* parent)
    : TextBoxView(SamplingViewParams::fromTable(DataType::Matrices),
                   {"fraGyro",
                    "Gyro-Stabilized Matrix",
                    {{"txtHeader", "Header"},
                     {"txtTimerTicks", "Timer Ticks"},
                     {"txtCS", "Check Sum"}},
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
                    {{"txtHeaderI", "Header"},
                     {"txtTimerTicksI", "Timer Ticks"},
                     {"txtCSI", "Check Sum"}},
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
}

void Matrices::captureDisplay(const Reply& reply)
{
    // The grid by row, then header, ticks and checksum; the reply holds the
    // matrix column by column.
    const orbisk::replies::Reply& r = reply.decoded;
    const auto& m = r.values;
    // The reply's values run M11, M21, M31, M12 and so on. So row 1 is m[0], m[3], m[6], row 2 is
    // m[1], m[4], m[7] and row 3 is m[2], m[5], m[8]. The frame fields follow the nine elements.
    group(reply.mode).capture({m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8], r.envelope.header, r.envelope.ticks,
                               r.envelope.checksum});
}

} // namespace orbdesk
