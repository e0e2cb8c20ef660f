#pragma once

#include <QHash>
#include <QPixmap>
#include <QProxyStyle>
#include <functional>

// The application's style, except that the panel and frame of a text box
// are drawn once per size, state and palette and then copied: a read-only
// box whose text changes at every reply repaints for the cost of a copy
// and its text. Set on such boxes with QWidget::setStyle(PanelCacheStyle::instance()).
// A group box without a check box (frame and title) is kept the same way:
// it is painted again behind every change of its see-through children.
class PanelCacheStyle : public QProxyStyle {
    Q_OBJECT
public:
    // One for the application, made on first use over the style in use then.
    static PanelCacheStyle* instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

private:
    explicit PanelCacheStyle(QStyle* base);
    // Copies the picture kept under `key`, drawn first by `draw` at the
    // origin in a picture of the rectangle's size.
    void drawCached(const QString& key, const QRect& rect, QPainter* painter,
                    const std::function<void(QPainter&, const QRect&)>& draw) const;
    static qreal devicePixelRatio(const QPainter* painter);
    mutable QHash<QString, QPixmap> m_panels;
};
