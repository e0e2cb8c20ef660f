/*
 * Builds the quaternion-and-vectors network view. Its parameters come from the QuatVec kind table,
 * with bias capture on, and its sixteen boxes share one frame with the gyro light. The view
 * decodes replies itself, passing the answering node's address and its own zeroReported_ set to
 * decodeNodeReply on every reply. showValues then fills the boxes from the decoded reply, and
 * clearFields empties the frame.
 */
#include "netdesk/views/quat_vectors.h"

#include "desktop/replies/decoders.h"
#include "desktop/shell/number_text.h"
#include "desktop/views/text_box_frame.h"
#include "netdesk/views/network_vectors.h"

#include <QGroupBox>
#include <QLineEdit>

using orbisk::views::TextBoxFrame;

namespace orbnet {

NetworkViewParams quatVectorsParams()
{
    // Decoded by the view: a node's gain scale of 0 is reported.
    NetworkViewParams p = NetworkViewParams::ofKind(orbisk::replies::Kind::QuatVec, QStringLiteral("QuatVectors"),
                                                    QStringLiteral("Quaternion and Vectors"), {5000}, false);
    // Bias capture is on, with a 3000 ms watchdog for a capture that runs while no mode samples.
    p.captureBias = true;
    p.biasWatchdogMs = 3000;
    return p;
}

QuatVectors::QuatVectors(QWidget* parent) : NetworkView(quatVectorsParams(), parent)
{
    // Sixteen boxes in rows of four, each under its caption: stacked one a
    // row they push the Capture Bias frame out of the frame's client area.
    gyro_ = std::make_unique<TextBoxFrame>(
        this,
        TextBoxFrame::Layout{"fraGyro", "Gyro-Stabilized Quaternion", {}, 4,
                             std::vector<TextBoxFrame::Box>{{"txtGyroHeader", "Header"},
                                       {"txtGyroQuat0", "Stabilized Quaternion 0"},
                                       {"txtGyroQuat1", "Stabilized Quaternion 1"},
                                       {"txtGyroQuat2", "Stabilized Quaternion 2"},
                                       {"txtGyroQuat3", "Stabilized Quaternion 3"},
                                       {"txtInstantMagX", "Mag X"},
                                       {"txtInstantMagY", "Mag Y"},
                                       {"txtInstantMagZ", "Mag Z"},
                                       {"txtInstantAccX", "Acc X"},
                                       {"txtInstantAccY", "Acc Y"},
                                       {"txtInstantAccZ", "Acc Z"},
                                       {"txtGyroAngRateX", "Compensated Angular Rate X"},
                                       {"txtGyroAngRateY", "Compensated Angular Rate Y"},
                                       {"txtGyroAngRateZ", "Compensated Angular Rate Z"},
                                       {"txtGyroTimerTicks", "Elapsed Ticks"},
                                       {"txtGyroCS", "Check Sum"}}},
        LEDGyro);
    // The frame is the only mode's frame; there is no instantaneous mode, hence nullptr. It is
    // also the window's content.
    fraGyro = gyro_->frame();
    setModeFrames(fraGyro, nullptr);
    layOut(fraGyro);
}

QuatVectors::~QuatVectors() = default;

bool QuatVectors::DecodeQuatVectorsReply(const QByteArray& bytes, int address, orbisk::replies::Reply& out)
{
    // The quaternion word count is read from the kind table, so the decoder splits words the way
    // the table declares them.
    const int quaternionWords = orbisk::replies::replyKind(orbisk::replies::Kind::QuatVec).quaternionWords;
    return decodeNodeReply(*this, bytes, address, quaternionWords, zeroReported_, out);
}

bool QuatVectors::decodeReply(int, const QByteArray& bytes, orbisk::polling::Reply& reply)
{
    // The mode is not needed with one mode. reply.node picks the gain scales, and the values land
    // in reply.decoded.
    return DecodeQuatVectorsReply(bytes, reply.node, reply.decoded);
}

QList<QLineEdit*> QuatVectors::boxes() const { return gyro_->boxes(); }

void QuatVectors::showValues(int, const orbisk::replies::Reply& r, double ticksDifference)
{
    const QList<QLineEdit*> b = boxes();
    b[0]->setText(NumberText::Plain(r.frame.header));
    // Decoded values fill boxes 1 to QuatVecWords in the frame's order (quaternion, then the
    // vectors). Boxes 14 and 15 are written separately.
    for (int i = 0; i < orbisk::replies::QuatVecWords; ++i) b[1 + i]->setText(valueText(r.values[size_t(i)]));
    // The ticks box shows the difference from the reply shown before, not the reply's own count.
    b[14]->setText(NumberText::Plain(ticksDifference));
    b[15]->setText(NumberText::Plain(r.frame.checksum));
}

void QuatVectors::clearFields(int) { ClearFields(); }

void QuatVectors::ClearFields() { gyro_->clear(); }

} // namespace orbnet
