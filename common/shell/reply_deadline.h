#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

class MSComm;
class QWidget;

namespace orbisk {
class Timer;

// How long a window's one-off exchange (a command, or a block of EEPROM
// writes read back on the receive threshold) waits for its reply. A sensor
// that never answers raises no receive event: without a deadline the
// exchange would wait for ever with its item checked. orbnet's EEPROM read
// arms it too, while its node has sent nothing since its last answer.
//
// The time is read from the program's clock (orbisk::clock()), so tests can
// move it instead of waiting.
class ReplyDeadline : public QObject {
    Q_OBJECT
public:
    static constexpr int kWaitMs = 2000;

    explicit ReplyDeadline(QWidget* window);

    // After the exchange's last request went out on `port`. When the wait
    // passes first: a reply cut short is handed to `judge`, as the receive
    // event would have done; with nothing at all the port is closed and
    // `silent` runs, which restores the window and tells the user.
    void arm(MSComm& port, std::function<void()> judge, std::function<void()> silent);
    // The reply came, or the exchange was given up.
    void disarm();
    bool armed() const { return port_ != nullptr; }

    // The text that tells the user the sensor did not answer `what` (the
    // exchange's name, such as "Set Calc Cycle"); a node address above 0
    // names the network node that did not.
    static QString NoAnswerMessage(const QString& what, int node = 0);

private:
    void check();

    QWidget* window_;
    orbisk::Timer* poll_;
    MSComm* port_ = nullptr;
    std::function<void()> judge_;
    std::function<void()> silent_;
    qint64 armedAt_ = 0;
};

} // namespace orbisk
