#include "platform/qt/mscomm.h"

#include "platform/qt/app_error.h"
#include "platform/qt/handler_run.h"
#include "platform/core/portname.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <sched.h>
#include <QStringList>
#include <cerrno>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using orbisk::AppError;
namespace EN = orbisk::ErrorNumber;

namespace {

AppError portNotOpen()
{
    return AppError(EN::PortNotOpen, QStringLiteral("Operation valid only when the port is open"));
}

AppError invalidValue()
{
    return AppError(EN::InvalidPropertyValue, QStringLiteral("Invalid property value"));
}

} // namespace

MSComm::MSComm(QObject* parent) : QObject(parent), port_(new QSerialPort)
{
    connect(port_, &QSerialPort::readyRead, this, &MSComm::onReadyRead);
}

MSComm::~MSComm()
{
    close();
    // Gone from inside its own handler: the serial port is still in the
    // middle of the read that raised the event and goes when that has ended.
    if (dispatching_ > 0) {
        port_->disconnect(this);
        port_->deleteLater();
    } else {
        delete port_;
    }
}

void MSComm::setCommPort(int port)
{
    if (PortOpen()) throw AppError(EN::PortAlreadyOpen, QStringLiteral("Port already open"));
    if (port < 1 || port > 255) throw AppError(EN::InvalidPortNumber, QStringLiteral("Invalid port number"));
    commPort_ = port;
}

bool MSComm::parseSettings(const QString& text, LineSettings* out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return false;
    LineSettings ls;

    bool ok = false;
    static const qint32 rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                   19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};
    const qint32 baud = parts[0].trimmed().toInt(&ok);
    if (!ok || std::find(std::begin(rates), std::end(rates), baud) == std::end(rates)) return false;
    ls.baud = baud;

    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n")) ls.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("o")) ls.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("e")) ls.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("m")) ls.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s")) ls.parity = QSerialPort::SpaceParity;
    else return false;

    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8) return false;
    ls.dataBits = QSerialPort::DataBits(data);

    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1")) ls.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5")) ls.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2")) ls.stopBits = QSerialPort::TwoStop;
    else return false;

    if (out) *out = ls;
    return true;
}

void MSComm::setSettings(const QString& settings)
{
    if (!PortOpen()) {
        settings_ = settings;
        return;
    }
    LineSettings ls;
    if (!parseSettings(settings, &ls)) throw invalidValue();
    // Bytes already sent leave with the old setting (the network's mark and
    // space parity bytes depend on it).
    ::tcdrain(int(port_->handle()));
    applySettings(ls);
    settings_ = settings;
}

void MSComm::applySettings(const LineSettings& ls)
{
    // A pty keeps the mark and odd bits of a parity, not its enable bit, and
    // tcsetattr then refuses the same parity again ("Invalid argument"): a
    // line left in mark or space parity (by another program, or by this one
    // a moment ago) could not be set at all. Start from none; QSerialPort's
    // close puts back what it found at the open.
    termios line;
    const int fd = int(port_->handle());
    if (::tcgetattr(fd, &line) == 0 && (line.c_cflag & (PARENB | PARODD | CMSPAR))) {
        line.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
        ::tcsetattr(fd, TCSANOW, &line);
    }
    const bool ok = port_->setBaudRate(ls.baud) && port_->setDataBits(ls.dataBits) &&
                    port_->setParity(ls.parity) && port_->setStopBits(ls.stopBits) &&
                    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok)
        throw AppError(EN::CommStateFailed,
                       QStringLiteral("Could not set comm state, there may be one or more invalid "
                                      "communication parameters"));
}

void MSComm::setPortOpen(bool open)
{
    if (open) {
        this->open();
    } else {
        close();
    }
}

