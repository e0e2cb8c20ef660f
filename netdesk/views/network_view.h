#pragma once

#include "common/polling/polling_loop.h"
#include "desktop/replies/reply_kinds.h"

#include <QString>
#include <QVector>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

class CWButton;
class CommonDialog;
class MSComm;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace orbisk {
class AppError;
class Timer;
}

namespace orbisk::views {
class LostRows;
}

namespace orbnet {

class NodeMarks;
class NodeRing;

// What a network view states about itself; the polling, node marks, rows,
// watchdogs, Capture Bias, Save and Return are NetworkView's.
struct NetworkViewParams {
    QString name;       // objectName and the port helpers' screen ("NetworkAngles")
    QString caption;    // the window's title ("Euler Angles")

    // Bytes and the answering node's gain scales in, values out.
    using Decode = orbisk::replies::Decode;
    struct Mode {
        QString caption;        // the mode's menu item ("&Sample Gyro-Stabilized")
        int code = 0;           // command code: request code*16+address, reply byte 0
        int replyLength = 0;    // exact reply length, also the receive threshold
        Decode decode = nullptr;
        int watchdogMs = 5000;
    };
    // One mode (mnuSample, MSComm1, TimerSampling) or two: gyro-stabilized
    // first (mnuSampleGyro, MSComm1, TimerSamplingGyro), then instantaneous
    // (mnuSampleInstant, MSComm2, TimerSamplingInstant).
    QVector<Mode> modes;

    QString dataType;           // data-file type text
    const orbisk::replies::RowLayout* row = nullptr;   // the columns and the decoded values a row takes
    bool captureBias = false;
    int biasWatchdogMs = 3000;  // the watchdog of an idle capture

    // A view of a reply kind: its modes (commands, reply lengths and, unless
    // the view decodes itself, the decoder) and its rows from the kind table;
    // one watchdog interval per mode it polls (the first `n` of the kind's).
    static NetworkViewParams ofKind(orbisk::replies::Kind kind, const QString& name, const QString& caption,
                                    const QVector<int>& watchdogMs, bool tableDecoder = true);
};

// The network polling view skeleton: polls every active node in turn with
// one request outstanding, marks the node that answered last green, shows the
// selected node's values, writes one data-file row per complete pass, and
// captures gyro bias on every node in turn.
//
// Each window keeps its own polling state (poll position, network mode,
// selected node, row being built, last shown ticks) and its own saving
// (switch and file): two open views never mix their rows or reset each
// other's selection. Only ActiveNodes and the node tables are shared.
//
// A start whose port does not open keeps its mode checked and its watchdog
// running, which retries the start; a failure is reported once per outage
// (until a reply comes again). Stopping a mode during a capture on its port
// ends the capture. Closing the window by its frame is Return.
//
// A good reply sends the next node's request before it is marked, shown and
// written, so the node works on its reply meanwhile. The selected node's
// values, the node marks and the lights are drawn at most once per display
// interval (20 ms), as the last reply left them; a stop resets them at once.
// While a handler of the window waits in its box, or another window's box
// is open, the watchdogs restart nothing; they count the silence from the
// box's close. A stop by the user, and a new detection, take the warning
// away.
class NetworkView : public QWidget, private orbisk::polling::Host {
    Q_OBJECT
public:
    ~NetworkView() override;

    const NetworkViewParams& params() const { return params_; }

    // Controls, named as the windows name them; nullptr where the view has none.
    QGroupBox* fraUnits = nullptr;              // "Addresses"
    std::array<QCheckBox*, 16> Check1{};        // 1..15 by address
    std::array<QRadioButton*, 16> Option1{};    // 1..15 by address
    QMenu* mnuFile = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSampleGyro = nullptr;
    QAction* mnuSampleInstant = nullptr;
    QAction* mnuSample = nullptr;
    QAction* mnuCaptureBias = nullptr;
    QAction* mnuReturn = nullptr;
    MSComm* MSComm1 = nullptr;
    MSComm* MSComm2 = nullptr;
    MSComm* MSCommBias = nullptr;
    orbisk::Timer* TimerSamplingGyro = nullptr;
    orbisk::Timer* TimerSamplingInstant = nullptr;
    orbisk::Timer* TimerSampling = nullptr;
    orbisk::Timer* TimerSamplingBias = nullptr;
    CWButton* LEDGyro = nullptr;
    CWButton* LEDInstant = nullptr;
    CWButton* LEDBias = nullptr;
    QGroupBox* fraBias = nullptr;               // "Capture Bias"
    QLineEdit* txtBiasTicks = nullptr;
    QLabel* lblWarning = nullptr;               // "Comm failure: attempting re-sample"
    QLabel* lblLostRows = nullptr;              // rows not written since the last one that was
    CommonDialog* CommonDialog1 = nullptr;

    int modeCount() const { return params_.modes.size(); }
    QAction* modeItem(int mode) const;
    MSComm* modePort(int mode) const;
    orbisk::Timer* modeTimer(int mode) const;
    CWButton* modeLED(int mode) const;
    // The mode that samples now, or -1.
    int samplingMode() const;

