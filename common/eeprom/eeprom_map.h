#pragma once

#include "common/eeprom/eeprom_field_table.h"
#include "common/eeprom/eeprom_walk.h"
#include "protocol/orbisk_protocol.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

class CWNumEdit;
class MSComm;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;

namespace orbisk {

// The EEPROM map ("EEPROM Map"): the sensor's 128 EEPROM words as numeric
// fields, read from the sensor, edited, written back (the changed fields
// that the view lets the user edit), logged to "Logs/EEPROM_log_<MMddyyyyhhmmss>.csv", and shown as
// matrices in the matrix viewer.
//
// A write says it completed only when every word was written; otherwise it
// says how many were not (a line that failed during the write too, after the
// port's own report), and their marks stay. Return during a write says how
// many words were written, the one whose echo was on its way included.
// After any write, a field the write did not include (a disabled one, say)
// shows again, unmarked, what the sensor holds as far as the map knows (the
// value last read or written; 0 when never read), so Show Min or Show Max
// leaves no such field showing a value the sensor does not hold; a word the
// write included but could not write keeps the user's value and its mark.
//
// orbnet's map is the same window with its own walk, activation rule,
// maxima and end of a write, given as Params.
class EEPROMmap : public QWidget {
    Q_OBJECT
public:
    struct Params {
        // The field limits: the desktop's maxima or the network's.
        orbisk::EEPROMVariant variant = orbisk::EEPROMVariant::Desktop;
        // The walk on the window's port control; none: orbdesk's EEPROMWalk.
        std::function<EEPROMWordWalk*(MSComm& port, QWidget* window)> makeWalk;
        // Run every time the window becomes active from another window of
        // the program, and not while the map's walk runs; none on the
        // desktop, which never reads by itself.
        std::function<void(EEPROMmap&)> activated;
        // Shift+F11 shows and hides "&Show Min" and "Show &Max".
        bool minMaxKey = true;
        // A write leaves the modified marks of the words it wrote: orbnet's
        // map, whose Write sends every word the view lets the user edit,
        // marks what changed since the last Read. orbdesk's marks are what
        // Write sends, cleared as the words are written. Fields the write did
        // not include are unmarked either way.
        bool writeKeepsMarks = false;
        // Whether a Write sends field i, of the fields the view lets the
        // user edit; none: the marked fields.
        std::function<bool(const EEPROMmap&, int index)> writes;
        // The step after a write walk that wrote every word, before the
        // controls come back (and the written words' marks go, unless
        // writeKeepsMarks); none: orbdesk's (messages, stored line settings,
        // gain scales).
        std::function<void(EEPROMmap&)> afterWrite;
        // Write is offered only after a read that completed (a write of
        // orbnet's map sends what was read).
        bool writeNeedsRead = false;
    };

    explicit EEPROMmap(QWidget* parent = nullptr);
    explicit EEPROMmap(Params params, QWidget* parent = nullptr);
    ~EEPROMmap() override;

    // --- Controls ---
    QVector<CWNumEdit*> NumEdit;        // field i: the word at byte address 2i
    QVector<QLabel*> lblAddress;        // "0", "2", ... "254"
    QGroupBox* fraEEPROMAddresses1;     // fields 0..63
    QGroupBox* fraEEPROMAddresses;      // fields 64..127
    QGroupBox* fraEEPROM;
    QLineEdit* txtEAdd;
    QLineEdit* txtEEPROMName;
    QLineEdit* txtRemarks;
    QLineEdit* txtMin;
    QLineEdit* txtMax;
    QGroupBox* fraPB;                   // "Progress", "Reading", "Writing"
    QProgressBar* PBar;                 // 0..256
    MSComm* MSComm1;

    QMenu* mnuFile;
    QAction* mnuRead;
    QAction* mnuWrite;
    QAction* mnuViewMatrix;
    QAction* mnuSep1;
    QAction* mnuLog;
    QAction* mnuShowMin;
    QAction* mnuShowMax;
    QAction* Sep1;
    QAction* mnuReturn;

    EEPROMWordWalk* walk() const { return walk_; }
    const orbisk::EEPROMFieldTable& table() const { return table_; }

    // --- Window state ---
    bool Reading = false;
    bool Logging = false;
    bool BaudChanged = false;
    QVector<int> WriteList;

    // The fields of the three gain scales.
    static constexpr int GyroScaleIndex = ORB_ADDR_GYRO_GAIN_SCALE / 2;
    static constexpr int AccelScaleIndex = ORB_ADDR_ACCEL_GAIN_SCALE / 2;
    static constexpr int MagScaleIndex = ORB_ADDR_MAG_GAIN_SCALE / 2;

    // The background of a changed field (red 255, green 192, blue 192).
    static QColor markColour();
    bool isMarked(int index) const;
    // Whether the field holds a value read from the sensor or entered by the
    // user (not merely the value it started with).
    bool isKnown(int index) const { return known_.value(index); }
    // Whether the view shown lets the user edit the field (the standard
    // view: the fields a user may modify; the advanced view: all but the
    // serial number and the firmware version).
    bool userMayEdit(int index) const;
    // The byte addresses a Write sends, in index order: only fields the view
    // lets the user edit, whatever Show Min or Show Max did to the others.
    QVector<int> WriteAddresses() const;
    // Whether the last read ran to its end, and whether a write walk runs.
    bool readCompleted() const { return readCompleted_; }
    bool writing() const { return writing_; }
    double fieldValue(int index) const;
    QVector<double> fieldValues() const;

    // The log's file name for a moment, and its bytes for the present values.
    static QString LogFileName(const QDateTime& when);
    QByteArray LogContent() const;

public slots:
    void SetViewMode(const QString& view);
    void Form_KeyDown(int key, Qt::KeyboardModifiers shift);
    void Form_Activate();
    void NumEdit_MouseOver(int index);
    void Form_MouseMove();
    void NumEdit_LostFocus(int index);
    void NumEdit_ValueChange(int index);
    void ClearModifiedMarks();
    void mnuShowMin_Click();
    void mnuShowMax_Click();
    void mnuViewMatrix_Click();
    void mnuReturn_Click();
    void mnuRead_Click();
    void mnuLog_Click();
    void mnuWrite_Click();
    // Writes the log file; false (reported to the error logger) when it could
    // not be written.
    bool Logger();
    // Stores the line settings matching the baud-rate field, when that field
    // was read or entered and holds one of the three codes; else the stored
    // settings stay.
    void SaveCommSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void Form_Load();
    void setExchangeEnabled(bool on);
    void setMark(int index, bool on);
    void readEnded(EEPROMWordWalk::Outcome outcome);
    void writeEnded(EEPROMWordWalk::Outcome outcome);
    void desktopAfterWrite(bool everyWord);
    // "Write process failed: ..." for the running write as it stands.
    QString notWrittenMessage() const;
    void idleProgress();
    // The field shows what the sensor holds as far as the map knows, unmarked.
    void showHeld(int index);
    // Stops a running walk; a write stopped so says how far it came.
    void stopWalk();

    Params params_;
    orbisk::EEPROMFieldTable table_;
    QVector<QString> fieldNames_;   // by field index, from the load
    EEPROMWordWalk* walk_ = nullptr;
    QVector<bool> known_;
    // What the sensor holds as far as the map knows: the value last read from
    // it or written to it; none: the field's starting 0.
    QVector<std::optional<double>> held_;
    bool readCompleted_ = false;
    bool writing_ = false;
    QVector<int> written_;      // byte addresses of the running write known written
    QVector<int> unconfirmed_;  // and sent, their echo lost with the line
};

} // namespace orbisk
