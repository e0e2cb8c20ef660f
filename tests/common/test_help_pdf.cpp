// The help builder: helppdf puts the pictures a document names by relative
// path into the PDF with their captions, and sets example blocks in a
// fixed-width font with every line whole on the page, or fails.
#include "common/help/help_document.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// 200 digits: no size of any font puts it on an A4 line.
const std::string kEndlessNumber = QString("1234567890").repeated(20).toStdString();

// Whether the face's glyphs have one width, whatever flags it carries.
bool oneWidth(const QFont& font)
{
    const QFontMetricsF m(font);
    return m.horizontalAdvance('i') == m.horizontalAdvance('W');
}

// What a reader of the laid-out document would find wrong with its example
// blocks: a line broken in two, running past the text width, or set in a
// proportional font.
QStringList blockFaults(QTextDocument& doc, double textWidth)
{
    doc.setDocumentMargin(0);
    doc.setTextWidth(textWidth);
    doc.size();  // lays it out
    QStringList faults;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!b.blockFormat().hasProperty(QTextFormat::BlockCodeLanguage)) continue;
        const QTextLayout* layout = b.layout();
        if (layout->lineCount() != 1)
            faults << QString("broken into %1 lines: %2").arg(layout->lineCount()).arg(b.text());
        else if (layout->position().x() + layout->lineAt(0).naturalTextWidth() > textWidth)
            faults << "runs past the text width: " + b.text();
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!oneWidth(it.fragment().charFormat().font()))
                faults << "proportional font: " + it.fragment().text();
    }
    return faults;
}

struct BlockCase {
    const char* name;
    std::string markdown;
    bool fits;
};

TEST(HelpDocument, SetsExampleBlocksInAFixedFontWithEveryLineWhole)
{
    const BlockCase cases[] = {
        {"short block", "Text.\n\n    a,b,c\n    1,2,3\n\nAfter.\n", true},
        // Wraps inside a number at the body's size: the block shrinks instead.
        {"wide data rows",
         "Rows:\n\n"
         "    Time(Seconds),MagX,MagY,MagZ,AccX,AccY,AccZ,AngRateX,AngRateY,AngRateZ,TimerTicks,Spare1,Spare2\n"
         "    .01,-.3452,-.1271, .4284, .2578, .3279,-.9089,-.3839,-.1178, .3784, 454,-18.358,-18.358\n",
         true},
        {"in a list item", "- Log:\n\n      Orbisk EEPROM Log\n      0,<value of word 0>\n\n- Next.\n", true},
        {"line wider than the page", "Text.\n\n    " + kEndlessNumber + "\n", false},
    };
    const double width = orbisk::help::a4TextWidth();
    for (const BlockCase& c : cases) {
        QTextDocument doc;
        const QStringList faults = orbisk::help::prepare(doc, QString::fromStdString(c.markdown), QString(), width);
        if (c.fits) {
            EXPECT_TRUE(faults.isEmpty()) << c.name << ": " << faults.join('\n').toStdString();
            const QStringList seen = blockFaults(doc, width);
            EXPECT_TRUE(seen.isEmpty()) << c.name << ":\n" << seen.join('\n').toStdString();
        } else {
            ASSERT_EQ(faults.size(), 1) << c.name;
            EXPECT_TRUE(faults[0].contains(QString::fromStdString(kEndlessNumber))) << faults[0].toStdString();
        }
    }
}

TEST(HelpDocument, SetsEveryLetterApartSoCopiedTextIsWhatWasWritten)
{
    // A ligature puts "fi" in one sign: copied or searched, "Erase Hard Iron
    // Field Calibration" would not be found.
    QTextDocument doc;
    ASSERT_TRUE(orbisk::help::prepare(doc, "# Find a file\n\nErase Hard Iron **Field** Calibration: flat office.\n",
                                      QString(), orbisk::help::a4TextWidth())
                    .isEmpty());
    doc.setTextWidth(orbisk::help::a4TextWidth());
    doc.size();  // lays it out
    const auto glyphsOf = [](const QTextBlock& b) {
        int glyphs = 0;
        for (int i = 0; i < b.layout()->lineCount(); ++i)
            for (const QGlyphRun& run : b.layout()->lineAt(i).glyphRuns()) glyphs += run.glyphIndexes().size();
        return glyphs;
    };
    // Where the fonts here set no ligature at all, the check below holds whatever the builder does.
    QTextDocument shaped;
    shaped.setPlainText("Field office");
    shaped.size();
    if (glyphsOf(shaped.begin()) == shaped.begin().text().size()) GTEST_SKIP() << "the fonts here set no ligatures";
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        EXPECT_EQ(glyphsOf(b), b.text().size()) << b.text().toStdString();
}

