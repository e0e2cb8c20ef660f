#pragma once

#include <QDialog>

class CWNumEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace orbdesk {

// The write-rate dialog "Set Data Acquisition Sampling Rate": at most a chosen
// number of rows per second while the views save, or a row for every reply
// ("Maximum (default)"). Its only lasting effect is shared().WriteIntervalTicks,
// the least tick difference between two rows, counted at 6.5536 ms a tick
// (the default calculation cycle) whatever cycle the sensor runs.
// It talks to no sensor. Created for every opening; the constructor runs the
// load step.
class SetWriteRate : public QDialog {
    Q_OBJECT
public:
    explicit SetWriteRate(QWidget* parent = nullptr);

    // Opens the dialog modal and waits until OK or Cancel closes it.
    static void showModal(QWidget* parent = nullptr);

    // Milliseconds of one sensor tick as the dialog counts them.
    static constexpr double TickMs = 6.5536;

    QGroupBox* Frame1;            // "Select"
    QCheckBox* chkUnrestricted;   // "Maximum (default)"
    CWNumEdit* NumEditRate;       // samples per second, 0.01 to 157
    QLabel* Label1;               // "Samples per Second"
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    // Fills the controls from WriteIntervalTicks.
    void Form_Load();
    // Ticked: the rate field shows 0 and is disabled; cleared: enabled again.
    void chkUnrestricted_Click();
    // Stores the choice and closes. A rate of 0 with the box clear (what
    // ticking and clearing the box leaves) is taken as "Maximum (default)".
    void cmdOK_Click();
    // Closes; WriteIntervalTicks keeps its value.
    void cmdCancel_Click();
};

} // namespace orbdesk
