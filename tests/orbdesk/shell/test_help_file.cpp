// The help file the build puts beside orbdesk: a PDF of several pages, which
// Help, Help opens from the program folder.
#include "common/shell/app_profile.h"
#include "common/shell/main_commands.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QFileDevice>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(HelpFile, BuiltBesideTheProgramAndOpenedByHelp)
{
    // The help file is looked for in ORBDESK_DIR under the name the help opens, so the build must
    // have put it there before this test runs.
    const QString folder = QStringLiteral(ORBDESK_DIR);
    const QString path = folder + "/Orbisk Version 205 Help.pdf";
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    const int count = bytes.indexOf("/Count ");
    ASSERT_GE(count, 0);
    int pages = 0;
    // Reads the decimal digits that follow the first "/Count " (7 characters long) and stops at
    // the first non-digit; "/Count 12 /Kids" gives 1, then 12. With no digit there, pages stays 0
    // and the check below fails.
    for (int i = count + 7; i < bytes.size() && std::isdigit((unsigned char)bytes[i]); ++i) pages = pages * 10 + (bytes[i] - '0');
    EXPECT_GE(pages, 2);

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    // ORBISK_HOME is where HelpHelp looks for the file, so it points at the build folder for the
    // one call and is put back right after.
    const QByteArray before = qgetenv("ORBISK_HOME");
    qputenv("ORBISK_HOME", folder.toLocal8Bit());
    MainCommands::HelpHelp(nullptr);
    qputenv("ORBISK_HOME", before);
    // No box and exactly one opened document, the full path, means the file was found and handed
    // to the seam's opener.
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_EQ(seam.openedDocuments(), QStringList{path});
}

// The box text the tests expect: the reason, a "\r\n" line break, then the full path of the file
// that could not be shown.
QString cannotOpen(const QString& path)
{
    return "The help file could not be opened: no program to show PDF files was found.\r\nIt is " + path;
}

// A desktop with no PDF viewer, as the program meets it: the real opener with
// nothing behind it on the path, or xdg-open finding no program for the file.
TEST(HelpFile, WithNoViewerABoxSaysWhereTheFileIs)
{
    const QString folder = QStringLiteral(ORBDESK_DIR);
    const QString path = folder + "/Orbisk Version 205 Help.pdf";
    struct Case {
        const char* what;
        const char* xdgOpen;   // the script on the path; none when null
    };
    const Case cases[] = {
        {"no opener at all", nullptr},
        {"xdg-open finds no program", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary folder becomes the whole PATH, so the opener finds either this script or
        // nothing at all.
        orbtest::TempDir bin("helpbin");
        if (c.xdgOpen) {
            const std::string script = bin.file("xdg-open");
            orbtest::writeFile(script, c.xdgOpen);
            // Owner execute permission lets the shell run the script; it prints a complaint and
            // exits with 3, a non-zero status.
            QFile::setPermissions(QString::fromStdString(script),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        orbtest::DesktopEnv env;
        orbtest::ScriptedSeam seam;
        // The open request goes to the real opener here, so the box depends on what the opener
        // finds on PATH.
        seam.realDocuments = true;
        const QByteArray path0 = qgetenv("PATH"), home0 = qgetenv("ORBISK_HOME");
        qputenv("PATH", QByteArray::fromStdString(bin.path()));
        // Unset so that no browser named in the environment can take the file when no opener
        // succeeds.
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        qputenv("ORBISK_HOME", folder.toLocal8Bit());
        MainCommands::HelpHelp(nullptr);
        // PATH and ORBISK_HOME are put back before the wait, so the rest of the test runs with the
        // normal environment.
        qputenv("PATH", path0);
        qputenv("ORBISK_HOME", home0);
        // The box may come only after HelpHelp returns, so the check polls for it for up to 30000
        // ms.
        EXPECT_TRUE(orbtest::waitUntil([&] { return !seam.boxes().isEmpty(); }, 30000));
        ASSERT_EQ(seam.boxes().size(), 1);
        EXPECT_EQ(seam.boxes()[0].prompt, cannotOpen(path));
        EXPECT_EQ(seam.boxes()[0].title, "Orbisk");
        EXPECT_EQ(seam.boxes()[0].buttons, orbisk::MsgBoxButtons::OKOnly);
    }
}

// One piece for both programs: each names its own file and title.
TEST(HelpFile, BothProgramsSayWhenNothingShowsTheirFile)
{
    for (auto profile : {&orbisk::AppProfile::orbdesk, &orbisk::AppProfile::orbnet}) {
        orbtest::DesktopEnv env;
        orbisk::setProfile(profile());
        const QString name = orbisk::profile().helpFileName;
        SCOPED_TRACE(name.toStdString());
        orbtest::ScriptedSeam seam;
        // The seam reports that no viewer exists, yet the open attempt is still recorded, as the
        // check on openedDocuments shows.
        seam.noDocumentViewer = true;
        // A minimal PDF header is enough: only the file's presence in the home folder, under the
        // profile's helpFileName, matters here.
        orbtest::writeFile(env.homePath(name).toStdString(), "%PDF-1.4\n");
        MainCommands::HelpHelp(nullptr);
        EXPECT_EQ(seam.openedDocuments(), QStringList{env.homePath(name)});
        EXPECT_EQ(seam.prompts(), QStringList{cannotOpen(env.homePath(name))});
        ASSERT_EQ(seam.boxes().size(), 1);
        EXPECT_EQ(seam.boxes()[0].title, orbisk::profile().productTitle);
    }
}

} // namespace
