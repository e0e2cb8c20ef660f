/*
 * Shows the sensor's 128 EEPROM words as numeric fields in one window and moves them to and from
 * the sensor through an EEPROMWalk on the window's own serial port. A read fills each field it
 * receives, converting signed words, and records the value as held. A write sends the marked,
 * enabled fields as whole numbers, then returns every field outside the write to its held value;
 * on the desktop path it also carries the baud code and the gain scales into settings and shared
 * state. A modified field is known only by its light red background, which value changes outside a
 * read set and which reads, writes and showHeld clear. Params can replace the walk, the write
 * selection, the step after a write and the activation handler, and menus and field groups stay
 * disabled from a walk's start until its ended callback runs.
 */
#include "common/eeprom/eeprom_map.h"

#include "common/eeprom/view_matrix.h"
#include "common/shell/app_profile.h"
#include "common/shell/form_parts.h"
#include "common/shell/form_activation.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "common/shell/number_text.h"
#include "common/shell/shared_state.h"
#include "common/eeprom/eeprom_commands.h"
#include "protocol/orbisk_protocol.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/program_folder.h"
#include "platform/qt/seam.h"
#include "platform/qt/settings_store.h"
#include "platform/qt/textfile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace orbisk {

using orbisk::AppError;
using orbisk::shared;

namespace {

// Field indices of the baud-code and timer-prescaler words, each byte address halved.
constexpr int kBaudIndex = ORB_ADDR_BAUD / 2;
constexpr int kPrescalerIndex = ORB_ADDR_TIMER_PRESCALER / 2;

// Shown by desktopAfterWrite after a write in which the baud word was written, in addition to the
// completion message.
const char kBaudMessage[] =
    "BAUD RATE changes will not take effect until 1) the program is exited/re-started and 2) the "
    "Orbisk power is cycled!";

// Adds a menu action with the given object name and caption and routes its triggered signal to a
// member handler of map; callers keep the returned action so they can hide, show or disable it
// later.
QAction* addItem(QMenu* menu, const char* name, const char* caption, EEPROMmap* map,
                 void (EEPROMmap::*handler)())
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, map, handler);
    return a;
}

// A read-only box for the information row, which only NumEdit_MouseOver fills and Form_MouseMove
// clears.
QLineEdit* infoBox(const char* name)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}

} // namespace

// Delegates with default Params: the table's default variant and the plain EEPROMWalk.
EEPROMmap::EEPROMmap(QWidget* parent) : EEPROMmap(Params(), parent) {}