TEST(HelpDocument, SetsEachPicturesCaptionUnderIt)
{
    orbtest::TempDir dir("helpcaption");
    const QString folder = QString::fromStdString(dir.path());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(folder + "/pic.png"));
    QTextDocument doc;
    ASSERT_TRUE(orbisk::help::prepare(doc,
                                      "Text.\n\n![The first window, as it starts](pic.png)\n\nBetween.\n\n"
                                      "![The second window](pic.png)\n\nAfter.\n",
                                      folder, orbisk::help::a4TextWidth())
                    .isEmpty());
    // What follows each picture's block.
    QStringList under;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == QString(QChar::ObjectReplacementCharacter) && b.next().isValid())
            under << b.next().text();
    EXPECT_EQ(under.join(" / ").toStdString(), "The first window, as it starts / The second window");
}

TEST(HelpDocument, TheProgramsHelpKeepsEveryBlockLineWholeOnThePage)
{
    for (const char* name : {"orbdesk-help.md", "orbnet-help.md"}) {
        const QString path = QStringLiteral(ORBISK_SOURCE_DIR "/docs/help/") + name;
        const QString markdown = readText(path);
        ASSERT_FALSE(markdown.isEmpty()) << name;
        QTextDocument doc;
        const double width = orbisk::help::a4TextWidth();
        const QStringList faults = orbisk::help::prepare(doc, markdown, QFileInfo(path).absolutePath(), width);
        EXPECT_TRUE(faults.isEmpty()) << name << ": " << faults.join('\n').toStdString();
        const QStringList seen = blockFaults(doc, width);
        EXPECT_TRUE(seen.isEmpty()) << name << ":\n" << seen.join('\n').toStdString();
    }
}

// Runs helppdf on <folder>/doc/help.md, started from the folder above so
// that the document's folder, not the working folder, resolves its paths.
// Expects the build to fail naming complaint, or to succeed when complaint
// is nullptr; returns the PDF built.
QByteArray buildPdf(const QString& folder, const char* name, const char* complaint,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(folder);
    run.start(QStringLiteral(HELPPDF), {folder + "/doc/help.md", folder + "/out.pdf", "Title"});
    if (!run.waitForFinished(60000)) {
        ADD_FAILURE() << name << ": helppdf did not end";
        return QByteArray();
    }
    const QByteArray err = run.readAllStandardError();
    QFile out(folder + "/out.pdf");
    const QByteArray pdf = out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    if (!complaint) {
        EXPECT_EQ(run.exitCode(), 0) << name << ": " << err.toStdString();
        EXPECT_TRUE(pdf.startsWith("%PDF-")) << name;
    } else {
        EXPECT_NE(run.exitCode(), 0) << name;
        EXPECT_TRUE(err.contains(complaint)) << name << ": " << err.toStdString();
    }
    return pdf;
}

// A document prepared and laid out on the A4 pages helppdf prints.
struct Pages {
    QBuffer out;
    QPdfWriter writer{&out};
    QTextDocument doc;
    QStringList faults;

    explicit Pages(const QString& markdown, const QString& folder = QString())
    {
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        faults = orbisk::help::prepare(doc, markdown, folder, orbisk::help::a4TextWidth());
        orbisk::help::paginate(doc, writer);
    }
};

// The pages of a block's lines, first and last.
QPair<int, int> linePages(const QTextDocument& doc, const QTextBlock& b)
{
    const double top = doc.documentLayout()->blockBoundingRect(b).top();
    const QTextLayout* layout = b.layout();
    const auto page = [&](int line) {
        return int((top + layout->lineAt(line).rect().center().y()) / doc.pageSize().height());
    };
    return {page(0), page(layout->lineCount() - 1)};
}

// Each top-level piece of the document: a block, or a table's blocks.
QVector<QVector<QTextBlock>> topLevel(const QTextDocument& doc)
{
    QVector<QVector<QTextBlock>> found;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            found.push_back({});
            for (QTextBlock b = table->firstCursorPosition().block();
                 b.isValid() && b.position() < table->lastPosition(); b = b.next())
                found.last().push_back(b);
        } else if (it.currentBlock().isValid()) {
            found.push_back({it.currentBlock()});
        }
    }
    return found;
}

