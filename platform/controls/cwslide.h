#pragma once

#include <QWidget>

class QwtSlider;

// Slide with a scale. The program's value is kept as set, also beyond the
// scale (the handle then rests at the scale's end). The user moves it in
// steps of Increment.
class CWSlide : public QWidget {
    Q_OBJECT
public:
    explicit CWSlide(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Vertical);

    double Value() const { return m_value; }
    void setValue(double value);

    double Minimum() const { return m_min; }
    double Maximum() const { return m_max; }
    void setMinimum(double min) { setRange(min, m_max); }
    void setMaximum(double max) { setRange(m_min, max); }
    void setRange(double min, double max);

    double Increment() const { return m_inc; }
    void setIncrement(double step);

    void setOrientation(Qt::Orientation orientation);

    // The value the handle shows: Value bounded to the scale.
    double HandleValue() const;

    QwtSlider* slider() const { return m_slider; }

signals:
    // Raised when the value changes, by the program or the user.
    void ValueChanged(double value);

private:
    void applyScale();
    void showValue();
    void userMoved(double v);

    QwtSlider* m_slider;
    double m_value = 0.0;
    double m_min = 0.0;
    double m_max = 10.0;
    double m_inc = 1.0;
    bool m_feeding = false;
};
