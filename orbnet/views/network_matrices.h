#pragma once

#include "orbnet/views/network_text_box_view.h"

class QLineEdit;

namespace orbnet {

// The parameters of the orientation matrix view: gyro-stabilized (0xB0 +
// address, reply 0x0B) and instantaneous (0xA0 + address, reply 0x0A),
// 23-byte replies (a singular matrix fails like a bad checksum), bias capture, rows of "Matrix" (nine elements in
// wire order, ticks per node).
NetworkViewParams networkMatricesParams();

// NetworkMatrices ("Orientation Matrix"): the selected node's matrix in each
// mode's twelve boxes, the elements as a grid by row and column.
class NetworkMatrices : public NetworkTextBoxView {
    Q_OBJECT
public:
    explicit NetworkMatrices(QWidget* parent = nullptr);
    ~NetworkMatrices() override;

    // fraGyro "Gyro-Stabilized Matrix"
    ORBISK_TEXT_BOX(txtGyroHeader);
    ORBISK_TEXT_BOX(txtGyro11);
    ORBISK_TEXT_BOX(txtGyro21);
    ORBISK_TEXT_BOX(txtGyro31);
    ORBISK_TEXT_BOX(txtGyro12);
    ORBISK_TEXT_BOX(txtGyro22);
    ORBISK_TEXT_BOX(txtGyro32);
    ORBISK_TEXT_BOX(txtGyro13);
    ORBISK_TEXT_BOX(txtGyro23);
    ORBISK_TEXT_BOX(txtGyro33);
    ORBISK_TEXT_BOX(txtGyroTimerTicks);
    ORBISK_TEXT_BOX(txtGyroCS);
    // fraInstant "Instantaneous Matrix"
    ORBISK_TEXT_BOX(txtInstantHeader);
    ORBISK_TEXT_BOX(txtInstant11);
    ORBISK_TEXT_BOX(txtInstant21);
    ORBISK_TEXT_BOX(txtInstant31);
    ORBISK_TEXT_BOX(txtInstant12);
    ORBISK_TEXT_BOX(txtInstant22);
    ORBISK_TEXT_BOX(txtInstant32);
    ORBISK_TEXT_BOX(txtInstant13);
    ORBISK_TEXT_BOX(txtInstant23);
    ORBISK_TEXT_BOX(txtInstant33);
    ORBISK_TEXT_BOX(txtInstantTimerTicks);
    ORBISK_TEXT_BOX(txtInstantCS);

protected:
    QVector<double> boxValues(const orbisk::replies::Reply& reply, double ticksDifference) const override;
};

} // namespace orbnet
