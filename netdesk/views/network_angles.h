#pragma once

#include "netdesk/views/network_view.h"

#include <QList>
#include <memory>

class CWKnob;
class QGroupBox;
class QLineEdit;

namespace orbisk::views {
class TextBoxFrame;
}

namespace orbnet {

// The parameters of the Euler angles view: gyro-stabilized (0xE0 + address,
// reply 0x0E) and instantaneous (0xD0 + address, reply 0x0D), 11-byte
// replies decoded by the shared Euler-angles decoder, bias capture, rows of
// "Euler Angles" (pitch, yaw, roll, ticks per node).
NetworkViewParams networkAnglesParams();

// NetworkAngles ("Euler Angles"): the selected node's roll, pitch and yaw in
// each mode's boxes and on three knob dials. Each value box drives its dial;
// emptying the boxes turns the dials to 0.
class NetworkAngles : public NetworkView {
    Q_OBJECT
public:
    explicit NetworkAngles(QWidget* parent = nullptr);
    ~NetworkAngles() override;

    QGroupBox* fraPitch;   // "Pitch"
    CWKnob* dialPitch;     // -90 .. 90
    QGroupBox* fraYaw;     // "Yaw"
    CWKnob* dialYaw;       // -179.99 .. 179.99
    QGroupBox* fraRoll;    // "Roll"
    CWKnob* dialRoll;      // -179.99 .. 179.99
    QGroupBox* fraGyro;    // "Gyro-Stabilized Angles"
    QLineEdit* txtGyroPitch;
    QLineEdit* txtGyroYaw;
    QLineEdit* txtGyroRoll;
    QLineEdit* txtGyroTicks;
    QGroupBox* fraInstant; // "Instantaneous Angles"
    QLineEdit* txtInstantPitch;
    QLineEdit* txtInstantYaw;
    QLineEdit* txtInstantRoll;
    QLineEdit* txtInstantTicks;

    // The four boxes of a mode: pitch, yaw, roll, ticks.
    QList<QLineEdit*> modeBoxes(int mode) const;

public slots:
    void ClearGyroFields();
    void ClearInstantFields();

protected:
    void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) override;
    void clearFields(int mode) override;

private:
    std::unique_ptr<orbisk::views::TextBoxFrame> gyro_, instant_;
};

} // namespace orbnet
