/*
 * Builds the SensorBits window on the sampling skeleton with a RawBitsPanel doing all display
 * work. Each captured reply goes to the panel with its ticks, each draw calls the panel's show,
 * and each stop empties the boxes and resets the slides.
 */
#include "orbdesk/views/sensor_bits.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

namespace {

SamplingViewParams sensorBitsParams()
{
    SamplingViewParams p = SamplingViewParams::fromTable(DataType::SensorBits);
    p.passOverPortNotOpen = true;
    return p;
}

} // namespace

SensorBits::SensorBits(QWidget* parent)
    : SamplingView(sensorBitsParams(), parent), panel_(new RawBitsPanel(RawBitsPanel::sensorBits(), LED, this))
{
    // Assigns the panel's RawBitsControls part to this view's own base, so the inherited members
    // hold what the panel's hold; panel_ is built first in the initializer list, so it already
    // exists here.
    static_cast<RawBitsControls&>(*this) = *panel_;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel_);
    layout->addWidget(lblWarning);
    layout->addWidget(lblLostRows);
}

void SensorBits::ClearSensorBitsFields()
{
    panel_->clearBoxes();
}

void SensorBits::ResetSliders()
{
    panel_->resetSlides();
}

void SensorBits::captureDisplay(const Reply& reply)
{
    panel_->capture(reply.decoded, reply.decoded.envelope.ticks);
}

void SensorBits::updateDisplay(int)
{
    panel_->show();
}

void SensorBits::resetDisplays(int)
{
    ClearSensorBitsFields();
    ResetSliders();
}

} // namespace orbdesk
