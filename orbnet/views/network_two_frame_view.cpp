/*
 * Base of network views that show each mode as a TextBoxFrame of text boxes. The constructors
 * build one frame per mode, each tied to its light, put the frames side by side in a content
 * layout, and pass that layout to NetworkView::layOut. On a draw, showValues writes boxValues'
 * numbers into the mode's boxes by position. Header and checksum come from the reply's frame, and
 * the values in between come from the reply's values.
 */
#include "orbnet/views/network_two_frame_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using orbisk::panels::TextBoxFrame;

namespace orbnet {

NetworkTwoFrameView::NetworkTwoFrameView(const NetworkViewParams& params, const TextBoxFrame::Layout& gyro,
                                         const TextBoxFrame::Layout& instant, QWidget* parent)
    : NetworkView(params, parent)
{
    gyro_ = std::make_unique<TextBoxFrame>(this, gyro, LEDGyro);
    instant_ = std::make_unique<TextBoxFrame>(this, instant, LEDInstant);
    // Assigned before layOutFrames, which adds the instant frame only when this is non-null; the
    // one-mode constructor leaves it null.
    fraInstant = instant_->frame();
    layOutFrames();
}

NetworkTwoFrameView::NetworkTwoFrameView(const NetworkViewParams& params, const TextBoxFrame::Layout& gyro,
                                         QWidget* parent)
    : NetworkView(params, parent)
{
    gyro_ = std::make_unique<TextBoxFrame>(this, gyro, LEDGyro);
    layOutFrames();
}

NetworkTwoFrameView::~NetworkTwoFrameView() = default;

void NetworkTwoFrameView::layOutFrames()
{
    fraGyro = gyro_->frame();
    // The frames are registered as the modes' controls before they are laid out.
    setModeFrames(fraGyro, fraInstant);
    auto* frames = new QHBoxLayout;
    frames->addWidget(fraGyro);
    if (fraInstant) frames->addWidget(fraInstant);
    auto* widget = new QWidget(this);
    content_ = new QVBoxLayout(widget);
    // Held so a subclass can place more above the frames' row.
    content_->setContentsMargins(0, 0, 0, 0);
    content_->addLayout(frames);
    layOut(widget);
}

QList<QLineEdit*> NetworkTwoFrameView::modeBoxes(int mode) const
{
    // Without instant_, mode 1 falls back to the gyro boxes.
    return mode == 1 && instant_ ? instant_->boxes() : gyro_->boxes();
}

QVector<double> NetworkTwoFrameView::boxValues(const orbisk::replies::Reply& r, double ticksDifference) const
{
    QVector<double> values{r.frame.header};
    // Takes as many values as mode 0 has boxes beyond header, ticks and checksum, for example nine
    // of twelve.
    for (int i = 0; i < modeBoxes(0).size() - 3; ++i) values << r.values[size_t(i)];
    return values << ticksDifference << r.frame.checksum;
}

void NetworkTwoFrameView::showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference)
{
    const QList<QLineEdit*> boxes = modeBoxes(mode);
    const QVector<double> values = boxValues(reply, ticksDifference);
    // Writes until either list runs out, leaving any extra boxes as they were.
    for (int i = 0; i < boxes.size() && i < values.size(); ++i) boxes[i]->setText(valueText(values[i]));
}

void NetworkTwoFrameView::clearFields(int mode)
{
    // Every mode but 0 counts as instantaneous.
    if (mode == 0) ClearGyroFields();
    else ClearInstantFields();
}

void NetworkTwoFrameView::ClearGyroFields() { gyro_->clear(); }

void NetworkTwoFrameView::ClearInstantFields()
{
    // A one-mode view has no instant frame to clear.
    if (instant_) instant_->clear();
}

} // namespace orbnet
