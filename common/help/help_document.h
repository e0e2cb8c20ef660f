#pragma once

// A help document as helppdf prints it: Markdown read into a QTextDocument,
// pictures fitted to the text width, example blocks (data-file rows, logs)
// set in a fixed-width font with every line kept whole.
#include <QStringList>

class QTextDocument;

namespace orbisk::help {

// A document's example blocks start at this size and shrink together, their
// lines never broken, until the widest line fits the text width; a line that
// needs less than the smallest size refuses the document.
constexpr double kBlockPoints = 9.5;
constexpr double kSmallestBlockPoints = 7.0;

// The text width of an A4 page printed by QTextDocument::print() on a writer
// without margins of its own (print() keeps 2 cm round the text), in layout
// units (1/96 inch).
double a4TextWidth();

// Reads markdown into doc with the body's font, loads its pictures from
// folder (paths relative to the document) and fits them and the example
// blocks to textWidth. Returns what is wrong (a picture that cannot be read,
// a block line too long for the page), one line each; empty when the
// document can be printed.
QStringList prepare(QTextDocument& doc, const QString& markdown, const QString& folder, double textWidth);

} // namespace orbisk::help
