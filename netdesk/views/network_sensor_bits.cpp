#include "netdesk/views/network_sensor_bits.h"

#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"
#include "netdesk/datafile/network_general.h"
#include "platform/controls/cwbutton.h"

#include <QGroupBox>

namespace orbnet {

NetworkViewParams networkSensorBitsParams()
{
    NetworkViewParams p;
    p.name = QStringLiteral("NetworkSensorBits");
    p.caption = QStringLiteral("Sensor Bits");
    p.modes = {{QStringLiteral("&Sample"), 0x01, 23, &orbisk::views::DecodeSensorBitsReply, 1000}};
    p.dataType = QLatin1String(NetworkGeneral::DataTypeSensorBits);
    p.captureBias = false;
    return p;
}

NetworkSensorBits::NetworkSensorBits(QWidget* parent) : NetworkView(networkSensorBitsParams(), parent)
{
    LED = LEDGyro;
    LED->setObjectName(QStringLiteral("LED"));
    panel_ = new orbisk::views::RawBitsPanel(orbisk::views::RawBitsPanel::networkSensorBits(), LED, this);
    static_cast<RawBitsControls&>(*this) = *panel_;
    setModeFrames(fraBits, nullptr);
    layOut(panel_);
}

NetworkSensorBits::~NetworkSensorBits() = default;

void NetworkSensorBits::showValues(int, double ticksDifference)
{
    const orbisk::SharedState& s = orbisk::shared();
    panel_->capture(s.ReplyHeader, orbisk::views::rawCounts(s.RawSensorBits), ticksDifference, s.ReplyChecksum);
    panel_->show();
}

void NetworkSensorBits::clearFields(int) { ClearSensorBitsFields(); }

void NetworkSensorBits::ClearSensorBitsFields() { panel_->clearBoxes(); }

} // namespace orbnet