EEPROMmap::EEPROMmap(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), table_(params_.variant)
{
    setObjectName(QStringLiteral("EEPROMmap"));
    setWindowTitle(QStringLiteral("EEPROM Map"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    // build() must run before this line because it creates MSComm1, which the walk is built on,
    // and the fields that Form_Load gives ranges.
    walk_ = params_.makeWalk ? params_.makeWalk(*MSComm1, this) : new EEPROMWalk(*MSComm1, this);
    Form_Load();
    // The activation watcher is created only when a handler was given.
    if (params_.activated) new FormActivation(this, [this] { Form_Activate(); });
}

// Stops a walk left running, without the stopped-write message that stopWalk shows.
EEPROMmap::~EEPROMmap()
{
    if (walk_) walk_->stop();
}

// Creates the port, menus, fields and information boxes and lays them out; ranges and enabled
// states are left for Form_Load.
void EEPROMmap::build()
{
    MSComm1 = new MSComm(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));

    mnuFile = formMenuBar(this)->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuRead = addItem(mnuFile, "mnuRead", "Rea&d", this, &EEPROMmap::mnuRead_Click);
    mnuWrite = addItem(mnuFile, "mnuWrite", "&Write", this, &EEPROMmap::mnuWrite_Click);
    mnuViewMatrix = addItem(mnuFile, "mnuViewMatrix", "&View Matrix", this, &EEPROMmap::mnuViewMatrix_Click);
    mnuSep1 = mnuFile->addSeparator();
    mnuSep1->setObjectName(QStringLiteral("mnuSep1"));
    // The separator and Log entry become visible only in advanced mode (Form_Load); Show Min and
    // Show Max only through Shift+F11.
    mnuSep1->setVisible(false);
    mnuLog = addItem(mnuFile, "mnuLog", "Lo&g EEPROM", this, &EEPROMmap::mnuLog_Click);
    mnuLog->setVisible(false);
    mnuShowMin = addItem(mnuFile, "mnuShowMin", "&Show Min", this, &EEPROMmap::mnuShowMin_Click);
    mnuShowMin->setVisible(false);
    mnuShowMax = addItem(mnuFile, "mnuShowMax", "Show &Max", this, &EEPROMmap::mnuShowMax_Click);
    mnuShowMax->setVisible(false);
    Sep1 = mnuFile->addSeparator();
    Sep1->setObjectName(QStringLiteral("Sep1"));
    mnuReturn = addItem(mnuFile, "mnuReturn", "&Return", this, &EEPROMmap::mnuReturn_Click);

    fraEEPROMAddresses1 = new QGroupBox(QStringLiteral("EEPROM Addresses"), this);
    fraEEPROMAddresses1->setObjectName(QStringLiteral("fraEEPROMAddresses1"));
    fraEEPROMAddresses = new QGroupBox(QStringLiteral("EEPROM Addresses"), this);
    fraEEPROMAddresses->setObjectName(QStringLiteral("fraEEPROMAddresses"));
    const int half = orbisk::kEEPROMFieldCount / 2;
    const int rows = 16;
    QGridLayout* grids[2] = {new QGridLayout(fraEEPROMAddresses1), new QGridLayout(fraEEPROMAddresses)};
    for (int i = 0; i < orbisk::kEEPROMFieldCount; ++i) {
        QGroupBox* group = i < half ? fraEEPROMAddresses1 : fraEEPROMAddresses;
        // Labels show the byte address, twice the field index.
        auto* label = new QLabel(QString::number(2 * i), group);
        label->setObjectName(QStringLiteral("lblAddress%1").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new CWNumEdit(group);
        edit->setObjectName(QStringLiteral("NumEdit%1").arg(i));
        // Typed in or stepped with the arrow keys and the wheel: 128 pairs
        // of step buttons would not leave the fields room in the group.
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // Each group holds 64 fields in 16 rows of four label/field column pairs: i = 70 goes to
        // the second group with k = 6, so row 6, columns 0 and 1; i = 37 goes to the first group
        // at row 5, columns 4 and 5.
        const int k = i % half;
        QGridLayout* grid = grids[i < half ? 0 : 1];
        grid->addWidget(label, k % rows, 2 * (k / rows));
        grid->addWidget(edit, k % rows, 2 * (k / rows) + 1);
        // Each lambda captures its own i, so every handler receives the field index, not the byte
        // address.
        connect(edit, &CWNumEdit::ValueChanged, this, [this, i] { NumEdit_ValueChange(i); });
        connect(edit, &CWNumEdit::LostFocus, this, [this, i] { NumEdit_LostFocus(i); });
        connect(edit, &CWNumEdit::MouseOver, this, [this, i] { NumEdit_MouseOver(i); });
        lblAddress << label;
        NumEdit << edit;
    }
    // Tight rows: all 128 fields and the boxes below them fit a 1024 x 768
    // frame.
    for (QGridLayout* grid : grids) {
        grid->setVerticalSpacing(0);
        grid->setHorizontalSpacing(2);
        grid->setContentsMargins(3, 3, 3, 3);
    }
    // Both per-field vectors hold 128 entries that start unknown and empty, so showHeld on a field
    // never read or written puts 0 and leaves it unknown.
    known_ = QVector<bool>(orbisk::kEEPROMFieldCount, false);
    held_.resize(orbisk::kEEPROMFieldCount);

    // The boxes below the fields: the name on a row of its own, as wide as
    // the longest name.
    fraEEPROM = new QGroupBox(QStringLiteral("EEPROM"), this);
    fraEEPROM->setObjectName(QStringLiteral("fraEEPROM"));
    auto* info = new QGridLayout(fraEEPROM);
    info->setVerticalSpacing(0);
    txtEAdd = infoBox("txtEAdd");
    txtEEPROMName = infoBox("txtEEPROMName");
    txtRemarks = infoBox("txtRemarks");
    txtMin = infoBox("txtMin");
    txtMax = infoBox("txtMax");
    QString longest;
    for (const std::string& n : table_.names())
        if (int(n.size()) > longest.size()) longest = QString::fromLatin1(n.c_str());
    FormParts::fitToTexts(txtEEPROMName, {longest});
    FormParts::fitToTexts(txtRemarks, {QStringLiteral("User may not modify.")});
    // Address, minimum and maximum boxes are sized for "-32768", the widest text a signed word
    // gives.
    for (QLineEdit* box : {txtEAdd, txtMin, txtMax}) FormParts::fitToTexts(box, {QStringLiteral("-32768")});
    // Row 0 holds four caption/box pairs in columns 0 through 7; the name box takes row 1 and
    // spans columns 1 through 7.
    const struct {
        const char* caption;
        QLineEdit* box;
        int row, column, span;
    } cells[] = {{"EEPROM Address", txtEAdd, 0, 0, 1},       {"Remarks", txtRemarks, 0, 2, 1},
                 {"Minimum Limit", txtMin, 0, 4, 1},         {"Maximum Limit", txtMax, 0, 6, 1},
                 {"EEPROM Name", txtEEPROMName, 1, 0, 7}};
    for (const auto& c : cells) {
        info->addWidget(new QLabel(QLatin1String(c.caption), fraEEPROM), c.row, c.column);
        info->addWidget(c.box, c.row, c.column + 1, 1, c.span);
    }

    fraPB = new QGroupBox(QStringLiteral("Progress"), this);
    fraPB->setObjectName(QStringLiteral("fraPB"));
    PBar = new QProgressBar(fraPB);
    PBar->setObjectName(QStringLiteral("PBar"));
    // The progress callbacks set the bar to the byte address being handled, so the range 0..256
    // fills as a walk climbs to address 254.
    PBar->setRange(0, 256);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    (new QVBoxLayout(fraPB))->addWidget(PBar);

    // The progress stands upright beside the fields, the boxes under them.
    PBar->setOrientation(Qt::Vertical);
    auto* fields = new QHBoxLayout;
    fields->addWidget(fraEEPROMAddresses1);
    fields->addWidget(fraEEPROMAddresses);
    fields->addWidget(fraPB);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addLayout(fields);
    top->addWidget(fraEEPROM);
    top->addStretch();

    // Pointer moves over the background empty the information boxes.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(fraEEPROMAddresses1),
                       static_cast<QWidget*>(fraEEPROMAddresses), static_cast<QWidget*>(fraEEPROM),
                       static_cast<QWidget*>(fraPB)}) {
        w->setMouseTracking(true);
        // Mouse tracking lets these widgets see moves with no button held; the filter turns each
        // move into Form_MouseMove.
        w->installEventFilter(this);
    }

    if (params_.minMaxKey) {
        auto* key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F11), this);
        // Works while the focus is anywhere inside this window.
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this] { Form_KeyDown(Qt::Key_F11, Qt::ShiftModifier); });
    }
}

