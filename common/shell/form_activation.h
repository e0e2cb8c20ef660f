#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace orbisk {

// The activation of a form as the user means it: the form becomes the
// active window of the program coming from another window of the program
// (its first showing included). Qt also activates a window again when a
// message box or modal dialog over it closes, or when the program comes back
// from another application; neither counts, so work started on activation
// never starts again when its own box closes.
//
// A window is a child window of the frame or a top-level form; message boxes
// and dialogs do not count as windows here.
class FormActivation : public QObject {
    Q_OBJECT
public:
    // Calls onActivate on each such activation of form while form lives.
    FormActivation(QWidget* form, std::function<void()> onActivate);
    ~FormActivation() override;

    QWidget* form() const;
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    std::function<void()> onActivate_;
};

} // namespace orbisk
