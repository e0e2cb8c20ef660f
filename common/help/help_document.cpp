#include "common/help/help_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QRegularExpression>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <QVector>

#include <algorithm>
#include <cfloat>
#include <climits>

namespace orbisk::help {

namespace {

constexpr double kBodyPoints = 10.5;
// Inline code beside body text: a fixed-width face looks larger at the same size.
constexpr double kInlineCodePoints = 10.0;
// The width a line may take, short of the text width: the printer lays the
// text out again at its own resolution, where a glyph may come out a shade
// wider.
constexpr double kFitShare = 0.97;
// The margin round the text, 2 cm in layout units (1/96 inch), as print()
// keeps it; the layout scales it to the device.
constexpr int kPageMargin = int((2 / 2.54) * 96.0);
// A table whose longest words do not fit side by side shrinks down to this.
constexpr double kSmallestTablePoints = 7.0;
// Keeps the words on either side together: draws nothing and is not copied.
constexpr QChar kWordJoiner(0x2060);

// Loads every picture of the document from the document's folder and fits it
// to the text width.
QStringList placeImages(QTextDocument& doc, const QString& folder, double maxWidth)
{
    struct Placed {
        int position, length;
        QTextImageFormat format;
    };
    QVector<Placed> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.push_back({it.fragment().position(), it.fragment().length(),
                                  it.fragment().charFormat().toImageFormat()});
    QStringList faults;
    for (Placed& p : images) {
        const QString name = p.format.name();
        const QImage picture(QFileInfo(name).isAbsolute() ? name : folder + QLatin1Char('/') + name);
        if (picture.isNull()) {
            faults << QStringLiteral("cannot read the picture %1").arg(name);
            continue;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        const double width = qMin<double>(picture.width(), maxWidth);
        p.format.setWidth(width);
        p.format.setHeight(width * picture.height() / picture.width());
        // Setting a format does not move text, so the positions stay valid.
        QTextCursor c(&doc);
        c.setPosition(p.position);
        c.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }
    return faults;
}

// Marks the block that carries a picture's caption.
constexpr int kCaptionProperty = QTextFormat::UserProperty + 1;
constexpr double kCaptionPoints = 9.5;

bool hasPicture(const QTextBlock& b)
{
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) return true;
    return false;
}

bool isCaption(const QTextBlock& b)
{
    return b.blockFormat().boolProperty(kCaptionProperty);
}

// Qt's Markdown reader drops a picture's alt text: it is read here, by the
// picture's path, and set as the caption under the picture.
void captionPictures(QTextDocument& doc, const QString& markdown)
{
    QHash<QString, QStringList> captions;  // path: the alt texts, in order
    static const QRegularExpression picture(QStringLiteral(R"(!\[([^\]]*)\]\(\s*<?([^)\s>]+))"));
    for (auto it = picture.globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        captions[m.captured(2)] << m.captured(1).simplified();
    }
    QVector<QPair<QTextBlock, QString>> captioned;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            QStringList& texts = captions[f.toImageFormat().name()];
            if (texts.isEmpty()) continue;
            const QString text = texts.takeFirst();
            if (!text.isEmpty()) captioned.push_back({b, text});
        }
    // From the end, so that each insertion leaves the blocks before it.
    for (auto it = captioned.crbegin(); it != captioned.crend(); ++it) {
        QTextBlockFormat under = it->first.blockFormat();
        under.setTopMargin(4);
        under.setProperty(kCaptionProperty, true);
        QTextCharFormat words;
        words.setFontItalic(true);
        words.setFontPointSize(kCaptionPoints);
        QTextCursor c(it->first);
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertBlock(under, words);
        c.insertText(it->second);
    }
}

bool isBlockLine(const QTextBlock& b)
{
    return b.blockFormat().hasProperty(QTextFormat::BlockCodeLanguage);
}

// A face whose glyphs really have one width. fontconfig's fixed-spacing flag
// is no guide: Noto Sans Mono, "monospace" once ImageMagick or Ghostscript
// brings it in, carries none, and an alias may name a proportional face.
bool hasOneWidth(const QString& family)
{
    QFont font(family);
    font.setPointSizeF(kBlockPoints);
    if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0) return false;  // not installed
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(QLatin1Char('0'));
    if (width <= 0) return false;
    for (const QChar c : QStringLiteral("iWm.,- |"))
        if (qAbs(metrics.horizontalAdvance(c) - width) > 0.01) return false;
    return true;
}

