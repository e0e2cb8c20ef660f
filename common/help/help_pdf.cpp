// helppdf: renders a help document written in Markdown into a PDF with Qt's
// own text layout (QTextDocument, QPdfWriter), so the programs' help files
// are built from the repository with nothing beyond Qt. Pictures are named
// by paths relative to the document and shrunk to the page's width; example
// blocks are set in a fixed-width font, each line whole, and a line too wide
// for the page fails the build.
//   helppdf <input.md> <output.pdf> <document title>
#include "common/help/help_document.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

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
    const QStringList faults = orbisk::help::prepare(doc, QString::fromUtf8(in.readAll()), QFileInfo(in).absolutePath(),
                                                     orbisk::help::a4TextWidth());
    for (const QString& fault : faults) std::fprintf(stderr, "helppdf: %s: %s\n", argv[1], qPrintable(fault));
    if (!faults.isEmpty()) return 1;

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(QString::fromLocal8Bit(argv[3]));
    pdf.setCreator(QStringLiteral("helppdf"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // The builder keeps its own 2 cm round the text and numbers the pages in it.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    pdf.setResolution(300);
    orbisk::help::paginate(doc, pdf);
    orbisk::help::printPages(doc, pdf);
    if (!QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "helppdf: %s was not written\n", argv[2]);
        return 1;
    }
    return 0;
}
