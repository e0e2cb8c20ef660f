#pragma once

#include <QWidget>

class QwtDial;

// Knob dial with one pointer. It keeps the value the program set, also one
// beyond its scale (the pointer then rests at the scale's end), and raises
// ValueChanged with that value on every set, even when it is unchanged: a
// view that fills a text box from the event must see every value it sets.
class CWKnob : public QWidget {
    Q_OBJECT
public:
    explicit CWKnob(QWidget* parent = nullptr);

    double Value() const { return m_value; }
    void setValue(double value);

    double Minimum() const { return m_min; }
    double Maximum() const { return m_max; }
    void setMinimum(double min) { setRange(min, m_max); }
    void setMaximum(double max) { setRange(m_min, max); }
    // The arc follows the span: a full turn for 360 degrees or more, else an
    // arc as wide as the span, centred at the top.
    void setRange(double min, double max);

    // What the pointer shows: Value bounded to the scale.
    double PointerValue() const;

    // The user may turn the pointer when not read-only (read-only by default).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    QwtDial* dial() const { return m_dial; }

signals:
    // pointer is always 0 (one pointer); value is the value as set.
    void ValueChanged(int pointer, double value);

private:
    void showValue();
    void userTurned(double v);

    QwtDial* m_dial;
    double m_value = 0.0;
    double m_min = 0.0;
    double m_max = 10.0;
    bool m_feeding = false;
};
