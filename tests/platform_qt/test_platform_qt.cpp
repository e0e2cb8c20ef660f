// Settings store, single-instance lock, seam, save dialog, guarded handler
// runs, window timers, text files; the test clock that waits for emulators.
#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "platform/qt/common_dialog.h"
#include "tests/common/support/desktop_env.h"
#include "tests/platform_qt/emulator_clock.h"
#include "platform/qt/handler_run.h"
#include "tests/common/support/scripted_seam.h"
#include "platform/qt/settings_store.h"
#include "platform/qt/single_instance.h"
#include "platform/qt/textfile.h"
#include "platform/qt/timer.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFile>
#include <chrono>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <vector>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using orbisk::AppError;
using orbisk::MsgBoxButtons;
using orbisk::MsgBoxResult;

namespace {

// --- Settings store ---

// The zone is named once when TZ is unset, so local times stay those of the
// machine's zone; a zone the user set is kept.
TEST(LocalZone, NamedOnceWhenUnsetAndKeptWhenSet)
{
    // The current TZ and whether it was set at all are kept, so the restore lambda can put back an
    // unset variable as unset rather than as an empty one; tzset follows every change so the C
    // library reads the new value.
    const QByteArray saved = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const auto restore = [&] {
        if (wasSet) qputenv("TZ", saved);
        else qunsetenv("TZ");
        tzset();
    };
    // For each case the TZ value before the call and the TZ value expected after it: an unset TZ
    // gets the local zone file named, while any value already set stays as it was.
    const struct {
        const char* tz;         // nullptr: unset
        const char* expected;
    } cases[] = {{nullptr, ":/etc/localtime"}, {"UTC+3", "UTC+3"}, {":/etc/localtime", ":/etc/localtime"}};
    for (const auto& c : cases) {
        if (c.tz) qputenv("TZ", c.tz);
        else qunsetenv("TZ");
        tzset();
        // The offset is taken before cacheLocalZone and compared after it, so naming the zone must
        // not shift what a local time means.
        const QDateTime at(QDate(2026, 7, 1), QTime(12, 0));
        const int offset = at.offsetFromUtc();
        orbisk::cacheLocalZone();
        EXPECT_EQ(qgetenv("TZ"), QByteArray(c.expected)) << (c.tz ? c.tz : "(unset)");
        EXPECT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), offset) << (c.tz ? c.tz : "(unset)");
    }
    // The EXPECTs in the loop do not abort, so this restore always runs and later tests see the TZ
    // they started with.
    restore();
}

TEST(SettingsStore, DefaultOnlyWhenTheKeyIsAbsent)
{
    // DesktopEnv gives the test its own config folder, so the key starts absent.
    orbtest::DesktopEnv env;
    EXPECT_EQ(orbisk::GetSetting("Orbisk-RS232", "Startup", "CurrentCommPort", "1"), "1");
    // Saving an empty text makes the key present, so the next read returns "" and not the default
    // "1": the default stands only for a missing key, never for an empty value.
    orbisk::SaveSetting("Orbisk-RS232", "Startup", "CurrentCommPort", "");
    EXPECT_EQ(orbisk::GetSetting("Orbisk-RS232", "Startup", "CurrentCommPort", "1"), "");
}

TEST(SettingsStore, KeepsTextsWithCommasAsWritten)
{
    orbtest::DesktopEnv env;
    // A value with commas must come back as one text, exactly as written, and not as a list.
    orbisk::SaveSetting("Orbisk-RS232", "Startup", "CurrentCommSettings", "115200,n,8,1");
    orbisk::SaveSetting("Orbisk-RS232", "Startup", "CurrentCommPort", "3");
    EXPECT_EQ(orbisk::GetSetting("Orbisk-RS232", "Startup", "CurrentCommSettings"), "115200,n,8,1");
    EXPECT_EQ(orbisk::GetSetting("Orbisk-RS232", "Startup", "CurrentCommPort"), "3");
    // Each application has its own entries.
    EXPECT_EQ(orbisk::GetSetting("OrbiskNetwork", "Startup", "CurrentCommPort", "none"), "none");
    // The store keeps one ini file per application name in the config folder of the environment.
    EXPECT_TRUE(QFile::exists(env.config() + "/Orbisk-RS232.ini"));
}

