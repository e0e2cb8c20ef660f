#pragma once

class QLabel;
class QWidget;

namespace orbisk::panels {

// lblWarning of a sampling window: "Comm failure: attempting re-sample" in
// red, hidden, keeping its room when hidden so the window does not jump.
QLabel* makeWarningLabel(QWidget* parent);

} // namespace orbisk::panels
