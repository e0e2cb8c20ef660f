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

// A window's decoder of vectors replies (replies::decodeNodeVectors): the
// reply of the node at `address` with its gain scales; a node whose gain
// scale is 0 is told once per window (`reported`).
bool decodeNodeReply(NetworkView& view, const QByteArray& bytes, int address, int quaternionWords,
                     std::set<int>& reported, orbisk::replies::Reply& out);

// The parameters of the vectors view: gyro-stabilized (0x20 + address, reply
// 0x02, 5000 ms) and instantaneous (0x30 + address, reply 0x03, 3000 ms),
// 23-byte replies, bias capture, rows of "Vectors".
NetworkViewParams networkVectorsParams();

// NetworkVectors ("Vectors"): the selected node's nine vectors per mode.
class NetworkVectors : public NetworkView {
    Q_OBJECT
public:
    explicit NetworkVectors(QWidget* parent = nullptr);
    ~NetworkVectors() override;

    QGroupBox* fraGyro;      // "Gyro-Stabilized Vectors"
    QGroupBox* fraInstant;   // "Instantaneous Vectors"

    // The twelve boxes of a mode: header, MagX..AngRateZ, ticks, checksum.
    QList<QLineEdit*> modeBoxes(int mode) const;

    // The decoder: a reply of the node at `address`; true when the checksum matched.
    bool DecodeVectorsReply(const QByteArray& bytes, int address, orbisk::replies::Reply& out);

public slots:
    void ClearGyroFields();
    void ClearInstantFields();

protected:
    void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) override;
    void clearFields(int mode) override;
    bool decodeReply(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply) override;

private:
    std::unique_ptr<orbisk::views::TextBoxFrame> gyro_, instant_;
    std::set<int> zeroReported_;
};

} // namespace orbnet
