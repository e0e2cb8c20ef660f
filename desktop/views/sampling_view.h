#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QTimer>
#include <QWidget>
#include <initializer_list>

#include "common/polling/polling_loop.h"
#include "desktop/views/data_types.h"
#include "desktop/replies/reply_kinds.h"
#include "desktop/replies/sampling_rules.h"

#include <memory>

class CWButton;
class CommonDialog;
class MSComm;
class QAction;
class QLabel;
class QLayout;
class QMenu;

namespace orbisk {
class AppError;
class Timer;
}

namespace orbisk::views {

class LostRows;

// What a sampling view states about itself. Everything else (menus, start,
// stop, receive step, save gate, watchdog, Capture Bias, Save, Return) is
// the skeleton's, SamplingView.
struct SamplingViewParams {
    QString name;      // the window's name: objectName and the port helpers' screen ("Vectors")
    QString caption;   // the window's title

    struct Mode {
        QString caption;      // caption of the mode's menu item
        QByteArray request;   // the bytes sent to ask for a reply
        quint8 echo = 0;      // the first byte of an accepted reply
        int replyLength = 0;  // exact reply length, also the receive threshold
        bool (*decode)() = nullptr;  // the decoder; nullptr: the view's decodeReply
        // The reply as a value: the pure decoder and its store into the
        // shared sets (both or neither: then `decode`), and the row's layout
        // of its values (nullptr: no rows).
        replies::Decode pure = nullptr;
        Store store = nullptr;
        const replies::RowLayout* row = nullptr;
    };
    // One mode: the single-mode names (mnuSample, MSComm1, TimerSampling,
    // LED; gyro frame). Two modes: the gyro-stabilized mode first
    // (mnuSampleGyro, MSComm1, TimerSamplingGyro, LED, gyro frame), then the
    // instantaneous one (mnuSampleInstant, MSComm2, TimerSamplingInstant,
    // LEDI, instantaneous frame).
    QVector<Mode> modes;

    QString dataFileType;  // the data-file type text; empty: no Save item and no rows
    bool trimmedRow = false;  // row numbers without the leading blank
    bool captureBias = false;
    QString menuName = QStringLiteral("mnuData");
    QString menuCaption = QStringLiteral("&Data");

    // Departures from the common steps.
    bool indicator = true;             // false: no LED/LEDI
    bool elapsedTime = true;           // false: a start leaves the elapsed time alone and
                                       // replies set no ElapsedTimeText
    bool saveGate = true;              // false: every valid reply is shown at once, no rows
    bool passOverPortNotOpen = false;  // the receive step ends silently on a closed port

    // Name, caption, modes (request = echo = the command), reply length,
    // decoders, data-file type and Capture Bias from DataTypeTable.
    static SamplingViewParams fromTable(DataType type);
};

// The sampling view skeleton. A view derives from it, passes its parameters, builds
// its own displays (placing the indicators the skeleton made; layOut or layOutFrames puts
// lblWarning and lblLostRows below them),
// and gives its decoders, its display update and its reset at a stop:
//
//     class Angles : public orbisk::views::SamplingView {
//     public:
//         Angles() : SamplingView(SamplingViewParams::fromTable(DataType::Angles)) { ...dials, LED, LEDI... }
//     protected:
//         void captureDisplay(int mode) override;   // keep what the dials will show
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
// within a view at most one mode samples. Exactly one request is outstanding
// while a mode samples: the next one leaves from the receive step as soon as
// a reply is accepted, before its row is written and before it is shown.
// The displays show the latest reply to be shown at most once per display
// interval (20 ms), so a fast line costs no more drawing than the eye takes
// in; every row the save gate admits is written at once.
//
// Saving belongs to the view: its own switch (mnuSave), its own file and its
// own last saved ticks. Rows of a view go only to the file its own Save
// created; Return or closing the view ends only its own saving. (The shared
// SaveEnabled and LastSavedTicks are not used; General::CreateDataFile still
// records the last file created in the shared DataFileName.)
//
// Failures of the handlers go to the error logger with the handler's name as
// source and the active window's caption as screen, once per outage: after a
// failure is reported, the next ones stay quiet until the sensor answers
// again. A start whose port does not open (reported by the port helper's
// rules, source "OpenCommPort") keeps its mode checked and its watchdog
// running: the watchdog retries every second and sampling resumes by itself,
// saving into the same file, once the port opens. The watchdog restarts
// nothing while a handler of the view waits in its error box or another
// window's box is open, and counts the silence from the box's close: a run
// goes on after a box, and so does its file's time column. A stop by the
// user takes the warning away.
//
// A row that cannot be written is lost, saving stays on and every due row is
// tried again: the first failure is reported, and lblLostRows counts the
// rows lost until a row is written again. A data file that cannot be created
// is reported and leaves saving off.
class SamplingView : public QWidget, private orbisk::polling::Host {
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
    QLabel* lblLostRows = nullptr;         // rows not written since the last one that was
    CommonDialog* CommonDialog1 = nullptr;

