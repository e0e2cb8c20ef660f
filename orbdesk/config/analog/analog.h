#pragma once

#include "common/eeprom/eeprom_walk.h"

#include <QColor>
#include <QMap>
#include <QStringList>
#include <QVector>
#include <QWidget>

class CWNumEdit;
class MSComm;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;

namespace orbisk {
class FormActivation;
}

namespace orbdesk {

// "Analog Output": the analog-output board's eleven EEPROM words at byte
// addresses 202..222. The function chosen in the list is the command byte
// (word 202) and decides which other words may be edited. The words are read
// through the EEPROM walk whenever the window becomes active from another
// window of the program, and written all eleven on Write, which reads them
// back at once when the sensor echoed every word (else it says how many it
// did not, also after the port's own report of a line that failed during the
// write, and the fields keep the values still to write).
//
// Write stays disabled until a read has stored all eleven words: after a
// cancelled or failed read the fields hold zeros or stale values that a
// write would put over the sensor's settings.
class Analog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstAddress = 202;
    static constexpr int kLastAddress = 222;
    static constexpr int kCustom = 12;   // list index of "Custom Configuration"

    explicit Analog(QWidget* parent = nullptr);
    ~Analog() override;

    QComboBox* cmbFunction;
    QLabel* lblCommandByte;              // "0-11" or "12->"
    QMap<int, CWNumEdit*> NumEdit;       // by byte address 202..222
    QGroupBox* fraAnalog;                // "Analog Output Settings"
    QGroupBox* fraPB;                    // "Progress", "Reading", "Writing"
    QProgressBar* PBar;                  // 202..222
    MSComm* MSComm1;

    QMenu* mnuFile;
    QAction* mnuRead;
    QAction* mnuWrite;
    QAction* mnuReturn;

    orbisk::EEPROMWordWalk* walk() const { return walk_; }
    // Whether the last read stored all eleven words.
    bool wordsRead() const { return wordsRead_; }

    // The thirteen function names, in list order.
    static QStringList functionNames();
    // The byte addresses of the fields a function (list index) enables.
    static QVector<int> enabledAddresses(int function);
    // The text background of a field that may not be edited.
    static QColor lockedColour();

    void Form_Activate();
    void cmbFunction_Click();
    void mnuRead_Click();
    void mnuWrite_Click();
    void mnuReturn_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void setExchangeEnabled(bool on);
    void idleProgress();
    void readEnded(int stored, orbisk::EEPROMWordWalk::Outcome outcome);
    // How far a write came: the words the sensor echoed, and those sent whose
    // echo was lost with the line.
    struct WriteCount {
        int written = 0;
        int unconfirmed = 0;
    };
    void writeEnded(orbisk::EEPROMWordWalk::Outcome outcome, WriteCount count);
    // The list's entry for a stored command byte, with its selection step.
    void showCommandByte(unsigned word);

    orbisk::EEPROMWordWalk* walk_ = nullptr;
    orbisk::FormActivation* activation_ = nullptr;
    bool wordsRead_ = false;
};

} // namespace orbdesk
