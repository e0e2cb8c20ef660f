#include "platform/controls/backdrop.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

void Backdrop::paint(QPainter& painter, QWidget* widget)
{
    const qreal dpr = widget->devicePixelRatioF();
    if (m_pixmap.isNull() || m_pixmap.size() != widget->size() * dpr) {
        m_pixmap = QPixmap(widget->size() * dpr);
        m_pixmap.setDevicePixelRatio(dpr);
        QWidget* parent = widget->parentWidget();
        if (parent && !widget->isWindow()) {
            m_pixmap.fill(Qt::transparent);
            // The parent's own painting only, on its window colour, as the
            // screen shows it under a widget that paints nothing.
            parent->render(&m_pixmap, QPoint(), QRegion(widget->geometry()), QWidget::DrawWindowBackground);
        } else {
            m_pixmap.fill(widget->palette().window().color());
        }
    }
    painter.drawPixmap(0, 0, m_pixmap);
}
