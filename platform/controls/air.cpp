#include "platform/controls/air.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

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

// A picture turned about its centre lands on whole pixels when not turned
// if its centre has the dial centre's fraction of a pixel.
QPointF pixelFraction(QPointF c)
{
    return {c.x() - std::floor(c.x()), c.y() - std::floor(c.y())};
}

// Ladder geometry: a line every 5 degrees, numbered every 10 in a box
// beside it; how far each one reaches above and below its line.
double ladderHalf(int d, double r)
{
    return d % 10 == 0 ? r * 0.26 : r * 0.1;
}

double ladderReach(int d, double r)
{
    return d % 10 == 0 ? r * 0.06 + 1 : 1.5;
}

} // namespace

Air::Air(Instrument instrument, QWidget* parent) : QWidget(parent), m_instrument(instrument)
{
    // Everything is painted here, the parent's part from a picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Air::set(double& value, double degrees)
{
    if (value == degrees)
        return;
    value = degrees;
    // Only the dial moves; its fixed pictures are ready once it was drawn.
    if (m_dial.isValid())
        update(m_dial);
    else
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

void Air::resizeEvent(QResizeEvent* event)
{
    invalidate();
    QWidget::resizeEvent(event);
}

void Air::moveEvent(QMoveEvent* event)
{
    invalidate();
    QWidget::moveEvent(event);
}

void Air::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
        invalidate();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void Air::invalidate()
{
    m_backdrop.invalidate();
    m_under = m_over = m_card = QPixmap();
    m_dial = QRect();
    m_ladder = QPixmap();
    m_readouts.clear();
    m_cardRing = QRegion();
}

QPixmap Air::picture(QSize size, const std::function<void(QPainter&)>& draw, const QColor& under) const
{
    const qreal dpr = devicePixelRatioF();
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    // An opaque fill keeps the picture without alpha: drawn at every change,
    // it is then copied, not blended pixel by pixel.
    pm.fill(under);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    draw(p);
    return pm;
}

void Air::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const double side = std::min(width(), height()) - 4.0;
    const QPointF c(width() / 2.0, height() / 2.0);
    if (m_under.isNull()) buildPictures(c, side / 2.0);
    // Within the dial every pixel is drawn by what moves or comes with m_over.
    if (!m_dial.contains(event->rect()))
        p.drawPixmap(0, 0, m_under);
    if (side <= 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_instrument == AttitudeInstrument)
        paintAttitude(p, c, side / 2.0);
    else
        paintHeading(p, c, side / 2.0);
}

void Air::buildPictures(QPointF c, double r)
{
    const bool attitude = m_instrument == AttitudeInstrument;
    m_under = picture(
        size(),
        [&](QPainter& p) {
            m_backdrop.paint(p, this);
            if (!attitude && r > 0) {
                p.setPen(QPen(Qt::darkGray, std::max(3.0, r / 25)));
                p.setBrush(Face);
                p.drawEllipse(c, r, r);
            }
        },
        palette().window().color());
    if (r <= 0)
        return;
    // The fixed symbols and the bezel lie within the dial's square (and
    // the bezel's half width): a picture of that square is all to copy.
    const double reach = r + std::max(3.0, r / 25) + 2;
    m_overAt = QPoint(int(std::floor(c.x() - reach)), int(std::floor(c.y() - reach)));
    const QSize overSize(int(std::ceil(2 * reach)) + 2, int(std::ceil(2 * reach)) + 2);
    // m_over starts as m_under wherever nothing moves: a value's repaint of
    // the dial then copies nothing of m_under.
    const auto fixedPart = [&](QPainter& p, const QRegion& moving) {
        p.setClipRegion(QRegion(QRect(QPoint(), overSize)).subtracted(moving.translated(-m_overAt)));
        p.drawPixmap(-m_overAt, m_under);
        p.setClipping(false);
    };
    if (attitude) {
        // The pixels whose centres lie inside the case: the sky and ground
        // cover them all. The bezel, drawn over them, hides their stepped edge.
        m_face = ring(c, r, 0);
        buildLadder(c, r);
        m_over = picture(overSize, [&](QPainter& p) {
            fixedPart(p, m_face);
            p.translate(c - m_overAt);
            // The bank scale is fixed to the case: 10, 20, 30, 45 and 60 degrees each side.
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

            p.translate(-c);
            p.setPen(QPen(Qt::darkGray, std::max(3.0, r / 25)));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
        });
    } else {
        // The card's ticks reach 0.92 r (and half the pen, and a pixel of
        // smoothing); its numbers lie outside 0.57 r. The turned card is drawn
        // in that ring only, inside the bezel.
        const double tick = std::max(1.2, r / 80);
        const double outer = r * 0.92 + tick / 2 + 1.5;
        m_cardRing = ring(c, outer, r * 0.5);
        // The card at heading 0 on the face's colour, opaque, so that turned
        // it covers the ring whole.
        const int half = int(std::ceil(outer)) + 3;
        m_cardCentre = QPointF(half, half) + pixelFraction(c);
        m_card = picture(QSize(2 * half + 2, 2 * half + 2), [&](QPainter& p) {
            p.translate(m_cardCentre);
            p.setPen(QPen(Qt::white, tick));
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
        }, Face);

        m_over = picture(overSize, [&](QPainter& p) {
            fixedPart(p, m_cardRing);
            p.translate(c - m_overAt);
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
        });
    }
    // Copied at every change: only the part that holds something.
    const QImage over = m_over.toImage();
    const qreal dpr = over.devicePixelRatio();
    int left = over.width(), right = -1, top = over.height(), bottom = -1;
    for (int y = 0; y < over.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(over.constScanLine(y));
        for (int x = 0; x < over.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    }
    QRect used(QPoint(left, top), QPoint(right, bottom));
    // Whole logical pixels, so that the part lands where the whole did.
    used = QRect(QPoint(int(std::floor(used.left() / dpr)), int(std::floor(used.top() / dpr))),
                 QPoint(int(std::ceil((used.right() + 1) / dpr)) - 1, int(std::ceil((used.bottom() + 1) / dpr)) - 1));
    if (used.isValid() && used != QRect(QPoint(), over.size() / dpr)) {
        m_over = m_over.copy(QRect(used.topLeft() * dpr, used.size() * dpr));
        m_over.setDevicePixelRatio(dpr);
        m_overAt += used.topLeft();
    }
    m_dial = QRect(m_overAt, m_over.size() / dpr);
}

// The pixels whose centres lie within `outer` of c and not within `inner`.
QRegion Air::ring(QPointF c, double outer, double inner)
{
    QVector<QRect> rows;
    const auto span = [&](int y, double from, double to) {
        const int x0 = int(std::ceil(from - 0.5)), x1 = int(std::floor(to - 0.5));
        if (x1 >= x0) rows << QRect(x0, y, x1 - x0 + 1, 1);
    };
    for (int y = int(std::floor(c.y() - outer)); y <= int(std::ceil(c.y() + outer)); ++y) {
        const double dy = y + 0.5 - c.y();
        if (std::abs(dy) >= outer)
            continue;
        const double dx = std::sqrt(outer * outer - dy * dy);
        if (std::abs(dy) >= inner) {
            span(y, c.x() - dx, c.x() + dx);
            continue;
        }
        const double hole = std::sqrt(inner * inner - dy * dy);
        span(y, c.x() - dx, c.x() - hole);
        span(y, c.x() + hole, c.x() + dx);
    }
    QRegion region;
    region.setRects(rows.constData(), rows.size());
    return region;
}

// The heading read-out, drawn once per text (360 of them at most) at the
// widget's own fraction of a pixel.
const QPixmap& Air::readout(const QString& text, const QRectF& box, double r, bool attitude)
{
    auto it = m_readouts.constFind(text);
    if (it != m_readouts.constEnd())
        return *it;
    m_readoutAt = QPointF(std::floor(box.left()) - 2, std::floor(box.top()) - 2);
    const QSize size(int(std::ceil(box.width())) + 5, int(std::ceil(box.height())) + 5);
    return *m_readouts.insert(text, picture(size, [&](QPainter& p) {
        p.translate(-m_readoutAt);
        if (attitude) {
            setPixelFont(p, r * 0.11, true);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 170));
            p.drawRoundedRect(box, 3, 3);
            p.setPen(Qt::white);
        } else {
            setPixelFont(p, r * 0.12, true);
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::black);
            p.drawRect(box);
        }
        p.drawText(box, Qt::AlignCenter, text);
    }));
}

