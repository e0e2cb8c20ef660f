/*
 * Builds the hard-iron calibration window and runs its three sensor exchanges, each on its own
 * port control. Initialize and erase send one init request on MSComm1 under a reply deadline.
 * Collect is handed to a polling Loop, which calls back into this window through its Host methods
 * to start, stop, decode, light the LED and draw. Compute sends the 2-D/3-D mode and the vertical
 * field on MSComm3 and fills the Parameters boxes. The command items hold the shared state: a
 * checked item marks the running exchange, idleItems and runningItems set them, and gateFailed_
 * from the last activation can keep them all disabled.
 */
#include "orbdesk/config/hardiron/hard_iron_cal.h"

#include "common/panels/warning_label.h"

#include "common/replies/decoders.h"
#include "common/shell/communication.h"
#include "common/shell/form_activation.h"
#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "common/shell/number_text.h"
#include "common/shell/reply_deadline.h"
#include "common/shell/shared_state.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <cmath>

namespace orbdesk {

using orbisk::FormActivation;
using orbisk::ReplyDeadline;
using orbisk::formMenuBar;
using orbisk::shared;

namespace {

// Each length comes from the protocol's table for its command; it is both the port's receive
// threshold and the exact size a reply must have before it is decoded.
constexpr int kInitReplyLength = orb_reply_length(ORB_CMD_HARD_IRON_INIT);
constexpr int kCollectReplyLength = orb_reply_length(ORB_CMD_HARD_IRON_COLLECT);
constexpr int kComputeReplyLength = orb_reply_length(ORB_CMD_HARD_IRON_COMPUTE);
constexpr int kWatchdogMs = 1000;
// Compared as a number against SharedState::FirmwareVersionNumber in Form_Activate: 3099 fails,
// 3100 and above pass.
constexpr double kGateFirmwareWord = 3100;
// Background of Magnitude Z while 3-D is chosen and the field is disabled.
const QColor kGreyedText(224, 224, 224);

// Shown when a reply has the wrong length or its first byte is not the command sent; the checksum
// is not tried then.
const char kHeaderFailed[] = "Return bytes and/or header failed!";

void message(const QString& text)
{
    orbisk::MsgBox(text, orbisk::MsgBoxButtons::OKOnly, QStringLiteral("Orbisk"));
}

// Passes a caught AppError to the shared handler with the method name it came from and the active
// window's caption.
void report(const orbisk::AppError& e, const char* source)
{
    General::SimpleErrorHandler(e, QLatin1String(source), Screen::ActiveFormCaption());
}

// A reply of `words` words in gauss, with the sensor's magnetometer gain scale.
bool decodeField(const QByteArray& bytes, int words, orbisk::replies::Reply& out)
{
    // `words` counts the value words after the header: 0 for the init reply, so only the envelope
    // is checked, HardIronCollectWords for collect and HardIronComputeWords for compute.
    out = orbisk::replies::decodeHardIron(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          std::size_t(bytes.size()), words, shared().MagGainScale);
    // A reply is good only when both flags are set.
    return out.read && out.ok;
}

} // namespace

HardIronCal::HardIronCal(QWidget* parent) : QWidget(parent)
{
    using FormParts::named;
    // Set before anything else because options.screen below copies objectName().
    setObjectName(QStringLiteral("HardIronCal"));
    setWindowTitle(QStringLiteral("Hard Iron Calibration"));

    // Every value box is right-aligned and at least 90 pixels wide; `named` gives each its object
    // name.
    auto box = [this](const char* name) {
        auto* t = named(new QLineEdit(this), name);
        t->setAlignment(Qt::AlignRight);
        t->setMinimumWidth(90);
        return t;
    };
    auto row = [](QGridLayout* g, int r, const char* caption, QWidget* w) {
        g->addWidget(new QLabel(QLatin1String(caption)), r, 0);
        g->addWidget(w, r, 1);
    };

    fraSettings = named(new QGroupBox(QStringLiteral("Settings"), this), "fraSettings");
    cmbType = named(new QComboBox(fraSettings), "cmbType");
    NumEditMagZ = named(new CWNumEdit(fraSettings), "NumEditMagZ");
    // In gauss; VerticalFieldWord scales it by 1000, so the range gives -5000..5000 before
    // negatives are offset.
    NumEditMagZ->setRange(-5, 5);
    NumEditMagZ->setIncrement(0.01);
    NumEditMagZ->setValue(0.52);
    NumEditMagZ->setMinimumWidth(90);
    auto* settings = new QGridLayout(fraSettings);
    row(settings, 0, "Calibration Type", cmbType);
    row(settings, 1, "Magnitude Z", NumEditMagZ);
    settings->addWidget(new QLabel(QStringLiteral("gauss")), 1, 2);
    FormParts::keepCellsTogether(settings, Qt::Horizontal);

    // A group box of labelled text boxes, one a row.
    struct BoxRow {
        QLineEdit** box;
        const char* name;
        const char* caption;
    };
    // Each new box is written through its member pointer in the order listed; row r gets its
    // caption in column 0 and the box in column 1.
    auto boxGroup = [&](QGroupBox* group, std::initializer_list<BoxRow> rows) {
        auto* grid = new QGridLayout(group);
        int r = 0;
        for (const BoxRow& b : rows) {
            *b.box = box(b.name);
            row(grid, r++, b.caption, *b.box);
        }
        return grid;
    };

    fraCollect = named(new QGroupBox(QStringLiteral("Collect"), this), "fraCollect");
    QGridLayout* collect = boxGroup(fraCollect, {{&txtHeader, "txtHeader", "Header"},
                                                 {&txtMagFieldX, "txtMagFieldX", "Mag Field X"},
                                                 {&txtMagFieldY, "txtMagFieldY", "Mag Field Y"},
                                                 {&txtMagFieldZ, "txtMagFieldZ", "Mag Field Z"},
                                                 {&txtMagFieldMinX, "txtMagFieldMinX", "Mag Field Min X"},
                                                 {&txtMagFieldMinY, "txtMagFieldMinY", "Mag Field Min Y"},
                                                 {&txtMagFieldMinZ, "txtMagFieldMinZ", "Mag Field Min Z"},
                                                 {&txtMagFieldMaxX, "txtMagFieldMaxX", "Mag Field Max X"},
                                                 {&txtMagFieldMaxY, "txtMagFieldMaxY", "Mag Field Max Y"},
                                                 {&txtMagFieldMaxZ, "txtMagFieldMaxZ", "Mag Field Max Z"},
                                                 {&txtTimerTicks, "txtTimerTicks", "Timer Ticks"},
                                                 {&txtCS, "txtCS", "Check Sum"}});
    // The LED sits beside the Header row, in column 2; the collect loop lights it through
    // setIndicator.
    LED = named(new CWButton(fraCollect), "LED");
    collect->addWidget(LED, 0, 2);

    fraParameters = named(new QGroupBox(QStringLiteral("Parameters"), this), "fraParameters");
    boxGroup(fraParameters, {{&txtHeader1, "txtHeader1", "Header"},
                             {&txtHardIronOffsetX, "txtHardIronOffsetX", "Hard Iron Offset X"},
                             {&txtHardIronOffsetY, "txtHardIronOffsetY", "Hard Iron Offset Y"},
                             {&txtHardIronOffsetZ, "txtHardIronOffsetZ", "Hard Iron Offset Z"},
                             {&txtTimerTicks1, "txtTimerTicks1", "Timer Ticks"},
                             {&txtCS1, "txtCS1", "Check Sum"}});

    lblWarning = orbisk::panels::makeWarningLabel(this);

    auto* right = new QVBoxLayout;
    right->addWidget(fraSettings);
    right->addWidget(fraParameters);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(fraCollect);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblWarning);