// The blocks of a table's rows first to last.
QVector<QTextBlock> rowsOf(const QTextTable& table, int first, int last)
{
    QVector<QTextBlock> blocks;
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c) continue;
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                if (it.currentBlock().isValid()) blocks.push_back(it.currentBlock());
        }
    return blocks;
}

// The pages of the blocks' lines, first and last; the height they take.
struct Span {
    int first = INT_MAX, last = -1;
    double height = 0;
};

Span spanOf(const QTextDocument& doc, const QVector<QTextBlock>& blocks)
{
    Span span;
    double top = 1e12, bottom = -1e12;
    for (const QTextBlock& b : blocks) {
        const QPair<int, int> pages = linePages(doc, b);
        span.first = qMin(span.first, pages.first);
        span.last = qMax(span.last, pages.second);
        const double origin = doc.documentLayout()->blockBoundingRect(b).top();
        const QTextLayout* layout = b.layout();
        top = qMin(top, origin + layout->lineAt(0).rect().top());
        bottom = qMax(bottom, origin + layout->lineAt(layout->lineCount() - 1).rect().bottom());
    }
    span.height = bottom - top;
    return span;
}

// What a reader would find wrong with the pages: a heading at the foot of a
// page, its text on the next (or its table's header and first row); a table,
// an example block or a picture and its caption over two pages though they
// fit on one, or moved to the next though they do not; a table row over two
// pages though it fits on one; a table cell's word broken over two lines, or
// running out of its cell.
QStringList pageFaults(const QTextDocument& doc)
{
    QStringList faults;
    const auto pieces = topLevel(doc);
    const auto first = [&](const QVector<QTextBlock>& piece) { return linePages(doc, piece.first()).first; };
    const auto last = [&](const QVector<QTextBlock>& piece) { return linePages(doc, piece.last()).second; };
    const auto tableAt = [&](const QVector<QTextBlock>& piece) { return qobject_cast<QTextTable*>(doc.frameAt(piece[0].position())); };
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces[i].size() != 1 || pieces[i][0].blockFormat().headingLevel() == 0) continue;
        const QTextTable* table = tableAt(pieces[i + 1]);
        // What the heading keeps with it: the next block, or its table's header and first row.
        const int kept = table ? spanOf(doc, rowsOf(*table, 0, qMin(1, table->rows() - 1))).last : first(pieces[i + 1]);
        if (last(pieces[i]) < kept)
            faults << "heading at the foot of page " + QString::number(last(pieces[i]) + 1) + ": " + pieces[i][0].text();
    }
    const double margin = doc.rootFrame()->frameFormat().margin() * 300 / 96.0;
    const double pageHeight = doc.pageSize().height() - 2 * margin;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        const auto* table = qobject_cast<QTextTable*>(frame);
        for (int r = 0; table && r < table->rows(); ++r) {
            const Span row = spanOf(doc, rowsOf(*table, r, r));
            if (row.first < row.last && row.height < pageHeight * 0.9)
                faults << QString("table row over pages %1 and %2: %3")
                              .arg(row.first + 1)
                              .arg(row.last + 1)
                              .arg(table->cellAt(r, 0).firstCursorPosition().block().text());
        }
    }
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        const bool picture = pieces[i].size() == 1 && pieces[i][0].text() == QString(QChar::ObjectReplacementCharacter);
        const auto next = pieces[i + 1][0].begin();
        const bool caption = !next.atEnd() && next.fragment().charFormat().fontItalic();
        if (picture && caption && first(pieces[i + 1]) > last(pieces[i]))
            faults << "caption on the page after its picture: " + pieces[i + 1][0].text();
    }
    for (int i = 0; i < pieces.size(); ++i) {
        const bool table = pieces[i].size() > 1 || doc.frameAt(pieces[i][0].position()) != doc.rootFrame();
        const bool example = pieces[i][0].blockFormat().hasProperty(QTextFormat::BlockCodeLanguage);
        if (!table && !example) continue;
        int j = i;  // an example block's lines are pieces of their own
        while (example && j + 1 < pieces.size() && pieces[j + 1][0].blockFormat().hasProperty(QTextFormat::BlockCodeLanguage)) ++j;
        const QRectF top = doc.documentLayout()->blockBoundingRect(pieces[i].first());
        const QRectF bottom = doc.documentLayout()->blockBoundingRect(pieces[j].last());
        const bool fits = bottom.bottom() - top.top() < pageHeight * 0.9;
        // Longer than a page, it runs on from the text before: a page left half empty would gain nothing.
        // A table's header and first row, though, stay together.
        if (!fits && i > 0 && last(pieces[i - 1]) < first(pieces[i])) {
            const QTextBlock before = pieces[i - 1].last();
            const double end = doc.documentLayout()->blockBoundingRect(before).top() +
                               before.layout()->lineAt(before.layout()->lineCount() - 1).rect().bottom();
            const double room = (last(pieces[i - 1]) + 1) * doc.pageSize().height() - margin - end;
            const QTextTable* whole = tableAt(pieces[i]);
            const double head = whole ? spanOf(doc, rowsOf(*whole, 0, qMin(1, whole->rows() - 1))).height : 0;
            if (room > head + 3 * top.height()) faults << "moved though longer than a page: " + pieces[i][0].text();
        }
        if (fits && first(pieces[i]) < last(pieces[j]))
            faults << QString("%1 over pages %2 and %3: %4")
                          .arg(table ? "table" : "example block")
                          .arg(first(pieces[i]) + 1)
                          .arg(last(pieces[j]) + 1)
                          .arg(pieces[i][0].text());
        i = j;
    }
    for (const auto& piece : pieces)
        for (const QTextBlock& b : piece) {
            if (doc.frameAt(b.position()) == doc.rootFrame()) continue;
            const QTextLayout* layout = b.layout();
            for (int l = 0; l < layout->lineCount(); ++l) {
                const QTextLine line = layout->lineAt(l);
                const int end = line.textStart() + line.textLength();
                if (l + 1 < layout->lineCount() && !b.text()[end - 1].isSpace())
                    faults << "word broken in a cell: " + b.text().mid(line.textStart(), line.textLength()) + " / " +
                                  b.text().mid(end, layout->lineAt(l + 1).textLength());
                if (line.naturalTextWidth() > line.width() + 0.5)
                    faults << "runs out of its cell: " + b.text().mid(line.textStart(), line.textLength());
            }
        }
    return faults;
}

