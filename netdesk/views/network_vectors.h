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

// Decodes shared().ReplyBytes of the node that `view` polls now: a frame of
// `quaternionWords` quaternion words (into StabQuaternion) and then the nine
// vectors (into NodeVectors), converted with the gain scales that the node
// tables hold for that node's address. A kind whose gain scale is 0 reads 0;
// such a node is reported once per window (`reported`). True when the
// checksum matched; on a mismatch the words stay raw.
bool decodeNodeReply(NetworkView& view, int quaternionWords, std::set<int>& reported);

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

    // The decoder of the open vectors window.
    static bool DecodeVectorsReply();

public slots:
    void ClearGyroFields();
    void ClearInstantFields();

protected:
    void showValues(int mode, double ticksDifference) override;
    void clearFields(int mode) override;

private:
    std::unique_ptr<orbisk::views::TextBoxFrame> gyro_, instant_;
    std::set<int> zeroReported_;
};

} // namespace orbnet
