/*
 * Runs the timer-tick window. It builds the slider, option and number controls, and when the
 * window opens it reads the four timer words through the EEPROM walk on one port. It writes them
 * back on a second port as four EEPROM write requests, whose replies are judged as one block.
 * Every change to a control recomputes the interval shown in txtCC. The time-tick table is loaded
 * only while neither the read walk nor a write is under way: an activation that arrives during
 * either sets loadPending_, and exchangeOver loads the table once both are finished.
 */
#include "orbdesk/config/calccycle/calc_cycle.h"
#include "protocol/orbisk_protocol.h"

#include "common/eeprom/eeprom_walk.h"
#include "common/shell/communication.h"
#include "common/shell/form_activation.h"
#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "common/eeprom/desktop_eeprom.h"
#include "common/shell/number_text.h"
#include "common/shell/reply_deadline.h"
#include "platform/controls/cwnumedit.h"
#include "platform/controls/cwslide.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/program_folder.h"
#include "platform/qt/seam.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>

namespace orbdesk {

using orbisk::EEPROMWalk;
using orbisk::EEPROMWordWalk;
using orbisk::FormActivation;
using orbisk::ReplyDeadline;
using orbisk::formMenuBar;
using orbisk::unloadForm;
using FormParts::named;

// Defined here and declared public; mnuCalcCycle_Click shows this text when prescaler() returns 0.
const char CalcCycle::kNoPrescalerMessage[] = "Select a prescaler of 1, 4 or 16 first!";

namespace {

constexpr int kPrescalerAddress = ORB_ADDR_TIMER_PRESCALER;
constexpr int kPostscalerAddress = ORB_ADDR_TIMER_POSTSCALER;
constexpr int kCompareAddress = ORB_ADDR_TIMER_COMPARE;
constexpr int kTicksAddress = ORB_ADDR_TIMER_TICKS_INTERVAL;
// Pause between two consecutive write requests; none comes before the first, so the four writes
// take at least 750 ms before the reply deadline is armed.
constexpr int kWriteGapMs = 250;
// Shown in txtCC both for a table row that fails its check and for a non-finite computed interval.
const char kCalcErrored[] = "Calc errored!";

void report(const orbisk::AppError& e, const char* source)
{
    General::SimpleErrorHandler(e, QLatin1String(source), Screen::ActiveFormCaption());
}

// Rounds a control's value to the nearest integer for a write request; halfway values follow the
// current rounding mode, by default to even, so 2.5 gives 2.
int wholeWord(double v)
{
    return int(std::nearbyint(v));
}

// Builds a named number field running from 1 to maximum in steps of 1, starting at value.
CWNumEdit* numEdit(QWidget* parent, const char* name, double maximum, double value)
{
    auto* e = named(new CWNumEdit(parent), name);
    e->setRange(1, maximum);
    e->setIncrement(1);
    e->setValue(value);
    return e;
}

} // namespace

CalcCycle::CalcCycle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CalcCycle"));
    setWindowTitle(QStringLiteral("Set Timer Tick Interval"));
    setAttribute(Qt::WA_DeleteOnClose);

    fraCalc1 = named(new QGroupBox(QStringLiteral("Auto Set"), this), "fraCalc1");
    CWSlide1 = named(new CWSlide(fraCalc1, Qt::Horizontal), "CWSlide1");
    // The slider runs from 2.0 to 25.0 in steps of 0.1; each position becomes a two-decimal key
    // such as "2.10", which is looked up in the time-tick table.
    CWSlide1->setRange(2.0, 25.0);
    CWSlide1->setIncrement(0.1);
    CWSlide1->setValue(2.0);
    lblSlider = named(new QLabel(QStringLiteral("2.00"), fraCalc1), "lblSlider");
    auto* autoRow = new QHBoxLayout(fraCalc1);
    autoRow->addWidget(CWSlide1, 1);
    autoRow->addWidget(lblSlider);

