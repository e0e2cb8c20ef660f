#pragma once

#include <QPixmap>
#include <Qt>

class QWidget;

// The commands and pictures both programs' main windows share.
namespace MainCommands {

// Help, Help: opens <program folder>/<profile help file> through the seam
// when the file exists, else the box "<help file> missing from application
// path!" (OK, the product title). When no program shows it, a box says so
// and where the file is. A failure is logged with source "mnuHelpHelp_Click".
void HelpHelp(QWidget* owner);

// File, Exit: ends the program at once; nothing is asked or saved.
void Exit();

// Whether a mouse press is the advanced-mode gesture: the middle button with
// Shift and Alt, or Shift and Ctrl, held and no other modifier key.
bool IsAdvancedGesture(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

// The main window's pictures: the sensor and the maker's logo.
QPixmap SensorPicture();
QPixmap LogoPicture();

} // namespace MainCommands
