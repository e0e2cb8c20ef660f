/*
 * Builds a group box of read-only number boxes with their labels, and keeps values for them apart
 * from showing them. capture() stores numbers; show() writes them as text into the boxes in the
 * order the boxes were made; clear() empties the boxes. Boxes are laid out either in a grid, each
 * label over its box, or one per row with the label beside it. An indicator, if given, goes in the
 * bottom right.
 */
#include "common/panels/text_box_group.h"

#include "common/replies/decoders.h"
#include "common/shell/form_parts.h"
#include "common/shell/number_text.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/panel_cache_style.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>
#include <string>

namespace orbisk::panels {

TextBoxGroup::TextBoxGroup(QWidget* parent, const char* name, const char* caption, const std::vector<Box>& boxes,
                           CWButton* indicator)
    : TextBoxGroup(parent, Layout{name, caption, boxes}, indicator)
{
}

TextBoxGroup::TextBoxGroup(QWidget* parent, const Layout& form, CWButton* indicator)
    : group_(new QGroupBox(QLatin1String(form.caption), parent))
{
    group_->setObjectName(QLatin1String(form.name));
    auto* layout = new QGridLayout(group_);
    int row = 0;
    // A grid needs both grid boxes and a positive column count. For example, with four columns box
    // 5 sits in grid row 1, column 1: its label in cell row 2 and its box in row 3.
    if (!form.grid.empty() && form.gridColumns > 0) {
        auto* cells = new QGridLayout;
        int i = 0;
        for (const Box& b : form.grid) {
            const int r = i / form.gridColumns, c = i % form.gridColumns;
            cells->addWidget(new QLabel(QLatin1String(b.label), group_), 2 * r, c);
            cells->addWidget(newBox(b), 2 * r + 1, c);
            ++i;
        }
        layout->addLayout(cells, row++, 0, 1, 2);
    }
    // Grid boxes are made first, so boxes_ lists them before the row boxes, and show() fills them
    // in that order.
    for (const Box& b : form.boxes) {
        layout->addWidget(newBox(b), row, 0);
        layout->addWidget(new QLabel(QLatin1String(b.label), group_), row, 1);
        ++row;
    }
    layout->setColumnStretch(1, 1);
    FormParts::keepCellsTogether(layout, Qt::Vertical);
    if (indicator) {
        indicator->setParent(group_);
        layout->addWidget(indicator, layout->rowCount(), 1, Qt::AlignRight);
    }
}

QLineEdit* TextBoxGroup::newBox(const Box& box)
{
    auto* edit = new QLineEdit(group_);
    edit->setObjectName(QLatin1String(box.name));
    edit->setReadOnly(true);
    // The width is fixed to "-00000.00000" in the box's font plus 12 pixels, so a changing value
    // does not resize the layout.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-00000.00000")) + 12);
    // Opaque: a changed value repaints the box alone, not the group box behind it.
    // Its panel and background are copied in one, not drawn again, at every change.
    edit->setAttribute(Qt::WA_OpaquePaintEvent);
    edit->setStyle(PanelCacheStyle::instance());
    boxes_ << edit;
    return edit;
}

QLineEdit* textBoxNamed(const QObject* owner, const char* name)
{
    const QList<QLineEdit*> found = owner->findChildren<QLineEdit*>(QLatin1String(name));
    if (found.size() != 1)
        throw std::logic_error(std::to_string(found.size()) + " text boxes named " + name + " in " +
                               owner->objectName().toStdString());
    return found.first();
}

void TextBoxGroup::capture(std::initializer_list<double> values)
{
    // Replaces every kept value; their order must be the order of the boxes.
    values_ = QList<double>(values);
}

void TextBoxGroup::capture(const replies::Reply& reply)
{
    values_.clear();
    values_ << reply.envelope.header;
    // reply.count values go between the header and the envelope's ticks and checksum; values
    // beyond the number of boxes are never shown.
    for (int i = 0; i < reply.count; ++i) values_ << reply.values[size_t(i)];
    values_ << reply.envelope.ticks << reply.envelope.checksum;
}

void TextBoxGroup::show()
{
    // Laying out a text box again costs more than the rest of a receive step.
    for (int i = 0; i < boxes_.size() && i < values_.size(); ++i) {
        const QString text = NumberText::Plain(values_[i]);
        if (boxes_[i]->text() != text) boxes_[i]->setText(text);
    }
}

void TextBoxGroup::clear()
{
    for (QLineEdit* box : boxes_) box->clear();
}

} // namespace orbisk::panels
