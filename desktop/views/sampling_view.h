#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QWidget>

#include "desktop/views/reply_frame.h"

class CWButton;
class CommonDialog;
class MSComm;
class QAction;
class QLabel;
class QMenu;

namespace orbisk {
class AppError;
class Timer;
}

namespace orbisk::views {

// What a sampling view states about itself. Everything else (menus, start,
// stop, receive step, save gate, watchdog, Capture Bias, Save, Return) is
// the skeleton's, SamplingView.
struct SamplingViewParams {
    QString name;      // the window's name: objectName and the port helpers' screen ("Vectors")
    QString caption;   // the window's title

    struct Mode {
        QString caption;      // caption of the mode's menu item
        quint8 command = 0;   // the command byte sent; the reply echoes it
        int replyLength = 0;  // exact reply length, also the receive threshold
    };
    // One mode: the single-mode names (mnuSample, MSComm1, TimerSampling,
    // LED; gyro frame). Two modes: the gyro-stabilized mode first
    // (mnuSampleGyro, MSComm1, TimerSamplingGyro, LED, gyro frame, rows
    // "Gyro"), then the instantaneous one (mnuSampleInstant, MSComm2,
    // TimerSamplingInstant, LEDI, instantaneous frame, rows "Instant").
    QVector<Mode> modes;

    QString dataFileType;  // the data-file type text; empty: no Save item and no rows
    bool captureBias = false;
    QString menuName = QStringLiteral("mnuData");
    QString menuCaption = QStringLiteral("&Data");

    // Departures from the common steps.
    bool indicator = true;             // false: no LED/LEDI
    bool elapsedTime = true;           // false: a start leaves the elapsed time alone and
                                       // replies set no ElapsedTimeText
    bool saveGate = true;              // false: every valid reply is shown at once, no rows
    bool passOverPortNotOpen = false;  // the receive step ends silently on a closed port
    bool drainRejected = false;        // a rejected read drains the input before the resend

    // Name, caption, modes, reply length, data-file type and Capture Bias
    // from DataTypeTable.
    static SamplingViewParams fromTable(const QString& view);
};

// The sampling view skeleton. A view derives from it, passes its parameters, builds
// its own displays (placing the indicators and lblWarning the skeleton made),
// and gives its decoders, its display update and its reset at a stop:
//
//     class Angles : public orbisk::views::SamplingView {
//     public:
//         Angles() : SamplingView(SamplingViewParams::fromTable("Angles")) { ...dials, LED, LEDI... }
//     protected:
//         bool decodeReply(int mode) override;      // DecodeGyroAnglesReply / ...Instant...
//         void updateDisplay(int mode) override;    // the dials
//         void resetDisplays(int) override;         // dials to 0
//     };
//
// Departures are flags of the parameters (no indicator, no elapsed time, no save
// gate, a closed port passed over, a rejected read drained) and the hooks
// startBegins, startSends, replyRead and receiveFails.
//
// Mode numbers: 0 is the gyro-stabilized mode (or the only mode), 1 the
// instantaneous mode. A mode samples exactly while its item is checked;
// within a view at most one mode samples. Exactly one command is outstanding
// while a mode samples: the next one leaves from the receive step.
//
// Saving belongs to the view: its own switch (mnuSave), its own file and its
// own last saved ticks. Rows of a view go only to the file its own Save
// created; Return or closing the view ends only its own saving. (The shared
// SaveEnabled and LastSavedTicks are not used; General::CreateDataFile still
// records the last file created in the shared DataFileName.)
//
// Failures of the handlers go to the error logger with the handler's name as
// source and the active window's caption as screen. A start whose port does
// not open has been reported by the port helper; the start then leaves the
// mode stopped. A row writer that fails reports once and switches the view's
// saving off; so does a data file that cannot be created.
class SamplingView : public QWidget {
    Q_OBJECT
public:
    ~SamplingView() override;

    const SamplingViewParams& params() const { return params_; }

