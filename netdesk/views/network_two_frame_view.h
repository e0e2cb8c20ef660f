#pragma once

#include "desktop/views/text_box_frame.h"
#include "netdesk/views/network_view.h"

#include <QList>
#include <QVector>
#include <memory>

class QGroupBox;
class QLineEdit;

namespace orbnet {

// A two-mode network view whose displays are a frame of text boxes per mode,
// side by side: the selected node's values go into the answering mode's
// boxes as plain numbers.
class NetworkTwoFrameView : public NetworkView {
    Q_OBJECT
public:
    ~NetworkTwoFrameView() override;

    QGroupBox* fraGyro;
    QGroupBox* fraInstant;

    // A mode's boxes in the order of its frame's layout.
    QList<QLineEdit*> modeBoxes(int mode) const;

public slots:
    void ClearGyroFields();
    void ClearInstantFields();

protected:
    NetworkTwoFrameView(const NetworkViewParams& params, const orbisk::views::TextBoxFrame::Layout& gyro,
                        const orbisk::views::TextBoxFrame::Layout& instant, QWidget* parent);

    // The values of the boxes, in their order, from a decoded reply.
    virtual QVector<double> boxValues(const orbisk::replies::Reply& reply, double ticksDifference) const = 0;

    void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) override;
    void clearFields(int mode) override;

private:
    std::unique_ptr<orbisk::views::TextBoxFrame> gyro_, instant_;
};

} // namespace orbnet
