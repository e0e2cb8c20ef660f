/*
 * Analog output settings window. It reads the sensor's analog EEPROM words, one every two
 * addresses from kFirstAddress to kLastAddress, into number fields, lets the user pick an output
 * function that unlocks the fields that function uses, and writes the fields back. Reads and
 * writes run as an EEPROMWalk whose step callbacks fill fields and move the progress bar, then
 * hand over to readEnded or writeEnded. Each activation reads unless a walk runs. Write is allowed
 * only after a read stored every word. Return and close stop the walk first.
 */
#include "orbdesk/config/analog/analog.h"

#include "common/eeprom/eeprom_walk.h"
#include "common/shell/form_activation.h"
#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>

namespace orbdesk {

using orbisk::EEPROMWalk;
using orbisk::EEPROMWordWalk;
using orbisk::FormActivation;
using orbisk::formMenuBar;
using orbisk::unloadForm;
using FormParts::named;

namespace {

// One EEPROM word of the form: its address, the range and name labels shown beside its field, and
// the field's maximum.
struct Word {
    int address;
    const char* name;
    const char* range;
    int maximum;
};

// The order is the grid's row order. The first entry is the command byte: its field allows up to
// 65535 though its label reads 0-11, because a custom configuration keeps codes from kCustom up.
const Word kWords[] = {
    {202, "Analog Command Byte", "0-11", 65535},
    {204, "Analog Output Test 1", "0-4095", 4095},
    {206, "Analog Output Test 2", "0-4095", 4095},
    {208, "Analog Output Test 3", "0-4095", 4095},
    {210, "Analog Output Test 4", "0-4095", 4095},
    {212, "Analog Accel Scale Factor", "0-65535", 65535},
    {214, "Analog Mag Scale Factor", "0-65535", 65535},
    {216, "Analog Gyro Scale Factor", "0-65535", 65535},
    {218, "Analog Euler Scale Factor", "0-65535", 65535},
    {220, "Analog Quaternion Scale Factor", "0-65535", 65535},
    {222, "Analog MidScale Reference", "0-65535", 65535},
};

// Every second address from kFirstAddress to kLastAddress inclusive; both walks use this list.
QVector<int> allAddresses()
{
    QVector<int> a;
    for (int address = Analog::kFirstAddress; address <= Analog::kLastAddress; address += 2) a << address;
    return a;
}

void report(const orbisk::AppError& e, const char* source)
{
    General::SimpleErrorHandler(e, QLatin1String(source), Screen::ActiveFormCaption());
}

} // namespace

QStringList Analog::functionNames()
{
    return {QStringLiteral("Off"),
            QStringLiteral("Test"),
            QStringLiteral("Instantaneous Euler Angles"),
            QStringLiteral("Gyro-Stabilized Euler Angles"),
            QStringLiteral("Instantaneous Quaternion"),
            QStringLiteral("Gyro-Stabilized Quaternion"),
            QStringLiteral("Instantaneous Acceleration"),
            QStringLiteral("Gyro-Stabilized Acceleration"),
            QStringLiteral("Instantaneous Magnetic Field"),
            QStringLiteral("Gyro-Stabilized Magnetic Field"),
            QStringLiteral("Instantaneous Angular Rate"),
            QStringLiteral("Compensated Angular Rate"),
            QStringLiteral("Custom Configuration")};
}

// The fields a function unlocks. Test unlocks the four test outputs, and each instantaneous or
// gyro-stabilized pair unlocks its scale factor plus the midscale reference; for example, 6 or 7
// unlocks 212 and 222. Off and unlisted indices unlock nothing.
QVector<int> Analog::enabledAddresses(int function)
{
    switch (function) {
    case 1: return {204, 206, 208, 210};
    case 2: case 3: return {218, 222};
    case 4: case 5: return {220, 222};
    case 6: case 7: return {212, 222};
    case 8: case 9: return {214, 222};
    case 10: case 11: return {216, 222};
    case kCustom: return allAddresses();
    default: return {};
    }
}

QColor Analog::lockedColour()
{
    return QColor(224, 224, 224);
}

Analog::Analog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Analog"));
    setWindowTitle(QStringLiteral("Analog Output"));
    setAttribute(Qt::WA_DeleteOnClose);

