#pragma once

#include <QWidget>

class MSComm;
class QAction;
class QGroupBox;
class QMenu;
class QRadioButton;

namespace orbisk {
class EEPROMWordWalk;
class FormActivation;
class ReplyDeadline;
}

namespace orbdesk {

// "Vertical Gyro Mode": shows whether the sensor runs in vertical-gyro mode
// (words 120 and 126 both 0) or in normal mode (1 and 100), and sets either
// with two EEPROM writes 250 ms apart whose 14 reply bytes are judged
// together (or, when no answer comes in time, the user is told and the
// items come back). The two words are read through the EEPROM walk whenever the
// window becomes active from another window of the program.
//
// The mode is decided only on words read in the same walk: a word skipped
// with Cancel leaves the mode unknown (no option selected, no message), so
// zeros never read are not taken for vertical-gyro mode.
class Vertical : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBiasTypeAddress = 120;   // 1 = normal
    static constexpr int kMagErrorGainAddress = 126;
    static constexpr int kReplyBytes = 14;

    explicit Vertical(QWidget* parent = nullptr);
    ~Vertical() override;

    QGroupBox* fraMode;
    QRadioButton* optVertical;
    QRadioButton* optNormal;
    MSComm* MSComm1;   // setting vertical-gyro mode
    MSComm* MSComm2;   // setting normal mode
    MSComm* MSComm3;   // the read walk

    QMenu* mnuFile;
    QAction* mnuRead;
    QAction* mnuSet;
    QAction* mnuRemove;
    QAction* mnuReturn;

    orbisk::EEPROMWordWalk* walk() const { return walk_; }

    void Form_Activate();
    void mnuRead_Click();
    void mnuSet_Click();
    void mnuRemove_Click();
    void MSComm1_OnComm();
    void MSComm2_OnComm();
    void mnuReturn_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Mode;
    static const Mode kVerticalMode;
    static const Mode kNormalMode;
    void startSetting(const Mode& mode);
    void judgeReplies(const Mode& mode);
    void readEnded(bool completed);
    void showMode(QRadioButton* option);
    void setMenus(bool on);

    // A mode's writes got no answer: the items back, and the user told.
    void settingUnanswered(const Mode& mode);

    orbisk::EEPROMWordWalk* walk_ = nullptr;
    orbisk::FormActivation* activation_ = nullptr;
    orbisk::ReplyDeadline* deadline_ = nullptr;
    // The words of the walk under way; -1 until read in it.
    int word120_ = -1;
    int word126_ = -1;
};

} // namespace orbdesk
