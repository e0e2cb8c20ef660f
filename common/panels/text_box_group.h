#pragma once

#include <QList>
#include <QString>
#include <initializer_list>
#include <vector>

class CWButton;
class QGroupBox;
class QLineEdit;
class QObject;
class QWidget;

namespace orbisk::replies {
struct Reply;
}

namespace orbisk::panels {

// A group of read-only text boxes, one a row with its caption to its right,
// and optionally the mode's indicator in its lower right part. Text-box views
// build their groups with it and show a reply through it. A group may start
// with a grid of boxes, each under its caption (a matrix by row and column);
// the grid's boxes then come first in boxes() and in the values, row by row.
class TextBoxGroup {
public:
    // A view's member for a box is declared with ORBISK_TEXT_BOX.
    struct Box {
        const char* name;    // objectName ("txtHeader")
        const char* label;   // caption beside it ("Header")
    };

    // What a group holds: boxes stacked, after an optional grid.
    struct Layout {
        const char* name;      // the group's objectName ("fraGyro")
        const char* caption;   // its title
        std::vector<Box> boxes;
        int gridColumns = 0;
        std::vector<Box> grid{};
    };

    TextBoxGroup(QWidget* parent, const char* name, const char* caption, const std::vector<Box>& boxes,
                 CWButton* indicator = nullptr);
    TextBoxGroup(QWidget* parent, const Layout& layout, CWButton* indicator = nullptr);

    QGroupBox* groupBox() const { return group_; }
    const QList<QLineEdit*>& boxes() const { return boxes_; }

    // Keeps the values to show, one per box in order (cheap: no text yet).
    void capture(std::initializer_list<double> values);
    // The same for a reply shown whole: its header, its values in reply
    // order, its ticks and its checksum.
    void capture(const replies::Reply& reply);
    // Shows the values captured last as plain decimal texts; a box whose
    // text stays is left alone.
    void show();
    // Empties every box.
    void clear();

private:
    QLineEdit* newBox(const Box& box);

    QGroupBox* group_;
    QList<QLineEdit*> boxes_;
    QList<double> values_;
};

// The text box named `name` among the children of `owner`, at any depth.
// Throws std::logic_error unless exactly one has the name.
QLineEdit* textBoxNamed(const QObject* owner, const char* name);

} // namespace orbisk::panels

// Declares a view's member for its text box of the same name: the member's
// default initializer looks the box up among the view's children, so the
// name is written once and the declaration is the binding. The group that
// makes the box is built first (a base of the view, or a member declared
// before); otherwise the view's construction throws. A second initializer in
// the declaration does not compile (`ORBISK_TEXT_BOX(txtHeader) = nullptr;`),
// but a constructor's own initializer for the member replaces the lookup
// without a word, as C++ has it: a view gives its text-box members none.
#define ORBISK_TEXT_BOX(member) QLineEdit* member = ::orbisk::panels::textBoxNamed(this, #member)