    // MSComm1 and MSComm3 are made here; MSComm2 and TimerSampling belong to the collect loop and
    // are only fetched from it.
    MSComm1 = named(new MSComm(this), "MSComm1");
    // The collect loop makes its port control and watchdog.
    const orbisk::polling::ModeSpec setup{"MSComm2", "TimerSampling", kCollectReplyLength, ORB_CMD_HARD_IRON_COLLECT,
                                         kWatchdogMs, "mnuCollect_Click", "MSComm2_OnComm"};
    orbisk::polling::Options options;
    // The screen name ties the loop to this window, which is why setObjectName had to run first.
    options.screen = objectName();
    options.elapsedTime = false;
    options.emptyIsRejected = true;
    options.rejectedUnlights = true;
    // The request is one byte, the collect command, for the single sensor. The Loop is given it by
    // reference, and it outlives the loop because the destructor deletes collect_ in its body,
    // before collectRequest_ is destroyed.
    collectRequest_ = std::make_unique<orbisk::polling::OneSensor>(
        QVector<QByteArray>{QByteArray(1, char(ORB_CMD_HARD_IRON_COLLECT))});
    collect_ = new orbisk::polling::Loop(this, *this, *collectRequest_, {setup}, options);
    // Index 0 is the loop's only mode, matching the single ModeSpec.
    MSComm2 = collect_->port(0);
    TimerSampling = collect_->timer(0);
    MSComm3 = named(new MSComm(this), "MSComm3");