// The fixed-width face for code: DejaVu Sans Mono, which the build's packages
// bring, else what "monospace" names, else any installed face of one width;
// empty when there is none.
QString fixedFamily()
{
    QFont alias(QStringLiteral("monospace"));
    alias.setStyleHint(QFont::TypeWriter);
    QStringList candidates{QStringLiteral("DejaVu Sans Mono"), QFontInfo(alias).family(),
                           QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    candidates += QFontDatabase().families();
    for (const QString& family : candidates)
        if (hasOneWidth(family)) return family;
    return QString();
}

QTextCharFormat fixedFormat(const QString& family, double points)
{
    QTextCharFormat f;
    f.setFontFamily(family);
    f.setFontStyleHint(QFont::TypeWriter);
    f.setFontFixedPitch(true);
    f.setFontPointSize(points);
    return f;
}

// Inline code spans come from the reader in the system's fixed font, which
// may well be a proportional one; they take the fixed-width face found.
void setInlineCode(QTextDocument& doc, const QString& family)
{
    const QString systemFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QVector<QPair<int, int>> spans;  // position, length
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (isBlockLine(b)) continue;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() && f.hasProperty(QTextFormat::FontFamily) && f.fontFamily() == systemFixed)
                spans.push_back({it.fragment().position(), it.fragment().length()});
        }
    }
    // A format set does not move text, so the positions stay valid.
    for (const auto& span : spans) {
        QTextCursor c(&doc);
        c.setPosition(span.first);
        c.setPosition(span.first + span.second, QTextCursor::KeepAnchor);
        c.mergeCharFormat(fixedFormat(family, kInlineCodePoints));
    }
}

// The lines of the example blocks, each a text block of the document.
QVector<QTextBlock> blockLines(const QTextDocument& doc)
{
    QVector<QTextBlock> lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (isBlockLine(b)) lines.push_back(b);
    return lines;
}

// How far the widest line overruns the room it has at the given size (0 or
// less: every line fits), and that line.
double overrun(const QTextDocument& doc, const QVector<QTextBlock>& lines, const QString& family, double points,
               double textWidth, QString* widest)
{
    QFont font(family);
    font.setPointSizeF(points);
    const QFontMetricsF metrics(font);
    double worst = -textWidth;
    for (const QTextBlock& b : lines) {
        const QTextBlockFormat f = b.blockFormat();
        const double room = textWidth * kFitShare - f.leftMargin() - f.rightMargin() - f.textIndent() -
                            f.indent() * doc.indentWidth();
        const double over = metrics.horizontalAdvance(b.text()) - room;
        if (over > worst) {
            worst = over;
            if (widest) *widest = b.text();
        }
    }
    return worst;
}

// Sets the example blocks in the fixed-width face with their lines unbroken,
// all at one size: the largest from kBlockPoints down to kSmallestBlockPoints
// (in quarter points) at which the widest line fits.
QStringList fitExampleBlocks(QTextDocument& doc, const QString& family, double textWidth)
{
    const QVector<QTextBlock> lines = blockLines(doc);
    double points = kBlockPoints;
    while (points > kSmallestBlockPoints && overrun(doc, lines, family, points, textWidth, nullptr) > 0) points -= 0.25;
    QStringList faults;
    QString widest;
    if (overrun(doc, lines, family, points, textWidth, &widest) > 0)
        faults << QStringLiteral("a line of an example block is wider than the page even at %1 pt: \"%2\"")
                      .arg(kSmallestBlockPoints)
                      .arg(widest);

    QTextBlockFormat unbroken;
    unbroken.setNonBreakableLines(true);
    for (const QTextBlock& b : lines) {
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.mergeBlockFormat(unbroken);
        c.mergeBlockCharFormat(fixedFormat(family, points));
        c.mergeCharFormat(fixedFormat(family, points));
    }
    return faults;
}

// The tables of the document, outermost first.
QVector<QTextTable*> tables(const QTextDocument& doc)
{
    QVector<QTextTable*> found;
    QVector<QTextFrame*> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        if (auto* table = qobject_cast<QTextTable*>(frame)) found.push_back(table);
        frames += frame->childFrames().toVector();
    }
    return found;
}