    fraAnalog = named(new QGroupBox(QStringLiteral("Analog Output Settings"), this), "fraAnalog");
    cmbFunction = named(new QComboBox(fraAnalog), "cmbFunction");
    auto* grid = new QGridLayout(fraAnalog);
    grid->addWidget(new QLabel(QStringLiteral("Select Function")), 0, 0, 1, 2);
    grid->addWidget(cmbFunction, 0, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("EEPROM")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Range")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Adjustable Values")), 1, 2);
    int row = 2;
    for (const Word& w : kWords) {
        auto* range = new QLabel(QLatin1String(w.range), fraAnalog);
        // The command byte's range label is kept so cmbFunction_Click can switch it between 0-11
        // and 12->.
        if (w.address == kFirstAddress) lblCommandByte = named(range, "lblCommandByte");
        auto* field = new CWNumEdit(fraAnalog);
        field->setObjectName(QStringLiteral("NumEdit%1").arg(w.address));
        field->setRange(0, w.maximum);
        field->setIncrement(1);
        field->setValue(0);
        NumEdit.insert(w.address, field);
        grid->addWidget(new QLabel(QString::number(w.address)), row, 0);
        grid->addWidget(range, row, 1);
        grid->addWidget(field, row, 2);
        grid->addWidget(new QLabel(QLatin1String(w.name)), row, 3);
        ++row;
    }
    FormParts::keepCellsTogether(grid, Qt::Horizontal);

    fraPB = named(new QGroupBox(QStringLiteral("Progress"), this), "fraPB");
    PBar = named(new QProgressBar(fraPB), "PBar");
    // The bar counts in EEPROM addresses, so the step callbacks pass the address they reached
    // straight to setValue.
    PBar->setRange(kFirstAddress, kLastAddress);
    PBar->setTextVisible(false);
    (new QVBoxLayout(fraPB))->addWidget(PBar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraAnalog);
    layout->addWidget(fraPB);

    MSComm1 = named(new MSComm(this), "MSComm1");
    walk_ = new EEPROMWalk(*MSComm1, this);

    QMenuBar* bar = formMenuBar(this);
    mnuFile = named(bar->addMenu(QStringLiteral("&File")), "mnuFile");
    using FormParts::menuItem;
    mnuRead = menuItem(mnuFile, QStringLiteral("mnuRead"), QStringLiteral("&Read"), false, this, &Analog::mnuRead_Click);
    mnuWrite =
        menuItem(mnuFile, QStringLiteral("mnuWrite"), QStringLiteral("&Write"), false, this, &Analog::mnuWrite_Click);
    mnuFile->addSeparator();
    mnuReturn = menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                         &Analog::mnuReturn_Click);

    // The user's choice; the read sets the list itself and runs the step.
    connect(cmbFunction, QOverload<int>::of(&QComboBox::activated), this, [this] { cmbFunction_Click(); });

    // Form_Load runs before the activation hook exists, so the list is filled and the fields
    // locked before the first activation reads.
    Form_Load();
    activation_ = new FormActivation(this, [this] { Form_Activate(); });
}

Analog::~Analog()
{
    // Stops a walk still running, since its callbacks capture this window.
    if (walk_) walk_->stop();
}

void Analog::Form_Load()
{
    cmbFunction->addItems(functionNames());
    // No function shows until a read sets one from the command byte; cmbFunction_Click returns on
    // index -1.
    cmbFunction->setCurrentIndex(-1);
    for (CWNumEdit* f : NumEdit) {
        f->setEnabled(false);
        f->setBackColorText(lockedColour());
    }
    idleProgress();
    mnuWrite->setEnabled(false);
}

void Analog::Form_Activate()
{
    // A walk of the window's own (the read-back after a write included)
    // runs to its end first.
    if (walk_->running()) return;
    // Every activation reads again, so the fields follow what the sensor holds.
    mnuRead_Click();
}

void Analog::cmbFunction_Click()
{
    const int function = cmbFunction->currentIndex();
    if (function < 0) return;
    // Every field is locked first, then only the function's fields are unlocked with the palette's
    // base colour.
    for (CWNumEdit* f : NumEdit) {
        f->setEnabled(false);
        f->setBackColorText(lockedColour());
    }
    CWNumEdit* command = NumEdit.value(kFirstAddress);
    lblCommandByte->setText(QStringLiteral("0-11"));
    command->setMinimum(0);
    // The command byte field takes the function index; for example, choosing Test sets it to 1.
    command->setValue(function);
    const QColor base = QApplication::palette().color(QPalette::Base);
    for (int address : enabledAddresses(function)) {
        NumEdit.value(address)->setEnabled(true);
        NumEdit.value(address)->setBackColorText(base);
    }
    // For a custom configuration, the command byte's minimum rises to kCustom, so it cannot be set
    // back to a listed function.
    if (function == kCustom) {
        lblCommandByte->setText(QStringLiteral("12->"));
        command->setMinimum(kCustom);
    }
}

void Analog::showCommandByte(unsigned word)
{
    // Every word from kCustom up selects Custom Configuration, and a smaller word selects its own
    // entry; for example, 3 selects Gyro-Stabilized Euler Angles.
    const int function = word >= unsigned(kCustom) ? kCustom : int(word);
    {
        const QSignalBlocker block(cmbFunction);
        cmbFunction->setCurrentIndex(function);
    }
    // Called directly, so the locks and the label follow the word just as a user choice would.
    cmbFunction_Click();
    // Set after cmbFunction_Click, which wrote the function index into the field. This restores
    // the full word, which for a custom configuration may be above kCustom.
    NumEdit.value(kFirstAddress)->setValue(word);
}

void Analog::setExchangeEnabled(bool on)
{
    mnuRead->setEnabled(on);
    // Write stays off until a read stored every word, so it never sends fields the sensor did not
    // fill.
    mnuWrite->setEnabled(on && wordsRead_);
    fraAnalog->setEnabled(on);
}

