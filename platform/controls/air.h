#pragma once

#include "platform/controls/backdrop.h"

#include <QHash>
#include <QRegion>
#include <functional>
#include <QPixmap>
#include <QWidget>

class QPainter;

// Aircraft instrument, drawn as on a panel: an attitude indicator (an
// artificial horizon from pitch and roll, with the heading written under
// the aircraft symbol) or a heading indicator (a compass card turning under
// a fixed lubber line, the heading read at the top).
//
// Angles are degrees, the sensor's Euler angles as they come: positive roll
// puts the right wing down, positive pitch the nose up, positive heading
// turns the nose from north towards east. Right wing down therefore turns
// the horizon anticlockwise (its right end rises); nose up moves it down;
// a heading of 90 brings E to the top of the card. Values are kept exactly
// as set (a heading of -90 stays -90); only the drawing wraps a heading
// into 0..360 and holds the pitch within ±90.
//
// A change of value repaints only the dial's square, and there only what
// moves: the case, the scales, the compass card and the fixed symbols are
// drawn once per size into pictures (the card turned by the painter), and
// the widget is opaque, so its parent is not repainted behind it.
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
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void set(double& value, double degrees);
    void invalidate();
    void buildPictures(QPointF c, double r);
    static QRegion ring(QPointF c, double outer, double inner);
    // A picture of the given size, drawn as the widget draws, on `under`:
    // transparent, or opaque for what lies behind the whole instrument.
    QPixmap picture(QSize size, const std::function<void(QPainter&)>& draw, const QColor& under = Qt::transparent) const;
    const QPixmap& readout(const QString& text, const QRectF& box, double r, bool attitude);
    void buildLadder(QPointF c, double r);
    void paintAttitude(QPainter& p, QPointF c, double r);
    void paintHeading(QPainter& p, QPointF c, double r);

    Instrument m_instrument;
    double m_pitch = 0.0;
    double m_roll = 0.0;
    double m_heading = 0.0;

    // Pictures for the present size; empty when stale.
    Backdrop m_backdrop;
    QPixmap m_under;     // the backdrop and (heading) the dial face: the whole widget
    // Over what moves: scales, symbols, bezel, and m_under wherever nothing
    // moves, so that a paint within m_dial needs nothing of m_under.
    QPixmap m_over;
    QPoint m_overAt;
    QRect m_dial;        // what m_over covers
    QPixmap m_card;      // the compass card at heading 0 on the face, centred on m_cardCentre
    QPointF m_cardCentre;
    QRegion m_face;      // the horizon's clip: the pixels inside the bezel
    QPixmap m_ladder;    // the whole pitch ladder at level, centred on m_ladderCentre
    QPointF m_ladderCentre;
    QHash<QString, QPixmap> m_readouts;   // heading read-outs by text
    QPointF m_readoutAt;
    QRegion m_cardRing;   // the pixels the turned card can cover
};
