#include "platform/controls/air.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double Pi = 3.14159265358979323846;

double wrap360(double deg)
{
    if (!std::isfinite(deg))
        return 0.0;
    double w = std::fmod(deg, 360.0);
    if (w < 0.0)
        w += 360.0;
    return w >= 360.0 ? 0.0 : w; // fmod of a tiny negative can round up to 360
}

const QColor Sky(60, 130, 210);
const QColor Ground(150, 95, 40);
const QColor Symbol(255, 170, 0);
const QColor North(230, 30, 30);
const QColor Face(35, 35, 40);

void setPixelFont(QPainter& p, double px, bool bold = false)
{
    QFont f = p.font();
    f.setPixelSize(std::max(7, int(std::lround(px))));
    f.setBold(bold);
    p.setFont(f);
}

// A point at `radius` from the origin, `deg` degrees clockwise from straight up.
QPointF polar(double radius, double deg)
{
    const double a = deg * Pi / 180.0;
    return {radius * std::sin(a), -radius * std::cos(a)};
}

QString headingText(double shown)
{
    return QStringLiteral("%1").arg(int(std::lround(shown)) % 360, 3, 10, QLatin1Char('0'));
}

} // namespace

Air::Air(Instrument instrument, QWidget* parent) : QWidget(parent), m_instrument(instrument) {}

void Air::set(double& value, double degrees)
{
    if (value == degrees)
        return;
    value = degrees;
    update();
}

void Air::setPitch(double degrees)
{
    set(m_pitch, degrees);
}

void Air::setRoll(double degrees)
{
    set(m_roll, degrees);
}

void Air::setHeading(double degrees)
{
    set(m_heading, degrees);
}

double Air::ShownHeading() const
{
    return wrap360(m_heading);
}

QSize Air::sizeHint() const
{
    return {220, 220};
}

QSize Air::minimumSizeHint() const
{
    return {120, 120};
}

void Air::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double side = std::min(width(), height()) - 4.0;
    if (side <= 0)
        return;
    const QPointF c(width() / 2.0, height() / 2.0);
    if (m_instrument == AttitudeInstrument)
        paintAttitude(p, c, side / 2.0);
    else
        paintHeading(p, c, side / 2.0);
}

