#pragma once

#include <QWidget>

class QwtCompass;

// Aircraft instrument: an attitude indicator (artificial horizon from pitch
// and roll, with the heading written under it) or a heading indicator
// (compass). Values are degrees and are kept as set; only the drawing wraps
// a heading into 0..360.
class Air : public QWidget {
    Q_OBJECT
public:
    enum Instrument { AttitudeInstrument, HeadingInstrument };

    explicit Air(Instrument instrument, QWidget* parent = nullptr);

    Instrument instrument() const { return m_instrument; }

    double Pitch() const { return m_pitch; }
    void setPitch(double degrees);
    double Roll() const { return m_roll; }
    void setRoll(double degrees);
    double Heading() const { return m_heading; }
    void setHeading(double degrees);

    // The heading as drawn, in [0, 360).
    double ShownHeading() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Instrument m_instrument;
    QwtCompass* m_compass = nullptr;
    double m_pitch = 0.0;
    double m_roll = 0.0;
    double m_heading = 0.0;
};
