/*
 * Sets the sensor's streaming mode. The dialog lists twelve continuous modes and Polled as radio
 * buttons. OK writes the chosen mode's code to the continuous-mode EEPROM address over the
 * dialog's own port, waits for the sensor's write reply and reports the outcome in a message box.
 * One option table drives how the buttons are created, where they are laid out and which code each
 * one writes. The port is opened and closed within a single write.
 */
#include "orbdesk/shell/dialogs/set_mode.h"

#include "platform/qt/app_error.h"
#include "common/shell/communication.h"
#include "common/eeprom/eeprom_commands.h"
#include "common/shell/form_parts.h"
#include "common/shell/general.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "platform/qt/seam.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

namespace orbdesk {


namespace {

// The sensor's write reply: seven bytes, a few milliseconds on the line. A
// slow or busy link may take longer; past this the write counts as failed.
constexpr int kWriteReplyLength = orb_reply_length(ORB_CMD_EEPROM_WRITE);
// At most 100 polls of 5 ms each, plus whatever each wait overruns.
constexpr int kReplyWaitMs = 500;
constexpr int kReplyPollMs = 5;

// The options in the order they are examined: the control, its caption (also
// the mode's name in the result message) and the mode code written.
struct OptionEntry {
    QRadioButton* SetMode::*control;
    const char* name;
    const char* caption;
    unsigned char code;
};

// Order matters: it fixes the grid rows and decides which button wins in cmdOK_Click if more than
// one reports checked. Polled, code 0x00, is the last entry.
const OptionEntry kOptions[] = {
    {&SetMode::optRSB, "optRSB", "Raw Sensor Bits", ORB_CMD_RAW_BITS},
    {&SetMode::optGSV, "optGSV", "Gyro-Stabilized Vectors", ORB_CMD_STAB_VECTORS},
    {&SetMode::optIV, "optIV", "Instantaneous Vectors", ORB_CMD_INST_VECTORS},
    {&SetMode::optGSQ, "optGSQ", "Gyro-Stabilized Quaternions", ORB_CMD_STAB_QUATERNION},
    {&SetMode::optIQ, "optIQ", "Instantaneous Quaternions", ORB_CMD_INST_QUATERNION},
    {&SetMode::optGSM, "optGSM", "Gyro-Stabilized Orientation Matrix", ORB_CMD_STAB_MATRIX},
    {&SetMode::optIM, "optIM", "Instantaneous Orientation Matrix", ORB_CMD_INST_MATRIX},
    {&SetMode::optGSEA, "optGSEA", "Gyro-Stabilized Euler Angles", ORB_CMD_STAB_EULER},
    {&SetMode::optIEA, "optIEA", "Instantaneous Euler Angles", ORB_CMD_INST_EULER},
    {&SetMode::optQIV, "optQIV", "Quaternions and Instant Vectors", ORB_CMD_QUAT_VECTORS},
    {&SetMode::optQCV, "optQCV", "Quaternions and Comp Vectors", ORB_CMD_QUAT_INST_VECTORS},
    {&SetMode::optAAV, "optAAV", "Euler Angles, Accels and Vectors", ORB_CMD_EULER_ACC_RATE},
    {&SetMode::optPolled, "optPolled", "Polled", 0x00},
};

} // namespace

SetMode::SetMode(QWidget* parent) : QDialog(parent)
{
    using FormParts::named;
    setObjectName(QStringLiteral("SetMode"));
    setWindowTitle(QStringLiteral("Set Continuous/Polled Mode"));

    Frame1 = named(new QGroupBox(QStringLiteral("Select"), this), "Frame1");
    Label1 = named(new QLabel(QStringLiteral("Continuous Mode"), Frame1), "Label1");
    Label2 = named(new QLabel(QStringLiteral("Polled Mode"), Frame1), "Label2");
    // Each entry creates its button and stores it in the member its pointer names, which keeps the
    // table and the members paired.
    for (const OptionEntry& o : kOptions)
        this->*o.control = named(new QRadioButton(QString::fromLatin1(o.caption), Frame1), o.name);

    // The continuous modes in one column under their label, Polled beside.
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    // The twelve continuous options take rows 1 to 12, so row ends at 13, the stretch row that
    // keeps them packed at the top.
    int row = 1;
    for (const OptionEntry& o : kOptions)
        if (o.control != &SetMode::optPolled) grid->addWidget(this->*o.control, row++, 0);
    grid->addWidget(optPolled, 1, 1, Qt::AlignTop);
    grid->setRowStretch(row, 1);

    cmdOK = FormParts::button(this, "cmdOK", "OK");
    cmdOK->setDefault(true);
    cmdCancel = FormParts::button(this, "cmdCancel", "Cancel");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(FormParts::buttonRow({cmdOK, cmdCancel}));

    MSComm1 = named(new MSComm(this), "MSComm1");

    connect(cmdOK, &QPushButton::clicked, this, &SetMode::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SetMode::cmdCancel_Click);

    Form_Load();
}

QList<SetMode::Option> SetMode::options() const
{
    QList<Option> out;
    // Pairs each button with its code in table order; cmdOK_Click takes the first checked one in
    // this order.
    for (const OptionEntry& o : kOptions) out.append({this->*o.control, o.code});
    return out;
}

void SetMode::Form_Load()
{
    // Polled starts checked, so pressing OK without a change writes code 0x00.
    optPolled->setChecked(true);
}

void SetMode::cmdCancel_Click()
{
    reject();
}

void SetMode::cmdOK_Click()
{
    try {
        // Polled is the fallback when no button is checked.
        Option chosen{optPolled, 0};
        for (const Option& o : options()) {
            if (o.button->isChecked()) {
                chosen = o;
                break;
            }
        }
        const orbisk::Bytes request =
            orbisk::buildEEPROMWriteRequest(ORB_ADDR_CONTINUOUS_MODE, chosen.code);
        const QByteArray write(reinterpret_cast<const char*>(request.data()), int(request.size()));
        const bool polled = chosen.button == optPolled;
        // ModeName is set only for a continuous mode; for Polled it keeps whatever it held, and
        // the Polled message does not use it.
        if (!polled) ModeName = chosen.button->text();

        const bool written = WriteModeCommand(write);

        QString message;
        if (!written)
            message = QStringLiteral("The Mode Command failed to write to the Orbisk!");
        else if (polled)
            message = QStringLiteral("The Orbisk is now operating in POLLED mode!");
        else
            message = QStringLiteral("The Orbisk is now operating in CONTINUOUS ") + ModeName +
                      QStringLiteral(" mode!");
        orbisk::MsgBox(message);
        // The dialog closes whether or not the write succeeded; only an AppError that reaches the
        // handler below leaves it open.
        accept();
    } catch (const orbisk::AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("cmdOK_Click"), Screen::ActiveFormCaption());
    }
}