TEST(SettingsStore, ReadsAnUnquotedListAsItsText)
{
    orbtest::DesktopEnv env;
    // The file is written by hand with an unquoted comma list, as another writer might leave it,
    // to show the read joins it back into the same text.
    QFile f(env.config() + "/Orbisk-RS232.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Startup]\nCurrentCommSettings=19200,n,8,1\n");
    f.close();
    EXPECT_EQ(orbisk::GetSetting("Orbisk-RS232", "Startup", "CurrentCommSettings"), "19200,n,8,1");
}

TEST(SettingsStore, FollowsTheConfigFolderOfEachTest)
{
    // The first environment saves "5" and is then destroyed; the second has a different folder, so
    // the read finds no key and returns the default "1".
    QString first;
    {
        orbtest::DesktopEnv env;
        orbisk::SaveSetting("Orbisk-RS232", "Startup", "CurrentCommPort", "5");
        first = env.config();
    }
    orbtest::DesktopEnv env;
    EXPECT_NE(env.config(), first);
    EXPECT_EQ(orbisk::GetSetting("Orbisk-RS232", "Startup", "CurrentCommPort", "1"), "1");
}

TEST(SettingsStore, ADamagedFileIsToldAndItsNextSaveStands)
{
    // Damaged files that the store reads as far as it can; the save writes the
    // file anew, and that is no failure.
    const char* const damaged[] = {
        "[Startup\nCurrentCommPort=3\n",          // section never closed
        "\x01\x02[garbage\n=\n\\x\n",             // binary junk and an empty key
        "[Startup]\n=5\nCurrentCommPort=2\n",      // a value without a key
    };
    // Each damaged text gets a fresh environment, so no case sees the file of the one before.
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        orbtest::DesktopEnv env;
        QFile f(env.config() + "/OrbiskNetwork.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // The save must not throw: rewriting a damaged file is a success, and an AppError here is
        // a false report.
        try {
            orbisk::SaveSetting("OrbiskNetwork", "Startup", "CurrentCommPort", "4");
        } catch (const AppError& e) {
            ADD_FAILURE() << "a save that stood was told as failed: " << e.description().toStdString();
        }
        EXPECT_EQ(orbisk::GetSetting("OrbiskNetwork", "Startup", "CurrentCommPort"), "4");
        // After the rewrite the file is whole again, so no read problem is left to report.
        EXPECT_EQ(orbisk::settingsReadProblem("OrbiskNetwork"), "") << "the file was written anew";
    }
}

TEST(SettingsStore, AFileThatCannotBeWrittenIsAFailedSaveEvenWhenItCannotBeReadEither)
{
    orbtest::DesktopEnv env;
    // A folder where the file should be: neither read nor written.
    ASSERT_TRUE(QDir().mkpath(env.config() + "/OrbiskNetwork.ini"));
    EXPECT_NE(orbisk::settingsReadProblem("OrbiskNetwork"), "");
    // The save must throw PermissionDenied and name the setting; a store that could not even be
    // read is no excuse for a silent save.
    try {
        orbisk::SaveSetting("OrbiskNetwork", "Startup", "CurrentCommPort", "4");
        ADD_FAILURE() << "no error for a store that cannot be written";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), orbisk::ErrorNumber::PermissionDenied);
        EXPECT_TRUE(e.description().startsWith("Setting CurrentCommPort could not be saved"))
            << e.description().toStdString();
    }
}

TEST(SettingsStore, ReadProblemOnlyForADamagedFile)
{
    orbtest::DesktopEnv env;
    // A missing file and a file the store wrote itself both report no problem; only the unclosed
    // section written below does, and the report names the file.
    EXPECT_EQ(orbisk::settingsReadProblem("OrbiskNetwork"), "") << "no file";
    orbisk::SaveSetting("OrbiskNetwork", "Startup", "CurrentCommPort", "4");
    EXPECT_EQ(orbisk::settingsReadProblem("OrbiskNetwork"), "") << "a clean file";
    QFile f(env.config() + "/OrbiskNetwork.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Startup\nCurrentCommPort=3\n");
    f.close();
    const QString problem = orbisk::settingsReadProblem("OrbiskNetwork");
    EXPECT_TRUE(problem.contains("OrbiskNetwork.ini")) << problem.toStdString();
}

// --- Single instance ---

