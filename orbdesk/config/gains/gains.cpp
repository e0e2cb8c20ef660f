/*
 * Reads and writes the sensor's three system gains with single request packets on one port, and
 * checks each reply by header, length and checksum. A read sends the read command and a one-second
 * timer then reads the input; a write sends the command with the three field values and waits the
 * same way. begin and end bracket every exchange, setting and restoring the wait cursor, the
 * menus, the fields and the progress bar, and end reports the result. Write is enabled only after
 * a read has filled all three fields, and a bad reply asks whether to retry, which sends the same
 * request again.
 */
#include "orbdesk/config/gains/gains.h"

#include "common/shell/communication.h"
#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace orbdesk {

using orbisk::formMenuBar;

namespace {

// Each exchange waits one full timer period, 1000 ms, before its reply is checked.
constexpr int kTickMs = 1000;
constexpr int kReadReplyLength = orb_reply_length(ORB_CMD_READ_GAINS);
constexpr int kWriteReplyLength = orb_reply_length(ORB_CMD_SET_GAINS);
const QString kTitle = QStringLiteral("Orbisk");

void report(const orbisk::AppError& e, const char* source)
{
    General::SimpleErrorHandler(e, QLatin1String(source), Screen::ActiveFormCaption());
}

// Rounds to nearest and keeps the low 16 bits, so 65535.4 gives 65535 and 70000 would give 4464;
// the fields' range of 0 to 65535 keeps values inside one word.
unsigned wholeWord(double v)
{
    return unsigned(std::nearbyint(v)) & 0xFFFFu;
}

} // namespace

Gains::Gains(QWidget* parent) : QWidget(parent)
{
    using FormParts::named;
    setObjectName(QStringLiteral("Gains"));
    setWindowTitle(QStringLiteral("Read/Write Current System Gains"));

    fraGain = named(new QGroupBox(QStringLiteral("System Gains"), this), "fraGain");
    auto field = [this](const char* name) {
        auto* f = named(new CWNumEdit(fraGain), name);
        f->setRange(0, 65535);
        f->setIncrement(1);
        f->setValue(0);
        f->setMinimumWidth(90);
        return f;
    };
    NumEdit124 = field("NumEdit124");
    NumEdit126 = field("NumEdit126");
    NumEdit128 = field("NumEdit128");
    auto* grid = new QGridLayout(fraGain);
    const QList<std::tuple<const char*, const char*, CWNumEdit*>> rows = {
        {"Accelerometer Proportional Gain", "124", NumEdit124},
        {"Magnetometer Proportional Gain", "126", NumEdit126},
        {"Bias Tracking Gain", "128", NumEdit128}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(QLatin1String(std::get<0>(rows[i]))), i, 0);
        grid->addWidget(std::get<2>(rows[i]), i, 1);
        grid->addWidget(new QLabel(QLatin1String(std::get<1>(rows[i]))), i, 2);
    }
    FormParts::keepCellsTogether(grid, Qt::Horizontal);

    fraPB = named(new QGroupBox(QStringLiteral("Progress"), this), "fraPB");
    PBar = named(new QProgressBar(fraPB), "PBar");
    // A range of 0 to 1 makes the bar an on/off mark: 1 during an exchange, 0 when idle.
    PBar->setRange(0, 1);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    (new QVBoxLayout(fraPB))->addWidget(PBar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraGain);
    layout->addWidget(fraPB);

    MSComm1 = named(new MSComm(this), "MSComm1");
    // Both timers start off; each is enabled only after its request has been sent.
    TimerRead = named(new orbisk::Timer(this, kTickMs, false), "TimerRead");
    TimerWrite = named(new orbisk::Timer(this, kTickMs, false), "TimerWrite");
    connect(TimerRead, &orbisk::Timer::Elapsed, this, &Gains::TimerRead_Timer);
    connect(TimerWrite, &orbisk::Timer::Elapsed, this, &Gains::TimerWrite_Timer);

    QMenuBar* bar = formMenuBar(this);
    mnuFile = named(bar->addMenu(QStringLiteral("&File")), "mnuFile");
    mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    using FormParts::menuItem;
    mnuRead = menuItem(mnuFile, QStringLiteral("mnuRead"), QStringLiteral("Rea&d"), false, this, &Gains::mnuRead_Click);
    mnuWrite =
        menuItem(mnuFile, QStringLiteral("mnuWrite"), QStringLiteral("&Write"), false, this, &Gains::mnuWrite_Click);
    mnuFile->addSeparator();
    mnuReturn = menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                         &Gains::mnuReturn_Click);
    // Write stays off until a read succeeds; after that, end ties it to gainsRead_.
    mnuWrite->setEnabled(false);

    Form_Load();
}

