#pragma once

#include <QHash>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>
#include <array>
#include <functional>

// The application's style, except that the panel and frame of a text box
// are drawn once per size, state and palette and then copied: a read-only
// box whose text changes at every reply repaints for the cost of a copy
// and its text. Set on such boxes with QWidget::setStyle(PanelCacheStyle::instance()).
// A box marked Qt::WA_OpaquePaintEvent that does not fill its background
// gets the background in the same picture, which is then copied without
// blending.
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

    // What a kept picture depends on: numbers, and texts for a group box.
    // Made at every box's repaint, so no text is formatted for it.
    struct Key {
        std::array<qint64, 12> numbers{};
        QString text;
        bool operator==(const Key& o) const { return numbers == o.numbers && text == o.text; }
    };

private:
    explicit PanelCacheStyle(QStyle* base);
    // Copies the picture kept under `key`, drawn first by `draw` at the
    // origin in a picture of the rectangle's size.
    // With `under`, the picture is that brush first.
    void drawCached(const Key& key, const QRect& rect, QPainter* painter,
                    const std::function<void(QPainter&, const QRect&)>& draw, const QBrush* under = nullptr) const;
    static qreal devicePixelRatio(const QPainter* painter);
    mutable QHash<Key, QPixmap> m_panels;
};

uint qHash(const PanelCacheStyle::Key& key, uint seed = 0);