QString filler(int lines)
{
    QString text;
    for (int i = 1; i <= lines; ++i) text += QString("Filler paragraph %1.\n\n").arg(i);
    return text;
}

QString rows(const char* prefix, int count)
{
    QString text;
    for (int i = 1; i <= count; ++i) text += QString("%1%2,%3,%4\n").arg(prefix).arg(i).arg(i * 2).arg(i * 3);
    return text;
}

// A table of two columns whose rows take two to five lines, longer than a page.
QString longTable(int rowCount)
{
    QString text = "| Message | What to do |\n|---|---|\n";
    for (int i = 1; i <= rowCount; ++i)
        text += QString("| Message %1 %2 | %3 |\n")
                    .arg(i)
                    .arg(QString("says what went wrong ").repeated(i % 4 + 1))
                    .arg(QString("and what to do about it ").repeated(2 * (i % 4) + 3));
    return text;
}

struct KeepCase {
    const char* name;
    QString after;  // what follows the filler
};

TEST(HelpLayout, KeepsHeadingsWithWhatFollowsAndRowsPicturesAndShortBlocksWhole)
{
    const QString longWords = QString("word ").repeated(2500);
    const KeepCase cases[] = {
        {"heading and text", "## Heading\n\nText under the heading.\n"},
        {"heading and sub-heading", "## Heading\n\n### Sub-heading\n\nText under both.\n"},
        {"heading and table", "## Table\n\n| a | b |\n|---|---|\n" + QString("| cell | cell |\n").repeated(8)},
        {"text and example block", "Rows:\n\n" + rows("    ", 10) + "\nAfter.\n"},
        {"table", "| a | b |\n|---|---|\n" + QString("| cell | cell |\n").repeated(10)},
        {"example block longer than a page", "Rows:\n\n" + rows("    ", 150)},
        // Its rows whole, each on one page.
        {"table longer than a page", longTable(40)},
        // The heading with the header and the first row whole.
        {"heading and a table longer than a page", "## Messages and what to do\n\n" + longTable(40)},
        {"table row longer than a page", "| a | b |\n|---|---|\n| first | row |\n| " + longWords + " | cell |\n| last | row |\n"},
        {"picture and its caption", "![The caption under the picture](pic.png)\n\nAfter.\n"},
        {"heading, picture and caption", "## Heading\n\n![The caption under the picture](pic.png)\n"},
    };
    orbtest::TempDir dir("helplayout");
    const QString folder = QString::fromStdString(dir.path());
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(folder + "/pic.png"));
    for (const KeepCase& c : cases) {
        // Each filler length puts what follows a line further down, over a page's foot.
        for (int lines = 20; lines <= 45; ++lines) {
            Pages pages(filler(lines) + c.after, folder);
            ASSERT_TRUE(pages.faults.isEmpty()) << c.name;
            const QStringList faults = pageFaults(pages.doc);
            EXPECT_TRUE(faults.isEmpty()) << c.name << " after " << lines << " lines:\n" << faults.join('\n').toStdString();
        }
    }
}

