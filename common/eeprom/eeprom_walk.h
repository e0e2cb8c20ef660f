#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class MSComm;
class QWidget;

namespace orbisk {
class AppError;
class Timer;

// A walk over EEPROM words, one word per timer tick, as the configuration
// windows use it: the EEPROM map (read and write), the analog-output window
// (both), the calculation-cycle and vertical-gyro windows (read). orbnet's
// map brings a walk of its own (EEPROMWalk with the network's requests).
//
// Running a walk: the caller disables its own exchange menus and group boxes,
// then calls startRead or startWrite. The walk sets the hourglass pointer,
// opens the port, and from then on handles one word per tick. At the end it
// stops its timer, closes the port, restores the pointer and calls `ended`,
// in which the caller re-enables its controls and shows its messages.
// Only one walk of an object runs at a time; a start while one runs is
// refused (returns false, nothing called).
class EEPROMWordWalk : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Completed,   // every address handled (read: stored or skipped with Cancel)
        PortFailed,  // the port did not open; reported once by the port helper
        LineFailed,  // the port failed after it opened; reported once by the walk
        Silent,      // nothing came for the walk's silence limit (orbnet's read);
                     // the port closed, told once by the walk
    };

    struct ReadSteps {
        // A word that passed the checks: the unsigned word (0..65535) read
        // at byteAddress. A throw (orbisk::AppError) is logged and ends the
        // tick only.
        std::function<void(int byteAddress, unsigned word)> store;
        // After an address that is not the last: the address just handled.
        std::function<void(int byteAddress)> progress;
        std::function<void(Outcome)> ended;
    };

    struct WriteSteps {
        // The value to write at byteAddress: a word, or a signed field's
        // value -32768..-1; rounded half to even before it is sent.
        std::function<double(int byteAddress)> value;
        // After the packet for byteAddress left.
        std::function<void(int byteAddress)> sent;
        // Once the walk knows whether the word at byteAddress was written:
        // orbdesk's walk when the sensor's reply echoes the word, orbnet's
        // (which reads no reply) when the packet went out.
        std::function<void(int byteAddress, bool written)> done;
        // Instead of `done`, for a packet that left but whose echo could not
        // be read, the port having failed: whether the sensor took the word
        // is not known.
        std::function<void(int byteAddress)> unconfirmed;
        // After a packet that is not the last: the address just written.
        std::function<void(int byteAddress)> progress;
        std::function<void(Outcome)> ended;
    };

    using QObject::QObject;

    virtual bool startRead(const QVector<int>& byteAddresses, ReadSteps steps) = 0;
    virtual bool startWrite(const QVector<int>& byteAddresses, WriteSteps steps) = 0;
    // Ends a running walk where it is, without its end step: the timer stops,
    // the port closes, the pointer comes back. A write packet whose echo is
    // awaited is waited for first, no longer than its reply time, and handed
    // to `done` (or `unconfirmed`), so a stopped write counts it truly. A
    // window that closes calls it.
    virtual void stop() = 0;
    virtual bool running() const = 0;

    // What a window says after a write walk that did not write every word,
    // and after a write walk the user stopped; `unconfirmed` words were sent
    // but their echo was lost with the line.
    static QString NotWrittenMessage(int notWritten, int total, int unconfirmed = 0);
    static QString StoppedMessage(int written, int total, int unconfirmed = 0);
};

// orbdesk's walk: the checked 0x28 read and the 0x29 write on one port
// control, a tick every 100 ms.
//
// Read tick: takes the reply; checks header, length, checksum (an empty
// reply gets a message of its own: the sensor did not answer in time); a
// failure asks Retry (the same request again) or Cancel (the word is skipped,
// the walk goes on). While that box is open the timer waits, and every
// request first drops what is waiting, so no reply lands on another word; the
// next tick comes a full interval after the answer. A good reply is stored,
// then the walk advances and sends the next request.
// Write tick: first takes the reply to the packet sent before (a word counts
// as written only when the reply is whole and echoes it), then sends the
// next packet; the port closes once the last reply is judged. A word that
// got no answer at all is judged once the next packet left: a line lost
// meanwhile may have taken its echo with it. An empty list
// ends on the first tick.
// Both wait a few ticks more for a reply that has not come whole while the
// sensor has been answering, so a late one on a busy computer is no failure.
//
// A port that fails once the walk runs (a send or read that throws: the
// adapter pulled, the line settings refused) ends the walk: the timer stops,
// the port closes, the failure goes to the error logger once with the source
// of the handler that started the walk, and `ended` gets LineFailed; a
// write packet whose echo was awaited then goes to `unconfirmed`. Any
// other failure of a tick (a store that throws) goes to the error logger
// with the tick's source and ends that tick only.
class EEPROMWalk : public EEPROMWordWalk {
    Q_OBJECT
public:
    struct Sources {
        QString read = QStringLiteral("TimerRead_Timer");
        QString write = QStringLiteral("TimerWrite_Timer");
        QString readStart = QStringLiteral("mnuRead_Click");
        QString writeStart = QStringLiteral("mnuWrite_Click");
    };

