#pragma once

#include "common/panels/raw_bits_panel.h"
#include "orbnet/views/network_view.h"

namespace orbnet {

// The parameters of the sensor-bits view: one mode (0x10 + address, 23-byte
// reply 0x01, the shared raw-bits decoder), a 1000 ms watchdog, no capture,
// rows of "Sensor Bits" (nine counts, ticks per node).
NetworkViewParams networkSensorBitsParams();

// NetworkSensorBits ("Sensor Bits"): the selected node's nine raw counts in
// the "Raw Sensor Bits" boxes and on nine slides; each count box drives its
// slide, so emptying the boxes sets the slides to 0.
class NetworkSensorBits : public NetworkView, public orbisk::panels::RawBitsControls {
    Q_OBJECT
public:
    explicit NetworkSensorBits(QWidget* parent = nullptr);
    ~NetworkSensorBits() override;

    CWButton* LED;          // lit while replies pass the checksum

public slots:
    void ClearSensorBitsFields();

protected:
    void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) override;
    void clearFields(int mode) override;

private:
    orbisk::panels::RawBitsPanel* panel_;
};

} // namespace orbnet
