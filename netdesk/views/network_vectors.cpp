#include "desktop/shell/number_text.h"
#include "netdesk/views/network_vectors.h"

#include "desktop/replies/decoders.h"
#include "desktop/shell/app_profile.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"
#include "desktop/views/text_box_frame.h"
#include "netdesk/datafile/network_general.h"
#include "netdesk/nodes/network_state.h"
#include "platform/qt/seam.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

using orbisk::views::TextBoxFrame;

namespace orbnet {

namespace {

namespace replies = orbisk::replies;

// One vectors window at a time: the program opens each view once.
NetworkVectors* openView = nullptr;

void reportZeroGain(NetworkView& view, int address)
{
    // Told after the receive step, so the box never holds up the handler.
    QTimer::singleShot(0, &view, [address] {
        orbisk::MsgBox(QStringLiteral("Node %1 has a gain scale of 0: its vectors read 0.").arg(address),
                       orbisk::MsgBoxButtons::OKOnly, orbisk::profile().productTitle);
    });
}

} // namespace

bool decodeNodeReply(NetworkView& view, int quaternionWords, std::set<int>& reported)
{
    orbisk::SharedState& s = orbisk::shared();
    NetworkState& n = network();
    const QByteArray& b = s.ReplyBytes;
    const replies::Reply r = replies::readFrame(reinterpret_cast<const unsigned char*>(b.constData()),
                                                size_t(b.size()), quaternionWords + replies::VectorsWords);
    if (!r.read) return false;
    orbisk::views::FrameFields f = orbisk::views::frameFields(orbisk::views::Frame::Gyro);
    f.header = r.frame.header;
    f.ticks = r.frame.ticks;
    f.checksum = r.frame.checksum;
    f.sum = r.frame.sum;
    const bool good = r.frame.valid();
    for (int i = 0; i < quaternionWords; ++i) {
        const double w = r.values[size_t(i)];
        s.StabQuaternion[i] = good ? replies::quaternionValue(w) : w;
    }
    // The gain scales of the node that answered, not of the node shown.
    const int address = n.ActiveNodes.at(view.pollIndex());
    const double gains[3] = {n.Nodes.MagGainScales[address], n.Nodes.AccelGainScales[address],
                             n.Nodes.GyroGainScales[address]};
    bool zero = false;
    for (int i = 0; i < replies::VectorsWords; ++i) {
        const double w = r.values[size_t(quaternionWords + i)];
        double& v = n.NodeVectors[size_t(i)];
        v = w;
        if (!good) continue;
        if (!replies::networkVectorValue(w, gains[i / 3], v)) {
            v = 0;
            zero = true;
        }
    }
    if (zero && reported.insert(address).second) reportZeroGain(view, address);
    return good;
}

NetworkViewParams networkVectorsParams()
{
    NetworkViewParams p;
    p.name = QStringLiteral("NetworkVectors");
    p.caption = QStringLiteral("Vectors");
    const int length = replies::replyBytes(replies::VectorsWords);
    p.modes = {
        {QStringLiteral("&Sample Gyro-Stabilized"), 0x02, length, &NetworkVectors::DecodeVectorsReply, 5000},
        {QStringLiteral("Sample &Instantaneous"), 0x03, length, &NetworkVectors::DecodeVectorsReply, 3000},
    };
    p.dataType = QLatin1String(NetworkGeneral::DataTypeVectors);
    p.captureBias = true;
    p.biasWatchdogMs = 3000;
    return p;
}

NetworkVectors::NetworkVectors(QWidget* parent) : NetworkView(networkVectorsParams(), parent)
{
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
    fraGyro = gyro_->frame();
    fraInstant = instant_->frame();
    setModeFrames(fraGyro, fraInstant);

    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraGyro);
    layout->addWidget(fraInstant);
    layOut(content);
    openView = this;
}

NetworkVectors::~NetworkVectors()
{
    if (openView == this) openView = nullptr;
}

bool NetworkVectors::DecodeVectorsReply()
{
    return openView && decodeNodeReply(*openView, 0, openView->zeroReported_);
}

QList<QLineEdit*> NetworkVectors::modeBoxes(int mode) const
{
    return mode == 0 ? gyro_->boxes() : instant_->boxes();
}

void NetworkVectors::showValues(int mode, double ticksDifference)
{
    const orbisk::SharedState& s = orbisk::shared();
    const QList<QLineEdit*> b = modeBoxes(mode);
    b[0]->setText(NumberText::Plain(s.ReplyHeader));
    for (int i = 0; i < 9; ++i) b[i + 1]->setText(NumberText::Plain(network().NodeVectors[size_t(i)]));
    b[10]->setText(NumberText::Plain(ticksDifference));
    b[11]->setText(NumberText::Plain(s.ReplyChecksum));
}

void NetworkVectors::clearFields(int mode)
{
    if (mode == 0) ClearGyroFields();
    else ClearInstantFields();
}

void NetworkVectors::ClearGyroFields() { gyro_->clear(); }
void NetworkVectors::ClearInstantFields() { instant_->clear(); }

} // namespace orbnet
