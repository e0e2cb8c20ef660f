/*
 * Builds the one-mode sensor bits window around a RawBitsPanel, which owns the count boxes and
 * slides; shown replies and clears are passed on to the panel.
 */
#include "orbnet/views/network_sensor_bits.h"

#include "platform/controls/cwbutton.h"

#include <QGroupBox>

namespace orbnet {

NetworkViewParams networkSensorBitsParams()
{
    NetworkViewParams p = NetworkViewParams::ofKind<orbisk::replies::Kind::SensorBits>(
        QStringLiteral("NetworkSensorBits"), QStringLiteral("Sensor Bits"), {1000});
    // Without capture, no bias port, menu item or bias group is set up for this window.
    p.captureBias = false;
    return p;
}

NetworkSensorBits::NetworkSensorBits(QWidget* parent) : NetworkView(networkSensorBitsParams(), parent)
{
    // The single mode's light is the base's LEDGyro, exposed as LED and given to the panel.
    LED = LEDGyro;
    LED->setObjectName(QStringLiteral("LED"));
    panel_ = new orbisk::panels::RawBitsPanel(orbisk::panels::RawBitsPanel::networkSensorBits(), LED, this);
    // Copies the panel's RawBitsControls part into this window's own, so its public control
    // members name the panel's widgets.
    static_cast<RawBitsControls&>(*this) = *panel_;
    setModeGroups(fraBits, nullptr);
    layOut(panel_);
}

NetworkSensorBits::~NetworkSensorBits() = default;

void NetworkSensorBits::showValues(int, const orbisk::replies::Reply& r, double ticksDifference)
{
    panel_->capture(r, ticksDifference);
    panel_->show();
}

// The mode is ignored: there is only one.
void NetworkSensorBits::clearFields(int) { ClearSensorBitsFields(); }

void NetworkSensorBits::ClearSensorBitsFields() { panel_->clearBoxes(); }

} // namespace orbnet