    txtCC = named(new QLineEdit(this), "txtCC");
    txtCC->setReadOnly(true);
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("Current Timer Tick Interval")));
    current->addWidget(txtCC);
    current->addWidget(new QLabel(QStringLiteral("msec")));

    fraCalc = named(new QGroupBox(QStringLiteral("Manual Set"), this), "fraCalc");
    fra238 = named(new QGroupBox(QStringLiteral("1,4 or 16"), fraCalc), "fra238");
    opt1 = named(new QRadioButton(QStringLiteral("1"), fra238), "opt1");
    opt4 = named(new QRadioButton(QStringLiteral("4"), fra238), "opt4");
    opt16 = named(new QRadioButton(QStringLiteral("16"), fra238), "opt16");
    auto* options = new QHBoxLayout(fra238);
    for (QRadioButton* o : {opt1, opt4, opt16}) {
        options->addWidget(o);
        // Only the option being switched on recomputes; the one switched off in the same group
        // emits toggled(false) and is ignored, so a change of prescaler computes once.
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ComputeCalcCycle();
        });
    }
    // The defaults are 16, 256 and 1, with no prescaler selected; each field's number is the
    // EEPROM byte address it holds.
    NumEdit240 = numEdit(fraCalc, "NumEdit240", 16, 16);
    NumEdit242 = numEdit(fraCalc, "NumEdit242", 256, 256);
    NumEdit246 = numEdit(fraCalc, "NumEdit246", 100, 1);
    auto* grid = new QGridLayout(fraCalc);
    grid->addWidget(new QLabel(QStringLiteral("EEPROM")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Value")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Range")), 0, 2);
    // Each row pairs an address label with its control and its accepted range; row 0 holds the
    // headings, so the data rows start at 1.
    const struct {
        const char* address;
        QWidget* value;
        const char* range;
    } rows[] = {{"238", fra238, ""}, {"240", NumEdit240, "1-16"}, {"242", NumEdit242, "1-256"},
                {"246", NumEdit246, "1-100"}};
    int row = 1;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(QLatin1String(r.address)), row, 0);
        grid->addWidget(r.value, row, 1);
        grid->addWidget(new QLabel(QLatin1String(r.range)), row, 2);
        ++row;
    }
    FormParts::keepCellsTogether(grid, Qt::Horizontal);
    for (CWNumEdit* e : {NumEdit240, NumEdit242, NumEdit246})
        connect(e, &CWNumEdit::ValueChanged, this, [this] { ComputeCalcCycle(); });
    connect(CWSlide1, &CWSlide::ValueChanged, this, &CalcCycle::CWSlide1_ValueChange);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraCalc1);
    layout->addLayout(current);
    layout->addWidget(fraCalc);

    // MSComm1 carries the write and its replies, while MSComm3 is handed to the read walk, so the
    // two exchanges use separate port objects.
    MSComm1 = named(new MSComm(this), "MSComm1");
    MSComm3 = named(new MSComm(this), "MSComm3");
    connect(MSComm1, &MSComm::OnComm, this, &CalcCycle::MSComm1_OnComm);
    walk_ = new EEPROMWalk(*MSComm3, this);
    deadline_ = new ReplyDeadline(this);

    QMenuBar* bar = formMenuBar(this);
    mnuFile = named(bar->addMenu(QStringLiteral("&File")), "mnuFile");
    using FormParts::menuItem;
    mnuRead = menuItem(mnuFile, QStringLiteral("mnuRead"), QStringLiteral("Rea&d"), false, this,
                       &CalcCycle::mnuRead_Click);
    // The read item is hidden but is still enabled and disabled with the others by setMenus;
    // reading starts from Form_Load.
    mnuRead->setVisible(false);
    mnuCalcCycle = menuItem(mnuFile, QStringLiteral("mnuCalcCycle"), QStringLiteral("Set &Calc Cycle"), true, this,
                            &CalcCycle::mnuCalcCycle_Click);
    mnuCalcCycleDefault = menuItem(mnuFile, QStringLiteral("mnuCalcCycleDefault"),
                                   QStringLiteral("Set Calc Cycle to &Default"), false, this,
                                   &CalcCycle::mnuCalcCycleDefault_Click);
    mnuFile->addSeparator();
    mnuReturn = menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                         &CalcCycle::mnuReturn_Click);

    // Form_Load starts the read before the activation watcher exists, so any activation handled
    // while the walk runs only sets loadPending_, and the table is loaded when the read completes.
    Form_Load();
    activation_ = new FormActivation(this, [this] { Form_Activate(); });
}

