/*
 * Builds a captioned group box of read-only text boxes, one labelled row per entry, with an
 * optional indicator under the labels. Values pass through capture, which only stores them, and
 * show, which writes them as plain numbers. clear empties the boxes but keeps the stored values.
 */
#include "desktop/views/text_box_frame.h"

#include "desktop/shell/number_text.h"
#include "platform/controls/cwbutton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace orbisk::views {

TextBoxFrame::TextBoxFrame(QWidget* parent, const char* name, const char* caption, std::initializer_list<Box> boxes,
                           CWButton* indicator)
    : frame_(new QGroupBox(QLatin1String(caption), parent))
{
    frame_->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(frame_);
    int row = 0;
    for (const Box& b : boxes) {
        auto* edit = new QLineEdit(frame_);
        edit->setObjectName(QLatin1String(b.name));
        edit->setReadOnly(true);
        // Wide enough for the text "-00000.00000" in the box's own font, plus 12 pixels of margin.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-00000.00000")) + 12);
        // Opaque: a changed value repaints the box alone, not the frame behind it.
        edit->setAutoFillBackground(true);
        boxes_ << edit;
        grid->addWidget(edit, row, 0);
        grid->addWidget(new QLabel(QLatin1String(b.label), frame_), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    if (indicator) {
        // Reparented into the frame and placed in the label column of the row after the last box.
        indicator->setParent(frame_);
        grid->addWidget(indicator, row, 1, Qt::AlignRight);
    }
}

void TextBoxFrame::capture(std::initializer_list<double> values)
{
    values_ = QList<double>(values);
}

void TextBoxFrame::show()
{
    // Laying out a text box again costs more than the rest of a receive step.
    for (int i = 0; i < boxes_.size() && i < values_.size(); ++i) {
        // Only the first min(boxes, values) boxes are written: 12 boxes with 10 values leave the
        // last two as they were.
        const QString text = NumberText::Plain(values_[i]);
        if (boxes_[i]->text() != text) boxes_[i]->setText(text);
    }
}

// values_ is kept, so a show after clear brings the last capture back.
void TextBoxFrame::clear()
{
    for (QLineEdit* box : boxes_) box->clear();
}

} // namespace orbisk::views