    QMenuBar* bar = formMenuBar(this);
    mnuFile = named(bar->addMenu(QStringLiteral("&File")), "mnuFile");
    mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    using FormParts::menuItem;
    // Erase takes false and never runs as its own exchange: its click checks and runs mnuInit
    // instead.
    mnuErase = menuItem(mnuFile, QStringLiteral("mnuErase"), QStringLiteral("&Erase Hard Iron Field Calibration"),
                        false, this, &HardIronCal::mnuErase_Click);
    mnuInit = menuItem(mnuFile, QStringLiteral("mnuInit"), QStringLiteral("&Initialize Hard Iron Field Calibration"),
                       true, this, &HardIronCal::mnuInit_Click);
    mnuCollect = menuItem(mnuFile, QStringLiteral("mnuCollect"), QStringLiteral("&Collect Hard Iron Calibration Data"),
                          true, this, &HardIronCal::mnuCollect_Click);
    mnuCompute = menuItem(mnuFile, QStringLiteral("mnuCompute"),
                          QStringLiteral("Compute &Hard Iron Field Calibration"), true, this,
                          &HardIronCal::mnuCompute_Click);
    mnuFile->addSeparator();
    mnuReturn = menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                         &HardIronCal::mnuReturn_Click);

    connect(cmbType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cmbType_Click(); });
    connect(MSComm1, &MSComm::OnComm, this, &HardIronCal::MSComm1_OnComm);
    connect(MSComm3, &MSComm::OnComm, this, &HardIronCal::MSComm3_OnComm);
    // Form_Activate, where the firmware gate runs, is called through this object.
    activation_ = new FormActivation(this, [this] { Form_Activate(); });
    // Guards only initialize and erase; neither collect nor compute uses it.
    initDeadline_ = new ReplyDeadline(this);

    // Runs last, once every widget and the combo-box connection exist.
    Form_Load();
}

HardIronCal::~HardIronCal()
{
    // The loop goes first: nothing of it runs on a half-destroyed window.
    delete collect_;
}

void HardIronCal::Form_Load()
{
    // Index 0 is 2-D and 1 is 3-D; cmbType_Click and mnuCompute_Click both rely on this order.
    cmbType->addItem(QStringLiteral("2-D"));
    cmbType->addItem(QStringLiteral("3-D"));
    cmbType->setCurrentIndex(0);
    // Called directly so Magnitude Z matches index 0 whether or not the index signal fired.
    cmbType_Click();
}

bool HardIronCal::exchangeRunning() const
{
    // The checked item is the only record of a running exchange; Erase is never checked, since an
    // erase checks mnuInit.
    return mnuInit->isChecked() || mnuCollect->isChecked() || mnuCompute->isChecked();
}

void HardIronCal::idleItems()
{
    // Clears every check and re-enables the four items, unless the last gate failed, in which case
    // all four stay disabled.
    for (QAction* a : {mnuErase, mnuInit, mnuCollect, mnuCompute}) {
        a->setChecked(false);
        a->setEnabled(!gateFailed_);
    }
}