    // Controls, named as the windows name them; nullptr where a view has none.
    QMenu* mnuData = nullptr;   // the view's menu when it is named mnuData
    QMenu* mnuFile = nullptr;   // the view's menu when it is named mnuFile
    QAction* mnuSave = nullptr;
    QAction* mnuSampleGyro = nullptr;
    QAction* mnuSampleInstant = nullptr;
    QAction* mnuSample = nullptr;
    QAction* mnuCaptureBias = nullptr;
    QAction* mnuReturn = nullptr;
    MSComm* MSComm1 = nullptr;
    MSComm* MSComm2 = nullptr;
    orbisk::Timer* TimerSamplingGyro = nullptr;
    orbisk::Timer* TimerSamplingInstant = nullptr;
    orbisk::Timer* TimerSampling = nullptr;
    CWButton* LED = nullptr;
    CWButton* LEDI = nullptr;
    QLabel* lblWarning = nullptr;          // "Comm failure: attempting re-sample"
    CommonDialog* CommonDialog1 = nullptr;

    // The controls of a mode (0 or 1).
    int modeCount() const { return params_.modes.size(); }
    QAction* modeItem(int mode) const;
    MSComm* modePort(int mode) const;
    orbisk::Timer* modeTimer(int mode) const;
    CWButton* modeIndicator(int mode) const;
    Frame modeFrame(int mode) const;
    QString modeText(int mode) const;   // "Gyro" or "Instant" for the row writer
    // The mode that samples now, or -1.
    int samplingMode() const;

    // The view's saving.
    bool saving() const { return saving_; }
    double lastSavedTicks() const { return lastSavedTicks_; }

public slots:
    // Start when the mode's item is unchecked, stop when it is checked.
    void mnuSampleGyro_Click();
    void mnuSampleInstant_Click();
    void mnuSample_Click();
    // The receive steps of the port controls.
    void MSComm1_OnComm();
    void MSComm2_OnComm();
    // The watchdogs.
    void TimerSamplingGyro_Timer();
    void TimerSamplingInstant_Timer();
    void TimerSampling_Timer();
    void mnuCaptureBias_Click();
    void mnuSave_Click();
    void mnuReturn_Click();

    // The same by mode number.
    void sampleClick(int mode);
    void receiveStep(int mode);
    void watchdogTick(int mode);

protected:
    explicit SamplingView(const SamplingViewParams& params, QWidget* parent = nullptr);

    // The frames holding each mode's displays: a start disables the other
    // mode's frame until the stop. Views without such frames set none.
    void setModeFrames(QWidget* gyroFrame, QWidget* instantFrame);

    // The mode's decoder: reads shared().ReplyBytes (exactly the reply length,
    // echo checked), fills the mode's frame and value sets; true when the
    // checksum matches and the values were converted. Traps its own failures.
    virtual bool decodeReply(int mode) = 0;
    // Shows the values of a mode's last valid reply.
    virtual void updateDisplay(int mode) = 0;
    // Last step of a stop: empty or reset the view's displays.
    virtual void resetDisplays(int stoppedMode);

    // Departures; the defaults do nothing.
    // Start: after the menus are set, before the indicator goes unlit.
    virtual void startBegins(int mode);
    // Start: after the port opened and the elapsed time restarted, just
    // before the first command is sent.
    virtual void startSends(int mode);
    // Receive step: right after the read, before the reply is tested.
    virtual void replyRead(int mode, const QByteArray& read);
    // Receive step: a failure is about to be reported.
    virtual void receiveFails(int mode);

    // ReplyBytes := the mode's command byte; sent on the mode's port.
    void sendCommand(int mode);
    // The error logger with the active window's caption as screen.
    static void report(const orbisk::AppError& error, const QString& source);

    void closeEvent(QCloseEvent* event) override;

private:
    void start(int mode);
    void stop(int mode);
    void setOtherModes(int mode, bool enabled);
    void saveGate(int mode);
    void savingOff();
    QString clickSource(int mode) const;
    QString commSource(int mode) const;

    SamplingViewParams params_;
    QWidget* frames_[2] = {nullptr, nullptr};
    bool saving_ = false;
    QString dataFile_;
    double lastSavedTicks_ = 0;
};

} // namespace orbisk::views
