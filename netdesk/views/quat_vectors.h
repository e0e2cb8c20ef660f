#pragma once

#include "netdesk/views/network_view.h"

#include <QList>
#include <memory>
#include <set>

class QGroupBox;
class QLineEdit;

namespace orbisk::views {
class TextBoxFrame;
}

namespace orbnet {

// The parameters of the quaternion-and-vectors view: one mode (0xC0 +
// address, 31-byte reply 0x0C), bias capture, rows of "QuatVectors".
NetworkViewParams quatVectorsParams();

// QuatVectors ("Quaternion and Vectors"): the selected node's quaternion and
// nine vectors.
class QuatVectors : public NetworkView {
    Q_OBJECT
public:
    explicit QuatVectors(QWidget* parent = nullptr);
    ~QuatVectors() override;

    QGroupBox* fraGyro;   // "Gyro-Stabilized Quaternion"

    // The sixteen boxes: header, q0..q3, MagX..AngRateZ, ticks, checksum.
    QList<QLineEdit*> boxes() const;

    // The decoder: a reply of the node at `address`; true when the checksum matched.
    bool DecodeQuatVectorsReply(const QByteArray& bytes, int address, orbisk::replies::Reply& out);

public slots:
    void ClearFields();

protected:
    void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) override;
    void clearFields(int mode) override;
    bool decodeReply(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply) override;

private:
    std::unique_ptr<orbisk::views::TextBoxFrame> gyro_;
    std::set<int> zeroReported_;
};

} // namespace orbnet
