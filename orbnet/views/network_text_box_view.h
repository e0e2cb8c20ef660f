#pragma once

#include "common/panels/text_box_group.h"
#include "orbnet/views/network_view.h"

#include <QList>
#include <QVector>
#include <memory>

class QBoxLayout;
class QGroupBox;
class QLineEdit;

namespace orbnet {

// A network view whose displays are a group of text boxes per mode, side by
// side (one group in a one-mode view): the selected node's values go into
// the answering mode's boxes as plain numbers, nothing for an empty value.
class NetworkTextBoxView : public NetworkView {
    Q_OBJECT
public:
    // A kind shown whole needs no class of its own: a window built as it is.
    NetworkTextBoxView(const NetworkViewParams& params, const orbisk::panels::TextBoxGroup::Layout& gyro,
                        const orbisk::panels::TextBoxGroup::Layout& instant, QWidget* parent = nullptr);
    ~NetworkTextBoxView() override;

    QGroupBox* fraGyro;
    QGroupBox* fraInstant = nullptr;

    // A mode's boxes in the order of its group's layout.
    QList<QLineEdit*> modeBoxes(int mode) const;

public slots:
    void ClearGyroFields();
    void ClearInstantFields();

protected:
    NetworkTextBoxView(const NetworkViewParams& params, const orbisk::panels::TextBoxGroup::Layout& gyro,
                        QWidget* parent);

    // The values of the boxes, in their order, from a decoded reply. By
    // default the boxes are the header, the reply's values in order, the
    // ticks difference and the checksum.
    virtual QVector<double> boxValues(const orbisk::replies::Reply& reply, double ticksDifference) const;

    // The window's content, the groups' row last: a view puts more above it.
    QBoxLayout* content() const { return content_; }

    void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) override;
    void clearFields(int mode) override;

private:
    void layOutGroups();

    std::unique_ptr<orbisk::panels::TextBoxGroup> gyro_, instant_;
    QBoxLayout* content_ = nullptr;
};

} // namespace orbnet
