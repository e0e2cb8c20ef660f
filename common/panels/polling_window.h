#pragma once

#include "common/polling/polling_loop.h"
#include "common/shell/datafile.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

class CWButton;
class CommonDialog;
class MSComm;
class QAction;
class QCloseEvent;
class QLabel;
class QMenu;

namespace orbisk {
class Timer;
}

namespace orbisk::panels {
class LostRows;
}

namespace orbisk::panels {

// What a polling window is made of besides its displays.
struct PollingWindowSetup {
    QString name;      // objectName and the port helpers' screen
    QString caption;   // the window's title
    // The loop's modes. The first ones, one per caption, are the sampling
    // modes with a menu item each; a mode after them (orbnet's idle Capture
    // Bias) has none.
    QVector<polling::ModeSpec> modes;
    QStringList modeCaptions;
    polling::Options options;
    std::unique_ptr<polling::Target> target;
    // The menu: Save, the mode items, Capture Bias, a separator and Return.
    QString menuName = QStringLiteral("mnuData");
    QString menuCaption = QStringLiteral("&Data");
    bool save = true;
    bool captureBias = false;
    bool captureBiasChecks = false;   // Capture Bias shows a check mark while it runs
    QStringList lightNames;           // the sampling modes' lights, by mode; none when empty
};

// A sampling mode as a window's parameters give it.
struct SamplingModeSetup {
    QString caption;       // its menu item
    int replyLength = 0;   // exact length, also the receive threshold
    quint8 echo = 0;       // first byte of an accepted reply
    int watchdogMs = 0;
};

// The setup of the window `name`, one sampling mode for each of `modes` as
// `of` maps it: the port controls and watchdogs named as samplingMode()
// names them, the items' captions, and `name` as the screen of its reports.
// The window sets the rest.
template <class Modes, class Of>
PollingWindowSetup samplingSetup(const QString& name, const QString& caption, const Modes& modes, Of of)
{
    PollingWindowSetup setup;
    setup.name = name;
    setup.caption = caption;
    setup.options.screen = name;
    for (int m = 0; m < int(modes.size()); ++m) {
        const SamplingModeSetup mode = of(modes[m]);
        setup.modes << polling::samplingMode(m, int(modes.size()), mode.replyLength, mode.echo, mode.watchdogMs);
        setup.modeCaptions << mode.caption;
    }
    return setup;
}

// The widget half every polling window of both programs shares: the loop
// with its port controls and watchdogs under their names, the menu, the
// mode lights, lblWarning and lblLostRows, the save switch, and closing. A
// window derives from it and builds its displays, lays itself out and is the
// loop's host for what it decodes, shows and saves.
//
// Mode numbers: 0 is the gyro-stabilized mode (or the only mode), 1 the
// instantaneous mode. A mode samples exactly while its item is checked; a
// start disables Save and the other mode's item and group until the stop.
//
// Saving belongs to the window: its own switch and its own file. Return or
// closing the window ends it; closing also closes the ports at once.
class PollingWindow : public QWidget, protected polling::Host {
    Q_OBJECT
public:
    ~PollingWindow() override;

    // Controls, named as the windows name them; nullptr where a window has none.
    QMenu* mnuData = nullptr;   // the menu when it is named mnuData
    QMenu* mnuFile = nullptr;   // the menu when it is named mnuFile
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
    QLabel* lblWarning = nullptr;    // "Comm failure: attempting re-sample"
    QLabel* lblLostRows = nullptr;   // rows not written since the last one that was
    CommonDialog* CommonDialog1 = nullptr;

    // The controls of one sampling mode.
    struct ModeControls {
        QAction* item = nullptr;
        MSComm* port = nullptr;
        orbisk::Timer* timer = nullptr;
        CWButton* indicator = nullptr;   // nullptr: the window has none
        QWidget* group = nullptr;        // the group box of the mode's displays, if any
    };
    int modeCount() const { return modeCount_; }
    // Throws std::out_of_range for a mode the window does not have.
    const ModeControls& controls(int mode) const;
    QAction* modeItem(int mode) const { return controls(mode).item; }
    MSComm* modePort(int mode) const { return controls(mode).port; }
    orbisk::Timer* modeTimer(int mode) const { return controls(mode).timer; }
    CWButton* modeIndicator(int mode) const { return controls(mode).indicator; }
    // The sampling mode that samples now, or -1.
    int samplingMode() const;

    // The window's saving.
    bool saving() const { return saving_; }
    const QString& dataFile() const { return dataFile_.path; }
    int lostRows() const;

    // The sampling loop: its own elapsed time and last-reply time.
    polling::Loop& loop() const { return *loop_; }
    // Milliseconds between two display updates; 0 shows every reply at once.
    void setDisplayInterval(int ms) { loop_->setDisplayInterval(ms); }
    // Shows a reply still waiting for the display interval now.
    void flushDisplay() { loop_->flushDisplay(); }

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
    virtual void mnuCaptureBias_Click() {}
    void mnuSave_Click();
    void mnuReturn_Click();

    // The same by mode number.
    void sampleClick(int mode);
    void receiveStep(int mode);
    void watchdogTick(int mode);

protected:
    PollingWindow(PollingWindowSetup setup, QWidget* parent);

    polling::Target& target() const { return *target_; }
    // The groups holding each mode's displays. Windows without such groups set none.
    void setModeGroups(QWidget* gyroGroup, QWidget* instantGroup);
    // The mode's item checked or unchecked, Save and the other mode's item and group the reverse.
    void checkMode(int mode, bool checked);
    // Failures, once per outage.
    void reportFailure(const orbisk::AppError& error, const QString& source);

    // Save: creates the window's data file and gives it; an empty path when
    // none was created (nothing written).
    virtual General::DataFile createDataFile() = 0;
    // A row to the window's data file through `write`, under the lost-row
    // policy (`source` names a lost row's writer); a file begun again because
    // it was gone is told.
    using RowWrite = std::function<General::RowAppended(const General::DataFile&)>;
    void saveRow(const QString& source, const RowWrite& write);
    // Saving ended (Save, Return, closing).
    void savingOff();
    // Return, before saving ends and the window closes.
    virtual void returning() {}

    // The loop's host: what the window shares.
    bool modeChecked(int mode) const override;
    void showWarning(bool shown) override;

    void closeEvent(QCloseEvent* event) override;

private:
    int modeCount_ = 0;
    ModeControls modes_[2];
    std::unique_ptr<polling::Target> target_;
    polling::Loop* loop_ = nullptr;
    bool saving_ = false;
    General::DataFile dataFile_;
    std::unique_ptr<orbisk::panels::LostRows> lostRows_;
};

} // namespace orbisk::panels
