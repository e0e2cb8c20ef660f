#pragma once

#include "orbnet/views/network_text_box_view.h"

namespace orbnet {

// The parameters of the quaternion-and-vectors view: one mode (0xC0 +
// address, 31-byte reply 0x0C), bias capture, rows of "QuatVectors".
NetworkViewParams quatVectorsParams();

// QuatVectors ("Quaternion and Vectors"): the selected node's quaternion and
// nine vectors in one group, fraGyro "Gyro-Stabilized Quaternion".
class QuatVectors : public NetworkTextBoxView {
    Q_OBJECT
public:
    explicit QuatVectors(QWidget* parent = nullptr);
    ~QuatVectors() override;

    // The sixteen boxes: header, q0..q3, MagX..AngRateZ, ticks, checksum.
    QList<QLineEdit*> boxes() const { return modeBoxes(0); }

public slots:
    void ClearFields() { ClearGyroFields(); }
};

} // namespace orbnet