struct CellCase {
    const char* name;
    QString table;
};

TEST(HelpLayout, BreaksTableCellsOnlyAtSpaces)
{
    const QString words = QString("many words in this cell to fill it ").repeated(4);
    const CellCase cases[] = {
        // The column of the long word is the narrowest otherwise.
        {"long word", "| View | Shows | Modes | Type |\n|---|---|---|---|\n| Euler Angles | " + words + " | " + words +
                          " | \"AnglesAccRateVectorRecordType\" |\n"},
        {"slash and hyphen", "| Message | What to do |\n|---|---|\n| \"Checksum failed!\" and the other Retry/Cancel boxes of "
                             "Read/Write System Gains and gyro-stabilized ones | " + words + words + " |\n"},
        // Side by side they are wider than the page at the body's size.
        {"long words side by side",
         "| a | b | c |\n|---|---|---|\n| FirstRatherLongWordOfItsKind | SecondRatherLongWordOfItsKind | "
         "ThirdRatherLongWordOfItsKind |\n"},
    };
    for (const CellCase& c : cases) {
        Pages pages(c.table);
        EXPECT_TRUE(pages.faults.isEmpty()) << c.name << ": " << pages.faults.join('\n').toStdString();
        const QStringList faults = pageFaults(pages.doc);
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join('\n').toStdString();
        // A table as wide as the text comes out a hair wider: its frame.
        const double textWidth = pages.doc.pageSize().width() - 2 * pages.doc.rootFrame()->frameFormat().margin() * 300 / 96.0;
        for (QTextFrame* table : pages.doc.rootFrame()->childFrames())
            EXPECT_LE(pages.doc.documentLayout()->frameBoundingRect(table).width(), textWidth * 1.01) << c.name;
    }
}

TEST(HelpLayout, TheProgramsHelpEndsNoPageWithAHeadingAndBreaksNoWordInACell)
{
    for (const char* name : {"orbdesk-help.md", "orbnet-help.md"}) {
        const QString path = QStringLiteral(ORBISK_SOURCE_DIR "/docs/help/") + name;
        Pages pages(readText(path), QFileInfo(path).absolutePath());
        EXPECT_TRUE(pages.faults.isEmpty()) << name << ": " << pages.faults.join('\n').toStdString();
        const QStringList faults = pageFaults(pages.doc);
        EXPECT_TRUE(faults.isEmpty()) << name << ":\n" << faults.join('\n').toStdString();
    }
}

struct BuildCase {
    const char* name;
    std::string markdown;
    // What the failed build names; nullptr when the PDF is built.
    const char* complaint;
};

TEST(HelpPdf, TakesPicturesByPathRelativeToTheDocumentAndRefusesABlockTooWide)
{
    const BuildCase cases[] = {
        {"picture beside", "# Title\n\n![shot](pics/wide.png)\n\nText after.\n", nullptr},
        {"missing picture", "# Title\n\n![shot](pics/none.png)\n", "pics/none.png"},
        {"no picture", "# Title\n\nOnly text.\n", nullptr},
        {"block line wider than the page", "# Title\n\n    " + kEndlessNumber + "\n", kEndlessNumber.c_str()},
    };
    for (const BuildCase& c : cases) {
        orbtest::TempDir dir("helppdf");
        const QString folder = QString::fromStdString(dir.path());
        // Wider than the page: the builder must shrink it, not fail.
        QDir(folder).mkpath("doc/pics");
        QImage wide(3000, 400, QImage::Format_RGB32);
        wide.fill(Qt::darkBlue);
        ASSERT_TRUE(wide.save(folder + "/doc/pics/wide.png"));
        orbtest::writeFile(dir.file("doc/help.md"), c.markdown);

        const QByteArray pdf = buildPdf(folder, c.name, c.complaint);
        if (!c.complaint) {
            EXPECT_EQ(pdf.contains("/Subtype /Image"), QString::fromStdString(c.markdown).contains("![")) << c.name;
        }
    }
}

