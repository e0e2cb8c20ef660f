/*
 * Caches what the widget's ancestors paint beneath its rectangle and draws that picture under the
 * widget, re-rendering only when the widget's size, pixel ratio or place in its window changes.
 */
#include "platform/controls/backdrop.h"

#include <QPainter>
#include <QRegion>
#include <QVector>
#include <QWidget>

void Backdrop::paint(QPainter& painter, QWidget* widget)
{
    const qreal dpr = widget->devicePixelRatioF();
    const QPoint place = widget->isWindow() ? QPoint() : widget->mapTo(widget->window(), QPoint());
    if (m_pixmap.isNull() || m_pixmap.size() != widget->size() * dpr || place != m_place) {
        m_place = place;
        m_pixmap = QPixmap(widget->size() * dpr);
        m_pixmap.setDevicePixelRatio(dpr);
        m_pixmap.fill(widget->palette().window().color());
        // Each ancestor's own painting, the window's first on its window
        // colour, as the screen shows them under a widget that paints nothing.
        QVector<QWidget*> below;
        // Prepending puts the window first, each nearer parent painting over it.
        for (QWidget* w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget())
            below.prepend(w->parentWidget());
        for (QWidget* ancestor : below) {
            const QRect area(widget->mapTo(ancestor, QPoint()), widget->size());
            // Empty render flags leave out each ancestor's children, so this widget and its
            // siblings never enter the picture.
            ancestor->render(&m_pixmap, QPoint(), QRegion(area),
                             ancestor->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        }
    }
    painter.drawPixmap(0, 0, m_pixmap);
}