// The cells that start in a row (a cell spanned from another is left out).
QVector<QTextTableCell> rowCells(const QTextTable& table, int row)
{
    QVector<QTextTableCell> cells;
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        if (cell.row() == row && cell.column() == column) cells.push_back(cell);
    }
    return cells;
}

// The blocks of rows first to last.
QVector<QTextBlock> rowBlocks(const QTextTable& table, int first, int last)
{
    QVector<QTextBlock> blocks;
    for (int row = first; row <= last; ++row)
        for (const QTextTableCell& cell : rowCells(table, row))
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
                if (it.currentBlock().isValid()) blocks.push_back(it.currentBlock());
    return blocks;
}

QVector<QTextBlock> cellBlocks(const QTextTable& table)
{
    return rowBlocks(table, 0, table.rows() - 1);
}

// A table cell wraps at spaces only: "AnglesAccRateVector" is never cut,
// nor "Retry/Cancel" after its slash. Where the line breaker would allow a
// break after anything but a space, a word joiner forbids it.
void joinWordsInCells(QTextDocument& doc)
{
    QVector<int> joins;  // document positions
    for (const QTextTable* table : tables(doc))
        for (const QTextBlock& b : cellBlocks(*table)) {
            const QString text = b.text();
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
            for (int at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary())
                if ((breaks.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) && !text[at - 1].isSpace())
                    joins.push_back(b.position() + at);
        }
    // From the end, so that each insertion leaves the positions before it.
    std::sort(joins.begin(), joins.end());
    QTextCursor c(&doc);
    for (auto it = joins.crbegin(); it != joins.crend(); ++it) {
        c.setPosition(*it);
        c.insertText(QString(kWordJoiner));
    }
}

bool tooWide(const QTextDocument& doc, QTextTable& table, double room)
{
    return doc.documentLayout()->frameBoundingRect(&table).width() > room + 0.5;
}

// A column is as wide as its longest word; where those do not fit side by
// side the table's text gets smaller, in half points.
QStringList fitTables(QTextDocument& doc, double textWidth)
{
    const double room = textWidth * kFitShare;
    doc.setDocumentMargin(0);
    doc.setTextWidth(room);
    QStringList faults;
    for (QTextTable* table : tables(doc)) {
        for (double points = kBodyPoints - 0.5; points >= kSmallestTablePoints && tooWide(doc, *table, room);
             points -= 0.5) {
            QTextCursor c = table->firstCursorPosition();
            c.setPosition(table->lastPosition(), QTextCursor::KeepAnchor);
            QTextCharFormat smaller;
            smaller.setFontPointSize(points);
            c.mergeCharFormat(smaller);
        }
        if (tooWide(doc, *table, room))
            faults << QStringLiteral("a table is wider than the page even at %1 pt: \"%2\"")
                          .arg(kSmallestTablePoints)
                          .arg(table->cellAt(0, 0).firstCursorPosition().block().text());
    }
    return faults;
}

// What the page breaks are chosen by: one heading, one table, one example
// block (its lines together), a picture with its caption, or one other block.
struct Piece {
    enum Kind { Heading, Table, Example, Figure, Other } kind;
    QTextBlock first;                // the block a break goes before (not for a table)
    QTextTable* table = nullptr;
    QVector<QTextBlock> blocks;      // every block of the piece, in order
};

QVector<Piece> pieces(const QTextDocument& doc)
{
    QVector<Piece> found;
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            found.push_back({Piece::Table, QTextBlock(), table, cellBlocks(*table)});
            continue;
        }
        const QTextBlock b = it.currentBlock();
        if (!b.isValid()) continue;
        const bool follows = !found.isEmpty() && found.last().blocks.last().next() == b;
        if (follows && isBlockLine(b) && found.last().kind == Piece::Example) {
            found.last().blocks.push_back(b);
            continue;
        }
        if (follows && isCaption(b) && found.last().kind == Piece::Other && hasPicture(found.last().first)) {
            found.last().kind = Piece::Figure;
            found.last().blocks.push_back(b);
            continue;
        }
        const Piece::Kind kind = b.blockFormat().headingLevel() > 0 ? Piece::Heading
                                 : isBlockLine(b)                    ? Piece::Example
                                                                     : Piece::Other;
        found.push_back({kind, b, nullptr, {b}});
    }
    return found;
}

