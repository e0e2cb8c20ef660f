// helppdf: renders a help document written in Markdown into a PDF with Qt's
// own text layout (QTextDocument, QPdfWriter), so the programs' help files
// are built from the repository with nothing beyond Qt. Pictures are named
// by paths relative to the document and shrunk to the page's width.
//   helppdf <input.md> <output.pdf> <document title>
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVector>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

namespace {

// Loads every picture of the document from the document's folder and fits it
// to the text width; false (with a message) when a picture cannot be read.
bool placeImages(QTextDocument& doc, const QString& folder, qreal maxWidth)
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
    for (Placed& p : images) {
        const QString name = p.format.name();
        const QImage picture(QFileInfo(name).isAbsolute() ? name : folder + QLatin1Char('/') + name);
        if (picture.isNull()) {
            std::fprintf(stderr, "helppdf: cannot read the picture %s\n", qPrintable(name));
            return false;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        const qreal width = qMin<qreal>(picture.width(), maxWidth);
        p.format.setWidth(width);
        p.format.setHeight(width * picture.height() / picture.width());
        // Setting a format does not move text, so the positions stay valid.
        QTextCursor c(&doc);
        c.setPosition(p.position);
        c.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts only; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: helppdf <input.md> <output.pdf> <title>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "helppdf: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument doc;
    doc.setMarkdown(QString::fromUtf8(in.readAll()));
    QFont font = doc.defaultFont();
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(QString::fromLocal8Bit(argv[3]));
    pdf.setCreator(QStringLiteral("helppdf"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    pdf.setResolution(300);
    // Image sizes count in screen pixels (96 to the inch); print() lays the
    // document out again on the writer's pages.
    const QSizeF page = pdf.pageLayout().paintRect(QPageLayout::Inch).size();
    if (!placeImages(doc, QFileInfo(in).absolutePath(), page.width() * 96.0 - 8)) return 1;
    doc.print(&pdf);
    if (!QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "helppdf: %s was not written\n", argv[2]);
        return 1;
    }
    return 0;
}