void MSComm::open()
{
    if (PortOpen()) throw AppError(EN::PortAlreadyOpen, QStringLiteral("Port already open"));
    LineSettings ls;
    if (!parseSettings(settings_, &ls)) throw invalidValue();

    const std::string path = orbisk::portPath(commPort_);
    if (path.empty()) throw AppError(EN::InvalidPortNumber, QStringLiteral("Invalid port number"));
    // An absolute path: QSerialPort takes a bare name for a /dev entry.
    port_->setPortName(QString::fromStdString(path));
    // QSerialPort sets the parity of its last open again while opening, where
    // applySettings cannot clear the line first, and a line that shows that
    // parity already refuses it (see applySettings): open as a fresh port does.
    port_->setParity(QSerialPort::NoParity);
    if (!port_->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError err = port_->error();
        port_->clearError();
        if (err == QSerialPort::DeviceNotFoundError)
            throw AppError(EN::InvalidPortNumber, QStringLiteral("Invalid port number"));
        if (err == QSerialPort::PermissionError || err == QSerialPort::OpenError)
            throw AppError(EN::PortAlreadyOpen, QStringLiteral("Port already open"));
        throw AppError(EN::InvalidPortNumber, QStringLiteral("Invalid port number"));
    }
    // QSerialPort's own lock is per name and root passes TIOCEXCL; the lock
    // on the open device holds across names and processes.
    const int fd = int(port_->handle());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        port_->close();
        throw AppError(EN::PortAlreadyOpen, QStringLiteral("Port already open"));
    }
    try {
        applySettings(ls);
    } catch (...) {
        port_->close();
        throw;
    }
    // What waited before the open belongs to nobody.
    port_->clear(QSerialPort::Input);
    port_->clearError();
    termios tio;
    if (::tcgetattr(fd, &tio) == 0) {
        restVmin_ = tio.c_cc[VMIN];
        restVtime_ = tio.c_cc[VTIME];
    }
    wakeCount_ = 0;
}

void MSComm::close()
{
    if (!port_->isOpen()) return;
    // QSerialPort puts back the line settings it found at the open, at once:
    // the bytes sent last must have left first.
    ::tcdrain(int(port_->handle()));
    port_->close();
    port_->clearError();
    wakeCount_ = 0;
    takenIn_ = false;
}

void MSComm::requireOpen() const
{
    if (!port_->isOpen()) throw portNotOpen();
}

void MSComm::setInputLen(int n)
{
    if (n < 0) throw invalidValue();
    inputLen_ = n;
}

void MSComm::setRThreshold(int n)
{
    if (n < 0) throw invalidValue();
    rThreshold_ = n;
    armWakeUp(false);
}

// Wake-ups and VMIN. QSerialPort's read notifier reads whenever poll() calls
// the port readable, which with VMIN m > 0 and VTIME 0 is when m bytes wait.
// A notification can go stale: the event loop has polled, then a handler
// dispatched before the notifier takes the bytes (Input, InBufferCount, the
// read inside Output's wait). A stale read under VMIN > 0 fails with EAGAIN,
// which QSerialPort takes for a lost device and stops reading for good; under
// the port's own setting (VMIN 0) it reads nothing, harmlessly. Hence: every
// read outside the notifier drops VMIN to the port's own setting, and a raise
// from there happens only inside the notifier's own read, when nothing stale
// can be pending. Between raised values any change is safe.
void MSComm::armWakeUp(bool fromNotifier)
{
    if (!port_->isOpen()) return;
    if (rThreshold_ <= 0) {
        setWakeCount(0);
        return;
    }
    if (wakeCount_ == 0 && !fromNotifier) return;
    // While an event waits, its handler's read sets the count anew. Once n
    // bytes wait, the next byte counts again (a handler that left them hears
    // of more).
    const qint64 missing = eventQueued_ ? rThreshold_ : rThreshold_ - port_->bytesAvailable();
    setWakeCount(int(std::clamp<qint64>(missing, 1, 255)));
}

