// The frame's load step: single instance, saved port settings, folders.
#include "common/shell/app_profile.h"
#include "tests/common/support/desktop_env.h"
#include "common/shell/communication.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "orbdesk/shell/main/main_window.h"
#include "tests/common/support/scripted_seam.h"
#include "common/shell/shared_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/settings_store.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using orbisk::MDIForm1;
using orbisk::formMenuBar;
using namespace orbdesk;

using orbisk::shared;

namespace {

// The only prompt a second start may show.
const char kAlreadyRunning[] = "The program is already running!";

// Each test gets a fresh DesktopEnv and ScriptedSeam; the seam records message boxes, prompts and
// whether the program asked to end.
class Startup : public ::testing::Test {
protected:
    bool folderExists(const QString& name) const { return QDir(env.homePath(name)).exists(); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
};

// WriteIntervalTicks is set to 7 first, so the 0 checked below shows that the load step resets it.
TEST_F(Startup, FirstStartCreatesFoldersAndTakesTheDefaults)
{
    shared().WriteIntervalTicks = 7;
    MDIForm1 frame;
    EXPECT_EQ(frame.windowTitle(), "Orbisk Data Acquisition and Display Software");
    ASSERT_TRUE(frame.MDIForm_Load());
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_FALSE(seam.endRequested());
    EXPECT_EQ(shared().CurrentCommPort, 1);
    EXPECT_EQ(shared().CurrentCommSettings, "38400,n,8,1");
    EXPECT_EQ(shared().AppVersion, "2.0.5");
    EXPECT_GT(shared().CounterFrequency, 0);
    EXPECT_EQ(shared().WriteIntervalTicks, 0);
    EXPECT_TRUE(folderExists("Data Files"));
    EXPECT_TRUE(folderExists("Logs"));
    EXPECT_TRUE(env.errorLog().isEmpty());
    // The start-up stores nothing.
    EXPECT_FALSE(QFile::exists(env.config() + "/Orbisk-RS232.ini"));
}

TEST_F(Startup, SecondStartShowsOnlyTheRefusalAndEnds)
{
    MDIForm1 first;
    ASSERT_TRUE(first.MDIForm_Load());
    // The first frame stays alive while shared state is cleared, so the empty CommSettings and
    // AppVersion after the second load show that it set nothing past its instance check.
    orbisk::resetShared();

    MDIForm1 second;
    EXPECT_FALSE(second.MDIForm_Load());
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(seam.boxes()[0].prompt, kAlreadyRunning);
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk");
    EXPECT_EQ(seam.boxes()[0].buttons, orbisk::MsgBoxButtons::OKOnly);
    EXPECT_TRUE(seam.endRequested());
    // Nothing else ran.
    EXPECT_EQ(shared().CurrentCommSettings, "");
    EXPECT_EQ(shared().AppVersion, "");
}

TEST_F(Startup, StoredSettingsAreTaken)
{
    struct Case {
        const char* port;
        const char* settings;
        int expectedPort;
    };
    // Port text is trimmed and rounded half to even: "2.5" gives 2 and "3.5" gives 4. The settings
    // text is kept exactly as stored, "0" and "" included.
    const Case cases[] = {
        {"3", "115200,n,8,1", 3},
        {" 4 ", "19200,n,8,1", 4},
        {"2.5", "0", 2},   // "0" (from the EEPROM map) is kept as it is
        {"3.5", "", 4},    // an empty text stays empty
    };
    for (const Case& c : cases) {
        // A fresh environment and seam per case, so no stored setting or box carries over to the
        // next case.
        orbtest::DesktopEnv caseEnv;
        orbtest::ScriptedSeam caseSeam;
        caseEnv.setSetting("CurrentCommPort", c.port);
        caseEnv.setSetting("CurrentCommSettings", c.settings);
        MDIForm1 frame;
        ASSERT_TRUE(frame.MDIForm_Load()) << c.port;
        EXPECT_EQ(shared().CurrentCommPort, c.expectedPort) << c.port;
        EXPECT_EQ(shared().CurrentCommSettings, c.settings) << c.port;
        EXPECT_TRUE(caseSeam.boxes().isEmpty()) << c.port;
    }
}

TEST_F(Startup, StoredPortThatIsNoNumberIsLoggedAndTheStartGoesOn)
{
    struct Case {
        const char* port;
        int number;
        const char* description;
    };
    // Text that is no number is logged with 13 and "Type mismatch"; "40000", a number, is logged
    // with 6 and "Overflow". In both cases port 1 is used.
    const Case cases[] = {
        {"abc", 13, "Type mismatch"},
        {"40000", 6, "Overflow"},
    };
    for (const Case& c : cases) {
        orbtest::DesktopEnv caseEnv;
        orbtest::ScriptedSeam caseSeam;
        // Logs must exist for the error record to be written; Data Files is then removed so the
        // test can check it is created after the error.
        caseEnv.makeFolders();   // so the record can be written
        caseEnv.setSetting("CurrentCommPort", c.port);
        caseEnv.setSetting("CurrentCommSettings", "115200,n,8,1");
        QDir(caseEnv.home()).rmdir("Data Files");

        MDIForm1 frame;
        EXPECT_TRUE(frame.MDIForm_Load()) << c.port;
        const QString log = QString::fromLatin1(caseEnv.errorLog());
        EXPECT_TRUE(log.contains(QString("Number: %1\r\n").arg(c.number))) << log.toStdString();
        EXPECT_TRUE(log.contains("Source: MDIForm_Load\r\nScreen: MDIForm1\r\n"));
        EXPECT_TRUE(log.contains(QString("Description: %1\r\n").arg(c.description)));
        // The single box is the error box, answered by default, so the load goes on to its
        // remaining steps.
        ASSERT_EQ(caseSeam.boxes().size(), 1) << c.port;
        EXPECT_TRUE(caseSeam.boxes()[0].prompt.startsWith("The error shown below has occurred!"));
        // Port 1 and the remaining steps.
        EXPECT_EQ(shared().CurrentCommPort, 1);
        EXPECT_EQ(shared().CurrentCommSettings, "115200,n,8,1");
        EXPECT_TRUE(QDir(caseEnv.homePath("Data Files")).exists());
        EXPECT_FALSE(caseSeam.endRequested());
    }
}

TEST_F(Startup, DamagedSettingsAreLoggedOnceAndTheNextSaveIsNoFailure)
{
    // Random bytes that Qt reads as one junk key and no error.
    const char junk[] = "\xe9\xab\xd4\x42\xec\xeb\x19\x71\x7c\x61\xbb\x1d\xce\xfd\xdd\x9f\x53\x92\x9d\x2a\x64\x44"
                        "\x38\x7e\x23\xf5\x7a\xb0\x93\x71\x20\x13\x05\xc6\xca\x73\xd2\xed\x77\xad\xa3\xd8"
                        "\x5a\xc2\xe7\xbf\x2d\x60\x20\x64\xae\x33\x99\xdd\xf9\x3d\x1d\xf0\x94\x34\x7f\xb9"
                        "\xe7\xa4";
    struct Case {
        const char* what;
        QByteArray content;
        const char* told;
        int port;   // what could be read is taken
    };
    // An unclosed section still yields the port line after it (3); the random bytes yield nothing,
    // so port 1. No settings line is stored in either case, so both take the default settings
    // text.
    const Case cases[] = {
        {"section never closed", "[Startup\nCurrentCommPort=3\n", ".ini is damaged", 3},
        {"random bytes", QByteArray(junk, sizeof junk - 1), ".ini is no text file", 1},
    };
    for (const Case& c : cases) {
        // Each damaged file is tried under both profiles, named by the profile's settingsName.
        for (auto profile : {&orbisk::AppProfile::orbdesk, &orbisk::AppProfile::orbnet}) {
            orbtest::DesktopEnv caseEnv;
            orbisk::setProfile(profile());
            orbtest::ScriptedSeam caseSeam;
            const QString name = orbisk::profile().settingsName;
            SCOPED_TRACE(name.toStdString() + ", " + c.what);
            caseEnv.makeFolders();
            QFile f(caseEnv.config() + "/" + name + ".ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
            f.close();

            MDIForm1 frame;
            ASSERT_TRUE(frame.MDIForm_Load());
            // Told in the log, once, without stopping the user.
            const QString log = QString::fromLatin1(caseEnv.errorLog());
            // Exactly one record from MDIForm_Load: the damage is logged once, not once per key
            // that is read.
            EXPECT_EQ(log.count("Source: MDIForm_Load"), 1) << log.toStdString();
            EXPECT_TRUE(log.contains(name + c.told)) << log.toStdString();
            EXPECT_TRUE(caseSeam.boxes().isEmpty());
            EXPECT_EQ(shared().CurrentCommPort, c.port);
            EXPECT_EQ(shared().CurrentCommSettings, "38400,n,8,1");

            // A connection then saves its port without an error.
            shared().CurrentCommPort = 5;
            try {
                Communication::SavePortSettings();
            } catch (const orbisk::AppError& e) {
                ADD_FAILURE() << "saved, yet told: " << e.description().toStdString();
            }
            EXPECT_EQ(orbisk::GetSetting(name, "Startup", "CurrentCommPort"), "5");
            // After the save, the file reads back with no problem, so the damage does not outlive
            // the next write.
            EXPECT_EQ(orbisk::settingsReadProblem(name), "") << "the file was written anew";
        }
    }
}

TEST_F(Startup, BadPortOnAFirstRunStillCreatesTheFolders)
{
    // Logs is missing, so the record cannot be written; the folders come
    // anyway and the next failure can be logged.
    env.setSetting("CurrentCommPort", "abc");
    MDIForm1 frame;
    EXPECT_TRUE(frame.MDIForm_Load());
    // The only prompt says the error handler itself failed, since Logs is missing; the folders are
    // still created and the default settings still taken.
    EXPECT_EQ(seam.prompts(), QStringList{"The SimpleErrorHandler sub routine has errored!"});
    EXPECT_TRUE(QDir(env.homePath("Data Files")).exists());
    EXPECT_TRUE(QDir(env.homePath("Logs")).exists());
    EXPECT_EQ(shared().CurrentCommSettings, "38400,n,8,1");
}

TEST_F(Startup, CancelInTheLoadStepsErrorBoxEndsTheProgram)
{
    env.makeFolders();
    env.setSetting("CurrentCommPort", "abc");
    // The seam answers Cancel to the error box; the load then returns false, asks to end and sets
    // nothing more.
    seam.answer(orbisk::MsgBoxResult::Cancel);
    MDIForm1 frame;
    EXPECT_FALSE(frame.MDIForm_Load());
    EXPECT_TRUE(seam.endRequested());
    EXPECT_EQ(shared().CurrentCommSettings, "") << "nothing runs after the end";
}

TEST_F(Startup, ExistingFoldersAreLeftAsTheyAre)
{
    env.makeFolders();
    // A file inside Logs shows that an existing folder's contents are left alone.
    orbtest::writeFile(env.homePath("Logs/keep.txt").toStdString(), "x");
    MDIForm1 frame;
    ASSERT_TRUE(frame.MDIForm_Load());
    EXPECT_EQ(orbtest::readFile(env.homePath("Logs/keep.txt").toStdString()), "x");
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(Startup, FileInTheWayOfAFolderIsLoggedByTestForFileFolders)
{
    // Logs exists so the error can be recorded; a plain file named "Data Files" stands where the
    // folder should be created.
    QDir(env.home()).mkdir("Logs");
    orbtest::writeFile(env.homePath("Data Files").toStdString(), "not a folder");
    MDIForm1 frame;
    EXPECT_TRUE(frame.MDIForm_Load());
    const QString log = QString::fromLatin1(env.errorLog());
    EXPECT_TRUE(log.contains("Number: 58\r\nSource: TestForFileFolders\r\nScreen: General\r\n")) << log.toStdString();
    EXPECT_EQ(seam.boxes().size(), 1);
}

TEST_F(Startup, MainWindowIsTheFirstChildAndItsMenusStandInTheFrame)
{
    MDIForm1 frame;
    ASSERT_TRUE(frame.MDIForm_Load());
    auto* main = new Main;
    frame.showForm(main);
    EXPECT_EQ(frame.activeForm(), main);
    EXPECT_EQ(Screen::ActiveFormCaption(), "Main");
    // The frame's menu bar mirrors the active form's bar; here, the main window's menus, File
    // first.
    ASSERT_EQ(frame.menuBar()->actions().size(), main->menuBar()->actions().size());
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), "&File");

    auto* view = new QWidget;
    view->setWindowTitle("Vectors");
    // A plain widget with its own menu bar: once it is shown, its &Data menu replaces the main
    // window's menus in the frame.
    formMenuBar(view)->addMenu("&Data");
    frame.showForm(view);
    EXPECT_EQ(Screen::ActiveFormCaption(), "Vectors");
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), "&Data");

    frame.showForm(main);   // again: to the front, no second instance
    EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), "&File");
    EXPECT_EQ(frame.findForm<Main>(), main);

    // The sub-window goes away only after the event loop runs, hence the short loop before
    // counting.
    frame.unloadForm(view);
    orbtest::runEventLoop(20);
    EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 1);
}

TEST_F(Startup, FormClosingItselfTakesItsChildWindowAlong)
{
    MDIForm1 frame;
    auto* view = new QWidget;
    frame.showForm(view);
    // Closing the form directly, not through unloadForm, must also remove its MDI sub-window.
    view->close();
    orbtest::runEventLoop(20);
    EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty());
}

} // namespace