void Analog::idleProgress()
{
    PBar->setValue(kFirstAddress);
    fraPB->setTitle(QStringLiteral("Progress"));
}

void Analog::mnuRead_Click()
{
    // Ignored while any walk runs, the read-back started by writeEnded included.
    if (walk_->running()) return;
    try {
        setExchangeEnabled(false);
        PBar->setValue(kFirstAddress);
        fraPB->setTitle(QStringLiteral("Reading"));
        // Shared by the store and ended callbacks, so the count reaching readEnded is the number
        // of words actually stored.
        auto stored = std::make_shared<int>(0);
        EEPROMWordWalk::ReadSteps steps;
        steps.store = [this, stored](int address, unsigned word) {
            // The command byte goes through showCommandByte, so the function list and the field
            // locks follow it.
            if (address == kFirstAddress) showCommandByte(word);
            else NumEdit.value(address)->setValue(word);
            ++*stored;
        };
        steps.progress = [this](int address) { PBar->setValue(address); };
        steps.ended = [this, stored](EEPROMWordWalk::Outcome outcome) { readEnded(*stored, outcome); };
        walk_->startRead(allAddresses(), steps);
    } catch (const orbisk::AppError& e) {
        report(e, "mnuRead_Click");
    }
}

void Analog::readEnded(int stored, EEPROMWordWalk::Outcome outcome)
{
    // True only when every word in kWords was stored; for example, 10 of the 11 keeps Write
    // disabled.
    wordsRead_ = stored == int(std::size(kWords));
    // A port that did not open leaves the controls off until the next
    // activation reads again; one that failed during the walk was reported
    // there and gives the window back.
    if (outcome != EEPROMWordWalk::Outcome::Completed && outcome != EEPROMWordWalk::Outcome::PortFailed) {
        setExchangeEnabled(true);
        idleProgress();
    }
    if (outcome != EEPROMWordWalk::Outcome::Completed) return;
    // The window deletes on close and may be gone when the box returns; the QPointer is checked
    // before any control is touched.
    const QPointer<Analog> self(this);
    orbisk::MsgBox(QStringLiteral("Read process has completed!"));
    if (!self) return;
    setExchangeEnabled(true);
    idleProgress();
}

void Analog::mnuWrite_Click()
{
    if (walk_->running() || !wordsRead_) return;
    try {
        setExchangeEnabled(false);
        PBar->setValue(kFirstAddress);
        fraPB->setTitle(QStringLiteral("Writing"));
        // Written and unconfirmed words are counted across the callbacks; writeEnded receives a
        // copy at the end.
        auto count = std::make_shared<WriteCount>();
        EEPROMWordWalk::WriteSteps steps;
        steps.value = [this](int address) {
            PBar->setValue(address);
            // Each address sends its field's value as it stands when the walk reaches it, not when
            // Write was clicked.
            return NumEdit.value(address)->Value();
        };
        steps.done = [count](int, bool written) {
            if (written) ++count->written;
        };
        steps.unconfirmed = [count](int) { ++count->unconfirmed; };
        steps.ended = [this, count](EEPROMWordWalk::Outcome outcome) { writeEnded(outcome, *count); };
        walk_->startWrite(allAddresses(), steps);
    } catch (const orbisk::AppError& e) {
        report(e, "mnuWrite_Click");
    }
}

void Analog::writeEnded(EEPROMWordWalk::Outcome outcome, WriteCount count)
{
    // A port that did not open was reported by the port helper, and nothing
    // went out; a line that failed during the write was reported by the walk,
    // and the user learns how far it came.
    if (outcome != EEPROMWordWalk::Outcome::Completed && outcome != EEPROMWordWalk::Outcome::LineFailed) {
        setExchangeEnabled(true);
        idleProgress();
        return;
    }
    const int total = int(std::size(kWords));
    // Words neither written nor unconfirmed were not written; for example, 11 words with 8 written
    // and 1 unconfirmed leaves 2.
    const int notWritten = total - count.written - count.unconfirmed;
    const QPointer<Analog> self(this);
    orbisk::MsgBox(notWritten == 0 && count.unconfirmed == 0
                       ? QStringLiteral("Write process has completed!")
                       : EEPROMWordWalk::NotWrittenMessage(notWritten, total, count.unconfirmed));
    // The box may have outlasted the window; if so, nothing else runs.
    if (!self) return;
    setExchangeEnabled(true);
    idleProgress();
    // Show what the sensor now holds; after a failed write the fields keep
    // the values still to write.
    if (notWritten == 0 && count.unconfirmed == 0) mnuRead_Click();
}

void Analog::mnuReturn_Click()
{
    // The walk stops before the form unloads, so no step callback reaches a closing window.
    walk_->stop();
    unloadForm(this);
}

void Analog::closeEvent(QCloseEvent* event)
{
    // A close by the window's frame stops the walk the same way Return does.
    walk_->stop();
    QWidget::closeEvent(event);
}

} // namespace orbdesk
