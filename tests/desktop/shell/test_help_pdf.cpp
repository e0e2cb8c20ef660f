// The help documents and their builder: every item of both programs' menus is
// described in its program's help, and helppdf puts the pictures a document
// names by relative path into the PDF.
#include "desktop/shell/main/main_window.h"
#include "netdesk/network_main.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Captions as the menus show them, without the access-key marks.
QStringList captions(const QList<QAction*>& items)
{
    QStringList out;
    for (QAction* a : items)
        if (!a->isSeparator() && !a->menu()) out << a->text().remove('&').trimmed();
    return out;
}

void expectEveryItemNamed(const QString& document, const QStringList& items)
{
    const QString help = readText(QStringLiteral(ORBISK_SOURCE_DIR "/docs/help/") + document);
    ASSERT_FALSE(help.isEmpty()) << document.toStdString();
    for (const QString& item : items)
        EXPECT_TRUE(help.contains(item)) << document.toStdString() << " never names the item \"" << item.toStdString() << "\"";
    EXPECT_FALSE(help.contains("not built", Qt::CaseInsensitive)) << document.toStdString();
}

TEST(HelpDocuments, NameEveryMenuItemOfTheirProgram)
{
    Main desk;
    QList<QAction*> deskItems;
    for (const QString& name : desk.registry().itemNames()) deskItems << desk.item(name);
    ASSERT_GT(deskItems.size(), 20);
    expectEveryItemNamed("orbdesk-help.md", captions(deskItems));

    NetworkMain net;
    QList<QAction*> netItems = net.findChildren<QAction*>(QRegularExpression("^mnu"));
    ASSERT_GT(captions(netItems).size(), 10);
    expectEveryItemNamed("orbnet-help.md", captions(netItems));
}

struct PictureCase {
    const char* name;
    const char* markdown;
    bool built;
};

TEST(HelpPdf, TakesPicturesByPathRelativeToTheDocument)
{
    const PictureCase cases[] = {
        {"picture beside", "# Title\n\n![shot](pics/wide.png)\n\nText after.\n", true},
        {"missing picture", "# Title\n\n![shot](pics/none.png)\n", false},
        {"no picture", "# Title\n\nOnly text.\n", true},
    };
    for (const PictureCase& c : cases) {
        orbtest::TempDir dir("helppdf");
        const QString folder = QString::fromStdString(dir.path());
        // Wider than the page: the builder must shrink it, not fail.
        QDir(folder).mkpath("doc/pics");
        QImage wide(3000, 400, QImage::Format_RGB32);
        wide.fill(Qt::darkBlue);
        ASSERT_TRUE(wide.save(folder + "/doc/pics/wide.png"));
        orbtest::writeFile(dir.file("doc/help.md"), c.markdown);

        QProcess run;
        // Started from elsewhere: the document's folder, not the working folder, resolves the path.
        run.setWorkingDirectory(folder);
        run.start(QStringLiteral(HELPPDF), {folder + "/doc/help.md", folder + "/out.pdf", "Title"});
        ASSERT_TRUE(run.waitForFinished(60000)) << c.name;
        const QByteArray err = run.readAllStandardError();
        const QByteArray pdf = QFile::exists(folder + "/out.pdf") ? QByteArray::fromStdString(orbtest::readFile(dir.file("out.pdf"))) : QByteArray();
        if (c.built) {
            EXPECT_EQ(run.exitCode(), 0) << c.name << ": " << err.toStdString();
            EXPECT_TRUE(pdf.startsWith("%PDF-")) << c.name;
            EXPECT_EQ(pdf.contains("/Subtype /Image"), QByteArray(c.markdown).contains("![")) << c.name;
        } else {
            EXPECT_NE(run.exitCode(), 0) << c.name;
            EXPECT_TRUE(err.contains("pics/none.png")) << c.name << ": " << err.toStdString();
        }
    }
}

} // namespace