Gains::~Gains() = default;

void Gains::Form_Load()
{
    mnuRead_Click();
}

void Gains::begin(const QString& caption)
{
    // busy_ makes sure the override cursor is pushed only once, so end or closeEvent restores it
    // exactly once.
    if (!busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
    mnuRead->setEnabled(false);
    mnuWrite->setEnabled(false);
    fraGain->setEnabled(false);
    PBar->setValue(1);
    fraPB->setTitle(caption);
}

void Gains::end(const QString& text)
{
    Communication::CloseCommPort(*MSComm1, this);
    if (busy_) QApplication::restoreOverrideCursor();
    busy_ = false;
    orbisk::MsgBox(text, orbisk::MsgBoxButtons::OKOnly, kTitle);
    mnuRead->setEnabled(true);
    // A cancelled read leaves gainsRead_ false, so Write stays disabled; a finished write leaves
    // it as it was.
    mnuWrite->setEnabled(gainsRead_);
    fraGain->setEnabled(true);
    PBar->setValue(0);
    fraPB->setTitle(QStringLiteral("Progress"));
}

Gains::Check Gains::checkReply(const QByteArray& r, unsigned command, int length, orbisk::Timer* timer)
{
    const QString tail = QStringLiteral(" Click Retry to attempt re-read or Cancel to skip over.");
    QString failure;
    // A silent sensor leaves nothing to read: the sensor is told it did not
    // answer, not that its reply had the wrong length.
    if (r.isEmpty()) {
        failure = QStringLiteral("The Orbisk did not answer!");
    } else if (quint8(r[0]) != command) {
        failure = QStringLiteral("Header is not 0x%1!").arg(command, 2, 16, QLatin1Char('0'));
    } else if (r.size() != length) {
        failure = QStringLiteral("Packet length is <> %1 bytes!").arg(length);
    } else {
        const auto* p = reinterpret_cast<const unsigned char*>(r.constData());
        // A good reply leaves the caller's timer running, and the caller disables it.
        if (orb_checksum_ok(p, size_t(length))) return Check::Good;
        failure = QStringLiteral("Checksum failed!");
    }
    // No tick runs under the question: the next one comes 1000 ms after Retry.
    timer->setEnabled(false);
    const orbisk::MsgBoxResult answer = orbisk::MsgBox(failure + tail, orbisk::MsgBoxButtons::RetryCancel, kTitle);
    if (answer == orbisk::MsgBoxResult::Retry) {
        timer->setEnabled(true);
        return Check::Retry;
    }
    // On Cancel the timer stays disabled.
    return Check::Cancel;
}

// ---- Read ----

void Gains::mnuRead_Click()
{
    try {
        begin(QStringLiteral("Reading"));
        gainsRead_ = false;
        // The fields are zeroed and gainsRead_ is cleared first, so a failed or cancelled read
        // leaves zeros that Write cannot send.
        for (CWNumEdit* f : {NumEdit124, NumEdit126, NumEdit128}) f->setValue(0);
        Communication::OpenCommPort(*MSComm1, this);
        // The input is read once before sending and the result dropped, so the first tick sees
        // only bytes that arrived after this request.
        MSComm1->Input();
        MSComm1->Output(QByteArray(1, char(ORB_CMD_READ_GAINS)));
        TimerRead->setEnabled(true);
    } catch (const orbisk::AppError& e) {
        report(e, "mnuRead_Click");
    }
}

void Gains::TimerRead_Timer()
{
    try {
        const QByteArray r = MSComm1->Input();
        const Check check = checkReply(r, ORB_CMD_READ_GAINS, kReadReplyLength, TimerRead);
        // On Retry the request is sent again, and the re-enabled timer checks the new reply 1000
        // ms later.
        if (check == Check::Retry) {
            MSComm1->Output(QByteArray(1, char(ORB_CMD_READ_GAINS)));
            return;
        }
        TimerRead->setEnabled(false);
        if (check == Check::Cancel) {
            end(QStringLiteral("Read process was cancelled!"));
            return;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(r.constData());
        CWNumEdit* fields[3] = {NumEdit124, NumEdit126, NumEdit128};
        for (int i = 0; i < 3; ++i) {
            // The three words follow the header byte at offsets 1, 3 and 5, and are also kept in
            // Gain.
            Gain[i] = orb_word(p + 1 + 2 * i);
            fields[i]->setValue(Gain[i]);
        }
        gainsRead_ = true;
        end(QStringLiteral("Read process has completed!"));
    } catch (const orbisk::AppError& e) {
        report(e, "TimerRead_Timer");
    }
}

// ---- Write ----

QByteArray Gains::SetGainsRequest(double gain1, double gain2, double gain3)
{
    // Bytes not listed start at zero; byte 0 is the command, and the three words fill bytes 1 to
    // 6.
    unsigned char b[ORB_REQ_SET_GAINS] = {ORB_CMD_SET_GAINS};
    orb_put_word(b + 1, wholeWord(gain1));
    orb_put_word(b + 3, wholeWord(gain2));
    orb_put_word(b + 5, wholeWord(gain3));
    return QByteArray(reinterpret_cast<const char*>(b), ORB_REQ_SET_GAINS);
}

void Gains::sendSetGains()
{
    MSComm1->Output(SetGainsRequest(NumEdit124->Value(), NumEdit126->Value(), NumEdit128->Value()));
}

void Gains::mnuWrite_Click()
{
    // A write is refused until a read has filled the fields, as the disabled menu item already
    // shows.
    if (!gainsRead_) return;
    try {
        begin(QStringLiteral("Writing"));
        Communication::OpenCommPort(*MSComm1, this);
        sendSetGains();
        TimerWrite->setEnabled(true);
    } catch (const orbisk::AppError& e) {
        report(e, "mnuWrite_Click");
    }
}

void Gains::TimerWrite_Timer()
{
    try {
        const Check check = checkReply(MSComm1->Input(), ORB_CMD_SET_GAINS, kWriteReplyLength, TimerWrite);
        if (check == Check::Retry) {
            sendSetGains();
            return;
        }
        TimerWrite->setEnabled(false);
        // Only a Good reply reports completion; gainsRead_ stays true, so another write can
        // follow.
        end(check == Check::Good ? QStringLiteral("Write process has completed!")
                                 : QStringLiteral("Write process was cancelled!"));
    } catch (const orbisk::AppError& e) {
        report(e, "TimerWrite_Timer");
    }
}

void Gains::mnuReturn_Click()
{
    // closeEvent does the clean-up, so closing from the frame and closing through Return take the
    // same path.
    close();
}

void Gains::closeEvent(QCloseEvent* event)
{
    // The timers stop first, so no tick reads a port that is being closed.
    TimerRead->setEnabled(false);
    TimerWrite->setEnabled(false);
    // A window closed during an exchange leaves no busy pointer behind.
    if (busy_) QApplication::restoreOverrideCursor();
    busy_ = false;
    Communication::CloseQuietly({MSComm1});
    QWidget::closeEvent(event);
}

} // namespace orbdesk
