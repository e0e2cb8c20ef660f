/*
 * Base for two-mode network views that show each mode in its own frame of text boxes, side by
 * side. The constructor builds a TextBoxFrame per mode from the given layouts and registers both
 * frames with NetworkView so they can be enabled and disabled. It then lays the frames out in one
 * row. Subclasses supply boxValues, and showValues writes those values into the answering mode's
 * boxes. Mode 0 is the gyro frame and any other mode is the instant frame.
 */
#include "netdesk/views/network_two_frame_view.h"

#include "desktop/shell/number_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

using orbisk::views::TextBoxFrame;

namespace orbnet {

NetworkTwoFrameView::NetworkTwoFrameView(const NetworkViewParams& params, const TextBoxFrame::Layout& gyro,
                                         const TextBoxFrame::Layout& instant, QWidget* parent)
    : NetworkView(params, parent)
{
    gyro_ = std::make_unique<TextBoxFrame>(this, gyro, LEDGyro);
    instant_ = std::make_unique<TextBoxFrame>(this, instant, LEDInstant);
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

NetworkTwoFrameView::~NetworkTwoFrameView() = default;

QList<QLineEdit*> NetworkTwoFrameView::modeBoxes(int mode) const
{
    return mode == 0 ? gyro_->boxes() : instant_->boxes();
}

void NetworkTwoFrameView::showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference)
{
    const QList<QLineEdit*> boxes = modeBoxes(mode);
    const QVector<double> values = boxValues(reply, ticksDifference);
    // Writes only as many boxes as both lists cover: extra boxes keep their old text and extra
    // values are dropped.
    for (int i = 0; i < boxes.size() && i < values.size(); ++i) boxes[i]->setText(NumberText::Plain(values[i]));
}

void NetworkTwoFrameView::clearFields(int mode)
{
    if (mode == 0) ClearGyroFields();
    else ClearInstantFields();
}

void NetworkTwoFrameView::ClearGyroFields() { gyro_->clear(); }
void NetworkTwoFrameView::ClearInstantFields() { instant_->clear(); }

} // namespace orbnet
