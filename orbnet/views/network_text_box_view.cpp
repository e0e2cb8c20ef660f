/*
 * Base of network views whose displays are one group of text boxes per mode. The constructors
 * build a TextBoxGroup per mode, each tied to its light, put the groups side by side in a content
 * layout, and pass that layout to NetworkView::layOut. When a mode is drawn, showValues gets
 * numbers from boxValues and writes them into modeBoxes(mode) by position. Subclasses override
 * boxValues to reorder the numbers, or add widgets above through content().
 */
#include "orbnet/views/network_text_box_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using orbisk::panels::TextBoxGroup;

namespace orbnet {

NetworkTextBoxView::NetworkTextBoxView(const NetworkViewParams& params, const TextBoxGroup::Layout& gyro,
                                         const TextBoxGroup::Layout& instant, QWidget* parent)
    : NetworkView(params, parent)
{
    gyro_ = std::make_unique<TextBoxGroup>(this, gyro, LEDGyro);
    instant_ = std::make_unique<TextBoxGroup>(this, instant, LEDInstant);
    // Set before layOutGroups, which adds the instant group only when fraInstant is non-null; the
    // one-mode constructor leaves it null.
    fraInstant = instant_->groupBox();
    layOutGroups();
}

NetworkTextBoxView::NetworkTextBoxView(const NetworkViewParams& params, const TextBoxGroup::Layout& gyro,
                                         QWidget* parent)
    : NetworkView(params, parent)
{
    gyro_ = std::make_unique<TextBoxGroup>(this, gyro, LEDGyro);
    layOutGroups();
}

NetworkTextBoxView::~NetworkTextBoxView() = default;

void NetworkTextBoxView::layOutGroups()
{
    fraGyro = gyro_->groupBox();
    setModeGroups(fraGyro, fraInstant);
    auto* groups = new QHBoxLayout;
    groups->addWidget(fraGyro);
    if (fraInstant) groups->addWidget(fraInstant);
    auto* widget = new QWidget(this);
    // Kept so subclasses can insert layouts above the groups' row through content().
    content_ = new QVBoxLayout(widget);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->addLayout(groups);
    layOut(widget);
}

QList<QLineEdit*> NetworkTextBoxView::modeBoxes(int mode) const
{
    // A one-mode view has no instant_, so mode 1 falls back to the gyro boxes.
    return mode == 1 && instant_ ? instant_->boxes() : gyro_->boxes();
}

QVector<double> NetworkTextBoxView::boxValues(const orbisk::replies::Reply& r, double ticksDifference) const
{
    QVector<double> values{r.envelope.header};
    // The box count minus header, ticks and checksum sets how many reply values are taken: seven
    // boxes give four. Mode 0's count is used for both modes.
    for (int i = 0; i < modeBoxes(0).size() - 3; ++i) values << r.values[size_t(i)];
    return values << ticksDifference << r.envelope.checksum;
}

void NetworkTextBoxView::showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference)
{
    const QList<QLineEdit*> boxes = modeBoxes(mode);
    const QVector<double> values = boxValues(reply, ticksDifference);
    // Stops at the shorter list; valueText writes empty text for an empty value.
    for (int i = 0; i < boxes.size() && i < values.size(); ++i) boxes[i]->setText(valueText(values[i]));
}

void NetworkTextBoxView::clearFields(int mode)
{
    // Any mode other than 0 clears the instant group.
    if (mode == 0) ClearGyroFields();
    else ClearInstantFields();
}

void NetworkTextBoxView::ClearGyroFields() { gyro_->clear(); }

void NetworkTextBoxView::ClearInstantFields()
{
    // Does nothing in a one-mode view.
    if (instant_) instant_->clear();
}

} // namespace orbnet
