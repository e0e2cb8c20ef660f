#include "platform/controls/panel_cache_style.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

PanelCacheStyle::PanelCacheStyle(QStyle* base) : QProxyStyle(base) {}

PanelCacheStyle* PanelCacheStyle::instance()
{
    static QPointer<PanelCacheStyle> style;
    if (!style) {
        style = new PanelCacheStyle(QStyleFactory::create(QApplication::style()->objectName()));
        style->setParent(qApp);
    }
    return style;
}

void PanelCacheStyle::drawCached(const QString& key, const QRect& rect, QPainter* painter,
                                  const std::function<void(QPainter&, const QRect&)>& draw) const
{
    auto it = m_panels.constFind(key);
    if (it == m_panels.constEnd()) {
        // A handful of sizes and states in a window; palettes change seldom.
        if (m_panels.size() > 64) m_panels.clear();
        const qreal dpr = devicePixelRatio(painter);
        QPixmap pm(rect.size() * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setFont(painter->font());
        draw(p, QRect(QPoint(0, 0), rect.size()));
        p.end();
        it = m_panels.insert(key, pm);
    }
    painter->drawPixmap(rect.topLeft(), *it);
}

qreal PanelCacheStyle::devicePixelRatio(const QPainter* painter)
{
    return painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
}

void PanelCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element != PE_PanelLineEdit || !frame || option->rect.isEmpty()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QString key = QStringLiteral("%1x%2:%3:%4:%5:%6:%7:%8:%9")
                            .arg(option->rect.width())
                            .arg(option->rect.height())
                            .arg(int(option->state))
                            .arg(option->palette.cacheKey())
                            .arg(frame->lineWidth)
                            .arg(frame->midLineWidth)
                            .arg(int(frame->features))
                            .arg(int(option->direction))
                            .arg(devicePixelRatio(painter));
    drawCached(key, option->rect, painter, [&](QPainter& p, const QRect& at) {
        QStyleOptionFrame copy(*frame);
        copy.rect = at;
        QProxyStyle::drawPrimitive(element, &copy, &p, widget);
    });
}

void PanelCacheStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    // A check box in the title follows hover and presses: drawn each time.
    if (control != CC_GroupBox || !box || option->rect.isEmpty() || (box->subControls & SC_GroupBoxCheckBox)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QString key = QStringLiteral("group %1x%2:%3:%4:%5:%6:%7:%8:%9:")
                            .arg(option->rect.width())
                            .arg(option->rect.height())
                            .arg(int(option->state))
                            .arg(option->palette.cacheKey())
                            .arg(int(box->subControls))
                            .arg(int(box->features))
                            .arg(int(box->textAlignment))
                            .arg(box->textColor.rgba())
                            .arg(int(option->direction)) +
                        QStringLiteral("%1:%2:%3:%4:")
                            .arg(box->lineWidth)
                            .arg(box->midLineWidth)
                            .arg(devicePixelRatio(painter))
                            .arg(painter->font().key()) +
                        box->text;
    drawCached(key, option->rect, painter, [&](QPainter& p, const QRect& at) {
        QStyleOptionGroupBox copy(*box);
        copy.rect = at;
        QProxyStyle::drawComplexControl(control, &copy, &p, widget);
    });
}
