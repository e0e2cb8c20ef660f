#include "desktop/views/matrices.h"

#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::views;

namespace {

// The grid by row, then header, ticks and checksum.
void captureMatrix(TextBoxFrame& frame, const MatrixSet& m, const FrameFields& f)
{
    frame.capture({m.M11, m.M12, m.M13, m.M21, m.M22, m.M23, m.M31, m.M32, m.M33, f.header, f.ticks, f.checksum});
}

} // namespace

Matrices::Matrices(QWidget* parent)
    : SamplingView(SamplingViewParams::fromTable(DataType::Matrices), parent),
      gyro_(this, "fraGyro", "Gyro-Stabilized Matrix", 3,
            {{"txtS11", "M11"},
             {"txtS12", "M12"},
             {"txtS13", "M13"},
             {"txtS21", "M21"},
             {"txtS22", "M22"},
             {"txtS23", "M23"},
             {"txtS31", "M31"},
             {"txtS32", "M32"},
             {"txtS33", "M33"}},
            {{"txtHeader", "Header"}, {"txtTimerTicks", "Timer Ticks"}, {"txtCS", "Check Sum"}}, LED),
      instant_(this, "fraInstant", "Instantaneous Matrix", 3,
               {{"txt11", "M11"},
                {"txt12", "M12"},
                {"txt13", "M13"},
                {"txt21", "M21"},
                {"txt22", "M22"},
                {"txt23", "M23"},
                {"txt31", "M31"},
                {"txt32", "M32"},
                {"txt33", "M33"}},
               {{"txtHeaderI", "Header"}, {"txtTimerTicksI", "Timer Ticks"}, {"txtCSI", "Check Sum"}}, LEDI)
{
    fraGyro = gyro_.frame();
    QLineEdit** g[] = {&txtS11, &txtS12, &txtS13, &txtS21,    &txtS22,       &txtS23,
                       &txtS31, &txtS32, &txtS33, &txtHeader, &txtTimerTicks, &txtCS};
    for (int i = 0; i < 12; ++i) *g[i] = gyro_.boxes()[i];
    fraInstant = instant_.frame();
    QLineEdit** in[] = {&txt11, &txt12, &txt13, &txt21,      &txt22,          &txt23,
                        &txt31, &txt32, &txt33, &txtHeaderI, &txtTimerTicksI, &txtCSI};
    for (int i = 0; i < 12; ++i) *in[i] = instant_.boxes()[i];
    setModeFrames(fraGyro, fraInstant);

    auto* frames = new QHBoxLayout;
    frames->addWidget(fraGyro, 1);
    frames->addWidget(fraInstant, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(lblWarning);
    layout->addWidget(lblLostRows);
}

bool Matrices::DecodeGyroMatrixReply()
{
    return orbisk::views::DecodeGyroMatrixReply();
}

bool Matrices::DecodeInstantMatrixReply()
{
    return orbisk::views::DecodeInstantMatrixReply();
}

void Matrices::ClearGyroFields()
{
    gyro_.clear();
}

void Matrices::ClearInstantFields()
{
    instant_.clear();
}

void Matrices::captureDisplay(int mode)
{
    const SharedState& s = shared();
    if (mode == 0)
        captureMatrix(gyro_, s.StabMatrix, frameFields(Frame::Gyro));
    else
        captureMatrix(instant_, s.InstantMatrix, frameFields(Frame::Instant));
}

void Matrices::updateDisplay(int mode)
{
    (mode == 0 ? gyro_ : instant_).show();
}

void Matrices::resetDisplays(int)
{
    ClearGyroFields();
    ClearInstantFields();
}