void HardIronCal::runningItems(QAction* running)
{
    // Only the running item stays enabled so a second click on it can cancel; Return is not in the
    // list and stays usable.
    for (QAction* a : {mnuErase, mnuInit, mnuCollect, mnuCompute}) a->setEnabled(a == running);
    running->setChecked(true);
}

void HardIronCal::Form_Activate()
{
    // An activation during an exchange would reset the items' state, so the gate waits for an
    // activation at rest.
    if (exchangeRunning()) return;
    const orbisk::SharedState& s = shared();
    gateFailed_ = s.FirmwareVersionNumber < kGateFirmwareWord;
    idleItems();
    if (gateFailed_)
        message(QStringLiteral("Orbisk firmware version ") + s.FirmwareVersion +
                QStringLiteral(" has been detected! Hard Iron Calibration requires firmware version 3.1.01 or "
                               "higher. Please contact Talvane to upggrade."));
}

void HardIronCal::cmbType_Click()
{
    // 2-D needs the vertical field, so Magnitude Z is enabled on the normal base colour; 3-D
    // disables and greys it.
    const bool twoD = cmbType->currentIndex() == 0;
    NumEditMagZ->setEnabled(twoD);
    NumEditMagZ->setBackColorText(twoD ? palette().color(QPalette::Base) : kGreyedText);
}

// ---- Initialize and erase ----

void HardIronCal::mnuErase_Click()
{
    // The request bytes are the same as for initialize; EraseFlag only picks the wording of the
    // messages.
    EraseFlag = true;
    mnuInit_Click();
}

void HardIronCal::mnuInit_Click()
{
    try {
        // A click while Init is checked cancels the running initialize or erase: the deadline is
        // disarmed first so initUnanswered cannot follow, then the port closes and the items go
        // back.
        if (mnuInit->isChecked()) {
            initDeadline_->disarm();
            Communication::CloseCommPort(*MSComm1, this);
            EraseFlag = false;
            idleItems();
            return;
        }
        runningItems(mnuInit);
        // Both result groups are cleared so no earlier collect or compute values stay shown.
        ClearComputeFields();
        ClearCollectFields();
        // Set to the full reply length before the port opens.
        MSComm1->setRThreshold(kInitReplyLength);
        Communication::OpenCommPort(*MSComm1, this);
        // The command followed by two guard bytes.
        const char request[ORB_REQ_HARD_IRON_INIT] = {char(ORB_CMD_HARD_IRON_INIT), char(ORB_GUARD_A),
                                                      char(ORB_GUARD_HARD_IRON)};
        MSComm1->Output(QByteArray(request, ORB_REQ_HARD_IRON_INIT));
        // initUnanswered is the deadline's no-answer path; armed only after the request is out.
        initDeadline_->arm(*MSComm1, [this] { MSComm1_OnComm(); }, [this] { initUnanswered(); });
    } catch (const orbisk::AppError& e) {
        report(e, "mnuInit_Click");
    }
}

void HardIronCal::initUnanswered()
{
    // Captured before EraseFlag is cleared, so the message still names the exchange that ran.
    const QString what = EraseFlag ? QStringLiteral("Erase") : QStringLiteral("Initialization");
    EraseFlag = false;
    idleItems();
    message(ReplyDeadline::NoAnswerMessage(what));
}

void HardIronCal::MSComm1_OnComm()
{
    // Disarmed before anything else so the no-answer path cannot also run for this reply.
    initDeadline_->disarm();
    try {
        const QByteArray r = MSComm1->Input();
        // The port closes as soon as the bytes are taken, whatever the reply holds.
        Communication::CloseCommPort(*MSComm1, this);
        orbisk::replies::Reply reply;
        // A reply of the right size but another command byte still gets the header message.
        if (r.size() != kInitReplyLength || quint8(r[0]) != ORB_CMD_HARD_IRON_INIT) {
            message(QLatin1String(kHeaderFailed));
        } else if (VerifyInitReply(r, reply)) {
            message(EraseFlag ? QStringLiteral("Erase succeeded!") : QStringLiteral("Initialization succeeded!"));
        } else {
            message(EraseFlag ? QStringLiteral("Erase failed checksum!")
                              : QStringLiteral("Initialization failed checksum!"));
        }
        // Good, bad-header and bad-checksum replies all end with the flag cleared and the items at
        // rest.
        EraseFlag = false;
        idleItems();
    } catch (const orbisk::AppError& e) {
        report(e, "MSComm1_OnComm");
    }
}

