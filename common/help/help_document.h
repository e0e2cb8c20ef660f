#pragma once

// A help document as helppdf prints it: Markdown read into a QTextDocument,
// pictures fitted to the text width with their captions under them, example
// blocks (data-file rows, logs) set in a fixed-width font with every line
// kept whole.
#include <QStringList>

class QPagedPaintDevice;
class QTextDocument;

namespace orbisk::help {

// A document's example blocks start at this size and shrink together, their
// lines never broken, until the widest line fits the text width; a line that
// needs less than the smallest size refuses the document.
constexpr double kBlockPoints = 9.5;
constexpr double kSmallestBlockPoints = 7.0;

// The text width of an A4 page laid out by paginate() (2 cm round the text),
// in layout units (1/96 inch).
double a4TextWidth();

// Reads markdown into doc with the body's font, loads its pictures from
// folder (paths relative to the document), sets each picture's alt text
// under it as its caption, and fits the pictures and the example blocks to
// textWidth. Returns what is wrong (a picture that cannot be read,
// a block line too long for the page), one line each; empty when the
// document can be printed.
// Table cells wrap at spaces only, and a table whose longest words do not
// fit side by side is set smaller.
QStringList prepare(QTextDocument& doc, const QString& markdown, const QString& folder, double textWidth);

// Lays the prepared doc out on device's pages, 2 cm round the text, and
// moves to the next page: a heading that would end a page, or be parted from
// its table's header and first row; a table, example block or picture with
// its caption that would run over two pages but fits on one; a table row
// that would run over two pages but fits on one. Returns the number of
// pages.
int paginate(QTextDocument& doc, QPagedPaintDevice& device);

// Prints doc, as paginate() laid it out, onto device, the pages numbered.
void printPages(const QTextDocument& doc, QPagedPaintDevice& device);

} // namespace orbisk::help
