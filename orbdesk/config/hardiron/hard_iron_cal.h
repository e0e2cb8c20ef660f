#pragma once

#include "common/polling/polling_loop.h"

#include <QWidget>
#include <memory>

class CWButton;
class CWNumEdit;
class MSComm;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace orbisk {
class FormActivation;
class ReplyDeadline;
class Timer;
}

namespace orbdesk {

// "Hard Iron Calibration": drives the sensor's own hard-iron calibration with
// three commands of its own: initialize (or erase) 0x40 on MSComm1, the
// collect loop 0x41 on MSComm2 with its watchdog, and compute 0x42 on MSComm3.
// A running exchange's item is checked and a second click cancels it; the
// other command items are disabled meanwhile. An initialize or erase that
// gets no answer in time ends with a message and the window back at rest.
//
// The firmware gate runs when the window becomes active from another window
// (never while an exchange runs): below firmware word 3100 it tells the user
// and disables all four command items, Erase included, and the items stay
// disabled after every exchange until a later activation passes the gate.
class HardIronCal : public QWidget, private orbisk::polling::Host {
    Q_OBJECT
public:
    explicit HardIronCal(QWidget* parent = nullptr);
    ~HardIronCal() override;

    // Settings
    QGroupBox* fraSettings;
    QComboBox* cmbType;       // "2-D", "3-D"
    CWNumEdit* NumEditMagZ;   // gauss, -5..5, 0.52
    // Collect
    QGroupBox* fraCollect;
    QLineEdit* txtHeader;
    QLineEdit* txtMagFieldX;
    QLineEdit* txtMagFieldY;
    QLineEdit* txtMagFieldZ;
    QLineEdit* txtMagFieldMinX;
    QLineEdit* txtMagFieldMinY;
    QLineEdit* txtMagFieldMinZ;
    QLineEdit* txtMagFieldMaxX;
    QLineEdit* txtMagFieldMaxY;
    QLineEdit* txtMagFieldMaxZ;
    QLineEdit* txtTimerTicks;
    QLineEdit* txtCS;
    CWButton* LED;
    // Parameters
    QGroupBox* fraParameters;
    QLineEdit* txtHeader1;
    QLineEdit* txtHardIronOffsetX;
    QLineEdit* txtHardIronOffsetY;
    QLineEdit* txtHardIronOffsetZ;
    QLineEdit* txtTimerTicks1;
    QLineEdit* txtCS1;
    QLabel* lblWarning;       // "Comm failure: attempting re-sample"

    MSComm* MSComm1;          // initialize and erase
    MSComm* MSComm2;          // collect
    MSComm* MSComm3;          // compute
    orbisk::Timer* TimerSampling;

    QMenu* mnuFile;
    QAction* mnuErase;
    QAction* mnuInit;
    QAction* mnuCollect;
    QAction* mnuCompute;
    QAction* mnuReturn;

    bool EraseFlag = false;

    void Form_Load();
    void Form_Activate();
    void cmbType_Click();
    void mnuErase_Click();
    void mnuInit_Click();
    void MSComm1_OnComm();
    // Each reply's bytes (of the length its caller checked) into `out`:
    // envelope, and the values in gauss (field, minima, maxima; the offsets);
    // true when the checksum matches.
    static bool VerifyInitReply(const QByteArray& bytes, orbisk::replies::Reply& out);
    void mnuCollect_Click();
    void MSComm2_OnComm();
    static bool DecodeCollectReply(const QByteArray& bytes, orbisk::replies::Reply& out);
    void TimerSampling_Timer();
    void mnuCompute_Click();
    void MSComm3_OnComm();
    static bool DecodeComputeReply(const QByteArray& bytes, orbisk::replies::Reply& out);
    void ClearCollectFields();
    void ClearComputeFields();
    void mnuReturn_Click();

    // The vertical-field word of the compute request: gauss x 1000, plus
    // 65536 when negative, rounded half to even, modulo 65536 (so -0.0005 up
    // to 0 gauss gives 0).
    static unsigned VerticalFieldWord(double gauss);

    // Whether the last activation's gate failed.
    bool gateFailed() const { return gateFailed_; }

    // The collect loop: its own last-reply time, its display's pace.
    orbisk::polling::Loop& collectLoop() const { return *collect_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool exchangeRunning() const;
    // The command items when no exchange runs: enabled unless the gate failed.
    void idleItems();
    // While `running` runs: it checked and enabled, the other three disabled.
    void runningItems(QAction* running);

    // Initialize or erase got no answer: the items back, and the user told.
    void initUnanswered();

    // The collect loop's host.
    bool modeChecked(int mode) const override;
    void modeStarts(int mode) override;
    void modeStopped(int mode) override;
    void showWarning(bool shown) override;
    void setIndicator(int mode, bool lit) override;
    bool decode(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply) override;
    void accepted(const orbisk::polling::Reply& reply) override;
    void draw(int mode) override;

    std::unique_ptr<orbisk::polling::OneSensor> collectRequest_;
    orbisk::polling::Loop* collect_ = nullptr;
    orbisk::replies::Reply shownCollect_;   // the collect reply to draw
    orbisk::FormActivation* activation_;
    orbisk::ReplyDeadline* initDeadline_;
    bool gateFailed_ = false;
};

} // namespace orbdesk
