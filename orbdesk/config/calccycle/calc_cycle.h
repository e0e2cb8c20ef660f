#pragma once

#include "orbdesk/config/ticktable/time_tick_table.h"

#include <QString>
#include <QWidget>

class CWNumEdit;
class CWSlide;
class MSComm;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace orbisk {
class EEPROMWordWalk;
class FormActivation;
class ReplyDeadline;
}

namespace orbdesk {

// "Set Timer Tick Interval": the sensor's calculation cycle, the four EEPROM
// words 238 (prescaler 1, 4 or 16), 240 (postscaler), 242 (compare) and 246
// (ticks interval), whose product counts 0.1 us per timer tick. The words
// are read once, when the window opens, through the EEPROM walk; they are set
// by hand or from a row of the time-tick table "Logs/TimeTickTable.txt"
// (reloaded whenever the window becomes active from another window of the
// program) and written with four EEPROM writes whose 28 reply bytes are
// judged together.
//
// Every table row is checked when the slider picks it: a row that is not a
// sound setting of its key shows "Calc errored!" and changes no control. Set
// Calc Cycle refuses to write while no prescaler option is selected.
class CalcCycle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReplyBytes = 28;

    explicit CalcCycle(QWidget* parent = nullptr);
    ~CalcCycle() override;

    QGroupBox* fraCalc1;      // "Auto Set"
    CWSlide* CWSlide1;        // 2.00 .. 25.00 ms
    QLabel* lblSlider;
    QLineEdit* txtCC;         // the tick interval in ms
    QGroupBox* fraCalc;       // "Manual Set"
    QGroupBox* fra238;        // "1,4 or 16"
    QRadioButton* opt1;
    QRadioButton* opt4;
    QRadioButton* opt16;
    CWNumEdit* NumEdit240;
    CWNumEdit* NumEdit242;
    CWNumEdit* NumEdit246;
    MSComm* MSComm1;          // the write
    MSComm* MSComm3;          // the read walk

    QMenu* mnuFile;
    QAction* mnuRead;
    QAction* mnuCalcCycle;
    QAction* mnuCalcCycleDefault;
    QAction* mnuReturn;

    orbisk::EEPROMWordWalk* walk() const { return walk_; }
    const orbdesk::TimeTickTable& TimeTickTable() const { return table_; }

    // The number's text (15 significant digits, a point, no 0 before it)
    // with at least four decimals: 1 gives "1.0000", 0.01 ".0100".
    static QString PadDecimals(double x);
    // The tick interval in ms of a setting (prescaler 0 when none).
    static double TickInterval(int prescaler, double postscaler, double compare, double ticks);

    // The prescaler the options select; 0 when none.
    int prescaler() const;

    void Form_Activate();
    void LoadTimeTickTable();
    void CWSlide1_ValueChange(double value);
    void ApplyTimeTickRow(const QString& key);
    void ComputeCalcCycle();
    void mnuRead_Click();
    void mnuCalcCycle_Click();
    void MSComm1_OnComm();
    void mnuCalcCycleDefault_Click();
    void mnuReturn_Click();

    static const char kNoPrescalerMessage[];

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void selectPrescaler(int value);
    void setMenus(bool on);
    void disableAutoSet();
    // An activation that came while the window exchanged loads the table
    // once the exchange is over.
    void exchangeOver();

    // The writes got no answer: the items back, and the user told.
    void settingUnanswered();

    orbdesk::TimeTickTable table_;
    orbisk::EEPROMWordWalk* walk_ = nullptr;
    orbisk::FormActivation* activation_ = nullptr;
    orbisk::ReplyDeadline* deadline_ = nullptr;
    bool autoSetOff_ = false;
    bool loadPending_ = false;
};

} // namespace orbdesk