TEST(SingleInstance, SecondHolderOfTheSameProgramFolderIsRefused)
{
    // The lock is keyed by program name and program folder, so only the same name in the same
    // folder is refused.
    orbtest::TempDir a("orbA"), b("orbB");
    orbisk::SingleInstance first("Orbisk-RS232", QString::fromStdString(a.path()));
    ASSERT_TRUE(first.tryLock());
    {
        orbisk::SingleInstance second("Orbisk-RS232", QString::fromStdString(a.path()));
        EXPECT_FALSE(second.tryLock());
        orbisk::SingleInstance otherFolder("Orbisk-RS232", QString::fromStdString(b.path()));
        EXPECT_TRUE(otherFolder.tryLock());
        orbisk::SingleInstance otherProgram("OrbiskNetwork", QString::fromStdString(a.path()));
        EXPECT_TRUE(otherProgram.tryLock());
    }
    // The refused, other-folder and other-program holders are gone, but first still holds its
    // lock, so the same pair is still refused.
    orbisk::SingleInstance again("Orbisk-RS232", QString::fromStdString(a.path()));
    EXPECT_FALSE(again.tryLock());
}

TEST(SingleInstance, FreeAgainWhenTheHolderGoes)
{
    orbtest::TempDir a("orbA");
    {
        // The holder leaves its scope here, and that must free the lock for the next one.
        orbisk::SingleInstance first("Orbisk-RS232", QString::fromStdString(a.path()));
        ASSERT_TRUE(first.tryLock());
    }
    orbisk::SingleInstance next("Orbisk-RS232", QString::fromStdString(a.path()));
    EXPECT_TRUE(next.tryLock());
}

// --- Seam and save dialog ---

TEST(Seam, BoxesTakeTheDefaultTitleAndTheScriptedAnswer)
{
    orbtest::ScriptedSeam seam;
    orbisk::setDefaultBoxTitle("Orbisk");
    // The scripted answer serves the first box only; the second box has none and falls back to its
    // default button, Retry, the first of RetryCancel.
    seam.answer(MsgBoxResult::Cancel);
    EXPECT_EQ(orbisk::MsgBox("Sure?", MsgBoxButtons::RetryCancel), MsgBoxResult::Cancel);
    EXPECT_EQ(orbisk::MsgBox("Next", MsgBoxButtons::RetryCancel, "Other"), MsgBoxResult::Retry)
        << "an unscripted box takes its default button";
    // The seam records each box; the first took the default title set above, the second its own.
    ASSERT_EQ(seam.boxes().size(), 2);
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk");
    EXPECT_EQ(seam.boxes()[1].title, "Other");
    // EndProgram asks the seam to end and also sets the flag that programEnded reads.
    orbisk::EndProgram();
    EXPECT_TRUE(seam.endRequested());
    EXPECT_TRUE(orbisk::programEnded());
}

TEST(CommonDialog, CancelRaisesTheCancelErrorAndEmptiesTheName)
{
    orbtest::ScriptedSeam seam;
    CommonDialog dlg;
    // With setCancelError, a cancelled dialog throws CancelSelected instead of returning quietly;
    // the seam here has no name scripted, so the dialog counts as cancelled.
    dlg.setCancelError(true);
    dlg.setFlags(CommonDialog::cdlOFNOverwritePrompt);
    dlg.setFilter("All Files (*.*)|*.*|CSV Files (*.csv)|*.csv");
    dlg.setFilterIndex(2);
    dlg.setInitDir("/somewhere/Data Files");
    dlg.setFileName("old.csv");
    try {
        dlg.ShowSave();
        FAIL() << "no cancel error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), orbisk::ErrorNumber::CancelSelected);
    }
    // A cancel clears the name that was set before, so the caller cannot mistake old.csv for a
    // choice.
    EXPECT_EQ(dlg.FileName(), "");
    ASSERT_EQ(seam.saveDialogs().size(), 1);
    const orbisk::SaveDialogRequest& r = seam.saveDialogs()[0];
    // The request passed to the seam carries the overwrite flag, the 1-based filter index, the
    // folder and the name as set on the dialog.
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.initDir, "/somewhere/Data Files");
    EXPECT_EQ(r.fileName, "old.csv");

    // saveAs scripts the next dialog to return this path, so ShowSave now completes without
    // throwing and FileName takes the path.
    seam.saveAs("/tmp/x.csv");
    dlg.setFileName("");
    EXPECT_NO_THROW(dlg.ShowSave());
    EXPECT_EQ(dlg.FileName(), "/tmp/x.csv");
}

// --- Failures as the error logger shows them ---

