/*
 * Paints a round, non-clickable indicator lamp whose fill switches between the on and off colours
 * with its value; each setter repaints.
 */
#include "platform/controls/cwbutton.h"

#include <QPainter>

CWButton::CWButton(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CWButton::setValue(bool lit)
{
    // Repeated sets of the same state neither repaint nor emit ValueChanged.
    if (lit == m_value)
        return;
    m_value = lit;
    update();
    emit ValueChanged(lit);
}

void CWButton::setOnColor(const QColor& c)
{
    m_onColor = c;
    update();
}

void CWButton::setOffColor(const QColor& c)
{
    m_offColor = c;
    update();
}

QSize CWButton::sizeHint() const
{
    return {20, 20};
}

void CWButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels are kept clear for the 1.5 px outline; a widget smaller than 3 px paints nothing.
    const int side = qMin(width(), height()) - 2;
    if (side <= 0)
        return;
    QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor fill = m_value ? m_onColor : m_offColor;
    p.setPen(QPen(fill.darker(180), 1.5));
    p.setBrush(fill);
    p.drawEllipse(r);
    // A small highlight at the upper left so the light reads as a lamp; the
    // middle stays the plain state colour.
    QRectF spot(r.left() + side * 0.2, r.top() + side * 0.15, side * 0.22, side * 0.18);
    p.setPen(Qt::NoPen);
    // The highlight is stronger when lit: alpha 150 against 60.
    p.setBrush(QColor(255, 255, 255, m_value ? 150 : 60));
    p.drawEllipse(spot);
}
