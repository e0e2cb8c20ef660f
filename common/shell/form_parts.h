#pragma once

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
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

// A text box at least as wide as the longest of the texts it shows, so none
// is cut (frame and inner margins included).
inline void fitToTexts(QLineEdit* box, std::initializer_list<QString> texts)
{
    int widest = 0;
    for (const QString& t : texts) widest = qMax(widest, box->fontMetrics().horizontalAdvance(t));
    const QMargins m = box->textMargins();
    box->setMinimumWidth(widest + m.left() + m.right() + 12);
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

// A grid whose cells keep together when the window grows: the room gained
// goes past its last column or row, so each caption stays beside or above
// what it captions instead of drifting off with its share of the room.
inline void keepCellsTogether(QGridLayout* grid, Qt::Orientations directions)
{
    if (directions & Qt::Horizontal) grid->setColumnStretch(grid->columnCount(), 1);
    if (directions & Qt::Vertical) grid->setRowStretch(grid->rowCount(), 1);
}

// A menu item of a form's menu. A checkable item is checked and unchecked by
// its handler alone: Qt's own toggle on a click is undone before the handler
// runs, so the check mark means what the handler made of it.
template <class Form>
QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, bool checkable, Form* form,
                  void (Form::*handler)())
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(checkable);
    QObject::connect(a, &QAction::triggered, form, [a, form, handler, checkable] {
        if (checkable) a->setChecked(!a->isChecked());
        (form->*handler)();
    });
    return a;
}

} // namespace FormParts

namespace orbisk {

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

} // namespace orbisk