// The pitch ladder, lines and numbers, drawn once per size: turned with the
// horizon, one picture is cheaper than each line and number drawn again.
void Air::buildLadder(QPointF c, double r)
{
    const double pxPerDeg = r / 40.0;
    const int halfWidth = int(std::ceil(r * 0.46)) + 4;
    const int halfHeight = int(std::ceil(85 * pxPerDeg + r * 0.06)) + 4;
    m_ladderCentre = QPointF(halfWidth, halfHeight) + pixelFraction(c);
    m_ladder = picture(QSize(2 * halfWidth + 2, 2 * halfHeight + 2), [&](QPainter& p) {
        p.translate(m_ladderCentre);
        // A shade heavier than drawn directly: the turned picture is smoothed.
        p.setPen(QPen(Qt::white, 1.5));
        setPixelFont(p, r * 0.09);
        for (int d = -85; d <= 85; d += 5) {
            if (d == 0)
                continue;
            const double y = -d * pxPerDeg;
            const double half = ladderHalf(d, r);
            p.drawLine(QPointF(-half, y), QPointF(half, y));
            if (d % 10 == 0) {
                const QString n = QString::number(std::abs(d));
                p.drawText(QRectF(half + 2, y - r * 0.06, r * 0.2, r * 0.12), Qt::AlignLeft | Qt::AlignVCenter, n);
                p.drawText(QRectF(-half - 2 - r * 0.2, y - r * 0.06, r * 0.2, r * 0.12), Qt::AlignRight | Qt::AlignVCenter, n);
            }
        }
    });
}