    // Retry/Cancel text of a read tick that found nothing at all.
    static const char kNoAnswerMessage[];
    // Whether a write reply is the whole echo of `word` written.
    static bool WriteEchoes(const QByteArray& reply, int word);

    // port: the window's own control; window: its owner (also the walk's
    // parent), whose objectName the port helpers report.
    EEPROMWalk(MSComm& port, QWidget* window);
    EEPROMWalk(MSComm& port, QWidget* window, Sources sources);
    ~EEPROMWalk() override;

    bool startRead(const QVector<int>& byteAddresses, ReadSteps steps) override;
    bool startWrite(const QVector<int>& byteAddresses, WriteSteps steps) override;
    void stop() override;
    bool running() const override { return kind_ != Kind::Idle; }

    // The walk's timer (100 ms), enabled while a walk runs and no box is open.
    orbisk::Timer* timer() const { return timer_; }
    // The address under work, or -1 when idle.
    int currentAddress() const;

    static constexpr int kIntervalMs = 100;
    // The most ticks a reply that has not come whole is waited for beyond
    // its first tick.
    static constexpr int kReplyWaitTicks = 4;
    static constexpr int kReplyBytes = 7;

public slots:
    void tick();

protected:
    enum class Kind { Idle, Read, Write };

    // The hooks a walk on another line replaces: how the port opens, a
    // request goes out, a tick reads or writes, and the line is let go.
    virtual void openPort();
    virtual void sendRead();
    virtual void readTick();
    virtual void writeTick();
    virtual void release();

    // Opens the port; false when the walk ended there (port failed) or the
    // walk is gone.
    bool begin(Kind kind, const QVector<int>& byteAddresses);
    // Moves on after an address; false when the walk ended.
    bool advance();
    void finish(Outcome outcome);
    // Ends the walk, then tells the user once (the walk is over before the
    // box opens, so no tick asks again underneath it) and runs the end step
    // with `outcome`.
    void endTold(Outcome outcome, const std::function<void(Kind)>& tell);
    // Ends the walk on a failure of the port, reported once.
    void lineFailed(const orbisk::AppError& error);
    // Sends the read request of the current address; false when the port
    // failed and the walk ended.
    bool request();
    // Takes what waits on the port; false when the port failed and the walk
    // ended.
    bool takeInput(QByteArray* input);
    // The reply awaited, once it is whole or no longer waited for; false
    // while it is waited for, or when the port failed and the walk ended.
    bool takeReply(QByteArray* reply);

    MSComm* port() const;
    QWidget* window() const;
    const Sources& sources() const { return sources_; }
    Kind kind() const { return kind_; }
    int address() const { return addresses_[position_]; }
    bool pastEnd() const { return position_ >= addresses_.size(); }
    const ReadSteps& readSteps() const { return read_; }
    const WriteSteps& writeSteps() const { return write_; }

private:
    // How long a write packet's echo is waited for from its send: as long as
    // the ticks wait for it.
    int replyTimeMs() const;
    // Takes the echo of the packet awaited, waiting for it no longer than its
    // reply time, and hands the word to `done` or `unconfirmed`.
    void settlePending();
    // Hands on the word that got no answer at all: not written, or, when the
    // line turned out lost, unconfirmed.
    void judgeUnheard(bool lineLost);

    QPointer<MSComm> port_;
    QPointer<QWidget> window_;
    Sources sources_;
    orbisk::Timer* timer_;
    Kind kind_ = Kind::Idle;
    QVector<int> addresses_;
    int position_ = 0;
    int pendingWord_ = -1;   // the word whose reply the next write tick takes
    qint64 sentAt_ = 0;      // clock counter when its packet left
    int unheard_ = -1;       // address of a word that got no answer at all,
                             // judged at the next send or the end
    QByteArray reply_;       // what came of the reply awaited so far
    int replyWaits_ = 0;     // ticks it has been waited for beyond the first
    bool answering_ = true;  // the last request got an answer of any kind
    bool cursorSet_ = false;
    ReadSteps read_;
    WriteSteps write_;
};

} // namespace orbisk
