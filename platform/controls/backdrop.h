#pragma once

#include <QPixmap>

class QPainter;
class QWidget;

// What a widget's parent paints under it, kept as a picture. A control that
// redraws often marks itself opaque and puts this back first: its parent
// (a group box, say) is then not repainted behind it at every change.
// Call invalidate() when the widget moves, resizes or its look changes.
class Backdrop {
public:
    void invalidate() { m_pixmap = QPixmap(); }
    // Draws the parent's picture over the whole widget, rendering it first when stale.
    void paint(QPainter& painter, QWidget* widget);

private:
    QPixmap m_pixmap;
};