// The pages the blocks' lines are set on, first and last.
QPair<int, int> pagesOf(const QTextDocument& doc, const QVector<QTextBlock>& blocks)
{
    const double height = doc.pageSize().height();
    int first = INT_MAX, last = -1;
    for (const QTextBlock& b : blocks) {
        const QTextLayout* layout = b.layout();
        // The block's rectangle starts at its layout's origin, even where the
        // page break has moved its first line down.
        const double top = doc.documentLayout()->blockBoundingRect(b).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const int page = int((top + layout->lineAt(i).rect().center().y()) / height);
            first = qMin(first, page);
            last = qMax(last, page);
        }
    }
    return {first, last};
}

bool overTwoPages(const QTextDocument& doc, const QVector<QTextBlock>& blocks)
{
    const QPair<int, int> pages = pagesOf(doc, blocks);
    return pages.first < pages.second;
}

// A table's header row and its first row, which a heading keeps with it.
QVector<QTextBlock> tableHead(const QTextTable& table)
{
    return rowBlocks(table, 0, qMin(1, table.rows() - 1));
}

bool breaksBefore(const Piece& piece)
{
    const auto policy = piece.table ? piece.table->format().pageBreakPolicy() : piece.first.blockFormat().pageBreakPolicy();
    return policy & QTextFormat::PageBreak_AlwaysBefore;
}

void setBreakBefore(const Piece& piece, bool on)
{
    const auto policy = on ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto;
    if (piece.table) {
        QTextTableFormat f = piece.table->format();
        f.setPageBreakPolicy(policy);
        piece.table->setFormat(f);
        return;
    }
    QTextBlockFormat f;
    f.setPageBreakPolicy(policy);
    QTextCursor(piece.first).mergeBlockFormat(f);
}

// Moves a row that a page break cuts whole to the next page. The row above
// grows until none of the row's cells has its first line on this page; the
// layout then sets the row at the top of the next page and ends the row above
// at the page's foot, as for a row whose first line does not fit. A row that
// still does not fit on the next page is left as it was. pageFoot: the
// bottom of the text on the first page; scale: device units per layout unit.
void moveRowDown(QTextDocument& doc, QTextTable& table, int row, double pageFoot, double scale)
{
    double top = DBL_MAX, line = DBL_MAX;  // of the cells' first lines
    for (const QTextTableCell& cell : rowCells(table, row)) {
        const QTextBlock b = cell.firstCursorPosition().block();
        if (b.layout()->lineCount() == 0) continue;
        const QTextLine first = b.layout()->lineAt(0);
        top = qMin(top, doc.documentLayout()->blockBoundingRect(b).top() + first.y());
        line = qMin(line, first.height());
    }
    if (top == DBL_MAX) return;
    const int page = int(top / doc.pageSize().height());
    // Half a line short of the foot: no first line fits below it, and the
    // row above still ends on this page, where the layout ends it.
    const double grow = page * doc.pageSize().height() + pageFoot - line / 2 - top;
    if (grow <= 0) return;

    QVector<QPair<QTextTableCell, QTextCharFormat>> before;
    for (QTextTableCell cell : rowCells(table, row - 1)) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        before.push_back({cell, f});
        const double padding = f.hasProperty(QTextFormat::TableCellBottomPadding) ? f.bottomPadding()
                                                                                  : table.format().cellPadding();
        f.setBottomPadding(padding + grow / scale);
        cell.setFormat(f);
    }
    doc.documentLayout()->documentSize();
    const QPair<int, int> pages = pagesOf(doc, rowBlocks(table, row, row));
    if (pages.first > page && pages.first == pages.second) return;
    for (auto& cell : before) cell.first.setFormat(cell.second);
}

} // namespace

double a4TextWidth()
{
    const double paper = QPageSize(QPageSize::A4).size(QPageSize::Inch).width() * 96.0;
    return paper - 2 * kPageMargin;
}

