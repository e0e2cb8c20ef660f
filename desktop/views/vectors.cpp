#include "desktop/views/vectors.h"

#include "platform/controls/cwbutton.h"
#include "desktop/shell/number_text.h"
#include "desktop/shell/shared_state.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orbisk;
using namespace orbisk::views;

namespace {

constexpr int VectorDecimals = 4;

struct BoxRow {
    QLineEdit* Vectors::*box;
    const char* name;
    const char* label;
};

// A frame of text boxes, one a row, in the order given; `built` receives them
// in that order.
QGroupBox* buildFrame(Vectors* view, const char* name, const char* caption,
                      const std::initializer_list<BoxRow>& boxes, CWButton* led, QList<QLineEdit*>& built)
{
    auto* frame = new QGroupBox(QLatin1String(caption), view);
    frame->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(frame);
    int row = 0;
    for (const BoxRow& b : boxes) {
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QLatin1String(b.name));
        edit->setReadOnly(true);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-00000.00000")) + 12);
        // Opaque: a changed value repaints the box alone, not the frame behind it.
        edit->setAutoFillBackground(true);
        view->*(b.box) = edit;
        built << edit;
        grid->addWidget(edit, row, 0);
        grid->addWidget(new QLabel(QLatin1String(b.label), frame), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    if (led) {
        led->setParent(frame);
        grid->addWidget(led, row, 1, Qt::AlignRight);
    }
    return frame;
}

} // namespace

Vectors::Vectors(QWidget* parent) : SamplingView(SamplingViewParams::fromTable(QStringLiteral("Vectors")), parent)
{
    fraGyro = buildFrame(this, "fraGyro", "Gyro-Stabilized Vectors",
                         {{&Vectors::txtHeader, "txtHeader", "Header"},
                          {&Vectors::txtStabMagFieldX, "txtStabMagFieldX", "Stabilized Magnetic Field X"},
                          {&Vectors::txtStabMagFieldY, "txtStabMagFieldY", "Stabilized Magnetic Field Y"},
                          {&Vectors::txtStabMagFieldZ, "txtStabMagFieldZ", "Stabilized Magnetic Field Z"},
                          {&Vectors::txtStabAccelX, "txtStabAccelX", "Stabilized Acceleration X"},
                          {&Vectors::txtStabAccelY, "txtStabAccelY", "Stabilized Acceleration Y"},
                          {&Vectors::txtStabAccelZ, "txtStabAccelZ", "Stabilized Acceleration Z"},
                          {&Vectors::txtCompAngRateX, "txtCompAngRateX", "Compensated Angular Rate X"},
                          {&Vectors::txtCompAngRateY, "txtCompAngRateY", "Compensated Angular Rate Y"},
                          {&Vectors::txtCompAngRateZ, "txtCompAngRateZ", "Compensated Angular Rate Z"},
                          {&Vectors::txtTimerTicks, "txtTimerTicks", "Timer Ticks"},
                          {&Vectors::txtCS, "txtCS", "Check Sum"}},
                         LED, gyroBoxes_);
    fraInstant = buildFrame(this, "fraInstant", "Instantaneous Vectors",
                            {{&Vectors::txtHeaderI, "txtHeaderI", "Header"},
                             {&Vectors::txtMagX, "txtMagX", "Instantaneous Magnetic Field X"},
                             {&Vectors::txtMagY, "txtMagY", "Instantaneous Magnetic Field Y"},
                             {&Vectors::txtMagZ, "txtMagZ", "Instantaneous Magnetic Field Z"},
                             {&Vectors::txtAccX, "txtAccX", "Instantaneous Acceleration X"},
                             {&Vectors::txtAccY, "txtAccY", "Instantaneous Acceleration Y"},
                             {&Vectors::txtAccZ, "txtAccZ", "Instantaneous Acceleration Z"},
                             {&Vectors::txtAngRateX, "txtAngRateX", "Instantaneous Angular Rate X"},
                             {&Vectors::txtAngRateY, "txtAngRateY", "Instantaneous Angular Rate Y"},
                             {&Vectors::txtAngRateZ, "txtAngRateZ", "Instantaneous Angular Rate Z"},
                             {&Vectors::txtTimerTicksI, "txtTimerTicksI", "Timer Ticks"},
                             {&Vectors::txtCSI, "txtCSI", "Check Sum"}},
                            LEDI, instantBoxes_);
    setModeFrames(fraGyro, fraInstant);

    auto* frames = new QHBoxLayout;
    frames->addWidget(fraGyro);
    frames->addWidget(fraInstant);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(lblWarning);
}

namespace {

// The nine words into the three sets, in reply order; converted only when
// the checksum matches. The gain scales are read as they stand now.
bool decodeVectors(Frame frame, Vector3Set& mag, Vector3Set& acc, Vector3Set& rate)
{
    try {
        double* words[9] = {&mag.X, &mag.Y, &mag.Z, &acc.X, &acc.Y, &acc.Z, &rate.X, &rate.Y, &rate.Z};
        if (!readReply(shared().ReplyBytes, frame, words, 9)) return false;
        const SharedState& s = shared();
        const double gains[3] = {s.MagGainScale, s.AccelGainScale, s.GyroGainScale};
        for (int i = 0; i < 9; ++i) *words[i] = vectorValue(*words[i], gains[i / 3], VectorDecimals);
        return true;
    } catch (...) {
        return false;
    }
}

void showFrame(const QList<QLineEdit*>& boxes, double header, const Vector3Set& a, const Vector3Set& b,
               const Vector3Set& c, double ticks, double checksum)
{
    const double values[12] = {header, a.X, a.Y, a.Z, b.X, b.Y, b.Z, c.X, c.Y, c.Z, ticks, checksum};
    // A box whose text stays is left alone: laying out a text box again
    // costs more than the rest of the receive step.
    for (int i = 0; i < 12; ++i) {
        const QString text = NumberText::Plain(values[i]);
        if (boxes[i]->text() != text) boxes[i]->setText(text);
    }
}

} // namespace

bool Vectors::DecodeGyroVectorsReply()
{
    SharedState& s = shared();
    return decodeVectors(Frame::Gyro, s.StabMagField, s.StabAccel, s.CompAngRate);
}

bool Vectors::DecodeInstantVectorsReply()
{
    SharedState& s = shared();
    return decodeVectors(Frame::Instant, s.InstantMagField, s.InstantAccel, s.InstantAngRate);
}

void Vectors::ClearGyroFields()
{
    for (QLineEdit* box : gyroBoxes_) box->clear();
}

void Vectors::ClearInstantFields()
{
    for (QLineEdit* box : instantBoxes_) box->clear();
}

bool Vectors::decodeReply(int mode)
{
    return mode == 0 ? DecodeGyroVectorsReply() : DecodeInstantVectorsReply();
}

void Vectors::updateDisplay(int mode)
{
    const SharedState& s = shared();
    if (mode == 0)
        showFrame(gyroBoxes_, s.ReplyHeader, s.StabMagField, s.StabAccel, s.CompAngRate, s.ReplyTicks,
                  s.ReplyChecksum);
    else
        showFrame(instantBoxes_, s.InstantReplyHeader, s.InstantMagField, s.InstantAccel, s.InstantAngRate,
                  s.InstantReplyTicks, s.InstantReplyChecksum);
}

void Vectors::resetDisplays(int)
{
    ClearInstantFields();
    ClearGyroFields();
}
