#include "platform/controls/air.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <qwt_compass.h>
#include <qwt_compass_rose.h>
#include <qwt_dial_needle.h>

#include <cmath>

namespace {
double wrap360(double deg)
{
    if (!std::isfinite(deg))
        return 0.0;
    double w = std::fmod(deg, 360.0);
    if (w < 0.0)
        w += 360.0;
    return w >= 360.0 ? 0.0 : w; // fmod of a tiny negative can round up to 360
}
} // namespace

Air::Air(Instrument instrument, QWidget* parent) : QWidget(parent), m_instrument(instrument)
{
    if (instrument == HeadingInstrument) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_compass = new QwtCompass(this);
        m_compass->setReadOnly(true);
        m_compass->setLineWidth(4);
        m_compass->setFrameShadow(QwtDial::Raised);
        m_compass->setRose(new QwtSimpleCompassRose(4, 1));
        m_compass->setNeedle(new QwtCompassMagnetNeedle(QwtCompassMagnetNeedle::ThinStyle));
        QMap<double, QString> labels;
        labels.insert(0.0, "N");
        labels.insert(90.0, "E");
        labels.insert(180.0, "S");
        labels.insert(270.0, "W");
        m_compass->setScaleDraw(new QwtCompassScaleDraw(labels));
        m_compass->setScaleMaxMajor(36);
        m_compass->setScaleMaxMinor(5);
        m_compass->setScale(0.0, 360.0);
        m_compass->setValue(0.0);
        layout->addWidget(m_compass);
    }
}

void Air::setPitch(double degrees)
{
    m_pitch = degrees;
    update();
}

void Air::setRoll(double degrees)
{
    m_roll = degrees;
    update();
}

void Air::setHeading(double degrees)
{
    m_heading = degrees;
    // QwtCompass clamps a heading outside 0..360 (-90 would show north).
    if (m_compass)
        m_compass->setValue(wrap360(degrees));
    update();
}

double Air::ShownHeading() const
{
    return m_compass ? m_compass->value() : wrap360(m_heading);
}

QSize Air::sizeHint() const
{
    return {200, 200};
}

void Air::paintEvent(QPaintEvent*)
{
    if (m_instrument != AttitudeInstrument)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height()) - 4.0;
    if (side <= 0)
        return;
    const double r = side / 2.0;
    const QPointF c(width() / 2.0, height() / 2.0);
    const double pxPerDeg = r / 45.0;
    const double pitch = std::isfinite(m_pitch) ? std::max(-90.0, std::min(90.0, m_pitch)) : 0.0;
    const double roll = std::isfinite(m_roll) ? m_roll : 0.0;

    QPainterPath face;
    face.addEllipse(c, r, r);
    p.save();
    p.setClipPath(face);
    p.translate(c);
    p.rotate(-roll);
    p.translate(0, pitch * pxPerDeg);
    const double big = side * 4;
    p.fillRect(QRectF(-big, -big, 2 * big, big), QColor(70, 130, 200));
    p.fillRect(QRectF(-big, 0, 2 * big, big), QColor(140, 90, 40));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(-big, 0), QPointF(big, 0));
    // Pitch ladder every 10 degrees.
    p.setPen(QPen(Qt::white, 1));
    for (int d = -80; d <= 80; d += 10) {
        if (d == 0)
            continue;
        const double y = -d * pxPerDeg;
        const double half = (d % 20 == 0) ? r * 0.25 : r * 0.12;
        p.drawLine(QPointF(-half, y), QPointF(half, y));
        if (d % 20 == 0)
            p.drawText(QPointF(half + 3, y + 4), QString::number(std::abs(d)));
    }
    p.restore();

    // Fixed aircraft symbol and the rim.
    p.setPen(QPen(Qt::yellow, 3));
    p.drawLine(c + QPointF(-r * 0.5, 0), c + QPointF(-r * 0.15, 0));
    p.drawLine(c + QPointF(r * 0.15, 0), c + QPointF(r * 0.5, 0));
    p.drawEllipse(c, 3, 3);
    p.setPen(QPen(Qt::darkGray, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);

    p.setPen(Qt::white);
    const QString hdg = QString("HDG %1").arg(QString::number(std::lround(ShownHeading()) % 360));
    const QRectF textBox(c.x() - r, c.y() + r * 0.55, 2 * r, r * 0.3);
    p.drawText(textBox, Qt::AlignCenter, hdg);
}
