/*
 * Displays the selected node's nine vectors in gyro-stabilized and instantaneous modes, and
 * decodes vector replies itself instead of through the table decoder. decodeNodeReply runs the
 * vector decoder with the node's gain scales. The first time a node's reply comes back with empty
 * values, it queues a message about that node's zero gain scale. DecodeVectorsReply and the
 * decodeReply override both route through it with the window's own set of reported nodes.
 * showValues fills a mode's twelve boxes by fixed index.
 */
#include "netdesk/views/network_vectors.h"

#include "desktop/replies/decoders.h"
#include "desktop/shell/app_profile.h"
#include "desktop/shell/number_text.h"
#include "desktop/views/text_box_frame.h"
#include "platform/qt/seam.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

using orbisk::views::TextBoxFrame;

namespace orbnet {

namespace {

namespace replies = orbisk::replies;

// Captures only the address, so the queued lambda needs nothing of the decoder's state; with the
// view as context object, Qt discards the call if the view is destroyed before it runs.
void reportZeroGain(NetworkView& view, int address)
{
    // Told after the receive step, so the box never holds up the handler.
    QTimer::singleShot(0, &view, [address] {
        orbisk::MsgBox(QStringLiteral("Node %1 has a gain scale of 0: its vectors are left empty.").arg(address),
                       orbisk::MsgBoxButtons::OKOnly, orbisk::profile().productTitle);
    });
}

} // namespace

bool decodeNodeReply(NetworkView& view, const QByteArray& bytes, int address, int quaternionWords,
                     std::set<int>& reported, orbisk::replies::Reply& out)
{
    out = replies::decodeNodeVectors(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     size_t(bytes.size()), quaternionWords, NetworkView::nodeGains(address));
    // set::insert reports true only on the first insertion, so each address is told at most once
    // per set; node 3 replying empty twice gives one box. The reply still returns its ok flag, so
    // a reply with empty values can still be accepted.
    if (out.empty > 0 && reported.insert(address).second) reportZeroGain(view, address);
    return out.ok;
}

NetworkViewParams networkVectorsParams()
{
    // Decoded by the view: a node's gain scale of 0 is reported.
    NetworkViewParams p = NetworkViewParams::ofKind(orbisk::replies::Kind::Vectors, QStringLiteral("NetworkVectors"),
                                                    QStringLiteral("Vectors"), {5000, 3000}, false);
    // Makes NetworkView build the bias port, watchdog, frame and Capture Bias item; 3000 is the
    // bias watchdog's interval in milliseconds.
    p.captureBias = true;
    p.biasWatchdogMs = 3000;
    return p;
}

NetworkVectors::NetworkVectors(QWidget* parent) : NetworkView(networkVectorsParams(), parent)
{
    // Box order matters: showValues writes by index, 0 header, 1 onward the vectors, 10 ticks, 11
    // checksum.
    gyro_ = std::make_unique<TextBoxFrame>(
        this, "fraGyro", "Gyro-Stabilized Vectors",
        std::vector<TextBoxFrame::Box>{{"txtGyroHeader", "Header"},
                                       {"txtGyroMagX", "Stabilized Mag X"},
                                       {"txtGyroMagY", "Stabilized Mag Y"},
                                       {"txtGyroMagZ", "Stabilized Mag Z"},
                                       {"txtGyroAccX", "Stabilized Acc X"},
                                       {"txtGyroAccY", "Stabilized Acc Y"},
                                       {"txtGyroAccZ", "Stabilized Acc Z"},
                                       {"txtGyroAngRateX", "Compensated Angular Rate X"},
                                       {"txtGyroAngRateY", "Compensated Angular Rate Y"},
                                       {"txtGyroAngRateZ", "Compensated Angular Rate Z"},
                                       {"txtGyroTicks", "Elapsed Ticks"},
                                       {"txtGyroCS", "Check Sum"}},
        LEDGyro);
    instant_ = std::make_unique<TextBoxFrame>(
        this, "fraInstant", "Instantaneous Vectors",
        std::vector<TextBoxFrame::Box>{{"txtInstantHeader", "Header"},
                                       {"txtInstantMagX", "Mag X"},
                                       {"txtInstantMagY", "Mag Y"},
                                       {"txtInstantMagZ", "Mag Z"},
                                       {"txtInstantAccX", "Acc X"},
                                       {"txtInstantAccY", "Acc Y"},
                                       {"txtInstantAccZ", "Acc Z"},
                                       {"txtInstantAngRateX", "Angular Rate X"},
                                       {"txtInstantAngRateY", "Angular Rate Y"},
                                       {"txtInstantAngRateZ", "Angular Rate Z"},
                                       {"txtInstantTicks", "Elapsed Ticks"},
                                       {"txtInstantCS", "Check Sum"}},
        LEDInstant);
    // These frames are kept as public fields and registered as the modes' frames, which
    // NetworkView disables while the other mode or a capture runs.
    fraGyro = gyro_->frame();
    fraInstant = instant_->frame();
    setModeFrames(fraGyro, fraInstant);

    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraGyro);
    layout->addWidget(fraInstant);
    layOut(content);
}

NetworkVectors::~NetworkVectors() = default;

bool NetworkVectors::DecodeVectorsReply(const QByteArray& bytes, int address, orbisk::replies::Reply& out)
{
    // zeroReported_ is shared by both modes, so a zero-gain node is reported once per window, not
    // once per mode.
    return decodeNodeReply(*this, bytes, address, 0, zeroReported_, out);
}

bool NetworkVectors::decodeReply(int, const QByteArray& bytes, orbisk::polling::Reply& reply)
{
    // The mode is ignored: both modes decode alike, into the reply's decoded field, for the node
    // the loop recorded.
    return DecodeVectorsReply(bytes, reply.node, reply.decoded);
}

QList<QLineEdit*> NetworkVectors::modeBoxes(int mode) const
{
    return mode == 0 ? gyro_->boxes() : instant_->boxes();
}

void NetworkVectors::showValues(int mode, const orbisk::replies::Reply& r, double ticksDifference)
{
    const QList<QLineEdit*> b = modeBoxes(mode);
    b[0]->setText(NumberText::Plain(r.frame.header));
    // Fills boxes 1 through VectorsWords, which the fixed indexes below take to be nine; valueText
    // leaves a box blank for an empty value.
    for (int i = 0; i < replies::VectorsWords; ++i) b[i + 1]->setText(valueText(r.values[size_t(i)]));
    // The tick difference from the previously drawn reply, as draw computes it.
    b[10]->setText(NumberText::Plain(ticksDifference));
    b[11]->setText(NumberText::Plain(r.frame.checksum));
}

void NetworkVectors::clearFields(int mode)
{
    if (mode == 0) ClearGyroFields();
    else ClearInstantFields();
}

void NetworkVectors::ClearGyroFields() { gyro_->clear(); }
void NetworkVectors::ClearInstantFields() { instant_->clear(); }

} // namespace orbnet
