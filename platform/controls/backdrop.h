#pragma once

#include <QPixmap>
#include <QPoint>

class QPainter;
class QWidget;

// What the widgets under a widget paint there, kept as a picture. A control
// that redraws often marks itself opaque and puts this back first: the
// group boxes behind it, say, are then not repainted at every
// change. The picture follows the widget's size and place in its window;
// call invalidate() when the look of what is behind changes otherwise.
class Backdrop {
public:
    void invalidate() { m_pixmap = QPixmap(); }
    // Draws the picture over the whole widget, rendering it first when stale.
    void paint(QPainter& painter, QWidget* widget);

private:
    QPixmap m_pixmap;
    QPoint m_place;   // the widget's place in its window when rendered
};