void MSComm::setWakeCount(int count)
{
    if (count == wakeCount_ || !port_->isOpen()) return;
    const int fd = int(port_->handle());
    termios tio;
    if (::tcgetattr(fd, &tio) != 0) return;
    tio.c_cc[VMIN] = count > 0 ? cc_t(count) : restVmin_;
    tio.c_cc[VTIME] = count > 0 ? 0 : restVtime_;
    if (::tcsetattr(fd, TCSANOW, &tio) == 0) wakeCount_ = count;
}

void MSComm::pull()
{
    // Inside the event raised by the port's own read nothing can wait in the
    // system that this read would find: the first one needs no look.
    if (fresh_) {
        fresh_ = false;
        return;
    }
    // readAll/bytesAvailable see only what the event loop has read; take in
    // what waits in the system now. The readyRead this emits must not raise
    // an event of its own.
    const int fd = int(port_->handle());
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) return;
    // A read outside the notifier (see armWakeUp); under a raised VMIN poll()
    // would not even report fewer bytes.
    setWakeCount(0);
    // Counted here, not in onReadyRead: inside the port's own readyRead (a
    // handler raised from it) these reads emit none.
    const qint64 had = port_->bytesAvailable();
    pulling_ = true;
    for (int round = 0; round < 64; ++round) {
        if (!port_->waitForReadyRead(0)) break;
        if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) break;
    }
    pulling_ = false;
    takenIn_ = takenIn_ || port_->bytesAvailable() > had;
}

// Bytes a read outside the notifier took in have arrived as surely as those
// the notifier reads: when they leave the threshold reached, their receive
// event comes all the same, queued. Inside a handler of this control the
// check after the handler raises it.
void MSComm::raiseForTakenIn()
{
    if (!takenIn_ || dispatching_ > 0) return;
    takenIn_ = false;
    if (rThreshold_ > 0 && port_->bytesAvailable() >= rThreshold_) raiseWaiting();
}

bool MSComm::thresholdWaiting() const
{
    if (!port_->isOpen() || rThreshold_ <= 0) return false;
    if (port_->bytesAvailable() >= rThreshold_) return true;
    int waiting = 0;
    if (::ioctl(int(port_->handle()), FIONREAD, &waiting) != 0) return false;
    return port_->bytesAvailable() + waiting >= rThreshold_;
}

int MSComm::InBufferCount()
{
    requireOpen();
    pull();
    leftByReads_ = port_->bytesAvailable();
    raiseForTakenIn();
    return int(leftByReads_);
}

void MSComm::setInBufferCount(int n)
{
    requireOpen();
    if (n != 0) throw invalidValue();
    pull();
    // The flush takes bytes outside the notifier too.
    setWakeCount(0);
    port_->clear(QSerialPort::Input);
    leftByReads_ = 0;
    // What the pull took in is gone with the rest.
    takenIn_ = false;
}

QByteArray MSComm::Input()
{
    requireOpen();
    pull();
    // Not readAll(): on a serial port it sizes its array to the port's 32 KB
    // read chunk first, then shrinks it: a large allocation and copy for
    // every reply of a few bytes.
    const QByteArray bytes = port_->read(inputLen_ > 0 ? inputLen_ : port_->bytesAvailable());
    leftByReads_ = port_->bytesAvailable();
    armWakeUp(false);
    raiseForTakenIn();
    return bytes;
}

bool MSComm::waitForInput(int msecs)
{
    requireOpen();
    if (port_->bytesAvailable() > 0) return true;
    // A read outside the notifier (see armWakeUp).
    setWakeCount(0);
    pulling_ = true;
    port_->waitForReadyRead(msecs);
    pulling_ = false;
    takenIn_ = takenIn_ || port_->bytesAvailable() > 0;
    raiseForTakenIn();
    return port_->bytesAvailable() > 0;
}