CalcCycle::~CalcCycle()
{
    // Guarded because walk_ starts null and is set only partway through the constructor.
    if (walk_) walk_->stop();
}

void CalcCycle::Form_Load()
{
    mnuRead_Click();
    // Shows the interval of the defaults at once; with no prescaler selected the product is 0.
    ComputeCalcCycle();
}

// --- The time-tick table ---

void CalcCycle::Form_Activate()
{
    // A checked Set Calc Cycle item marks a write in progress; loading now would replace table_
    // and could show a message box in the middle of the exchange.
    if (walk_->running() || mnuCalcCycle->isChecked()) {
        loadPending_ = true;
        return;
    }
    LoadTimeTickTable();
}

void CalcCycle::exchangeOver()
{
    // Runs after each end of a read or a write. It loads only if an activation was deferred and
    // nothing is still exchanging, and it clears the flag first so the load happens once.
    if (!loadPending_ || walk_->running() || mnuCalcCycle->isChecked()) return;
    loadPending_ = false;
    LoadTimeTickTable();
}

void CalcCycle::disableAutoSet()
{
    // Stays off while the window is open, whatever a later load finds.
    autoSetOff_ = true;
    // Only the Auto Set group is disabled; manual entry and writing stay available.
    fraCalc1->setEnabled(false);
}

void CalcCycle::LoadTimeTickTable()
{
    // Cleared first, so a failure below leaves no rows from an earlier load behind.
    table_ = orbdesk::TimeTickTable();
    const QString path = orbisk::programPath(QString::fromLatin1(orbisk::LogsFolder) + QLatin1Char('/') +
                                             QLatin1String(orbdesk::kTimeTickTableFileName));
    const QPointer<CalcCycle> self(this);
    // A missing file is reported separately from one that exists but cannot be opened or parsed.
    if (!QFileInfo(path).isFile()) {
        disableAutoSet();
        orbisk::MsgBox(QStringLiteral("Time Tick Table not found in Logs directory!"));
        return;
    }
    std::ifstream in(QFile::encodeName(path).constData(), std::ios::binary);
    orbdesk::TimeTickTable table;
    // If the stream did not open, table stays default-constructed and is judged only by its
    // status.
    if (in) table = orbdesk::parseTimeTickTable(in);
    if (table.status == orbdesk::TimeTickLoad::Loaded) {
        table_ = std::move(table);
        return;
    }
    disableAutoSet();
    orbisk::MsgBox(table.status == orbdesk::TimeTickLoad::NotValid ? QStringLiteral("Time Tick Table not valid!")
                                                                 : QStringLiteral("Time Tick Table loading failed!"));
}

void CalcCycle::CWSlide1_ValueChange(double value)
{
    // Two fixed decimals make the key match the table's text form: a slider value of 2.5 gives
    // "2.50", and a value just off a step, such as 2.0999999, still gives "2.10".
    const QString key = QString::number(value, 'f', 2);
    lblSlider->setText(key);
    ApplyTimeTickRow(key);
}

void CalcCycle::ApplyTimeTickRow(const QString& key)
{
    // A missing key and a row that fails checkTimeTickRow both end as an empty setting.
    const orbdesk::TimeTickRow* row = table_.find(key.toStdString());
    const std::optional<orbdesk::TimerSetting> setting =
        row ? orbdesk::checkTimeTickRow(*row) : std::optional<orbdesk::TimerSetting>();
    if (!setting) {
        txtCC->setText(QLatin1String(kCalcErrored));
        return;
    }
    // Each assignment may itself trigger ComputeCalcCycle through the change signals; the final
    // call updates txtCC even when nothing changed, which also replaces an earlier Calc errored
    // text.
    selectPrescaler(setting->prescaler);
    NumEdit240->setValue(setting->postscaler);
    NumEdit242->setValue(setting->compare);
    NumEdit246->setValue(setting->ticksInterval);
    ComputeCalcCycle();
}

// --- The interval shown ---

