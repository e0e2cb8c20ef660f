#pragma once

#include <QAbstractSpinBox>
#include <QColor>

// Numeric field with arrows. The program may set any value, also one outside
// the limits, and the field shows it unrounded; only what the user types or
// steps is held to Minimum..Maximum.
class CWNumEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit CWNumEdit(QWidget* parent = nullptr);

    double Value() const { return m_value; }
    void setValue(double value);

    double Minimum() const { return m_min; }
    double Maximum() const { return m_max; }
    void setMinimum(double min);
    void setMaximum(double max);
    void setRange(double min, double max);

    // Arrow / key step.
    double Increment() const { return m_inc; }
    void setIncrement(double step);

    // Shown decimals: -1 (default) shows the number plainly, up to 15
    // significant digits and no trailing zeros; n >= 0 shows n decimals.
    // The value itself is never rounded.
    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // Background colour of the text.
    QColor BackColorText() const;
    void setBackColorText(const QColor& c);

    // The text the field shows for a value.
    QString textFor(double value) const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

    // Wide enough for the limits and the value in full: a field holding 157
    // must not scroll it to "57".
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Raised when the value changes, by the program or the user.
    void ValueChanged(double value);
    // Raised when the field loses the focus, after a typed value is taken.
    void LostFocus();
    // Raised when the mouse pointer comes over the field.
    void MouseOver();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;

private:
    void commitText();
    void showValue();
    void change(double v);
    bool parse(const QString& text, double* out) const;

    double m_value = 0.0;
    double m_min = 0.0;
    double m_max = 100.0;
    double m_inc = 1.0;
    int m_decimals = -1;
};