void EEPROMmap::Form_Load()
{
    if (shared().AdvancedMode) {
        mnuSep1->setVisible(true);
        mnuLog->setVisible(true);
    }
    fieldNames_.clear();
    for (const std::string& name : table_.names()) fieldNames_ << QString::fromLatin1(name.c_str());
    for (int i = 0; i < orbisk::kEEPROMFieldCount; ++i) {
        // Ranges come from table_.maximum, which differs between the two variants.
        NumEdit[i]->setRange(table_.minimum(i), table_.maximum(i));
    }
    SetViewMode(shared().AdvancedMode ? QStringLiteral("Advanced") : QStringLiteral("Standard"));
    // Runs after the ranges and view are set, so every field starts unmarked whatever those steps
    // changed.
    ClearModifiedMarks();
    // With writeNeedsRead, Write stays disabled until readEnded records a completed read.
    mnuWrite->setEnabled(!params_.writeNeedsRead);
}

void EEPROMmap::SetViewMode(const QString& view)
{
    // Standard enables exactly the user-modifiable set; Advanced only disables the fields that
    // editable() rejects and leaves the rest as they are; any other string changes nothing.
    if (view == QLatin1String("Standard")) {
        for (int i = 0; i < NumEdit.size(); ++i) NumEdit[i]->setEnabled(table_.userModifiable(i));
    } else if (view == QLatin1String("Advanced")) {
        for (int i = 0; i < NumEdit.size(); ++i)
            if (!table_.editable(i, true)) NumEdit[i]->setEnabled(false);
    }
}

