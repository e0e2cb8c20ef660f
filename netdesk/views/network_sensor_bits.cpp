#include "netdesk/views/network_sensor_bits.h"

#include "desktop/shell/number_text.h"
#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"
#include "netdesk/datafile/network_general.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwslide.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>


using orbisk::views::TextBoxFrame;

namespace orbnet {

NetworkViewParams networkSensorBitsParams()
{
    NetworkViewParams p;
    p.name = QStringLiteral("NetworkSensorBits");
    p.caption = QStringLiteral("Sensor Bits");
    p.modes = {{QStringLiteral("&Sample"), 0x01, 23, &orbisk::views::DecodeSensorBitsReply, 1000}};
    p.dataType = QLatin1String(NetworkGeneral::DataTypeSensorBits);
    p.captureBias = false;
    return p;
}

NetworkSensorBits::NetworkSensorBits(QWidget* parent) : NetworkView(networkSensorBitsParams(), parent)
{
    LED = LEDGyro;
    LED->setObjectName(QStringLiteral("LED"));
    // The boxes in rows of four above the slides: side by side the two frames
    // are wider than the frame's client area.
    bits_ = std::make_unique<TextBoxFrame>(
        this,
        TextBoxFrame::Layout{"fraBits", "Raw Sensor Bits", {}, 4,
                             std::vector<TextBoxFrame::Box>{{"txtHeader", "Header"},
                                       {"txtRawMag1", "Raw Magnetometer 1"},
                                       {"txtRawMag2", "Raw Magnetometer 2"},
                                       {"txtRawMag3", "Raw Magnetometer 3"},
                                       {"txtRawAcc1", "Raw Accelerometer 1"},
                                       {"txtRawAcc2", "Raw Accelerometer 2"},
                                       {"txtRawAcc3", "Raw Accelerometer 3"},
                                       {"txtRawAngRate1", "Raw Angular Rate 1"},
                                       {"txtRawAngRate2", "Raw Angular Rate 2"},
                                       {"txtRawAngRate3", "Raw Angular Rate 3"},
                                       {"txtTimerTicks", "Elapsed Ticks"},
                                       {"txtCS", "Check Sum"}}},
        LED);
    nameBoxes(*bits_);

    fraSlider = new QGroupBox(QStringLiteral("Sliders"), this);
    fraSlider->setObjectName(QStringLiteral("fraSlider"));
    auto* sliders = new QGridLayout(fraSlider);
    const struct {
        CWSlide** slide;
        const char* name;
        const char* label;
        QLineEdit* box;
    } slides[] = {{&SlideMag1, "SlideMag1", "Mag1", txtRawMag1}, {&SlideMag2, "SlideMag2", "Mag2", txtRawMag2},
                  {&SlideMag3, "SlideMag3", "Mag3", txtRawMag3}, {&SlideAcc1, "SlideAcc1", "Acc1", txtRawAcc1},
                  {&SlideAcc2, "SlideAcc2", "Acc2", txtRawAcc2}, {&SlideAcc3, "SlideAcc3", "Acc3", txtRawAcc3},
                  {&SlideAR1, "SlideAR1", "AR1", txtRawAngRate1},  {&SlideAR2, "SlideAR2", "AR2", txtRawAngRate2},
                  {&SlideAR3, "SlideAR3", "AR3", txtRawAngRate3}};
    int column = 0;
    for (const auto& s : slides) {
        auto* slide = new CWSlide(fraSlider, Qt::Vertical);
        slide->setObjectName(QLatin1String(s.name));
        slide->setRange(0, 65535);
        slide->setMinimumHeight(200);
        *s.slide = slide;
        // A box drives its slide: the number at the start of its text, read
        // with a point (an empty text is 0).
        connect(s.box, &QLineEdit::textChanged, slide,
                [slide](const QString& text) { slide->setValue(NumberText::Val(text)); });
        sliders->addWidget(slide, 0, column);
        sliders->addWidget(new QLabel(QLatin1String(s.label), fraSlider), 1, column, Qt::AlignHCenter);
        ++column;
    }
    setModeFrames(fraBits, nullptr);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraBits);
    layout->addWidget(fraSlider, 1);
    layOut(content);
}

NetworkSensorBits::~NetworkSensorBits() = default;

std::array<CWSlide*, 9> NetworkSensorBits::slides() const
{
    return {SlideMag1, SlideMag2, SlideMag3, SlideAcc1, SlideAcc2, SlideAcc3, SlideAR1, SlideAR2, SlideAR3};
}

void NetworkSensorBits::showValues(int, double ticksDifference)
{
    const orbisk::SharedState& s = orbisk::shared();
    const orbisk::RawSensorBitsSet& b = s.RawSensorBits;
    const double values[] = {s.ReplyHeader, b.Mag1,     b.Mag2,     b.Mag3,          b.Acc1,        b.Acc2,
                             b.Acc3,        b.AngRate1, b.AngRate2, b.AngRate3, ticksDifference, s.ReplyChecksum};
    for (int i = 0; i < 12; ++i) bits_->boxes()[i]->setText(NumberText::Plain(values[i]));
}

void NetworkSensorBits::clearFields(int) { ClearSensorBitsFields(); }

void NetworkSensorBits::ClearSensorBitsFields() { bits_->clear(); }

} // namespace orbnet