TEST(AppError, ACatchBlockSeesTheFailureByItsNumberAndText)
{
    // Each case holds a throwing function with the number and text that fromCurrentException must
    // report for it.
    struct Case {
        const char* what;
        std::function<void()> fail;
        int number;
        QString description;
    };
    const std::vector<Case> cases = {
        {"an AppError as it is", [] { throw AppError(orbisk::ErrorNumber::PortNotOpen, "Port not open"); },
         orbisk::ErrorNumber::PortNotOpen, "Port not open"},
        {"an index past the end", [] { std::vector<int>{1, 2}.at(2); }, 9, "Subscript out of range"},
        {"the shorthand", [] { throw AppError::subscriptOutOfRange(); }, 9, "Subscript out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.fail();
            ADD_FAILURE() << "nothing thrown";
        } catch (...) {
            // fromCurrentException reads the exception now in flight, so it must be called inside
            // the catch block.
            const AppError e = AppError::fromCurrentException();
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.description) << e.what();
        }
    }
    // Anything else is no failure of the sensor's exchanges: it goes on up.
    EXPECT_THROW(
        {
            try {
                throw std::runtime_error("elsewhere");
            } catch (...) {
                AppError::fromCurrentException();
            }
        },
        std::runtime_error);
}

// --- Guarded handler runs ---

TEST(SaveDialog, ANameWithoutExtensionTakesThatOfTheChosenFileType)
{
    // filterSuffix takes the extension of the first pattern in the brackets; a wildcard extension,
    // as in (*) or (*.*), gives none.
    struct Case { const char* filter; const char* suffix; };
    const Case cases[] = {{"CSV Files (*.csv)", "csv"}, {"Text Files (*.txt)", "txt"}, {"All Files (*)", ""},
                          {"All Files (*.*)", ""}, {"Data (*.dat *.csv)", "dat"}, {"*.csv", "csv"}};
    for (const Case& c : cases) EXPECT_EQ(orbisk::filterSuffix(c.filter), c.suffix) << c.filter;

    // The real dialog of the Qt seam, as the data-file writer sets it up:
    // "run1" typed with CSV Files chosen comes back as run1.csv; a name that
    // has an extension keeps it; with All Files nothing is added.
    orbtest::TempDir dir("savedlg");
    struct Typed { int filterIndex; const char* typed; const char* chosen; };
    // Filter index 3 is the third pair of the filter below, CSV Files, and index 1 is All Files;
    // for each, the typed name and the file expected back.
    const Typed typed[] = {{3, "run1", "run1.csv"}, {3, "run2.txt", "run2.txt"}, {1, "run3", "run3"}};
    for (const Typed& t : typed) {
        orbisk::SaveDialogRequest req;
        req.initDir = QString::fromStdString(dir.path());
        req.filter = "All Files (*.*)|*.*|Text Files(*.txt)|*.txt|CSV Files (*.csv)|*.csv";
        req.filterIndex = t.filterIndex;
        // The timer fires only once the event loop runs, which is inside the modal dialog opened
        // by saveFileName below; it then types the name and accepts. Capturing t by reference is
        // sound because the dialog blocks this iteration until then.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->selectFile(t.typed);
            QMetaObject::invokeMethod(d, "accept");
        });
        // saveFileName blocks in the real file dialog until the timer accepts it, then returns the
        // full path in the chosen folder.
        orbisk::QtSeam real;
        EXPECT_EQ(real.saveFileName(nullptr, req), QString::fromStdString(dir.file(t.chosen))) << t.typed;
    }
}

TEST(HandlerRun, SkippedOnlyWhileItsEarlierRunWaitsInAnErrorBox)
{
    orbtest::ScriptedSeam seam;
    int a = 0, b = 0;
    // Runs are told apart by owner address and handler name; ownerA and ownerB are distinct
    // objects, so their addresses differ even though both hold 0.
    const int ownerA = 0, ownerB = 0;
    auto handlerA = [&] {
        ORBISK_HANDLER_RUN(&ownerA, "Timer1_Timer");
        ++a;
    };
    auto handlerB = [&] {
        ORBISK_HANDLER_RUN(&ownerB, "Timer1_Timer");
        ++b;
    };
    {
        // The outer run stands for a handler that is still active further up the stack.
        orbisk::HandlerRun outer(&ownerA, "Timer1_Timer");
        ASSERT_FALSE(outer.skip());
        handlerA();   // nested without a box: runs
        EXPECT_EQ(a, 1);
        {
            // While an error box is open, a new run of the same owner and name as a run still
            // active is skipped, so the handler does not re-enter under the box; any other owner's
            // run goes ahead.
            orbisk::HandlerRun::ErrorBoxScope box;
            handlerA();   // its earlier run waits in the box: skipped
            handlerB();   // another window's handler runs
            EXPECT_EQ(a, 1);
            EXPECT_EQ(b, 1);
        }
        // With the box closed, a nested run of the same handler goes ahead again.
        handlerA();
        EXPECT_EQ(a, 2);
    }
    // After EndProgram every handler run is skipped.
    orbisk::EndProgram();
    handlerB();
    EXPECT_EQ(b, 1) << "nothing runs after the end";
}