void EEPROMmap::Form_KeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (!params_.minMaxKey || key != Qt::Key_F11 || shift != Qt::ShiftModifier) return;
    // Each press flips both entries together, hidden to shown or back.
    const bool show = !mnuShowMin->isVisible();
    mnuShowMin->setVisible(show);
    mnuShowMax->setVisible(show);
}

void EEPROMmap::Form_Activate()
{
    // A walk of the map's own runs to its end first.
    if (params_.activated && !walk_->running()) params_.activated(*this);
}

void EEPROMmap::NumEdit_MouseOver(int index)
{
    setCursor(Qt::PointingHandCursor);
    // Minimum and maximum are taken from the field's range, so they show the maximum of this
    // window's variant.
    txtEAdd->setText(QString::number(2 * index));
    txtEEPROMName->setText(fieldNames_.value(index));
    txtEEPROMName->setCursorPosition(0);   // long names show from their start
    txtRemarks->setText(table_.userModifiable(index) ? QStringLiteral("User may modify.")
                                                     : QStringLiteral("User may not modify."));
    txtMin->setText(NumberText::Plain(NumEdit[index]->Minimum()));
    txtMax->setText(NumberText::Plain(NumEdit[index]->Maximum()));
}

void EEPROMmap::Form_MouseMove()
{
    unsetCursor();
    for (QLineEdit* box : {txtEAdd, txtEEPROMName, txtRemarks, txtMin, txtMax}) box->clear();
}

bool EEPROMmap::eventFilter(QObject* watched, QEvent* event)
{
    // Only the window and the four groups carry this filter, so moves over a field itself leave
    // the boxes alone; the event then goes on through the base filter unchanged.
    if (event->type() == QEvent::MouseMove) Form_MouseMove();
    return QWidget::eventFilter(watched, event);
}

void EEPROMmap::NumEdit_LostFocus(int index)
{
    const double v = NumEdit[index]->Value();
    // A baud value other than the three known codes becomes the 38400 code; a prescaler other than
    // 1, 4 or 16 becomes 1, so a typed 3 turns into 1.
    if (index == kBaudIndex && v != ORB_BAUD_CODE_19200 && v != ORB_BAUD_CODE_38400 && v != ORB_BAUD_CODE_115200)
        NumEdit[index]->setValue(ORB_BAUD_CODE_38400);
    else if (index == kPrescalerIndex && v != 1 && v != 4 && v != 16) NumEdit[index]->setValue(1);
}

void EEPROMmap::NumEdit_ValueChange(int index)
{
    // Values stored by a read do not count as edits; any other change, including Show Min, Show
    // Max and showHeld, marks the field and makes it known.
    if (Reading) return;
    setMark(index, true);
    known_[index] = true;
}

QColor EEPROMmap::markColour()
{
    // Marks are kept only as this background colour, and isMarked compares against it.
    return QColor(255, 192, 192);
}

void EEPROMmap::setMark(int index, bool on)
{
    NumEdit[index]->setBackColorText(on ? markColour() : QApplication::palette().color(QPalette::Base));
}

bool EEPROMmap::isMarked(int index) const
{
    // value() yields null for an index out of range, so isMarked returns false there instead of
    // indexing past the end.
    return NumEdit.value(index) && NumEdit[index]->BackColorText() == markColour();
}

void EEPROMmap::ClearModifiedMarks()
{
    for (int i = 0; i < NumEdit.size(); ++i) setMark(i, false);
}

bool EEPROMmap::userMayEdit(int index) const
{
    // The field's own state, which the view set: its group is disabled while
    // a walk runs.
    const CWNumEdit* e = NumEdit[index];
    // So a user-modifiable field in the standard view still counts while setExchangeEnabled(false)
    // has its group disabled.
    return e->isEnabledTo(e->parentWidget());
}

