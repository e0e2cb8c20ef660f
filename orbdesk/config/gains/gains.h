#pragma once

#include <QWidget>

class CWNumEdit;
class MSComm;
class QAction;
class QGroupBox;
class QMenu;
class QProgressBar;

namespace orbisk {
class Timer;
}

namespace orbdesk {

// "Read/Write Current System Gains": reads the sensor's three current gains
// with 0x25 when the window is created (never on activation) and sets them
// with 0x24. A 1000 ms timer checks the reply of each exchange; a bad or
// missing reply offers Retry or Cancel.
//
// Write stays disabled until a read has succeeded, so fields that were never
// read (or were zeroed by a read that was cancelled) are never sent. A
// cancelled exchange says so instead of "completed".
class Gains : public QWidget {
    Q_OBJECT
public:
    explicit Gains(QWidget* parent = nullptr);
    ~Gains() override;

    QGroupBox* fraGain;      // "System Gains"
    CWNumEdit* NumEdit124;   // accelerometer proportional gain
    CWNumEdit* NumEdit126;   // magnetometer proportional gain
    CWNumEdit* NumEdit128;   // bias-tracking gain
    QGroupBox* fraPB;        // "Progress", "Reading", "Writing"
    QProgressBar* PBar;      // 0..1
    MSComm* MSComm1;
    orbisk::Timer* TimerRead;
    orbisk::Timer* TimerWrite;

    QMenu* mnuFile;
    QAction* mnuRead;
    QAction* mnuWrite;
    QAction* mnuReturn;

    // The gains of the last read reply decoded.
    double Gain[3] = {};

    void Form_Load();
    void mnuRead_Click();
    void TimerRead_Timer();
    void mnuWrite_Click();
    void TimerWrite_Timer();
    void mnuReturn_Click();

    // The 7-byte set request for three gains.
    static QByteArray SetGainsRequest(double gain1, double gain2, double gain3);

    // Whether the gains shown came from a good read.
    bool gainsRead() const { return gainsRead_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Check { Good, Retry, Cancel };
    // Checks a reply (header, length, checksum) and asks Retry/Cancel on a
    // failure.
    Check checkReply(const QByteArray& reply, unsigned command, int length, orbisk::Timer* timer);
    void begin(const QString& caption);
    void end(const QString& text);
    void sendSetGains();

    bool gainsRead_ = false;
    bool busy_ = false;   // an exchange holds the busy pointer
};

} // namespace orbdesk
