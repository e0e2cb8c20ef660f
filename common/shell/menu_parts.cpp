/*
 * Lays out a main window's face in a grid and attaches mouse-press callbacks to controls. Each
 * callback is held by an event filter that is a child of its control, so the callback lives as
 * long as the control does.
 */
#include "common/shell/menu_parts.h"

#include <QAction>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace MenuParts {

namespace {

class MouseDownFilter : public QObject {
public:
    MouseDownFilter(QWidget* control,
                    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> mouseDown)
        : QObject(control), mouseDown_(std::move(mouseDown))
    {
        // The filter is parented to the control, so it is deleted with it and nothing else needs
        // to hold it.
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            mouseDown_(me->button(), me->modifiers(), me->pos().x(), me->pos().y());
        }
        // Every event, presses included, is passed on, so the control still handles its own
        // presses.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> mouseDown_;
};

} // namespace

void layOutFace(QWidget* form, QLabel* picture, QLabel* title, QLabel* line2, QLabel* line3, QLabel* logo)
{
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);

    auto* layout = new QGridLayout(form);
    // The picture spans all four rows of column 0. Column 1 takes the title, the two lines, and
    // then the logo.
    layout->addWidget(picture, 0, 0, 4, 1, Qt::AlignCenter);
    layout->addWidget(title, 0, 1);
    layout->addWidget(line2, 1, 1);
    layout->addWidget(line3, 2, 1);
    layout->addWidget(logo, 3, 1, Qt::AlignRight | Qt::AlignBottom);
    for (QLabel* l : {title, line2, line3}) l->setAlignment(Qt::AlignCenter);
}

void onMouseDown(QWidget* control,
                 std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> mouseDown)
{
    // No pointer is kept because the control owns the filter. Calling this twice on one control
    // installs two filters, and both callbacks run on each press.
    new MouseDownFilter(control, std::move(mouseDown));
}

} // namespace MenuParts