void Air::paintAttitude(QPainter& p, QPointF c, double r)
{
    const double pxPerDeg = r / 40.0;
    const double pitch = std::isfinite(m_pitch) ? std::clamp(m_pitch, -90.0, 90.0) : 0.0;
    const double roll = std::isfinite(m_roll) ? m_roll : 0.0;

    p.save();
    p.setClipRegion(m_face);
    // The sky over the whole face is a fill of its rows; the ground over it
    // is the one turned shape to fill.
    p.fillRect(m_face.boundingRect(), Sky);
    p.translate(c);
    // Qt turns clockwise for a positive angle (its y axis points down): right
    // wing down turns the horizon anticlockwise as the pilot sees it.
    p.rotate(-roll);
    p.save();
    // Nose up: the horizon sinks.
    p.translate(0, pitch * pxPerDeg);
    const double big = r * 8;
    p.fillRect(QRectF(-big, 0, 2 * big, big), Ground);
    p.setPen(QPen(Qt::white, std::max(1.5, r / 60)));
    p.drawLine(QPointF(-big, 0), QPointF(big, 0));
    // The ladder and the sky pointer lie well inside the case (within 0.85 r
    // of its centre): drawn without the case's clip, which is dear to
    // apply to each turned number.
    p.setClipping(false);
    // The ladder's lines near the middle only, clear of the bank scale: the
    // part of its picture from the first of them to the last.
    double top = std::numeric_limits<double>::max(), bottom = std::numeric_limits<double>::lowest();
    for (int d = -85; d <= 85; d += 5) {
        const double y = -d * pxPerDeg;
        if (d == 0 || std::abs(y + pitch * pxPerDeg) > r * 0.62)
            continue;
        top = std::min(top, y - ladderReach(d, r));
        bottom = std::max(bottom, y + ladderReach(d, r));
    }
    if (bottom > top) {
        const qreal dpr = m_ladder.devicePixelRatio();
        const double width = m_ladder.width() / dpr;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRectF(-m_ladderCentre.x(), top, width, bottom - top), m_ladder,
                     QRectF(0, (m_ladderCentre.y() + top) * dpr, width * dpr, (bottom - top) * dpr));
    }
    p.restore();
    // The sky pointer turns with the horizon and always points at the sky.
    QPolygonF pointer;
    pointer << polar(r * 0.80, 0) << QPointF(-r * 0.05, -r * 0.71) << QPointF(r * 0.05, -r * 0.71);
    p.setPen(Qt::NoPen);
    p.setBrush(Symbol);
    p.drawPolygon(pointer);
    p.restore();

    // Scales, symbol and bezel; then the heading, written under the symbol.
    p.drawPixmap(m_overAt, m_over);
    const QRectF hdg(c.x() - r * 0.3, c.y() + r * 0.58, r * 0.6, r * 0.16);
    const QPixmap& text = readout(QStringLiteral("HDG ") + headingText(ShownHeading()), hdg, r, true);
    p.drawPixmap(m_readoutAt, text);
}

void Air::paintHeading(QPainter& p, QPointF c, double r)
{
    p.save();
    p.setClipRegion(m_cardRing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(c);
    // The card turns anticlockwise by the heading, which brings the heading to the top.
    p.rotate(-ShownHeading());
    p.drawPixmap(-m_cardCentre, m_card);
    p.restore();

    // Lubber line and aircraft; the heading read out under the aircraft.
    p.drawPixmap(m_overAt, m_over);
    const QRectF box(c.x() - r * 0.19, c.y() + r * 0.34, r * 0.38, r * 0.17);
    const QPixmap& text = readout(headingText(ShownHeading()), box, r, false);
    p.drawPixmap(m_readoutAt, text);
}