QVector<int> EEPROMmap::WriteAddresses() const
{
    // Show Min and Show Max set disabled fields too; the serial number and
    // the firmware version must never be overwritten by them.
    QVector<int> addresses;
    for (int i = 0; i < NumEdit.size(); ++i)
        if (userMayEdit(i) && (params_.writes ? params_.writes(*this, i) : isMarked(i))) addresses << 2 * i;
    return addresses;
}

double EEPROMmap::fieldValue(int index) const
{
    return NumEdit[index]->Value();
}

QVector<double> EEPROMmap::fieldValues() const
{
    QVector<double> v;
    v.reserve(NumEdit.size());
    for (const CWNumEdit* e : NumEdit) v << e->Value();
    return v;
}

void EEPROMmap::mnuShowMin_Click()
{
    // Sets every field, disabled ones included, which marks each of them; WriteAddresses drops the
    // disabled ones and writeEnded restores them.
    for (CWNumEdit* e : NumEdit) e->setValue(e->Minimum());
}

void EEPROMmap::mnuShowMax_Click()
{
    for (CWNumEdit* e : NumEdit) e->setValue(e->Maximum());
}

void EEPROMmap::mnuViewMatrix_Click()
{
    // Modal viewer over the current values, element i for field i.
    ViewMatrix viewer(fieldValues(), this);
    viewer.exec();
}

void EEPROMmap::mnuReturn_Click()
{
    // Stopping first reports a write cut short before the window goes.
    stopWalk();
    unloadForm(this);
}

void EEPROMmap::closeEvent(QCloseEvent* event)
{
    // A walk still running ends with the window.
    stopWalk();
    QWidget::closeEvent(event);
}

void EEPROMmap::stopWalk()
{
    // Idle windows close without a message.
    if (!walk_->running()) return;
    // Captured before clearing so the message below depends on the state the walk had.
    const bool wasWriting = writing_;
    writing_ = false;
    walk_->stop();
    // A half-written EEPROM is never left in silence.
    if (wasWriting)
        orbisk::MsgBox(EEPROMWordWalk::StoppedMessage(written_.size(), WriteList.size(), unconfirmed_.size()));
}

void EEPROMmap::setExchangeEnabled(bool on)
{
    for (QAction* a : {mnuRead, mnuViewMatrix, mnuLog, mnuShowMin, mnuShowMax}) a->setEnabled(on);
    // Write additionally needs a completed read when writeNeedsRead is set.
    mnuWrite->setEnabled(on && (readCompleted_ || !params_.writeNeedsRead));
    for (QGroupBox* f : {fraEEPROM, fraEEPROMAddresses, fraEEPROMAddresses1}) f->setEnabled(on);
}

void EEPROMmap::idleProgress()
{
    PBar->setValue(0);
    fraPB->setTitle(QStringLiteral("Progress"));
}

void EEPROMmap::mnuLog_Click()
{
    if (walk_->running()) return;
    // readEnded consumes this flag and writes the log only when the read completed.
    Logging = true;
    mnuRead_Click();
}

void EEPROMmap::mnuRead_Click()
{
    if (walk_->running()) return;
    try {
        readCompleted_ = false;
        setExchangeEnabled(false);
        ClearModifiedMarks();
        // Keeps NumEdit_ValueChange from marking fields while the store step fills them.
        Reading = true;
        PBar->setValue(0);
        fraPB->setTitle(QStringLiteral("Reading"));
        QVector<int> addresses;
        // Byte addresses 2 through 254, 127 words; address 0 is not requested and its field keeps
        // what it holds.
        for (int a = 2; a <= 254; a += 2) addresses << a;
        EEPROMWordWalk::ReadSteps steps;
        steps.store = [this](int address, unsigned word) {
            const int i = address / 2;
            // Signed words turn negative here: per the table, 65535 at signed address 66 becomes
            // -1; held_ then records what the field shows.
            NumEdit[i]->setValue(orbisk::eepromWordToValue(address, word));
            known_[i] = true;
            held_[i] = fieldValue(i);
        };
        steps.progress = [this](int address) { PBar->setValue(address); };
        steps.ended = [this](EEPROMWordWalk::Outcome outcome) { readEnded(outcome); };
        walk_->startRead(addresses, steps);
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("mnuRead_Click"), Screen::ActiveFormCaption());
    }
}

