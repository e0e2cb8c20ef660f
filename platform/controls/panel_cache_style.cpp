/*
 * Caches pixmaps of line-edit panels and of group boxes without a title check box, keyed on
 * everything their look depends on. drawPrimitive and drawComplexControl each build a Key and hand
 * drawCached a lambda that paints the base style at the origin. drawCached runs that lambda once
 * per key and afterwards only copies the picture. Other elements go straight to the base style.
 * The single instance is parented to the application and is made again if it was destroyed.
 */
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
    // QPointer clears itself when the style is deleted, so the next call makes a new one.
    static QPointer<PanelCacheStyle> style;
    if (!style) {
        // A new style of the current style's name becomes the base; the proxy takes ownership of
        // that object and leaves the application's own style alone.
        style = new PanelCacheStyle(QStyleFactory::create(QApplication::style()->objectName()));
        style->setParent(qApp);
    }
    return style;
}

uint qHash(const PanelCacheStyle::Key& key, uint seed)
{
    // The numbers are folded over the text's hash, so both parts that operator== compares feed the
    // hash.
    return qHashRange(key.numbers.begin(), key.numbers.end(), qHash(key.text, seed));
}

void PanelCacheStyle::drawCached(const Key& key, const QRect& rect, QPainter* painter,
                                  const std::function<void(QPainter&, const QRect&)>& draw, const QBrush* under) const
{
    auto it = m_panels.constFind(key);
    if (it == m_panels.constEnd()) {
        // A handful of sizes and states in a window; palettes change seldom.
        if (m_panels.size() > 64) m_panels.clear();
        const qreal dpr = devicePixelRatio(painter);
        // The pixmap is sized in device pixels: a 100x20 rect at ratio 2 gives 200x40, which is
        // drawn back over 100x20 logical pixels.
        QPixmap pm(rect.size() * dpr);
        pm.setDevicePixelRatio(dpr);
        // Opaque when filled first: then copied without blending.
        pm.fill(under && under->color().alpha() == 255 ? under->color() : QColor(Qt::transparent));
        QPainter p(&pm);
        // The brush is painted over the fill as well, so patterned brushes show too; the fill
        // alone only covers fully opaque colours.
        if (under) p.fillRect(QRect(QPoint(0, 0), rect.size()), *under);
        // A new QPainter on a pixmap does not take the widget painter's font, so the font is
        // passed on explicitly.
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
    // Only framed line-edit panels with a nonempty rect are cached; every other case is painted
    // directly.
    if (element != PE_PanelLineEdit || !frame || option->rect.isEmpty()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal dpr = devicePixelRatio(painter);
    // An opaque box that does not fill its background has it under its panel.
    const bool opaque = widget && widget->testAttribute(Qt::WA_OpaquePaintEvent) && !widget->autoFillBackground() &&
                        option->rect == widget->rect();
    const QBrush under = opaque ? widget->palette().brush(widget->backgroundRole()) : QBrush();
    // The leading 0 keeps line-edit keys apart from group-box keys (1). The ratio times 1000 keeps
    // fractional ratios such as 1.25 distinct, and -1 marks a key with no baked background.
    const Key key{{0, option->rect.width(), option->rect.height(), qint64(option->state), option->palette.cacheKey(),
                   frame->lineWidth, frame->midLineWidth, qint64(frame->features), qint64(option->direction),
                   qint64(dpr * 1000), opaque ? qint64(under.color().rgba()) : -1, qint64(under.style())},
                  {}};
    drawCached(
        key, option->rect, painter,
        [&](QPainter& p, const QRect& at) {
            // The option is copied and moved to the pixmap's origin; the caller's option is left
            // unchanged.
            QStyleOptionFrame copy(*frame);
            copy.rect = at;
            QProxyStyle::drawPrimitive(element, &copy, &p, widget);
        },
        opaque ? &under : nullptr);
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
    const qreal dpr = devicePixelRatio(painter);
    // lineWidth and midLineWidth share one slot, with midLineWidth shifted into the high 32 bits.
    // The font key and the title text form the text part, so a new title or font gets a new
    // picture.
    const Key key{{1, option->rect.width(), option->rect.height(), qint64(option->state), option->palette.cacheKey(),
                   qint64(box->subControls), qint64(box->features), qint64(box->textAlignment), qint64(box->textColor.rgba()),
                   qint64(option->direction), box->lineWidth + (qint64(box->midLineWidth) << 32), qint64(dpr * 1000)},
                  painter->font().key() + QLatin1Char('\n') + box->text};
    drawCached(key, option->rect, painter, [&](QPainter& p, const QRect& at) {
        QStyleOptionGroupBox copy(*box);
        copy.rect = at;
        QProxyStyle::drawComplexControl(control, &copy, &p, widget);
    });
}
