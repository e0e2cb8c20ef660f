#pragma once

#include "common/panels/polling_window.h"
#include "common/polling/polling_loop.h"
#include "common/replies/reply_kinds.h"
#include "orbnet/communications.h"
#include "orbnet/nodes/network_state.h"

#include <QString>
#include <QVector>
#include <QWidget>
#include <cstddef>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CWButton;
class MSComm;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace orbisk {
class Timer;
}

namespace orbnet {

class NodeMarks;
class NodePass;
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

    // 0 or more: the replies are a node's vectors after this many quaternion
    // words (replies::decodeNodeVectors), in place of the modes' decoders; a
    // node's gain scale of 0 leaves its vectors empty, told once per window.
    int nodeVectorsAfter = -1;

    QString dataType;           // data-file type text
    const orbisk::replies::RowLayout* row = nullptr;   // the columns and the decoded values a row takes
    bool captureBias = false;
    int biasWatchdogMs = 3000;  // the watchdog of an idle capture

    // A view of a reply kind: its modes (commands, reply lengths and the
    // decoder, or a node's vectors) and its rows from the kind table; one
    // watchdog interval per mode it polls (the first `N` of the kind's);
    // Capture Bias with its watchdog of 3000 ms. A mode whose command the
    // request byte cannot carry does not build.
    template <orbisk::replies::Kind K, std::size_t N>
    static NetworkViewParams ofKind(const QString& name, const QString& caption, const int (&watchdogMs)[N],
                                    bool nodeVectors = false)
    {
        static_assert(N >= 1 && N <= std::size_t(orbisk::replies::modeCountOf(K)),
                      "a network view polls the first one or both of its kind's modes");
        static_assert(Communications::Addressable(orbisk::replies::commandsOf(K)[0]) &&
                          (N < 2 || Communications::Addressable(orbisk::replies::commandsOf(K)[1])),
                      "the network's request byte (code x 16 + node) carries command codes 1 to 14 only");
        return ofKind(K, name, caption, QVector<int>(std::begin(watchdogMs), std::end(watchdogMs)), nodeVectors);
    }

private:
    static NetworkViewParams ofKind(orbisk::replies::Kind kind, const QString& name, const QString& caption,
                                    const QVector<int>& watchdogMs, bool nodeVectors);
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
// Capture Bias asks every active node once, on the loop: while a mode
// samples, as a pass on the mode's port under its watchdog, after which the
// mode's own requests resume from the first node; while idle, as the loop's
// mode on MSCommBias under TimerSamplingBias, which ends after the last node.
//
// A start whose port does not open keeps its mode checked and its watchdog
// running, which retries the start; a failure is reported once per outage
// (until a reply comes again). Stopping a mode during a capture on its port
// ends the capture. Closing the window by its close button is Return.
//
// A good reply sends the next node's request before it is marked, shown and
// written, so the node works on its reply meanwhile. The selected node's
// values, the node marks and the lights are drawn at most once per display
// interval (20 ms), as the last reply left them; a stop resets them at once.
// While a handler of the window waits in its box, or another window's box
// is open, the watchdogs restart nothing; they count the silence from the
// box's close. A node that does not answer stalls every pass at its turn, so
// no row is written: the warning the watchdog shows stays until a pass over
// every node completes (the replies of the nodes before it do not hide it),
// or the user stops, or a new detection comes.
class NetworkView : public orbisk::panels::PollingWindow {
    Q_OBJECT
public:
    ~NetworkView() override;

    const NetworkViewParams& params() const { return params_; }

    // Controls, named as the windows name them; nullptr where the view has none.
    QGroupBox* fraUnits = nullptr;              // "Addresses"
    ByAddressArray<QCheckBox*> Check1{};        // by address
    ByAddressArray<QRadioButton*> Option1{};    // by address
    MSComm* MSCommBias = nullptr;
    orbisk::Timer* TimerSamplingBias = nullptr;
    CWButton* LEDGyro = nullptr;
    CWButton* LEDInstant = nullptr;
    CWButton* LEDBias = nullptr;
    QGroupBox* fraBias = nullptr;               // "Capture Bias"
    QLineEdit* txtBiasTicks = nullptr;

    // This window's polling state.
    int pollIndex() const;
    int selectedIndex() const { return selectedIndex_; }
    const QString& networkMode() const { return networkMode_; }
    const std::string& dataLine() const { return dataLine_; }
    double prevDisplayedTicks() const { return prevDisplayedTicks_; }

    // A value as a box shows it; nothing for an empty one.
    static QString valueText(double value);
    // The gain scales the node tables hold for a node.
    static orbisk::replies::GainScales nodeGains(int address);

    // The node address green now, or 0.
    int greenNode() const;

public slots:
    void Option1_Click(int index);
    // A new ActiveNodes (OK of Connect): the boxes and the selection follow
    // it, and a running mode starts its pass again on the new nodes. Saving
    // ends, told, only when the nodes (addresses and serial numbers, in
    // order) differ from those of the file's header.
    void refreshNodes();
    void SelectNode(int index);
    void ResetNodeColours();
    void mnuCaptureBias_Click() override;
    void MSCommBias_OnComm();
    void TimerSamplingBias_Timer();

protected:
    explicit NetworkView(const NetworkViewParams& params, QWidget* parent = nullptr);

    // The window's layout: the addresses, the view's content, the bias
    // group and the warning.
    void layOut(QWidget* content);

    // Shows the decoded values of the selected node in the mode's boxes, with
    // the ticks difference from the reply shown before.
    virtual void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) = 0;
    // Empties the mode's boxes (ClearGyroFields, ClearInstantFields).
    virtual void clearFields(int mode) = 0;

private:
    // Decodes a reply of the mode from the node at `address`, with its gain
    // scales; true on a good checksum.
    bool decodeNode(int mode, const QByteArray& bytes, int address, orbisk::replies::Reply& out);

    // The loop's host; the loop's mode after the sampling modes is the idle
    // capture on MSCommBias.
    bool modeChecked(int mode) const override;
    void modeStarts(int mode) override;
    void modeStopped(int mode) override;
    void setIndicator(int mode, bool lit) override;
    bool divert(int mode) override;
    bool decode(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply) override;
    void accepted(const orbisk::polling::Reply& reply) override;
    void draw(int mode) override;
    void watchdogDone(int mode) override;
    void passEnded(int mode) override;

    General::DataFile createDataFile() override;
    NodeRing& ring() const;
    bool capturing(int mode) const;   // a capture's reply comes on the mode's port
    void setSamplingEnabled(bool enabled);   // off while an idle capture runs
    void addToRow(const orbisk::polling::Reply& reply);
    void clearBiasDisplay();

    NetworkViewParams params_;
    int biasMode_ = -1;                 // the loop's mode of the idle capture
    std::unique_ptr<NodePass> capture_;   // Capture Bias: every node once
    int selectedIndex_ = 0;
    QString networkMode_;
    std::string dataLine_;
    double prevDisplayedTicks_ = 0;
    orbisk::replies::Reply shown_[2];   // the selected node's last good reply, per mode
    bool valuesDue_[2] = {false, false};  // shown_ not drawn yet
    std::unique_ptr<NodeMarks> marks_;    // the node marks and mode lights, drawn with the values
    std::set<int> zeroGainTold_;          // nodes whose gain scale of 0 was told
    std::vector<std::pair<int, int>> fileNodes_;   // (address, serial) the data file's header lists
};

} // namespace orbnet
