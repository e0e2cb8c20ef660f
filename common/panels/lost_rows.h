#pragma once

class QLabel;
class QString;
class QWidget;

namespace orbisk {
class AppError;
}

namespace orbisk::panels {

// The lost-row policy of every saving window: a row that cannot be written
// is lost and saving goes on; the first loss is reported, the ones after it
// are counted on lblLostRows until a row is written again. A data file that
// was gone and has begun again is told once, in a box that opens after the
// handler that wrote the row, so sampling goes on under it.
class LostRows {
public:
    // Makes lblLostRows (hidden, red, keeping its room) in the window.
    explicit LostRows(QWidget* window);

    QLabel* label() const { return label_; }
    int count() const { return count_; }

    // A row was written: the count ends.
    void written();
    // A row was lost: reported with `source` when it is the first.
    void lost(const orbisk::AppError& error, const QString& source);
    // The row went to the data file at `path` begun again, header first.
    void begunAgain(const QString& path);
    // Saving ended.
    void reset();

private:
    QLabel* label_;
    int count_ = 0;
};

} // namespace orbisk::panels