    // The sampling loop: its own elapsed time and last-reply time.
    orbisk::polling::Loop& loop() const { return *loop_; }
    // Milliseconds between two display updates; 0 shows every reply at once.
    void setDisplayInterval(int ms) { loop_->setDisplayInterval(ms); }
    void flushDisplay() { loop_->flushDisplay(); }

    // This window's polling state.
    int pollIndex() const;
    int selectedIndex() const { return selectedIndex_; }
    const QString& networkMode() const { return networkMode_; }
    const std::string& dataLine() const { return dataLine_; }
    double prevDisplayedTicks() const { return prevDisplayedTicks_; }
    bool saving() const { return saving_; }
    int lostRows() const;
    const QString& dataFile() const { return dataFile_; }

    // A value as a box shows it; nothing for an empty one.
    static QString valueText(double value);
    // The gain scales the node tables hold for a node.
    static orbisk::replies::GainScales nodeGains(int address);

    // The node address green now, or 0.
    int greenNode() const;

public slots:
    void Option1_Click(int index);
    // A new ActiveNodes (OK of Connect): the boxes and the selection follow
    // it, and a running mode starts its pass again on the new nodes.
    void refreshNodes();
    void SelectNode(int index);
    void ResetNodeColours();
    void mnuSampleGyro_Click();
    void mnuSampleInstant_Click();
    void mnuSample_Click();
    void mnuCaptureBias_Click();
    void mnuSave_Click();
    void mnuReturn_Click();
    void MSComm1_OnComm();
    void MSComm2_OnComm();
    void MSCommBias_OnComm();
    void TimerSamplingGyro_Timer();
    void TimerSamplingInstant_Timer();
    void TimerSampling_Timer();
    void TimerSamplingBias_Timer();

    // The same by mode number (0 gyro-stabilized or the only mode, 1 instantaneous).
    void sampleClick(int mode);
    void receiveStep(int mode);
    void watchdogTick(int mode);

protected:
    explicit NetworkView(const NetworkViewParams& params, QWidget* parent = nullptr);

    // The frames of each mode's displays (disabled while the other mode samples
    // or an idle capture runs) and the window's layout: the addresses, the
    // view's content, the bias frame and the warning.
    void setModeFrames(QWidget* gyroFrame, QWidget* instantFrame);
    void layOut(QWidget* content);

    // Shows the decoded values of the selected node in the mode's boxes, with
    // the ticks difference from the reply shown before.
    virtual void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) = 0;
    // Empties the mode's boxes (ClearGyroFields, ClearInstantFields).
    virtual void clearFields(int mode) = 0;
    // Decodes a reply of the node that answered (reply.node); true on a good
    // checksum. The default runs the mode's decoder with the node's gain scales.
    virtual bool decodeReply(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply);

private:
    // The loop's host.
    bool modeChecked(int mode) const override;
    void modeStarts(int mode) override;
    void modeStopped(int mode) override;
    void showWarning(bool shown) override;
    void setIndicator(int mode, bool lit) override;
    bool divert(int mode) override;
    bool decode(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply) override;
    void accepted(const orbisk::polling::Reply& reply) override;
    void draw(int mode) override;
    void watchdogDone(int mode) override;
    bool ownWatchdogRuns() const override;

    struct ModeControls {
        QAction* item = nullptr;
        MSComm* port = nullptr;
        orbisk::Timer* timer = nullptr;
        CWButton* led = nullptr;
        QWidget* frame = nullptr;
        QString clickSource;
        QString commSource;
        QString biasMode;   // "BiasGyro", "BiasInstant"
    };

    void setOtherModes(int mode, bool enabled);
    void sendRequest(MSComm& port, int code);
    void sendModeRequest(int mode);
    void sendBiasRequest(MSComm& port);
    void addToRow(const orbisk::polling::Reply& reply);
    void captureClick(bool byUser);
    void startCapture();
    void abortCapture();
    void biasStep(MSComm& port, int mode);   // mode -1: MSCommBias
    void endIdleCapture();
    void resumePolling(int mode);
    void clearBiasDisplay();
    void savingOff();
    void reportFailure(const orbisk::AppError& error, const QString& source);
    void closeEvent(QCloseEvent* event) override;

    NetworkViewParams params_;
    ModeControls modes_[2];
    std::unique_ptr<NodeRing> ring_;
    orbisk::polling::Loop* loop_ = nullptr;
    int selectedIndex_ = 0;
    QString networkMode_;
    std::string dataLine_;
    double prevDisplayedTicks_ = 0;
    orbisk::replies::Reply shown_[2];   // the selected node's last good reply, per mode
    bool valuesDue_[2] = {false, false};  // shown_ not drawn yet
    std::unique_ptr<NodeMarks> marks_;    // the node marks and mode lights, drawn with the values
    bool saving_ = false;
    QString dataFile_;
    std::unique_ptr<orbisk::views::LostRows> lostRows_;
};

} // namespace orbnet
