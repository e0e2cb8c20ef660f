/*
 * Shows one node's raw sensor bits in a single-mode network view. The parameters use the
 * sensor-bits reply kind with one 1000 ms watchdog and no bias capture. The constructor builds a
 * raw-bits panel around the gyro LED. Each reply's words are copied into a count array and handed
 * to the panel with the header, tick difference and checksum, and clearing empties the panel's
 * boxes.
 */
#include "netdesk/views/network_sensor_bits.h"

#include "protocol/orbisk_protocol.h"
#include "netdesk/datafile/network_general.h"
#include "platform/controls/cwbutton.h"

#include <QGroupBox>

namespace orbnet {

NetworkViewParams networkSensorBitsParams()
{
    NetworkViewParams p = NetworkViewParams::ofKind(orbisk::replies::Kind::SensorBits,
                                                    QStringLiteral("NetworkSensorBits"),
                                                    QStringLiteral("Sensor Bits"), {1000});
    p.captureBias = false;
    return p;
}

NetworkSensorBits::NetworkSensorBits(QWidget* parent) : NetworkView(networkSensorBitsParams(), parent)
{
    LED = LEDGyro;
    LED->setObjectName(QStringLiteral("LED"));
    panel_ = new orbisk::views::RawBitsPanel(orbisk::views::RawBitsPanel::networkSensorBits(), LED, this);
    // Assigns the panel, viewed as RawBitsControls, to this view's own RawBitsControls part, so
    // that part's members match the panel's before fraBits is used below.
    static_cast<RawBitsControls&>(*this) = *panel_;
    setModeFrames(fraBits, nullptr);
    layOut(panel_);
}

NetworkSensorBits::~NetworkSensorBits() = default;

void NetworkSensorBits::showValues(int, const orbisk::replies::Reply& r, double ticksDifference)
{
    orbisk::views::RawCounts counts;
    for (int i = 0; i < orbisk::replies::RawBitsWords; ++i) counts[size_t(i)] = r.values[size_t(i)];
    panel_->capture(r.frame.header, counts, ticksDifference, r.frame.checksum);
    panel_->show();
}

void NetworkSensorBits::clearFields(int) { ClearSensorBitsFields(); }

void NetworkSensorBits::ClearSensorBitsFields() { panel_->clearBoxes(); }

} // namespace orbnet
