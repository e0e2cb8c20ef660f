#pragma once

#include "netdesk/views/network_view.h"

#include <QList>
#include <memory>

class QGroupBox;
class QLineEdit;

namespace orbisk::views {
class TextBoxFrame;
}

namespace orbnet {

// The parameters of the quaternions view: gyro-stabilized (0x50 + address,
// reply 0x05) and instantaneous (0x40 + address, reply 0x04), 13-byte replies
// decoded into the one StabQuaternion, bias capture, rows of "Quaternions"
// (q0..q3, ticks per node).
NetworkViewParams networkQuaternionsParams();

// NetworkQuaternions ("Quaternions"): the selected node's quaternion in each
// mode's seven boxes.
class NetworkQuaternions : public NetworkView {
    Q_OBJECT
public:
    explicit NetworkQuaternions(QWidget* parent = nullptr);
    ~NetworkQuaternions() override;

    QGroupBox* fraGyro;      // "Gyro-Stabilized Quaternion"
    QLineEdit* txtGyroHeader;
    QLineEdit* txtGyroQuat0;
    QLineEdit* txtGyroQuat1;
    QLineEdit* txtGyroQuat2;
    QLineEdit* txtGyroQuat3;
    QLineEdit* txtGyroTimerTicks;
    QLineEdit* txtGyroCS;
    QGroupBox* fraInstant;   // "Instantaneous Quaternion"
    QLineEdit* txtInstantHeader;
    QLineEdit* txtInstantQuat0;
    QLineEdit* txtInstantQuat1;
    QLineEdit* txtInstantQuat2;
    QLineEdit* txtInstantQuat3;
    QLineEdit* txtInstantTimerTicks;
    QLineEdit* txtInstantCS;

    // The seven boxes of a mode: header, q0..q3, ticks, checksum.
    QList<QLineEdit*> modeBoxes(int mode) const;

public slots:
    void ClearGyroFields();
    void ClearInstantFields();

protected:
    void showValues(int mode, double ticksDifference) override;
    void clearFields(int mode) override;

private:
    std::unique_ptr<orbisk::views::TextBoxFrame> gyro_, instant_;
};

} // namespace orbnet
