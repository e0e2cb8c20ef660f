#include "common/help/help_document.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPair>
#include <QPageSize>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVector>

namespace orbisk::help {

namespace {

constexpr double kBodyPoints = 10.5;
// Inline code beside body text: a fixed-width face looks larger at the same size.
constexpr double kInlineCodePoints = 10.0;
// The width a line may take, short of the text width: the printer lays the
// text out again at its own resolution, where a glyph may come out a shade
// wider.
constexpr double kFitShare = 0.97;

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

} // namespace

double a4TextWidth()
{
    const double paper = QPageSize(QPageSize::A4).size(QPageSize::Inch).width() * 96.0;
    // print()'s margin, as it computes it.
    const int margin = int((2 / 2.54) * 96.0);
    return paper - 2 * margin;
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
    const QString family = fixedFamily();
    if (family.isEmpty()) return faults << QStringLiteral("no fixed-width font for the example blocks: install fonts-dejavu-core");
    setInlineCode(doc, family);
    return faults + fitExampleBlocks(doc, family, textWidth);
}

} // namespace orbisk::help