void Air::paintAttitude(QPainter& p, QPointF c, double r)
{
    const double pxPerDeg = r / 40.0;
    const double pitch = std::isfinite(m_pitch) ? std::clamp(m_pitch, -90.0, 90.0) : 0.0;
    const double roll = std::isfinite(m_roll) ? m_roll : 0.0;

    QPainterPath face;
    face.addEllipse(c, r, r);
    p.save();
    p.setClipPath(face);
    p.translate(c);
    // Qt turns clockwise for a positive angle (its y axis points down): right
    // wing down turns the horizon anticlockwise as the pilot sees it.
    p.rotate(-roll);
    p.save();
    // Nose up: the horizon sinks.
    p.translate(0, pitch * pxPerDeg);
    const double big = r * 8;
    p.fillRect(QRectF(-big, -big, 2 * big, big), Sky);
    p.fillRect(QRectF(-big, 0, 2 * big, big), Ground);
    p.setPen(QPen(Qt::white, std::max(1.5, r / 60)));
    p.drawLine(QPointF(-big, 0), QPointF(big, 0));
    // Pitch ladder: a line every 5 degrees, numbered every 10.
    setPixelFont(p, r * 0.09);
    p.setPen(QPen(Qt::white, 1.2));
    for (int d = -85; d <= 85; d += 5) {
        const double y = -d * pxPerDeg;
        // Only the lines near the middle, clear of the bank scale.
        if (d == 0 || std::abs(y + pitch * pxPerDeg) > r * 0.62)
            continue;
        const bool ten = d % 10 == 0;
        const double half = ten ? r * 0.26 : r * 0.1;
        p.drawLine(QPointF(-half, y), QPointF(half, y));
        if (ten) {
            const QString n = QString::number(std::abs(d));
            const QRectF right(half + 2, y - r * 0.06, r * 0.2, r * 0.12);
            const QRectF left(-half - 2 - r * 0.2, y - r * 0.06, r * 0.2, r * 0.12);
            p.drawText(right, Qt::AlignLeft | Qt::AlignVCenter, n);
            p.drawText(left, Qt::AlignRight | Qt::AlignVCenter, n);
        }
    }
    p.restore();
    // The sky pointer turns with the horizon and always points at the sky.
    QPolygonF pointer;
    pointer << polar(r * 0.80, 0) << QPointF(-r * 0.05, -r * 0.71) << QPointF(r * 0.05, -r * 0.71);
    p.setPen(Qt::NoPen);
    p.setBrush(Symbol);
    p.drawPolygon(pointer);
    p.restore();

    // The bank scale is fixed to the case: 10, 20, 30, 45 and 60 degrees each side.
    p.save();
    p.translate(c);
    p.setPen(QPen(Qt::white, std::max(1.5, r / 70)));
    for (int a : {-60, -45, -30, -20, -10, 10, 20, 30, 45, 60}) {
        const double inner = (a % 30 == 0) ? r * 0.82 : r * 0.88;
        p.drawLine(polar(inner, a), polar(r * 0.97, a));
    }
    QPolygonF index;
    index << polar(r * 0.82, 0) << QPointF(-r * 0.06, -r * 0.96) << QPointF(r * 0.06, -r * 0.96);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPolygon(index);

    // The aircraft symbol, fixed: wings, and a dot at the centre.
    QPainterPath wings;
    wings.moveTo(-r * 0.55, 0);
    wings.lineTo(-r * 0.18, 0);
    wings.lineTo(-r * 0.18, r * 0.07);
    wings.moveTo(r * 0.55, 0);
    wings.lineTo(r * 0.18, 0);
    wings.lineTo(r * 0.18, r * 0.07);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, std::max(5.0, r / 16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wings);
    p.setPen(QPen(Symbol, std::max(3.0, r / 28), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wings);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Symbol);
    p.drawEllipse(QPointF(0, 0), r * 0.035 + 1, r * 0.035 + 1);

    // The heading, written under the symbol.
    setPixelFont(p, r * 0.11, true);
    const QRectF hdg(-r * 0.3, r * 0.58, r * 0.6, r * 0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(hdg, 3, 3);
    p.setPen(Qt::white);
    p.drawText(hdg, Qt::AlignCenter, QStringLiteral("HDG ") + headingText(ShownHeading()));
    p.restore();

    p.setPen(QPen(Qt::darkGray, std::max(3.0, r / 25)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
}

void Air::paintHeading(QPainter& p, QPointF c, double r)
{
    p.setPen(QPen(Qt::darkGray, std::max(3.0, r / 25)));
    p.setBrush(Face);
    p.drawEllipse(c, r, r);

    p.save();
    p.translate(c);
    // The card turns anticlockwise by the heading, which brings the heading to the top.
    p.rotate(-ShownHeading());
    p.setPen(QPen(Qt::white, std::max(1.2, r / 80)));
    for (int d = 0; d < 360; d += 5) {
        const double inner = d % 10 == 0 ? r * 0.78 : r * 0.85;
        p.drawLine(polar(inner, d), polar(r * 0.92, d));
    }
    static const char* const labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    for (int i = 0; i < 12; ++i) {
        const bool cardinal = i % 3 == 0;
        setPixelFont(p, r * (cardinal ? 0.17 : 0.13), cardinal);
        p.save();
        p.rotate(i * 30);
        p.setPen(i == 0 ? North : Qt::white);
        p.drawText(QRectF(-r * 0.2, -r * 0.77, r * 0.4, r * 0.2), Qt::AlignCenter, QLatin1String(labels[i]));
        p.restore();
    }
    p.restore();

    p.save();
    p.translate(c);
    // Lubber line at the top, fixed.
    QPolygonF lubber;
    lubber << QPointF(0, -r * 0.76) << QPointF(-r * 0.07, -r * 0.98) << QPointF(r * 0.07, -r * 0.98);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Symbol);
    p.drawPolygon(lubber);
    // The aircraft seen from above, nose up, fixed.
    const QPointF half[] = {{0, -0.34}, {0.035, -0.28}, {0.035, -0.1}, {0.3, 0.02}, {0.3, 0.07},
                            {0.035, 0.02}, {0.035, 0.17}, {0.11, 0.22}, {0.11, 0.26}, {0, 0.24}};
    QPolygonF plane;
    for (const QPointF& q : half) plane << q * r;
    for (int i = int(std::size(half)) - 2; i > 0; --i) plane << QPointF(-half[i].x(), half[i].y()) * r;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Symbol);
    p.drawPolygon(plane);
    // The heading read out under the aircraft.
    setPixelFont(p, r * 0.12, true);
    const QRectF box(-r * 0.19, r * 0.34, r * 0.38, r * 0.17);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, headingText(ShownHeading()));
    p.restore();
}
