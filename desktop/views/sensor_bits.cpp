/*
 * Builds the sensor-bits view: twelve read-only boxes for a raw sensor-bits reply and nine
 * vertical slides, one per raw count. captureDisplay copies a reply's counts into counts_ and the
 * boxes' buffer without drawing anything. updateDisplay writes both to the screen, and
 * resetDisplays empties the boxes and zeroes the slides. slides() returns the slides in the same
 * order as counts_, so index i links a count to its slide.
 */
#include "desktop/views/sensor_bits.h"

#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"
#include "platform/controls/cwslide.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::views;

namespace {

// Table parameters for SensorBits: a receive event still pending once the port is closed is passed
// over without a report.
SamplingViewParams sensorBitsParams()
{
    SamplingViewParams p = SamplingViewParams::fromTable(DataType::SensorBits);
    p.passOverPortNotOpen = true;
    return p;
}

} // namespace

SensorBits::SensorBits(QWidget* parent)
    : SamplingView(sensorBitsParams(), parent),
      // The boxes in rows of four above the slides: side by side the two
      // frames are wider than the frame's client area.
      bits_(this,
            TextBoxFrame::Layout{"fraBits", "Raw Sensor Bits", {}, 4,
            {{"txtHeader", "Header"},
             {"txtRawMag1", "Raw Magnetometer 1"},
             {"txtRawMag2", "Raw Magnetometer 2"},
             {"txtRawMag3", "Raw Magnetometer 3"},
             {"txtRawAcc1", "Raw Accelerometer 1"},
             {"txtRawAcc2", "Raw Accelerometer 2"},
             {"txtRawAcc3", "Raw Accelerometer 3"},
             {"txtRawAngRate1", "Raw Angular Rate 1"},
             {"txtRawAngRate2", "Raw Angular Rate 2"},
             {"txtRawAngRate3", "Raw Angular Rate 3"},
             {"txtTimerTicks", "Timer Ticks"},
             {"txtCS", "Check Sum"}}},
            LED)
{
    nameBoxes(bits_);

    fraSlider = new QGroupBox(QStringLiteral("Sliders"), this);
    fraSlider->setObjectName(QStringLiteral("fraSlider"));
    auto* sliders = new QGridLayout(fraSlider);
    // Each entry gives the member to fill, its object name and its caption. The loop places the
    // slides left to right in this order.
    const struct {
        CWSlide** slide;
        const char* name;
        const char* label;
    } slides[] = {{&SlideMag1, "SlideMag1", "Mag1"}, {&SlideMag2, "SlideMag2", "Mag2"},
                  {&SlideMag3, "SlideMag3", "Mag3"}, {&SlideAcc1, "SlideAcc1", "Acc1"},
                  {&SlideAcc2, "SlideAcc2", "Acc2"}, {&SlideAcc3, "SlideAcc3", "Acc3"},
                  {&SlideAR1, "SlideAR1", "AR1"},    {&SlideAR2, "SlideAR2", "AR2"},
                  {&SlideAR3, "SlideAR3", "AR3"}};
    int column = 0;
    for (const auto& s : slides) {
        auto* slide = new CWSlide(fraSlider, Qt::Vertical);
        slide->setObjectName(QLatin1String(s.name));
        // The full range of a 16-bit unsigned count, the same as the values the boxes show.
        slide->setRange(0, 65535);
        slide->setMinimumHeight(200);
        *s.slide = slide;
        sliders->addWidget(slide, 0, column);
        // The caption goes in row 1, under its slide in row 0 of the same column.
        sliders->addWidget(new QLabel(QLatin1String(s.label), fraSlider), 1, column, Qt::AlignHCenter);
        ++column;
    }

    auto* frames = new QVBoxLayout;
    frames->addWidget(fraBits);
    // The slides' frame takes the spare height; the boxes' frame keeps its natural size.
    frames->addWidget(fraSlider, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(lblWarning);
    layout->addWidget(lblLostRows);
}

// Ordered Mag1 to Mag3, Acc1 to Acc3, AR1 to AR3; updateDisplay sets slide i from counts_[i].
std::array<CWSlide*, 9> SensorBits::slides() const
{
    return {SlideMag1, SlideMag2, SlideMag3, SlideAcc1, SlideAcc2, SlideAcc3, SlideAR1, SlideAR2, SlideAR3};
}

bool SensorBits::DecodeSensorBitsReply()
{
    return orbisk::views::DecodeSensorBitsReply();
}

void SensorBits::ClearSensorBitsFields()
{
    bits_.clear();
}

void SensorBits::ResetSliders()
{
    for (CWSlide* s : slides()) s->setValue(0);
}

void SensorBits::captureDisplay(int)
{
    const SharedState& s = shared();
    const RawSensorBitsSet& b = s.RawSensorBits;
    // Buffered so that updateDisplay can set the slides later from the last reply captured.
    for (int i = 0; i < RawSensorBitsSet::size; ++i) counts_[size_t(i)] = b[i];
    bits_.capture({s.ReplyHeader, b.Mag1, b.Mag2, b.Mag3, b.Acc1, b.Acc2, b.Acc3, b.AngRate1, b.AngRate2, b.AngRate3,
                   s.ReplyTicks, s.ReplyChecksum});
}

void SensorBits::updateDisplay(int)
{
    bits_.show();
    const std::array<CWSlide*, 9> all = slides();
    // Element i of the reply, copied into counts_[i] at capture, goes to the i-th slide.
    for (size_t i = 0; i < all.size(); ++i) all[i]->setValue(counts_[i]);
}

// Clears the boxes and the slides whatever mode stopped; counts_ keeps the last reply.
void SensorBits::resetDisplays(int)
{
    ClearSensorBitsFields();
    ResetSliders();
}