void MSComm::Output(const QByteArray& bytes)
{
    requireOpen();
    // What comes after a send is new: a read must look for it.
    fresh_ = false;
    if (bytes.isEmpty()) return;
    // Straight to the line when nothing waits before it: QSerialPort's own
    // write arms its write notifier and disarms it after, and each of those
    // wakes the event loop once more per request.
    qint64 sent = 0;
    if (port_->bytesToWrite() == 0) {
        const ssize_t n = ::write(int(port_->handle()), bytes.constData(), size_t(bytes.size()));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw AppError(EN::CommWriteFailed, QStringLiteral("Error writing comm device"));
        sent = std::max<qint64>(n, 0);
        if (sent == bytes.size()) {
            // On a pseudo-terminal the bytes cross to the other side in a
            // kernel worker woken on this CPU, which waits while this thread
            // goes on (decoding, drawing): give it the CPU now, so the request
            // reaches the sensor at once. Costs nothing when nothing waits.
            ::sched_yield();
            return;
        }
    }
    const QByteArray rest = bytes.mid(int(sent));
    if (port_->write(rest) != rest.size())
        throw AppError(EN::CommWriteFailed, QStringLiteral("Error writing comm device"));
    // write() only queues until the event loop runs; send now.
    port_->flush();
    // The wait also reads what arrives meanwhile (see onReadyRead).
    inOutput_ = true;
    for (int round = 0; round < 50 && port_->bytesToWrite() > 0; ++round)
        port_->waitForBytesWritten(100);
    inOutput_ = false;
    if (port_->bytesToWrite() > 0)
        throw AppError(EN::CommWriteFailed, QStringLiteral("Error writing comm device"));
}

void MSComm::onReadyRead()
{
    if (pulling_) return;
    // Output's wait read outside the notifier.
    if (inOutput_) setWakeCount(0);
    const bool due = rThreshold_ > 0 && port_->bytesAvailable() >= rThreshold_;
    if (due && !eventQueued_) {
        if (inOutput_ || dispatching_ > 0) {
            // Never from inside Output or a handler of this control: from the
            // event loop, once they have ended.
            raiseWaiting();
        } else {
            // The port's own read, from the event loop: the handler runs now,
            // not one more round of the loop later (the next request leaves
            // that much sooner).
            const QPointer<MSComm> alive(this);
            fresh_ = true;
            raiseOnComm();
            if (!alive) return;
            fresh_ = false;
        }
    }
    if (!inOutput_) armWakeUp(true);
}

void MSComm::raiseWaiting()
{
    if (eventQueued_ || !port_->isOpen()) return;
    eventQueued_ = true;
    QMetaObject::invokeMethod(this, &MSComm::dispatchOnComm, Qt::QueuedConnection);
}

void MSComm::dispatchOnComm()
{
    eventQueued_ = false;
    raiseOnComm();
}

void MSComm::raiseOnComm()
{
    if (!port_->isOpen()) return;
    const QPointer<MSComm> alive(this);
    if (rThreshold_ > 0 && port_->bytesAvailable() >= rThreshold_) {
        orbisk::HandlerRun run(this, "OnComm");
        if (!run.skip()) {
            commEvent_ = comEvReceive;
            ++dispatching_;
            leftByReads_ = port_->bytesAvailable();
            emit OnComm();
            if (!alive) return;
            --dispatching_;
            // Bytes taken in while the handler waited in a box, or by the
            // handler's own reads, raised nothing: inside its own read the
            // port tells of no more. (What came under an error box is passed
            // over, as the guard passes over its events.)
            const bool takenIn = std::exchange(takenIn_, false) || port_->bytesAvailable() > leftByReads_;
            if (!run.waitedInErrorBox() && port_->isOpen() && takenIn && port_->bytesAvailable() >= rThreshold_)
                raiseWaiting();
        }
    }
    // The count the waiting event left; also after a handler that took
    // nothing (or a skipped one): the next byte must count again.
    if (alive) armWakeUp(false);
}