QStringList prepare(QTextDocument& doc, const QString& markdown, const QString& folder, double textWidth)
{
    doc.setMarkdown(markdown);
    QFont body = doc.defaultFont();
    body.setPointSizeF(kBodyPoints);
    // No ligatures: "ﬁle" would be copied, and searched, as one sign.
    body.setStyleStrategy(QFont::PreferNoShaping);
    doc.setDefaultFont(body);

    // Leave a hair for the layout's rounding.
    QStringList faults = placeImages(doc, folder, textWidth - 8);
    captionPictures(doc, markdown);
    const QString family = fixedFamily();
    if (family.isEmpty()) return faults << QStringLiteral("no fixed-width font for the example blocks: install fonts-dejavu-core");
    setInlineCode(doc, family);
    faults += fitExampleBlocks(doc, family, textWidth);
    // A word longer than its line stays whole (and shows); Qt would cut it.
    QTextOption wrap = doc.defaultTextOption();
    wrap.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(wrap);
    joinWordsInCells(doc);
    return faults + fitTables(doc, textWidth);
}

int paginate(QTextDocument& doc, QPagedPaintDevice& device)
{
    doc.documentLayout()->setPaintDevice(&device);
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setMargin(kPageMargin);
    doc.rootFrame()->setFrameFormat(root);
    doc.setPageSize(QSizeF(device.width(), device.height()));

    const QVector<Piece> all = pieces(doc);
    // A piece moved, or found too long to move: looked at no more, but for a
    // table's rows.
    QVector<bool> settled(all.size(), false);
    // A table's rows from its third on, each whole on a page where it fits:
    // the next row to look at.
    QVector<int> nextRow(all.size(), 2);
    const double scale = device.logicalDpiY() / 96.0;
    const double pageFoot = doc.pageSize().height() - kPageMargin * scale;
    for (;;) {
        doc.documentLayout()->documentSize();  // lays it out
        // The first piece out of place: a heading on another page than what
        // follows it, a table's header and first row apart, a table,
        // example block or picture with its caption over two pages; or
        // else a table row over two pages.
        int wrong = -1, row = -1;
        bool headApart = false;
        for (int i = 0; i < all.size() && wrong < 0; ++i) {
            const Piece& piece = all[i];
            if (settled[i]) {
                for (int r = nextRow[i]; piece.table && r < piece.table->rows() && wrong < 0; ++r)
                    if (overTwoPages(doc, rowBlocks(*piece.table, r, r))) wrong = i, row = r;
                continue;
            }
            const QPair<int, int> pages = pagesOf(doc, piece.blocks);
            const bool alone = piece.kind == Piece::Heading && i + 1 < all.size() &&
                               pages.second < pagesOf(doc, all[i + 1].blocks).first;
            headApart = piece.table && overTwoPages(doc, tableHead(*piece.table));
            const bool split = piece.kind != Piece::Heading && piece.kind != Piece::Other && pages.first < pages.second;
            if (alone || headApart || split) wrong = i;
        }
        if (wrong < 0) break;
        if (row >= 0) {
            nextRow[wrong] = row + 1;
            moveRowDown(doc, *all[wrong].table, row, pageFoot, scale);
            continue;
        }
        // It goes to the next page with the headings just above it.
        int start = wrong;
        while (start > 0 && all[start - 1].kind == Piece::Heading) --start;
        settled[wrong] = true;
        if (breaksBefore(all[start])) continue;  // already at the top of a page: it is longer than one
        setBreakBefore(all[start], true);
        if (all[wrong].kind == Piece::Heading || headApart) continue;
        doc.documentLayout()->documentSize();
        // Longer than a page: it stays where it was, over two.
        if (overTwoPages(doc, all[wrong].blocks)) setBreakBefore(all[start], false);
    }
    return doc.pageCount();
}

void printPages(const QTextDocument& doc, QPagedPaintDevice& device)
{
    QPainter painter(&device);
    const QSizeF page = doc.pageSize();
    const double margin = kPageMargin * device.logicalDpiY() / 96.0;
    const QFont numberFont(doc.defaultFont(), &device);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) device.newPage();
        const QRectF view(QPointF(0, i * page.height()), page);
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        // The page's number below the text, at its right edge.
        painter.setFont(numberFont);
        const QString number = QString::number(i + 1);
        painter.drawText(QPointF(page.width() - margin - painter.fontMetrics().horizontalAdvance(number),
                                 page.height() - margin + painter.fontMetrics().ascent() + 5 * device.logicalDpiY() / 72.0),
                         number);
    }
}

} // namespace orbisk::help