bool HardIronCal::VerifyInitReply(const QByteArray& bytes, orbisk::replies::Reply& out)
{
    return decodeField(bytes, 0, out);
}

// ---- The collect loop ----

void HardIronCal::mnuCollect_Click() { collect_->click(0); }
// The collect port's data and the watchdog tick are forwarded to the loop as mode 0.
void HardIronCal::MSComm2_OnComm() { collect_->receive(0); }
void HardIronCal::TimerSampling_Timer() { collect_->watchdogTick(0); }

// The checked Collect item is the loop's on state.
bool HardIronCal::modeChecked(int) const { return mnuCollect->isChecked(); }

void HardIronCal::modeStarts(int)
{
    // Only Collect stays enabled, both result groups are emptied and the LED goes dark.
    runningItems(mnuCollect);
    ClearCollectFields();
    ClearComputeFields();
    ClearCollectFields();
    LED->setValue(false);
}

void HardIronCal::modeStopped(int)
{
    // Stopping puts every item back at rest and turns the LED off.
    idleItems();
    LED->setValue(false);
}

void HardIronCal::showWarning(bool shown) { lblWarning->setVisible(shown); }

void HardIronCal::setIndicator(int, bool lit) { LED->setValue(lit); }

bool HardIronCal::decode(int, const QByteArray& bytes, orbisk::polling::Reply& reply)
{
    // Only reply.decoded is filled; what a false result means is up to the loop.
    return DecodeCollectReply(bytes, reply.decoded);
}

void HardIronCal::accepted(const orbisk::polling::Reply& reply)
{
    // Stored before show(0), since draw reads shownCollect_ rather than the reply.
    shownCollect_ = reply.decoded;
    collect_->show(0);
}

void HardIronCal::draw(int)
{
    using NumberText::Plain;
    const orbisk::replies::Reply& r = shownCollect_;
    txtHeader->setText(Plain(r.envelope.header));
    // The nine boxes follow the collect reply's word order: field X, Y, Z, then the minima, then
    // the maxima.
    QLineEdit* values[orbisk::replies::HardIronCollectWords] = {
        txtMagFieldX,    txtMagFieldY,    txtMagFieldZ,    txtMagFieldMinX, txtMagFieldMinY,
        txtMagFieldMinZ, txtMagFieldMaxX, txtMagFieldMaxY, txtMagFieldMaxZ};
    for (int i = 0; i < orbisk::replies::HardIronCollectWords; ++i) values[i]->setText(Plain(r.values[size_t(i)]));
    txtTimerTicks->setText(Plain(r.envelope.ticks));
    txtCS->setText(Plain(r.envelope.checksum));
}

bool HardIronCal::DecodeCollectReply(const QByteArray& bytes, orbisk::replies::Reply& out)
{
    return decodeField(bytes, orbisk::replies::HardIronCollectWords, out);
}

// ---- Compute ----

unsigned HardIronCal::VerticalFieldWord(double gauss)
{
    // 0.52 gauss gives 520, rounded 520, sent by mnuCompute_Click as 520/256 = 2 and 520%256 = 8;
    // -0.52 gives -520, offset to 65016, sent as 253 and 248.
    const double w = NumberText::RoundHalfEven(Communication::SignedToUnsigned(gauss * 1000.0), 0);
    // fmod turns a rounded 65536 back into 0.
    return unsigned(std::fmod(w, 65536.0));
}

