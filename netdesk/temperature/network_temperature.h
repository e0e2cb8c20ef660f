#pragma once

#include <QWidget>
#include <array>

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

// "Get Temperature" of orbnet, opened modeless from Tools. While Sample is
// checked it asks every node of ActiveNodes in turn for its temperature
// (0x70 + address, a 7-byte reply) and shows each node's Celsius value on
// the slide of its address. One request is outstanding at a time; a bad
// reply asks the same node again; a one-second watchdog restarts from the
// first node when replies stop.
//
// The window keeps its own polling position (not the views' PollIndex), so
// it never moves another window's polling, and it has no saving: Return
// closes it and leaves every view's saving alone. A start whose port does not
// open is reported once per outage; the watchdog keeps retrying it.
class NetworkGetTemperature : public QWidget {
    Q_OBJECT
public:
    explicit NetworkGetTemperature(QWidget* parent = nullptr);
    ~NetworkGetTemperature() override;

    // --- Controls (elements 1..15 by node address) ---
    QGroupBox* fraUnits;                          // "Addresses"
    std::array<QCheckBox*, 16> Check1{};          // caption green for the node that answered last
    std::array<QRadioButton*, 16> Option1{};
    QGroupBox* fraTemp;                           // "Temperature Centigrade"
    std::array<CWSlide*, 16> SlideDegreesC{};     // -50..100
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
    int PollIndex = 0;
    // The temperature word of the last reply, its Celsius value once
    // converted.
    double TemperatureValue = 0;

    // The caption colour of an address's check box.
    QColor nodeColour(int address) const;

    void Form_Load();
    // A new ActiveNodes (OK of Connect): the boxes follow it, and sampling
    // starts again from the first new node.
    void refreshNodes();
    void mnuSample_Click();
    void MSComm1_OnComm();
    // Splits ReplyBytes into the reply frame; true when the checksum matches.
    bool DecodeTemperatureReply();
    void TimerSampling_Timer();
    void ClearTemperatures();
    void ResetNodeColours();
    void mnuReturn_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void start();
    void stop();
    void ask();
    int polledAddress() const;
    void setNodeColour(int address, const QColor& colour);

    bool outage_ = false;   // a failure was reported and no reply came since
};

class NetworkMain;
// Makes Tools > Get Temperature show the window.
void registerNetworkTemperatureWindow(NetworkMain& main);
