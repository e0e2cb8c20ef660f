#pragma once

#include "common/polling/polling_loop.h"
#include "orbnet/nodes/network_state.h"

#include <memory>

#include <QWidget>

class CWButton;
class CWSlide;
class MSComm;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QRadioButton;

namespace orbisk {
class Timer;
}

namespace orbnet {
class NodeMarks;
class NodeRing;

// "Get Temperature" of orbnet, opened modeless from Tools. While Sample is
// checked it asks every node of ActiveNodes in turn for its temperature
// (0x70 + address, a 7-byte reply) and shows each node's Celsius value on
// the slide of its address. One request is outstanding at a time; a bad
// reply asks the same node again; a one-second watchdog restarts from the
// first node when replies stop.
//
// The node marks, the light and the slides are drawn at most once per
// display interval, as the last reply left them; a checksum failure puts the
// light out at once, and a stop resets all of them at once.
//
// The window keeps its own polling position, as every polling window does,
// so it never moves another window's polling, and it has no saving: Return
// closes it and leaves every view's saving alone. A start whose port does not
// open is reported once per outage; the watchdog keeps retrying it.
class NetworkGetTemperature : public QWidget, private orbisk::polling::Host {
    Q_OBJECT
public:
    explicit NetworkGetTemperature(QWidget* parent = nullptr);
    ~NetworkGetTemperature() override;

    // --- Controls (elements 1..15 by node address) ---
    QGroupBox* fraUnits;                          // "Addresses"
    orbnet::ByAddressArray<QCheckBox*> Check1{};          // caption green for the node that answered last
    orbnet::ByAddressArray<QRadioButton*> Option1{};
    QGroupBox* fraTemp;                           // "Temperature Centigrade"
    orbnet::ByAddressArray<CWSlide*> SlideDegreesC{};     // -50..100
    QGroupBox* fraCS;                             // "CheckSum"
    CWButton* LED;
    QLabel* lblWarning;                           // "Comm failure: attempting re-sample"
    MSComm* MSComm1;
    orbisk::Timer* TimerSampling;                 // 1000 ms watchdog
    QMenu* mnuFile;
    QAction* mnuSample;
    QAction* mnuSep;
    QAction* mnuReturn;

    // The position in ActiveNodes of the node asked now (1..k); 0 before
    // the first start.
    int pollIndex() const;
    // The sampling loop: its own last-reply time, its display's pace.
    orbisk::polling::Loop& loop() const { return *loop_; }

    // The caption colour of an address's check box.
    QColor nodeColour(int address) const;

    void Form_Load();
    // A new ActiveNodes (OK of Connect): the boxes follow it, and sampling
    // starts again from the first new node.
    void refreshNodes();
    void mnuSample_Click();
    void MSComm1_OnComm();
    // The reply's bytes into `out` (the temperature in Celsius); true when
    // the checksum matches.
    static bool DecodeTemperatureReply(const QByteArray& bytes, orbisk::replies::Reply& out);
    void TimerSampling_Timer();
    void ClearTemperatures();
    void ResetNodeColours();
    void mnuReturn_Click();

protected:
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

    std::unique_ptr<orbnet::NodeRing> ring_;
    std::unique_ptr<orbnet::NodeMarks> marks_;
    orbisk::polling::Loop* loop_ = nullptr;
    orbnet::ByAddressArray<double> shownDegrees_{};   // by address, drawn at the display's pace
};

class NetworkMain;
// Makes Tools > Get Temperature show the window.
void registerNetworkTemperatureWindow(NetworkMain& main);

} // namespace orbnet