void EEPROMmap::readEnded(EEPROMWordWalk::Outcome outcome)
{
    // Copied and cleared first, so a later plain read does not log.
    const bool logging = Logging;
    Logging = false;
    // Any other outcome shows no message and leaves readCompleted_ false, so with writeNeedsRead
    // Write stays disabled.
    if (outcome == EEPROMWordWalk::Outcome::Completed) {
        readCompleted_ = true;
        if (logging)
            orbisk::MsgBox(Logger() ? QStringLiteral("Log process has completed!")
                                    : QStringLiteral("Log process has failed!"));
        else
            orbisk::MsgBox(QStringLiteral("Read process has completed!"));
    }
    setExchangeEnabled(true);
    Reading = false;
    idleProgress();
}

QString EEPROMmap::LogFileName(const QDateTime& when)
{
    // EEPROM_log_ followed by month, day, four-digit year, hour, minute and second without
    // separators, then .csv.
    return QStringLiteral("EEPROM_log_") + when.toString(QStringLiteral("MMddyyyyHHmmss")) +
           QStringLiteral(".csv");
}

QByteArray EEPROMmap::LogContent() const
{
    QByteArray out = orbisk::TextFile::line(QStringLiteral("Orbisk EEPROM Log"));
    out += orbisk::TextFile::line(QStringLiteral("Address,Value"));
    // One row per field: the byte address, a comma and the field's value, so field 3's row starts
    // with "6,".
    for (int i = 0; i < NumEdit.size(); ++i)
        out += orbisk::TextFile::line(QString::number(2 * i) + QLatin1Char(',') +
                                      NumberText::TrimmedValue(NumEdit[i]->Value()));
    out += orbisk::TextFile::line(QString());
    return out;
}

bool EEPROMmap::Logger()
{
    // An AppError from building the path or writing the file is reported and turns into false,
    // which readEnded shows as a failed log.
    try {
        const QString path = orbisk::programPath(QString::fromLatin1(orbisk::LogsFolder)) + QLatin1Char('/') +
                             LogFileName(orbisk::clock().now());
        orbisk::TextFile::replace(path, LogContent());
        return true;
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("Logger"), Screen::ActiveFormCaption());
        return false;
    }
}

void EEPROMmap::mnuWrite_Click()
{
    // With writeNeedsRead, a write before a completed read is ignored even if the menu entry were
    // reached.
    if (walk_->running() || (params_.writeNeedsRead && !readCompleted_)) return;
    try {
        setExchangeEnabled(false);
        PBar->setValue(0);
        fraPB->setTitle(QStringLiteral("Writing"));
        // A value typed and written before its field lost the focus gets the
        // same correction as on leaving the field.
        for (int i : {kBaudIndex, kPrescalerIndex})
            if (isMarked(i)) NumEdit_LostFocus(i);
        // Fixed here and used by the done step, writeEnded and both messages until the next write.
        WriteList = WriteAddresses();
        // The sensor keeps whole words: a typed fraction shows as it goes out,
        // rounded half to even, so the field holds what the sensor will.
        for (int address : qAsConst(WriteList)) {
            CWNumEdit* e = NumEdit[address / 2];
            // For example 2.5 goes out as 2 and 3.5 as 4.
            e->setValue(NumberText::RoundHalfEven(e->Value(), 0));
        }
        written_.clear();
        unconfirmed_.clear();
        EEPROMWordWalk::WriteSteps steps;
        steps.value = [this](int address) { return NumEdit[address / 2]->Value(); };
        steps.done = [this](int address, bool written) {
            // A word reported not written stays marked and keeps its old held value.
            if (!written) return;
            written_ << address;
            held_[address / 2] = fieldValue(address / 2);
            // Drives the baud message in desktopAfterWrite; writeEnded clears it after every
            // write.
            if (address == ORB_ADDR_BAUD) BaudChanged = true;
        };
        steps.unconfirmed = [this](int address) { unconfirmed_ << address; };
        steps.progress = [this](int address) { PBar->setValue(address); };
        steps.ended = [this](EEPROMWordWalk::Outcome outcome) { writeEnded(outcome); };
        // Lets stopWalk tell a write from a read.
        writing_ = true;
        walk_->startWrite(WriteList, steps);
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("mnuWrite_Click"), Screen::ActiveFormCaption());
    }
}

