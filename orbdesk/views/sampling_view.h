#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QTimer>
#include <QWidget>
#include <initializer_list>

#include "common/panels/polling_window.h"
#include "common/polling/polling_loop.h"
#include "orbdesk/views/data_types.h"
#include "common/replies/reply_kinds.h"
#include "common/replies/sampling_rules.h"

#include <memory>

class CWButton;
class QLayout;

namespace orbdesk {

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
        // The decoder into the reply value, and the layout of its rows
        // (nullptr: no rows).
        orbisk::replies::Decode decode = nullptr;
        const orbisk::replies::RowLayout* row = nullptr;
    };
    // One mode: the single-mode names (mnuSample, MSComm1, TimerSampling,
    // LED; gyro group). Two modes: the gyro-stabilized mode first
    // (mnuSampleGyro, MSComm1, TimerSamplingGyro, LED, gyro group), then the
    // instantaneous one (mnuSampleInstant, MSComm2, TimerSamplingInstant,
    // LEDI, instantaneous group).
    QVector<Mode> modes;

    QString dataFileType;  // the data-file type text; empty: no Save item and no rows
    bool captureBias = false;
    QString menuName = QStringLiteral("mnuData");
    QString menuCaption = QStringLiteral("&Data");

    // Departures from the common steps.
    bool indicator = true;             // false: no LED/LEDI
    bool elapsedTime = true;           // false: a start leaves the elapsed time alone
    bool saveGate = true;              // false: every valid reply is shown at once, no rows
    bool passOverPortNotOpen = false;  // the receive step ends silently on a closed port

    // Name, caption, modes (request = echo = the command), reply length,
    // decoder, rows, data-file type and Capture Bias from DataTypeTable.
    static SamplingViewParams fromTable(DataType type);
};

// The sampling view skeleton. A view derives from it, passes its parameters, builds
// its own displays (placing the indicators the skeleton made; layOut or layOutGroups puts
// lblWarning and lblLostRows below them),
// and gives what it keeps of a reply, its display update and its reset at a stop:
//
//     class Angles : public orbdesk::SamplingView {
//     public:
//         Angles() : SamplingView(SamplingViewParams::fromTable(DataType::Angles)) { ...dials, LED, LEDI... }
//     protected:
//         void captureDisplay(const Reply& reply) override;   // keep what the dials will show
//         void updateDisplay(int mode) override;    // the dials
//         void resetDisplays(int) override;         // dials to 0
//     };
//
// Departures are flags of the parameters (no indicator, no elapsed time, no save
// gate, a closed port passed over) and the hooks startBegins, startSends,
// replyRead and receiveFails.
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
// A reply is handed on as a value (orbisk::polling::Reply): the display keeps what
// it shows of it, the row is written from it, its time column is the
// reply's elapsed time.
//
// Saving belongs to the view: its own switch (mnuSave), its own file and its
// own last saved ticks. Rows of a view go only to the file its own Save
// created; Return or closing the view ends only its own saving.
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
class SamplingView : public orbisk::panels::PollingWindow {
    Q_OBJECT
public:
    ~SamplingView() override;

    const SamplingViewParams& params() const { return params_; }

    CWButton* LED = nullptr;
    CWButton* LEDI = nullptr;

    double lastSavedTicks() const { return gate_.lastSavedTicks(); }

public slots:
    void mnuCaptureBias_Click() override;

protected:
    explicit SamplingView(const SamplingViewParams& params, QWidget* parent = nullptr);

    // The window's layout: the view's own content, then lblWarning and
    // lblLostRows below it; or its groups side by side, each as wide.
    void layOut(QLayout* content);
    void layOutGroups(std::initializer_list<QWidget*> groups);

    using Reply = orbisk::polling::Reply;
    // A valid reply is to be shown: keep what the display takes of it.
    virtual void captureDisplay(const Reply& reply);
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

private:
    // The loop's host.
    void modeStarts(int mode) override;
    void modeStopped(int mode) override;
    void setIndicator(int mode, bool lit) override;
    bool decode(int mode, const QByteArray& bytes, orbisk::polling::Reply& reply) override;
    void accepted(const orbisk::polling::Reply& reply) override;
    void draw(int mode) override;

    General::DataFile createDataFile() override;
    void returning() override;
    void showReply(const orbisk::polling::Reply& reply);
    void writeRow(const orbisk::polling::Reply& reply);

    SamplingViewParams params_;
    orbisk::replies::SaveGate gate_;
};

} // namespace orbdesk
