/*
 * The Matrices sampling view: a TwoFrameView built from the Matrices table entry, with one frame
 * per mode. Each frame has header, timer-tick and checksum boxes plus a 3×3 grid of matrix boxes.
 * The constructor binds the named box pointers to each frame's boxes. The decode members forward
 * to the shared decoders, and captureDisplay copies the mode's matrix and frame fields from shared
 * state into that frame.
 */
#include "desktop/views/matrices.h"

#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"

#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::views;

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
    // The pointers are bound in the same order that captureDisplay fills values: the grid by row,
    // then header, ticks and checksum. Frame 0 is the gyro-stabilized frame.
    for (int i = 0; i < 12; ++i) *g[i] = frame(0).boxes()[i];
    QLineEdit** in[] = {&txt11, &txt12, &txt13, &txt21,      &txt22,          &txt23,
                        &txt31, &txt32, &txt33, &txtHeaderI, &txtTimerTicksI, &txtCSI};
    for (int i = 0; i < 12; ++i) *in[i] = frame(1).boxes()[i];
}

bool Matrices::DecodeGyroMatrixReply()
{
    // The qualified name reaches the free decoder in orbisk::views rather than calling this member
    // again.
    return orbisk::views::DecodeGyroMatrixReply();
}

bool Matrices::DecodeInstantMatrixReply()
{
    return orbisk::views::DecodeInstantMatrixReply();
}

void Matrices::captureDisplay(int mode)
{
    const SharedState& s = shared();
    // Mode 0 reads the gyro-stabilized matrix and frame; any other mode reads the instantaneous
    // ones.
    const MatrixSet& m = mode == 0 ? s.StabMatrix : s.InstantMatrix;
    const FrameFields f = frameFields(mode == 0 ? Frame::Gyro : Frame::Instant);
    // The grid by row, then header, ticks and checksum.
    frame(mode).capture({m.M11, m.M12, m.M13, m.M21, m.M22, m.M23, m.M31, m.M32, m.M33, f.header, f.ticks, f.checksum});
}
