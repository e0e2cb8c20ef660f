#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

// The serial-port control of a window. Each window owns its controls; all of
// them address the one physical port, and only one control at a time holds
// it: a second open fails (also one in another process, also by another
// name of the same device).
//
// Failures are thrown as orbisk::AppError with the control's error numbers
// (orbisk::ErrorNumber): Output, Input and InBufferCount on a closed port
// raise PortNotOpen (8018); an open of a missing port raises
// InvalidPortNumber (8002), of a held port PortAlreadyOpen (8005), with
// settings that name no valid line setting InvalidPropertyValue (380).
//
// Behaviour the windows rely on:
// - Output sends at once; the bytes are on the line when it returns, so a
//   busy wait after it sees the reply arrive.
// - Input and InBufferCount first take in what waits in the system, so a read
//   right after a busy wait (no event loop in between) finds the reply.
// - OnComm: with RThreshold n > 0, one receive event is raised from the event
//   loop when at least n bytes wait: at once from the port's own read there,
//   else queued (never from inside Input, Output or a handler of this
//   control). Bytes that Input, InBufferCount or waitForInput take in count
//   as arrived: a look at the count does not swallow their event. It is
//   raised again only after more bytes arrive. An event that is due while a
//   handler runs waits until that handler has ended; one that
//   finds the port closed or fewer than n bytes waiting (because a read took
//   them meanwhile) is dropped. It is a guarded handler run (HandlerRun,
//   name "OnComm"): skipped while an earlier one of this control waits in the
//   error logger's box.
// - Opening clears whatever waited in the input before.
// - With RThreshold n > 0 the line discipline holds the wake-up back until
//   the bytes still missing to n have arrived (termios VMIN, VTIME 0; at
//   most 255), so a reply that comes in pieces wakes the program once. Input
//   and InBufferCount still take in a shorter piece.
class MSComm : public QObject {
    Q_OBJECT
public:
    // CommEvent values.
    static constexpr int comEvSend = 1;
    static constexpr int comEvReceive = 2;

    explicit MSComm(QObject* parent = nullptr);
    ~MSComm() override;

    // The port number n (COMn, resolved by orbisk::portPath); 1 to 255, set
    // while the port is closed.
    int CommPort() const { return commPort_; }
    void setCommPort(int port);

    // "baud,parity,data bits,stop bits", such as "38400,n,8,1"; parity one of
    // n, o, e, m, s. Any text is taken while closed (an invalid one makes the
    // next open fail); set while open it takes effect at once, after the bytes
    // already sent have left, and an invalid one is refused.
    QString Settings() const { return settings_; }
    void setSettings(const QString& settings);

    // True opens the port, False closes it (closing a closed port does nothing).
    // Closing waits until the bytes already sent have left.
    bool PortOpen() const { return port_->isOpen(); }
    void setPortOpen(bool open);

    // Bytes one Input returns at most; 0 = everything waiting.
    int InputLen() const { return inputLen_; }
    void setInputLen(int n);

    // Bytes waiting that raise OnComm; 0 = no receive events.
    int RThreshold() const { return rThreshold_; }
    void setRThreshold(int n);

    // Kept for the windows that set it; parity errors are not reported here.
    QString ParityReplace() const { return parityReplace_; }
    void setParityReplace(const QString& text) { parityReplace_ = text; }

    // Bytes waiting in the input. Setting it to 0 discards them.
    int InBufferCount();
    void setInBufferCount(int n);

    // Takes the waiting bytes (at most InputLen) out of the input; empty when
    // nothing waits.
    QByteArray Input();

    // Sends the bytes at once; does not wait for a reply.
    void Output(const QByteArray& bytes);

    // Waits up to `msecs` for a byte to come in; runs no event. True when
    // bytes wait.
    bool waitForInput(int msecs);

    // Whether at least RThreshold bytes wait (taken in or still in the
    // system): a receive event is about to come. Reads nothing.
    bool thresholdWaiting() const;

    // What came while a handler of this control waited in an error box
    // raised no event. Raises it, from the event loop once the handler has
    // ended, for a caller whose box was no failure of the line.
    void raiseWaiting();

    // The kind of the last event (comEvReceive for a receive event).
    int CommEvent() const { return commEvent_; }

    // A parsed settings text; false when the text names no valid setting.
    struct LineSettings {
        qint32 baud = 0;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    };
    static bool parseSettings(const QString& text, LineSettings* out);

signals:
    void OnComm();

private:
    void open();
    void close();
    void requireOpen() const;
    void applySettings(const LineSettings& ls);
    void pull();
    void raiseForTakenIn();
    void onReadyRead();
    void dispatchOnComm();
    void raiseOnComm();
    void armWakeUp(bool fromNotifier);
    void setWakeCount(int count);

    QSerialPort* port_;
    int commPort_ = 1;
    QString settings_ = QStringLiteral("9600,n,8,1");
    int inputLen_ = 0;
    int rThreshold_ = 0;
    QString parityReplace_ = QStringLiteral("?");
    int commEvent_ = 0;
    bool pulling_ = false;
    bool takenIn_ = false;  // a read outside the notifier took bytes in
    bool inOutput_ = false;
    bool eventQueued_ = false;
    int dispatching_ = 0;   // handlers of OnComm running now
    qint64 leftByReads_ = 0;   // taken in and left after the last read
    bool fresh_ = false;    // the port's read just took in all that waited
    // VMIN now on the port; 0 = the port's own setting (restVmin_, restVtime_).
    int wakeCount_ = 0;
    unsigned char restVmin_ = 0;
    unsigned char restVtime_ = 0;
};
