/*
 * Builds the quaternions view on top of NetworkView: two seven-box frames holding header, q0 to
 * q3, elapsed ticks and checksum. Both modes decode with the gyro quaternion decoder into the
 * shared StabQuaternion. showValues copies it, with the shared header and checksum and the ticks
 * it is given, into the boxes of the mode NetworkView names: 0 is gyro, any other value is
 * instantaneous.
 */
#include "netdesk/views/network_quaternions.h"

#include "desktop/shell/number_text.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"
#include "desktop/views/text_box_frame.h"
#include "netdesk/datafile/network_general.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>


using orbisk::views::TextBoxFrame;

namespace orbnet {

NetworkViewParams networkQuaternionsParams()
{
    // Both modes fill the one StabQuaternion: the gyro decoder serves both.
    NetworkViewParams p;
    p.name = QStringLiteral("NetworkQuaternions");
    p.caption = QStringLiteral("Quaternions");
    // Each mode gives its menu caption, the reply code, a 13-byte reply, the decoder and a value
    // of 5000.
    p.modes = {
        {QStringLiteral("&Sample Gyro-Stabilized"), 0x05, 13, &orbisk::views::DecodeGyroQuaternionReply, 5000},
        {QStringLiteral("Sample &Instantaneous"), 0x04, 13, &orbisk::views::DecodeGyroQuaternionReply, 5000},
    };
    p.dataType = QLatin1String(NetworkGeneral::DataTypeQuaternions);
    // Bias capture is on, with a 3000 ms watchdog for the bias.
    p.captureBias = true;
    p.biasWatchdogMs = 3000;
    return p;
}

NetworkQuaternions::NetworkQuaternions(QWidget* parent) : NetworkView(networkQuaternionsParams(), parent)
{
    // The box order header, q0 to q3, ticks, checksum fixes indices 0 to 6, and both the fields
    // below and showValues use them.
    gyro_ = std::make_unique<TextBoxFrame>(
        this, "fraGyro", "Gyro-Stabilized Quaternion",
        std::vector<TextBoxFrame::Box>{{"txtGyroHeader", "Header"},
                                       {"txtGyroQuat0", "Stabilized Quaternion 0"},
                                       {"txtGyroQuat1", "Stabilized Quaternion 1"},
                                       {"txtGyroQuat2", "Stabilized Quaternion 2"},
                                       {"txtGyroQuat3", "Stabilized Quaternion 3"},
                                       {"txtGyroTimerTicks", "Elapsed Ticks"},
                                       {"txtGyroCS", "Check Sum"}},
        LEDGyro);
    instant_ = std::make_unique<TextBoxFrame>(
        this, "fraInstant", "Instantaneous Quaternion",
        std::vector<TextBoxFrame::Box>{{"txtInstantHeader", "Header"},
                                       {"txtInstantQuat0", "Quaternion 0"},
                                       {"txtInstantQuat1", "Quaternion 1"},
                                       {"txtInstantQuat2", "Quaternion 2"},
                                       {"txtInstantQuat3", "Quaternion 3"},
                                       {"txtInstantTimerTicks", "Elapsed Ticks"},
                                       {"txtInstantCS", "Check Sum"}},
        LEDInstant);
    fraGyro = gyro_->frame();
    fraInstant = instant_->frame();
    // The pointers are bound by position, so these arrays must keep the box order used above.
    QLineEdit** g[] = {&txtGyroHeader, &txtGyroQuat0,      &txtGyroQuat1, &txtGyroQuat2,
                       &txtGyroQuat3,  &txtGyroTimerTicks, &txtGyroCS};
    QLineEdit** in[] = {&txtInstantHeader, &txtInstantQuat0,      &txtInstantQuat1, &txtInstantQuat2,
                        &txtInstantQuat3,  &txtInstantTimerTicks, &txtInstantCS};
    for (int i = 0; i < 7; ++i) {
        *g[i] = gyro_->boxes()[i];
        *in[i] = instant_->boxes()[i];
    }
    setModeFrames(fraGyro, fraInstant);

    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraGyro);
    layout->addWidget(fraInstant);
    layOut(content);
}

NetworkQuaternions::~NetworkQuaternions() = default;

QList<QLineEdit*> NetworkQuaternions::modeBoxes(int mode) const
{
    return mode == 0 ? gyro_->boxes() : instant_->boxes();
}

void NetworkQuaternions::showValues(int mode, double ticksDifference)
{
    const orbisk::SharedState& s = orbisk::shared();
    // Reads only the shared state the decoder left behind. With one quaternion for both modes,
    // both frames show the same values.
    const orbisk::QuaternionSet& q = s.StabQuaternion;
    const QList<QLineEdit*> b = modeBoxes(mode);
    // Written in box order. The header and checksum come from the shared state, and the elapsed
    // ticks come from the caller.
    const double values[] = {double(s.ReplyHeader), q.q0, q.q1, q.q2, q.q3, ticksDifference, double(s.ReplyChecksum)};
    for (int i = 0; i < 7; ++i) b[i]->setText(NumberText::Plain(values[i]));
}

void NetworkQuaternions::clearFields(int mode)
{
    // Any mode other than 0 clears the instantaneous frame.
    if (mode == 0) ClearGyroFields();
    else ClearInstantFields();
}

void NetworkQuaternions::ClearGyroFields() { gyro_->clear(); }
void NetworkQuaternions::ClearInstantFields() { instant_->clear(); }

} // namespace orbnet