// --- Timer ---

TEST(Timer, TicksWhileEnabledWithAnInterval)
{
    // 20 ms interval, created disabled, so 80 ms of event loop must bring no tick.
    orbisk::Timer t(nullptr, 20, false);
    int ticks = 0;
    QObject::connect(&t, &orbisk::Timer::Elapsed, [&] { ++ticks; });
    orbtest::runEventLoop(80);
    EXPECT_EQ(ticks, 0);
    t.setEnabled(true);
    // Up to 10 s for two ticks, so a slow machine does not fail the test.
    EXPECT_TRUE(orbtest::waitUntil([&] { return ticks >= 2; }, 10000));
    t.setEnabled(false);
    const int stopped = ticks;
    orbtest::runEventLoop(80);
    EXPECT_EQ(ticks, stopped);
    // An interval of 0 keeps the timer silent even when enabled.
    t.setInterval(0);
    t.setEnabled(true);
    orbtest::runEventLoop(80);
    EXPECT_EQ(ticks, stopped) << "interval 0 raises nothing";
}

// --- Text files ---

TEST(TextFile, WritesWindows1252)
{
    // é becomes a single byte, € its code page byte, and the Greek omega, which Windows-1252
    // lacks, becomes "?".
    EXPECT_EQ(orbisk::TextFile::toCp1252(QString::fromUtf8("Temp \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xCE\xA9")),
              QByteArray("Temp \xE9t\xE9 \x80 ?"));
    // line ends each record with CRLF.
    EXPECT_EQ(orbisk::TextFile::line("a,b"), QByteArray("a,b\r\n"));
}

TEST(TextFile, AppendCreatesTheFileButNotItsFolder)
{
    orbtest::TempDir dir("orbtext");
    const QString path = QString::fromStdString(dir.file("x.log"));
    // The first append creates the file, the second adds to its end.
    orbisk::TextFile::append(path, "one\r\n");
    orbisk::TextFile::append(path, "two\r\n");
    EXPECT_EQ(orbtest::readFile(dir.file("x.log")), "one\r\ntwo\r\n");
    try {
        // A missing folder is not created: the append throws PathNotFound.
        orbisk::TextFile::append(QString::fromStdString(dir.file("missing/x.log")), "x");
        FAIL() << "no error for a missing folder";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), orbisk::ErrorNumber::PathNotFound);
    }
}