int CalcCycle::prescaler() const
{
    // The buttons share one parent and so are exclusive; 0 means none has been chosen yet.
    if (opt1->isChecked()) return 1;
    if (opt4->isChecked()) return 4;
    if (opt16->isChecked()) return 16;
    return 0;
}

void CalcCycle::selectPrescaler(int value)
{
    // Any other value, such as a stored word outside 1, 4 and 16, leaves the current selection as
    // it was.
    if (value == 1) opt1->setChecked(true);
    else if (value == 4) opt4->setChecked(true);
    else if (value == 16) opt16->setChecked(true);
}

double CalcCycle::TickInterval(int prescaler, double postscaler, double compare, double ticks)
{
    // The product counts units of 0.1 us: times 1e-7 gives seconds, and times 1000 gives
    // milliseconds. For 16 × 16 × 256 × 1 = 65536 units the result is 6.5536 ms; a prescaler of 0
    // gives 0.
    return double(prescaler) * postscaler * compare * ticks * 1e-7 * 1000;
}

QString CalcCycle::PadDecimals(double x)
{
    // Exponent forms are returned unchanged, because digits added after the exponent would change
    // the number. Otherwise 2.5 gives "2.5000", 7 gives "7.0000", and 6.5536 already has four
    // decimals and is kept.
    const QString s = NumberText::TrimmedValue(x);
    const int point = s.indexOf(QLatin1Char('.'));
    if (s.contains(QLatin1Char('E'))) return s;
    if (point < 0) return s + QStringLiteral(".0000");
    const int decimals = s.size() - point - 1;
    return decimals >= 4 ? s : s + QString(4 - decimals, QLatin1Char('0'));
}

void CalcCycle::ComputeCalcCycle()
{
    const double interval = TickInterval(prescaler(), NumEdit240->Value(), NumEdit242->Value(), NumEdit246->Value());
    // A non-finite interval shows Calc errored instead of a number.
    txtCC->setText(std::isfinite(interval) ? PadDecimals(interval) : QLatin1String(kCalcErrored));
}

// --- Reading the four words ---

void CalcCycle::setMenus(bool on)
{
    // mnuReturn is left out, so the window can always be closed during an exchange.
    for (QAction* a : {mnuRead, mnuCalcCycle, mnuCalcCycleDefault}) a->setEnabled(on);
}

void CalcCycle::mnuRead_Click()
{
    // A second read while the walk is running is ignored rather than restarting the walk.
    if (walk_->running()) return;
    try {
        setMenus(false);
        EEPROMWordWalk::ReadSteps steps;
        // Called for each word the walk stores; the switch dispatches by address rather than by
        // position in the list.
        steps.store = [this](int address, unsigned word) {
            switch (address) {
            case kPrescalerAddress: selectPrescaler(int(word)); break;
            case kPostscalerAddress: NumEdit240->setValue(word); break;
            case kCompareAddress: NumEdit242->setValue(word); break;
            case kTicksAddress: NumEdit246->setValue(word); break;
            default: break;   // 244 is not used
            }
        };
        steps.ended = [this](EEPROMWordWalk::Outcome outcome) {
            // A port that did not open keeps the items off: nothing was read.
            if (outcome != EEPROMWordWalk::Outcome::Completed) return;
            setMenus(true);
            exchangeOver();
        };
        // Address 244 is requested along with the four used words, and its word is dropped by the
        // default case.
        walk_->startRead({kPrescalerAddress, kPostscalerAddress, kCompareAddress, ORB_ADDR_TIMER_UNUSED, kTicksAddress},
                         steps);
    } catch (const orbisk::AppError& e) {
        report(e, "mnuRead_Click");
    }
}

// --- Writing the four words ---

