#pragma once

#include <QString>
#include <Qt>
#include <functional>

class QLabel;
class QWidget;

// Pieces the main windows of orbdesk and orbnet are built from: the
// window's face and the picture's mouse-down event.
namespace MenuParts {

// The face of a main window: the sensor picture at the left; at the right
// the title (large, bold) and two lines below it, centred, and the logo at
// the bottom right.
void layOutFace(QWidget* form, QLabel* picture, QLabel* title, QLabel* line2, QLabel* line3, QLabel* logo);

// Calls mouseDown(button, modifiers, x, y) for every mouse press on the
// control (the main windows' picture with the advanced-mode gesture).
void onMouseDown(QWidget* control,
                 std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> mouseDown);

} // namespace MenuParts
