#pragma once

#include <QWidget>

class MSComm;
class QLabel;
class QMenuBar;

// The main window of orbdesk ("Main"): the first child window of the frame,
// with the product title and the application's menus. Its menus live on
// menuBar() (shown in the frame's bar while Main is the active child). The
// menus, their handlers and the sensor picture are filled in by the code of
// the main window's menus; here it is the bare window.
class Main : public QWidget {
    Q_OBJECT
public:
    explicit Main(QWidget* parent = nullptr);
    ~Main() override;

    // The window's menu bar (hidden; the frame shows its menus).
    QMenuBar* menuBar() const { return menuBar_; }

    QLabel* Label3;   // "Orbisk Data Acquisition and Display"
    QLabel* Label1;   // "for RS-232"
    QLabel* Label2;   // "for firmware 3.1.01 and higher"
    MSComm* MSComm1;  // the window's one port control

private:
    QMenuBar* menuBar_;
};