// The text of a PDF as pdftotext reads it, its white space made single.
QString pdfText(const QString& pdf)
{
    const QString reader = QStandardPaths::findExecutable("pdftotext");
    if (reader.isEmpty()) {
        ADD_FAILURE() << "no pdftotext: install poppler-utils (scripts/deps.sh does)";
        return QString();
    }
    QProcess run;
    run.start(reader, {pdf, "-"});
    if (!run.waitForFinished(60000) || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return QString();
    }
    return QString::fromUtf8(run.readAllStandardOutput()).simplified();
}

TEST(HelpPdf, EveryCaptionOfTheProgramsHelpIsPrintedInItsPdf)
{
    static const QRegularExpression picture(R"(!\[([^\]]+)\]\()");
    for (const char* name : {"orbdesk-help.md", "orbnet-help.md"}) {
        const QString path = QStringLiteral(ORBISK_SOURCE_DIR "/docs/help/") + name;
        orbtest::TempDir dir("helpcaptions");
        const QString pdf = QString::fromStdString(dir.file("help.pdf"));
        QProcess run;
        run.start(QStringLiteral(HELPPDF), {path, pdf, "Title"});
        ASSERT_TRUE(run.waitForFinished(120000)) << name;
        ASSERT_EQ(run.exitCode(), 0) << name << ": " << run.readAllStandardError().toStdString();
        const QString text = pdfText(pdf);
        int captions = 0;
        for (auto it = picture.globalMatch(readText(path)); it.hasNext(); ++captions) {
            const QString caption = it.next().captured(1).simplified();
            EXPECT_TRUE(text.contains(caption)) << name << ": " << caption.toStdString();
        }
        EXPECT_GT(captions, 0) << name;
    }
}

// A fontconfig set-up of the fonts installed (Debian's folder) with no
// aliases but the case's own, and its own cache so that edits made when the
// fonts are read take effect.
std::string fontSetUp(const std::string& cache, const std::string& rules)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
           "<dir>/usr/share/fonts</dir>\n<cachedir>" + cache + "</cachedir>\n" + rules + "</fontconfig>\n";
}

std::string monospaceIs(const char* family)
{
    return std::string("<alias binding=\"strong\"><family>monospace</family><prefer><family>") + family +
           "</family></prefer></alias>\n";
}

struct FontCase {
    const char* name;
    std::string rules;
    // What the failed build names; nullptr when the PDF is built.
    const char* complaint;
};

TEST(HelpPdf, SetsTheExampleBlocksInAFaceOfOneWidthWhateverMonospaceNames)
{
    const FontCase cases[] = {
        {"monospace names a proportional face", monospaceIs("DejaVu Sans"), nullptr},
        // As Noto Sans Mono: one width, but no fixed-spacing flag.
        {"the fixed-width face carries no flag",
         monospaceIs("DejaVu Sans Mono") +
             "<match target=\"scan\"><test name=\"family\"><string>DejaVu Sans Mono</string></test>"
             "<edit name=\"spacing\" mode=\"assign\"><const>proportional</const></edit></match>\n",
         nullptr},
        {"no face of one width installed",
         monospaceIs("DejaVu Sans") +
             "<selectfont><rejectfont><glob>*</glob></rejectfont>"
             "<acceptfont><glob>*/DejaVuSans.ttf</glob></acceptfont></selectfont>\n",
         "install fonts-dejavu-core"},
    };
    for (const FontCase& c : cases) {
        orbtest::TempDir dir("helpfonts");
        const QString folder = QString::fromStdString(dir.path());
        orbtest::writeFile(dir.file("fonts.conf"), fontSetUp(dir.file("cache"), c.rules));
        QDir(folder).mkpath("doc");
        orbtest::writeFile(dir.file("doc/help.md"), "# Title\n\nRows of `a` and `b`:\n\n    a,b\n    1,2\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FONTCONFIG_FILE", folder + "/fonts.conf");
        const QByteArray pdf = buildPdf(folder, c.name, c.complaint, env);
        if (!c.complaint) {
            EXPECT_TRUE(pdf.contains("DejaVuSansMono")) << c.name;
        }
    }
}

} // namespace
