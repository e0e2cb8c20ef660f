// The help file the build puts beside orbdesk: a PDF of several pages, which
// Help, Help opens from the program folder.
#include "desktop/shell/main/main_window.h"
#include "tests/desktop/support/desktop_env.h"
#include "tests/desktop/support/scripted_seam.h"

#include <QFile>
#include <cctype>
#include <gtest/gtest.h>

namespace {

TEST(HelpFile, BuiltBesideTheProgramAndOpenedByHelp)
{
    // ORBDESK_DIR is the folder holding the built PDF, used both to find it and as ORBISK_HOME
    // below.
    const QString folder = QStringLiteral(ORBDESK_DIR);
    const QString path = folder + "/Orbisk Version 205 Help.pdf";
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    const int count = bytes.indexOf("/Count ");
    ASSERT_GE(count, 0);
    int pages = 0;
    // Reads the decimal number after the first "/Count ": "/Count 12" gives 1, then 12; at least 2
    // means several pages.
    for (int i = count + 7; i < bytes.size() && std::isdigit((unsigned char)bytes[i]); ++i) pages = pages * 10 + (bytes[i] - '0');
    EXPECT_GE(pages, 2);

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    const QByteArray before = qgetenv("ORBISK_HOME");
    // ORBISK_HOME points at that folder only for the call and is restored after; Help must then
    // open exactly that PDF without a box.
    qputenv("ORBISK_HOME", folder.toLocal8Bit());
    MainCommands::HelpHelp(nullptr);
    qputenv("ORBISK_HOME", before);
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_EQ(seam.openedDocuments(), QStringList{path});
}

} // namespace