// A file size limit makes the kernel take only the bytes that fit and then
// refuse (EFBIG, SIGXFSZ ignored): the same short write a full disk gives.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so a write past the limit fails with EFBIG instead of ending the process;
    // only the soft limit is lowered, so the old one can be set back later.
    explicit FileSizeLimit(rlim_t bytes)
    {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    // The old limit and the old handler are put back when the test leaves the scope.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(TextFile, ARecordThatMeetsAFullDiskLeavesTheFileAsItWas)
{
    struct Case {
        const char* name;
        bool replace;
        const char* before;   // nullptr: no file yet
    };
    const Case cases[] = {
        {"append to a file", false, "time,x\r\n1.00,2\r\n"},
        {"append to a new file", false, nullptr},
        {"replace a file", true, "old\r\n"},
        {"replace into a new file", true, nullptr},
    };
    // 42 bytes, so half of it is 21.
    const QByteArray record = "2.24,-0.0629438,0.1234567,0.98765,123456\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orbtest::TempDir dir("orbfull");
        const std::string file = dir.file("rows.csv");
        const QString path = QString::fromStdString(file);
        // For "append to a file" before is 16 bytes, so the limit is 16 + 21 = 37 and only 21 of
        // the record's 42 bytes would fit.
        const QByteArray before = c.before ? QByteArray(c.before) : QByteArray();
        // The starting file is written before the limit is set, so it is written whole.
        if (c.before) orbisk::TextFile::replace(path, before);
        bool threw = false;
        {
            // Room for the file and half the record.
            FileSizeLimit limit(rlim_t(before.size() + record.size() / 2));
            try {
                // Each call must throw an AppError on the short write; threw records it for the
                // check below.
                if (c.replace) orbisk::TextFile::replace(path, record);
                else orbisk::TextFile::append(path, record);
            } catch (const AppError&) {
                threw = true;
            }
        }
        EXPECT_TRUE(threw) << "a short write was told as success";
        // Replace, or any write to a new file: a file exists only if there was one before, and
        // then it is empty; no half record may remain.
        if (c.replace || !c.before) {
            // Replacing has already dropped the old text; no half record is left.
            EXPECT_EQ(QFile::exists(path), c.before != nullptr);
            if (c.before) {
                EXPECT_EQ(orbtest::readFile(file), "");
            }
        } else {
            // An append to an existing file leaves it byte for byte as it was.
            EXPECT_EQ(orbtest::readFile(file), before.toStdString());
        }
        // With room again the next record starts on a line of its own.
        orbisk::TextFile::append(path, "6.76,1\r\n");
        const std::string after = orbtest::readFile(file);
        // Only an existing file appended to keeps its old text; in every case the new line follows
        // with no half record before it.
        EXPECT_EQ(after, (c.before && !c.replace ? before.toStdString() : std::string()) + "6.76,1\r\n");
    }
}

// --- The test clock of the emulator tests ---

TEST(EmulatorClock, HoldsBackTheTimeWhileAWatchedProcessIsBusy)
{
    using namespace std::chrono;
    // The idle child waits in pause() and never runs the test code; _exit is reached only if a
    // signal wakes it.
    const pid_t idle = fork();
    if (idle == 0) {
        pause();
        _exit(0);
    }
    const pid_t busy = fork();
    // The busy child spins forever; the volatile counter keeps the loop from being dropped as
    // empty.
    if (busy == 0)
        for (volatile unsigned n = 0;; n = n + 1) {
        }
    ASSERT_GT(idle, 0);
    ASSERT_GT(busy, 0);
    EXPECT_TRUE(orbtest::processBusy(busy));
    // The idle child may still be starting, so its state is polled for up to 200 × 5 ms = 1 s
    // before it must read as not busy.
    for (int i = 0; i < 200 && orbtest::processBusy(idle); ++i) std::this_thread::sleep_for(milliseconds(5));
    ASSERT_FALSE(orbtest::processBusy(idle)) << "the child waits in pause()";

    // EmulatorClock puts itself in place of the global clock while it lives, and the old clock
    // must be back when it is gone.
    orbisk::Clock* before = &orbisk::clock();
    {
        orbtest::EmulatorClock clock;
        EXPECT_EQ(&orbisk::clock(), &clock);
        // Counter ticks per millisecond, used for both bounds below.
        const qint64 perMs = clock.counterFrequency() / 1000;

        // A sleeping emulator: the counter keeps the real pace.
        clock.watch(idle);
        qint64 c0 = clock.counterNow();
        std::this_thread::sleep_for(milliseconds(50));
        // Watching a sleeping process, 50 ms of sleep gives at least 50 ms of counter.
        EXPECT_GE(clock.counterNow() - c0, 50 * perMs);

        // A busy one: only a tenth of the time passes.
        clock.watch(busy);
        const auto r0 = steady_clock::now();
        c0 = clock.counterNow();
        std::this_thread::sleep_for(milliseconds(50));
        const qint64 advanced = clock.counterNow() - c0;
        const qint64 real = duration_cast<nanoseconds>(steady_clock::now() - r0).count();
        // Watching a spinning process, the counter may run at most a tenth of the real elapsed
        // time plus one millisecond of slack, yet must still move.
        EXPECT_LE(advanced, real / 10 + perMs);
        EXPECT_GT(advanced, 0);
    }
    EXPECT_EQ(&orbisk::clock(), before);

    // Both children are killed and reaped, so a busy child does not outlive the test and the pid
    // is truly gone for the last check.
    kill(busy, SIGKILL);
    kill(idle, SIGKILL);
    waitpid(busy, nullptr, 0);
    waitpid(idle, nullptr, 0);
    EXPECT_FALSE(orbtest::processBusy(busy)) << "a process that is gone";
}

} // namespace
