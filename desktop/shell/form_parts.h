#pragma once

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <initializer_list>

// Small pieces the windows build their forms from.
namespace FormParts {

// A control carries the name the program and its tests know it by.
template <class Control>
Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A command button of the form.
inline QPushButton* button(QWidget* form, const char* name, const char* caption)
{
    return named(new QPushButton(QString::fromLatin1(caption), form), name);
}

// The form's row of command buttons, at the right.
inline QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

// The hourglass pointer over a window's long work. Setting it twice counts
// once, and it goes with the window.
class Hourglass {
public:
    Hourglass() = default;
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
    ~Hourglass() { set(false); }
    void set(bool on)
    {
        if (on == on_) return;
        on_ = on;
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    }

private:
    bool on_ = false;
};

} // namespace FormParts
