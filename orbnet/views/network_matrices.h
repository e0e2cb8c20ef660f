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
    QLineEdit* txtGyroHeader;
    QLineEdit* txtGyro11;
    QLineEdit* txtGyro21;
    QLineEdit* txtGyro31;
    QLineEdit* txtGyro12;
    QLineEdit* txtGyro22;
    QLineEdit* txtGyro32;
    QLineEdit* txtGyro13;
    QLineEdit* txtGyro23;
    QLineEdit* txtGyro33;
    QLineEdit* txtGyroTimerTicks;
    QLineEdit* txtGyroCS;
    // fraInstant "Instantaneous Matrix"
    QLineEdit* txtInstantHeader;
    QLineEdit* txtInstant11;
    QLineEdit* txtInstant21;
    QLineEdit* txtInstant31;
    QLineEdit* txtInstant12;
    QLineEdit* txtInstant22;
    QLineEdit* txtInstant32;
    QLineEdit* txtInstant13;
    QLineEdit* txtInstant23;
    QLineEdit* txtInstant33;
    QLineEdit* txtInstantTimerTicks;
    QLineEdit* txtInstantCS;

protected:
    QVector<double> boxValues(const orbisk::replies::Reply& reply, double ticksDifference) const override;
};

} // namespace orbnet
