#pragma once

#include <QHash>
#include <QString>
#include <Qt>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QWidget;

// Pieces the main windows of orbdesk and orbnet are built from: menus and
// items named as their controls, and the window's face.
namespace MenuParts {

// A menu on the bar; the menu and its menu action carry the control name.
QMenu* menu(QMenuBar* bar, const char* name, const QString& caption);
// An item (no platform menu role) or a separator named as its control, and
// entered in items under that name.
QAction* item(QMenu* menu, const char* name, const QString& caption, QHash<QString, QAction*>& items);
QAction* separator(QMenu* menu, const char* name, QHash<QString, QAction*>& items);

// The face of a main window: the sensor picture at the left; at the right
// the title (large, bold) and two lines below it, centred, and the logo at
// the bottom right.
void layOutFace(QWidget* form, QLabel* picture, QLabel* title, QLabel* line2, QLabel* line3, QLabel* logo);

// Calls mouseDown(button, modifiers, x, y) for every mouse press on the
// control (the main windows' picture with the advanced-mode gesture).
void onMouseDown(QWidget* control,
                 std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> mouseDown);

} // namespace MenuParts