    // The controls of one mode.
    struct ModeControls {
        QAction* item = nullptr;
        MSComm* port = nullptr;
        orbisk::Timer* timer = nullptr;
        CWButton* indicator = nullptr;   // nullptr: the view has none
        QWidget* frame = nullptr;        // the frame of the mode's displays, if any
        Frame replyFrame = Frame::Gyro;  // whose ticks the save gate counts
        QString clickSource;             // error sources of its handlers
        QString commSource;
    };
    int modeCount() const { return params_.modes.size(); }
    // Throws std::out_of_range for a mode the view does not have.
    const ModeControls& controls(int mode) const;
    QAction* modeItem(int mode) const { return controls(mode).item; }
    MSComm* modePort(int mode) const { return controls(mode).port; }
    orbisk::Timer* modeTimer(int mode) const { return controls(mode).timer; }
    CWButton* modeIndicator(int mode) const { return controls(mode).indicator; }
    // The mode that samples now, or -1.
    int samplingMode() const;

    // The view's saving.
    bool saving() const { return saving_; }
    double lastSavedTicks() const { return gate_.lastSavedTicks(); }
    int lostRows() const;

    // The sampling loop: its own elapsed time and last-reply time.
    orbisk::polling::Loop& loop() const { return *loop_; }

    // Milliseconds between two display updates; 0 shows every reply at once.
    void setDisplayInterval(int ms) { loop_->setDisplayInterval(ms); }
    // Shows a reply still waiting for the display interval now.
    void flushDisplay();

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
    // The window's layout: the view's own content, then lblWarning and
    // lblLostRows below it; or its frames side by side, each as wide.
    void layOut(QLayout* content);
    void layOutFrames(std::initializer_list<QWidget*> frames);

    // The mode's decoder: reads shared().ReplyBytes (exactly the reply length,
    // echo checked), fills the mode's frame and value sets; true when the
    // checksum matches and the values were converted. Traps its own failures.
    // The default runs the mode's decoder of the parameters.
    virtual bool decodeReply(int mode);
    // A valid reply is to be shown: keep its values (the shared sets may
    // change before the display is updated).
    virtual void captureDisplay(int mode);
    // Shows the values captured last for the mode.
    virtual void updateDisplay(int mode) = 0;
    // Last step of a stop: empty or reset the view's displays.
    virtual void resetDisplays(int stoppedMode);

    // Departures; the defaults do nothing.
    // Start: after the menus are set, before the indicator goes unlit.
    virtual void startBegins(int mode);
    // Start: after the port opened and the elapsed time restarted, just
    // before the first command is sent.
    void startSends(int mode) override;
    // Receive step: right after the read, before the reply is tested.
    void replyRead(int mode, const QByteArray& read) override;
    // Receive step: a failure is about to be reported.
    void receiveFails(int mode) override;

    // ReplyBytes := the mode's request; sent on the mode's port.
    void sendCommand(int mode);
    // The error logger with the active window's caption as screen.
    static void report(const orbisk::AppError& error, const QString& source);
    // The same, once per outage.
    void reportFailure(const orbisk::AppError& error, const QString& source);

    void closeEvent(QCloseEvent* event) override;

private:
    // The loop's host.
    bool modeChecked(int mode) const override;
    void modeStarts(int mode) override;
    void modeStopped(int mode) override;
    void showWarning(bool shown) override;
    void setIndicator(int mode, bool lit) override;
    bool decode(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply) override;
    void accepted(const orbisk::polling::Reply& reply) override;
    void draw(int mode) override;

    void setOtherModes(int mode, bool enabled);
    void showReply(int mode);
    void writeRow(const orbisk::polling::Reply& reply);
    void savingOff();

    SamplingViewParams params_;
    ModeControls modes_[2];
    std::unique_ptr<orbisk::polling::OneSensor> target_;
    orbisk::polling::Loop* loop_ = nullptr;
    bool saving_ = false;
    QString dataFile_;
    orbisk::replies::SaveGate gate_;
    std::unique_ptr<LostRows> lostRows_;
};

} // namespace orbisk::views
