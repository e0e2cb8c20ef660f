#pragma once

#include <QWidget>

class QGroupBox;
class QProgressBar;

namespace orbdesk {

// The small window a tare run keeps on screen ("Progress"): a group box around a
// bar that the run steps once a second. A separate top-level window, not a
// child of the frame; it has no behaviour of its own.
class Progress : public QWidget {
    Q_OBJECT
public:
    explicit Progress(QWidget* parent = nullptr);

    QGroupBox* fraPB;    // caption "Keep Orbisk Stationary!"
    QProgressBar* PBar;  // 0 to 11, starts at 0
};

} // namespace orbdesk