bool SetMode::WriteModeCommand(const QByteArray& write)
{
    try {
        Communication::OpenCommPort(*MSComm1, this);
        MSComm1->Output(write);
        // Success is the sensor's word that it took the write, not merely
        // bytes that left: wait for its reply and check it.
        for (int waited = 0; waited < kReplyWaitMs && MSComm1->InBufferCount() < kWriteReplyLength;
             waited += kReplyPollMs)
            Communication::WaitMilliseconds(kReplyPollMs);
        const QByteArray in = MSComm1->Input();
        // The port is closed before the reply is checked, so it is closed whichever way the check
        // turns out.
        Communication::CloseCommPort(*MSComm1, this);
        // A continuous mode starts streaming right after the reply; the
        // write's reply is the first seven bytes.
        if (in.size() < kWriteReplyLength) return false;
        // Only one reply of the write-reply length is checked, so any stream data behind it is
        // ignored.
        return orbisk::checkEEPROMWriteReplies(reinterpret_cast<const unsigned char*>(in.constData()),
                                               kWriteReplyLength, 1) == orbisk::EEPROMWriteCheck::Good;
    } catch (const std::exception&) {
        // Any std::exception from opening, writing or reading becomes a false result, which
        // cmdOK_Click reports as a failed write.
        return false;
    }
}

} // namespace orbdesk
