#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The save-file dialog control of a window. The caller sets its properties,
// calls ShowSave() and reads FileName(). With CancelError set, a cancel
// raises AppError 32755 "Cancel was selected." after FileName was emptied.
// The dialog itself goes through the seam, so tests pick the file.
class CommonDialog : public QObject {
    Q_OBJECT
public:
    // Flags: ask before an existing file is replaced.
    static constexpr int cdlOFNOverwritePrompt = 0x2;

    explicit CommonDialog(QWidget* owner = nullptr);

    bool CancelError() const { return cancelError_; }
    void setCancelError(bool on) { cancelError_ = on; }
    int Flags() const { return flags_; }
    void setFlags(int flags) { flags_ = flags; }
    // "description|pattern|description|pattern..."
    QString Filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    QString InitDir() const { return initDir_; }
    void setInitDir(const QString& dir) { initDir_ = dir; }
    QString DialogTitle() const { return title_; }
    void setDialogTitle(const QString& title) { title_ = title; }
    // The chosen full path; empty after a cancel.
    QString FileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }

    // Shows the save dialog and waits.
    void ShowSave();

private:
    QWidget* owner_;
    bool cancelError_ = false;
    int flags_ = 0;
    QString filter_;
    int filterIndex_ = 1;
    QString initDir_;
    QString title_;
    QString fileName_;
};