void CalcCycle::mnuCalcCycle_Click()
{
    try {
        // A checked item marks writes whose replies have not yet been judged.
        if (mnuCalcCycle->isChecked()) {
            // A second click gives up waiting for the replies.
            deadline_->disarm();
            Communication::CloseCommPort(*MSComm1, this);
            mnuCalcCycle->setChecked(false);
            mnuCalcCycleDefault->setEnabled(true);
            exchangeOver();
            return;
        }
        const int p = prescaler();
        // Without a selected prescaler the write would send 0 for address 238, so it is refused
        // before the port opens.
        if (p == 0) {
            orbisk::MsgBox(QLatin1String(kNoPrescalerMessage));
            return;
        }
        mnuCalcCycle->setChecked(true);
        mnuCalcCycleDefault->setEnabled(false);
        // The threshold is set to the 28 bytes that the four writes return, so the port signals
        // once the whole block can be read.
        MSComm1->setRThreshold(kReplyBytes);
        Communication::OpenCommPort(*MSComm1, this);
        const struct {
            int address;
            int value;
        } words[] = {{kPrescalerAddress, p},
                     {kPostscalerAddress, wholeWord(NumEdit240->Value())},
                     {kCompareAddress, wholeWord(NumEdit242->Value())},
                     {kTicksAddress, wholeWord(NumEdit246->Value())}};
        bool first = true;
        for (const auto& w : words) {
            if (!first) Communication::WaitMilliseconds(kWriteGapMs);
            first = false;
            DesktopEEPROM::SendWriteRequest(*MSComm1, w.address, w.value);
        }
        // The deadline is armed only after all four requests are sent; its first action reads the
        // replies as OnComm would, and its second reports that no answer came.
        deadline_->arm(*MSComm1, [this] { MSComm1_OnComm(); }, [this] { settingUnanswered(); });
    } catch (const orbisk::AppError& e) {
        report(e, "mnuCalcCycle");
    }
}

void CalcCycle::settingUnanswered()
{
    mnuCalcCycle->setChecked(false);
    mnuCalcCycleDefault->setEnabled(true);
    // The message box runs its own event loop, during which the window may be closed and, with
    // WA_DeleteOnClose, deleted; the pointer tells whether the window still exists afterwards.
    const QPointer<CalcCycle> self(this);
    orbisk::MsgBox(ReplyDeadline::NoAnswerMessage(QStringLiteral("Set Calc Cycle")));
    if (self) exchangeOver();
}

void CalcCycle::MSComm1_OnComm()
{
    // Disarmed first, so the no-answer path cannot also run for this write.
    deadline_->disarm();
    try {
        const QByteArray replies = DesktopEEPROM::ReadInput(*MSComm1);
        Communication::CloseCommPort(*MSComm1, this);
        // The replies of all four writes are judged together, so a failure is reported once for
        // the block, not per word.
        const orbisk::EEPROMWriteCheck check = DesktopEEPROM::CheckWriteReplies(replies, 4);
        const QPointer<CalcCycle> self(this);
        if (check == orbisk::EEPROMWriteCheck::Good)
            orbisk::MsgBox(QStringLiteral("Set Calc Cycle succeeded!"));
        else if (check == orbisk::EEPROMWriteCheck::ChecksumFailed)
            orbisk::MsgBox(QStringLiteral("Set Calc Cycle failed checksum!"));
        else
            orbisk::MsgBox(QLatin1String(orbisk::kEEPROMWriteHeaderFailedMessage));
        // As in settingUnanswered, nothing more touches the window if it was deleted while the
        // message showed.
        if (!self) return;
        mnuCalcCycle->setChecked(false);
        mnuCalcCycleDefault->setEnabled(true);
        exchangeOver();
    } catch (const orbisk::AppError& e) {
        report(e, "MSComm1_OnComm");
    }
}

void CalcCycle::mnuCalcCycleDefault_Click()
{
    // Ignored while a write is waiting for replies, so the fields do not change under it.
    if (mnuCalcCycle->isChecked()) return;
    // The defaults 16, 16, 256 and 1 give 65536 units, or 6.5536 ms, and are written at once.
    opt16->setChecked(true);
    NumEdit240->setValue(16);
    NumEdit242->setValue(256);
    NumEdit246->setValue(1);
    mnuCalcCycle_Click();
}

void CalcCycle::mnuReturn_Click()
{
    walk_->stop();
    unloadForm(this);
}

void CalcCycle::closeEvent(QCloseEvent* event)
{
    // Closing ends any read, gives up waiting for a pending write's replies and closes the write
    // port.
    walk_->stop();
    deadline_->disarm();
    Communication::CloseQuietly({MSComm1});
    QWidget::closeEvent(event);
}

} // namespace orbdesk
