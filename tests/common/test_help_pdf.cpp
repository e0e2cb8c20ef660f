// The help builder: helppdf puts the pictures a document names by relative
// path into the PDF, and sets example blocks in a fixed-width font with every
// line whole on the page, or fails.
#include "common/help/help_document.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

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