void HardIronCal::mnuCompute_Click()
{
    try {
        // A second click while Compute is checked closes MSComm3 and goes back to rest; no
        // deadline is armed for compute.
        if (mnuCompute->isChecked()) {
            Communication::CloseCommPort(*MSComm3, this);
            idleItems();
            return;
        }
        runningItems(mnuCompute);
        ClearComputeFields();
        MSComm3->setRThreshold(kComputeReplyLength);
        Communication::OpenCommPort(*MSComm3, this);
        // 2-D sends mode 1 and 3-D mode 0.
        const char mode = cmbType->currentIndex() == 0 ? 1 : 0;
        const unsigned field = VerticalFieldWord(NumEditMagZ->Value());
        // Command, two guards, mode, then the field word high byte first.
        const char request[ORB_REQ_HARD_IRON_COMPUTE] = {char(ORB_CMD_HARD_IRON_COMPUTE), char(ORB_GUARD_A),
                                                         char(ORB_GUARD_HARD_IRON), mode,
                                                         char(field / 256), char(field % 256)};
        MSComm3->Output(QByteArray(request, ORB_REQ_HARD_IRON_COMPUTE));
    } catch (const orbisk::AppError& e) {
        report(e, "mnuCompute_Click");
    }
}

void HardIronCal::MSComm3_OnComm()
{
    try {
        const QByteArray r = MSComm3->Input();
        Communication::CloseCommPort(*MSComm3, this);
        orbisk::replies::Reply reply;
        // Same header check as the init reply, against the compute length and command.
        if (r.size() != kComputeReplyLength || quint8(r[0]) != ORB_CMD_HARD_IRON_COMPUTE) {
            message(QLatin1String(kHeaderFailed));
        } else if (DecodeComputeReply(r, reply)) {
            using NumberText::Plain;
            txtHeader1->setText(Plain(reply.envelope.header));
            // The three offsets are values 0, 1 and 2, in X, Y, Z order.
            txtHardIronOffsetX->setText(Plain(reply.values[0]));
            txtHardIronOffsetY->setText(Plain(reply.values[1]));
            txtHardIronOffsetZ->setText(Plain(reply.values[2]));
            txtTimerTicks1->setText(Plain(reply.envelope.ticks));
            txtCS1->setText(Plain(reply.envelope.checksum));
            message(QStringLiteral("Compute Parameter succeeded!"));
        } else {
            message(QStringLiteral("Compute Parameter failed checksum!"));
        }
        // The items return to rest after every reply outcome.
        idleItems();
    } catch (const orbisk::AppError& e) {
        report(e, "MSComm3_OnComm");
    }
}

bool HardIronCal::DecodeComputeReply(const QByteArray& bytes, orbisk::replies::Reply& out)
{
    return decodeField(bytes, orbisk::replies::HardIronComputeWords, out);
}

// ---- Fields and return ----

void HardIronCal::ClearCollectFields()
{
    // The Collect group's twelve boxes, header through checksum.
    for (QLineEdit* t : {txtHeader, txtMagFieldX, txtMagFieldY, txtMagFieldZ, txtMagFieldMinX, txtMagFieldMinY,
                         txtMagFieldMinZ, txtMagFieldMaxX, txtMagFieldMaxY, txtMagFieldMaxZ, txtTimerTicks, txtCS})
        t->clear();
}

void HardIronCal::ClearComputeFields()
{
    for (QLineEdit* t : {txtHeader1, txtHardIronOffsetX, txtHardIronOffsetY, txtHardIronOffsetZ, txtTimerTicks1,
                         txtCS1})
        t->clear();
}

// restoreOverrideCursor pops one cursor per call, so the loop runs until overrideCursor is null
// and none is left.
void HardIronCal::mnuReturn_Click()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    close();
}

void HardIronCal::closeEvent(QCloseEvent* event)
{
    // Closing ends the timer and the port controls with the window: the port
    // is free at once, not only when the window is deleted.
    collect_->shutDown();
    // The init deadline is disarmed too, so it cannot fire after the window has closed.
    initDeadline_->disarm();
    // MSComm2 belongs to the collect loop, which shutDown has already ended.
    Communication::CloseQuietly({MSComm1, MSComm3});
    QWidget::closeEvent(event);
}

} // namespace orbdesk