void EEPROMmap::writeEnded(EEPROMWordWalk::Outcome outcome)
{
    writing_ = false;
    // A field the write did not include shows the sensor's value again
    // before the gain scales and line settings are taken from the fields.
    for (int i = 0; i < NumEdit.size(); ++i)
        if (!WriteList.contains(2 * i)) showHeld(i);
    // Completed only when every word was written. A port that did not open
    // was reported by the port helper and nothing went out; a line that
    // failed during the write was reported by the walk, and the user learns
    // how far it came.
    const bool everyWord =
        outcome == EEPROMWordWalk::Outcome::Completed && written_.size() == WriteList.size();
    // Any other outcome shows nothing and skips the after-write step.
    const bool partly = outcome == EEPROMWordWalk::Outcome::Completed || outcome == EEPROMWordWalk::Outcome::LineFailed;
    if (everyWord) {
        if (params_.afterWrite) params_.afterWrite(*this);
        else desktopAfterWrite(true);
    } else if (partly) {
        // Without afterWrite the desktop step shows the same count of missing words.
        if (params_.afterWrite) orbisk::MsgBox(notWrittenMessage());
        else desktopAfterWrite(false);
    }
    BaudChanged = false;
    setExchangeEnabled(true);
    idleProgress();
    // With writeKeepsMarks every mark stays, written words included.
    if (params_.writeKeepsMarks) return;
    // The marks stay on the words still to write.
    for (int address : qAsConst(written_)) setMark(address / 2, false);
}

void EEPROMmap::showHeld(int index)
{
    // setValue may mark the field and set known_ through NumEdit_ValueChange, so the mark clear
    // and the known_ assignment must follow it.
    NumEdit[index]->setValue(held_[index].value_or(0.0));
    setMark(index, false);
    known_[index] = held_[index].has_value();
}

QString EEPROMmap::notWrittenMessage() const
{
    const int total = WriteList.size();
    return EEPROMWordWalk::NotWrittenMessage(total - written_.size() - unconfirmed_.size(), total,
                                             unconfirmed_.size());
}

void EEPROMmap::desktopAfterWrite(bool everyWord)
{
    // A partial write gets the count of missing words instead of the completion message.
    orbisk::MsgBox(everyWord ? QStringLiteral("Write process has completed!") : notWrittenMessage());
    if (BaudChanged) {
        orbisk::MsgBox(QString::fromLatin1(kBaudMessage));
        BaudChanged = false;
    }
    // A word the sensor did not take, or was never sent, changes nothing here
    // either.
    const auto kept = [this](int index) { return !WriteList.contains(2 * index) || written_.contains(2 * index); };
    if (kept(ORB_ADDR_BAUD / 2)) SaveCommSettings();
    // Only values that were read or entered: a field never read holds no
    // gain scale of this sensor.
    orbisk::SharedState& s = shared();
    if (isKnown(AccelScaleIndex) && kept(AccelScaleIndex)) s.AccelGainScale = fieldValue(AccelScaleIndex);
    if (isKnown(MagScaleIndex) && kept(MagScaleIndex)) s.MagGainScale = fieldValue(MagScaleIndex);
    if (isKnown(GyroScaleIndex) && kept(GyroScaleIndex)) s.GyroGainScale = fieldValue(GyroScaleIndex);
}

void EEPROMmap::SaveCommSettings()
{
    if (!isKnown(kBaudIndex)) return;
    // The baud field's value, read or entered, chooses the saved port settings text.
    const std::string text = orbisk::commSettingsForBaudCode(fieldValue(kBaudIndex));
    // An unknown code would make the next start's first open fail.
    if (text == "0") return;
    // Saved under the profile's settings name, in the startup section's current-settings key.
    orbisk::SaveSetting(orbisk::profile().settingsName, QString::fromLatin1(orbisk::StartupSection),
                        QString::fromLatin1(orbisk::CurrentCommSettingsKey), QString::fromStdString(text));
}

} // namespace orbisk
