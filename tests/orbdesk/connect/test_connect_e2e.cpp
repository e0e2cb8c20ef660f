// The connection window and the main window against the emulator: the
// automatic search, the manual connection, the reset, the information block,
// and the polled-mode switch of a Display item.
#include "orbdesk/shell/connect/connect.h"
#include "orbdesk/views/angles.h"
#include "platform/controls/cwbutton.h"
#include "platform/qt/clock.h"
#include "platform/controls/cwnumedit.h"
#include "tests/common/support/desktop_env.h"
#include "tests/platform_qt/emulator_clock.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "platform/qt/mscomm.h"
#include "tests/support/orbsim_process.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "common/shell/shared_state.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

using orbisk::MDIForm1;
using namespace orbdesk;

using orbisk::MsgBoxResult;
using orbisk::shared;

namespace {

// The exact text of the single box a successful connection shows; tests compare whole prompt
// lists, so one changed character fails them.
const QString kSuccess = "Orbisk connection successful!";
// The exact text of the automatic search's failure box, compared whole in the corrupted-block
// test.
const QString kAutoFailed =
    "Orbisk not found on comm ports 1-16! Check your cable, power supply, comm port, etc. If BAUD RATE was "
    "changed, cycle the Orbisk power. Click Retry to attempt re-connect or Cancel to quit.";

// Builds the manual failure text for a port and a rate. An empty rate leaves two spaces before
// "baud", as the no-rate test expects.
QString manualFailed(int port, const QString& rate)
{
    return QString("Orbisk not found on comm port %1 at %2 baud rate! Check your cable, power supply, comm port, "
                   "baud rate setting, etc. Cycle the Orbisk power. Click Retry to attempt re-connect or Cancel "
                   "to stop.")
        .arg(port)
        .arg(rate);
}

// Each test gets fresh folders, a seam that records every message box and answers from a queue, an
// idle-time clock and a per-test temp dir for emulator logs and EEPROM files. Emulators are kept
// by port number in sims.
class ConnectE2E : public ::testing::Test {
protected:
    // Shared state starts at COM1 and 38400,n,8,1 before Main is built, so a new Connect form
    // comes up with the 38400 option checked unless a test changes it.
    void SetUp() override
    {
        env.makeFolders();
        shared().CurrentCommPort = 1;
        shared().CurrentCommSettings = "38400,n,8,1";
        main = new Main;
        frame.showForm(main);
        frame.show();
    }

    // Starts the emulator on COMn; its log and EEPROM file are kept per port.
    void startSim(int com, std::vector<std::string> args)
    {
        // args is taken by value, so appending the per-port log and EEPROM paths leaves the
        // caller's list untouched; a file written to eepromPath before this call seeds the
        // emulator's memory.
        args.insert(args.end(), {"--log", logPath(com), "--eeprom", eepromPath(com)});
        auto sim = std::make_unique<orbtest::OrbsimProcess>();
        // An ASSERT in a helper returns only from the helper, and the failure message carries the
        // process error.
        ASSERT_TRUE(sim->start(env.portsDir(), com, args)) << sim->error();
        // The clock is told about each emulator so its idle time can be counted.
        clock.watch(sim->pid());
        // Starting a port again replaces the previous entry, which destroys the older process
        // object.
        sims[com] = std::move(sim);
    }
    void stopSims()
    {
        // Logs and EEPROM files are read after this, since the EEPROM file is complete only once
        // the emulator has stopped.
        for (auto& s : sims) s.second->stop();
    }
    std::string logPath(int com) const { return files.file("log" + std::to_string(com) + ".txt"); }
    std::string eepromPath(int com) const { return files.file("eeprom" + std::to_string(com) + ".txt"); }
    QString simLog(int com) const { return QString::fromStdString(orbtest::readFile(logPath(com))); }
    // Bytes the emulator sent after its last firmware request (0xF0): the
    // information block.
    int blockBytesSent(int com) const
    {
        // Each log line is split on spaces before its " # " note; the second field is the
        // direction and the third the first byte.
        const QStringList lines = simLog(com).split('\n');
        int sent = 0;
        for (const QString& line : lines) {
            const QStringList f = line.section(" # ", 0, 0).split(' ', Qt::SkipEmptyParts);
            if (f.size() < 3) continue;
            // A received line holding F0 alone starts a new count, so only the last request's
            // reply is measured.
            if (f[1] == "rx" && f[2] == "F0" && f.size() == 3) sent = 0;
            // Each transmitted line adds its bytes, the fields after the first two: "t tx 01 02
            // 03" adds 3.
            if (f[1] == "tx") sent += f.size() - 2;
        }
        return sent;
    }

    // The line speeds of the requests the emulator did not answer because the
    // line ran at another speed, in order, repeats folded.
    QStringList muteSpeeds(int com) const
    {
        QStringList out;
        // Captures the rate from each mute note. Only consecutive repeats fold: 38400, 38400,
        // 115200 gives 38400, 115200, but 38400, 115200, 38400 keeps all three.
        QRegularExpression re("mute .* # line at (\\d+) baud");
        for (const QString& line : simLog(com).split('\n')) {
            const auto m = re.match(line);
            if (m.hasMatch() && (out.isEmpty() || out.last() != m.captured(1))) out << m.captured(1);
        }
        return out;
    }

    // EEPROM words from the emulator's file (after it stopped).
    std::map<int, int> eepromWords(int com) const
    {
        std::map<int, int> words;
        std::istringstream in(orbtest::readFile(eepromPath(com)));
        std::string line;
        while (std::getline(in, line)) {
            // Text after '#' is dropped; with no '#', find gives npos and substr keeps the whole
            // line.
            std::istringstream fields(line.substr(0, line.find('#')));
            int address, value;
            // Lines without two integers are skipped, and a later line for the same address
            // overwrites an earlier one.
            if (fields >> address >> value) words[address] = value;
        }
        return words;
    }

    // Reads the boxes' texts in the order given, so expected lists follow the argument order.
    static QStringList texts(std::initializer_list<QLineEdit*> boxes)
    {
        QStringList out;
        for (QLineEdit* b : boxes) out << b->text();
        return out;
    }

    // A connection counts as made only when both the Tools and the Display menus are enabled.
    bool menusEnabled() const
    {
        return main->mnuTools->menuAction()->isEnabled() && main->mnuDisplay->menuAction()->isEnabled();
    }
    // Empty means the ini file does not exist at all.
    bool settingsStoreEmpty() const { return !QFile::exists(env.config() + "/Orbisk-RS232.ini"); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    // The program's 100 ms waits count only time in which the emulators were
    // idle: a loaded machine must not make a reply miss its window.
    orbtest::EmulatorClock clock;
    orbtest::TempDir files{"orbconnect"};
    std::map<int, std::unique_ptr<orbtest::OrbsimProcess>> sims;
    MDIForm1 frame;
    Main* main = nullptr;
};

// COM2 runs at 9600, a rate the search never tries, so it stays silent at all three; COM3 starts
// with a changed EEPROM and is found at 115200.
TEST_F(ConnectE2E, AutoSearchThroughFileConnectFindsTheSensorAt115200OnPort3)
{
    // COM1 absent, COM2 a port that never answers at the three rates, COM3
    // the sensor at 115200, streaming, with a changed calculation cycle.
    startSim(2, {"--baud", "9600", "--no-pacing"});
    orbtest::writeFile(eepromPath(3), "132 2\n238 8\n240 32\n242 128\n246 3\n");
    startSim(3, {"--baud", "115200", "--no-pacing"});

    registerConnectWindow(*main);
    bool ran = false;
    QStringList shown;
    // The single shot runs once the modal window's own event loop spins. It clicks Auto on the
    // visible Connect form and reads its boxes before the form unloads.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<Connect*>(w);
            if (!form || !form->isVisible()) continue;
            ran = true;
            form->cmdConnectAuto_Click();
            shown = texts({form->txtPort, form->txtBaudRate, form->txtFW, form->txtSN, form->txtAGS,
                           form->txtMGS, form->txtGGS});
        }
    });
    main->mnuConnect->trigger();   // modal: returns when the window is unloaded
    ASSERT_TRUE(ran);

    EXPECT_EQ(seam.prompts(), QStringList{kSuccess});
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk");
    // Box order is AGS, MGS, GGS, so 8500, 2000 and 10000 are the accelerometer, magnetometer and
    // gyro scales checked below.
    EXPECT_EQ(shown, (QStringList{"3", "115200", "3.1.01", "2045", "8500", "2000", "10000"}));
    EXPECT_EQ(shared().CurrentCommPort, 3);
    EXPECT_EQ(shared().CurrentCommSettings, "115200,n,8,1");
    EXPECT_EQ(shared().FirmwareVersion, "3.1.01");
    EXPECT_EQ(shared().FirmwareVersionNumber, 3101);
    EXPECT_EQ(shared().SerialNumber, 2045);
    EXPECT_EQ(shared().GyroGainScale, 10000);
    EXPECT_EQ(shared().AccelGainScale, 8500);
    EXPECT_EQ(shared().MagGainScale, 2000);
    EXPECT_TRUE(menusEnabled());
    EXPECT_TRUE(settingsStoreEmpty()) << "the automatic search leaves the settings store alone";
    EXPECT_TRUE(env.errorLog().isEmpty());

    stopSims();
    // COM2's mute notes give the search order: 38400, then 115200, then 19200.
    EXPECT_EQ(muteSpeeds(2), (QStringList{"38400", "115200", "19200"}));
    EXPECT_EQ(muteSpeeds(3), QStringList{"38400"}) << "found at its second rate; 19200 never tried";
    const std::map<int, int> words = eepromWords(3);
    // The prewritten words 2, 8, 32, 128 and 3 now read 0, 16, 16, 256 and 1, the same values the
    // reset test finds, so the connection wrote them.
    EXPECT_EQ(words.at(132), 0);
    EXPECT_EQ(words.at(238), 16);
    EXPECT_EQ(words.at(240), 16);
    EXPECT_EQ(words.at(242), 256);
    EXPECT_EQ(words.at(246), 1);
}

TEST_F(ConnectE2E, SensorAt38400IsNeverProbedAtAnotherRate)
{
    // No --baud is given, so the emulator runs at the 38400 the search tries first, and no mute
    // note appears.
    startSim(1, {"--no-pacing"});
    Connect form(main);
    form.show();
    form.cmdConnectAuto_Click();
    EXPECT_EQ(seam.prompts(), QStringList{kSuccess});
    EXPECT_EQ(form.txtPort->text(), "1");
    EXPECT_EQ(form.txtBaudRate->text(), "38400");
    // A successful automatic connection hides the form.
    EXPECT_FALSE(form.isVisible());
    stopSims();
    EXPECT_TRUE(muteSpeeds(1).isEmpty()) << simLog(1).toStdString();
}

// A view samples the sensor: each search passes over the port the view
// holds, and says so, rather than that no sensor is there; the view samples on.
TEST_F(ConnectE2E, APortHeldByTheProgramsOwnSamplingIsToldNotTakenForNoSensor)
{
    startSim(1, {"--no-pacing"});
    shared().CounterFrequency = orbisk::clock().counterFrequency();
    // The unique_ptr owns and deletes the view at the end of the test, and the QPointer is the
    // handle used to reach it meanwhile.
    QPointer<Angles> view = new Angles;
    std::unique_ptr<Angles> ownView(view.data());
    view->sampleClick(0);
    // Waits until the view's mode indicator shows it is sampling, so the port is really held
    // before any search.
    ASSERT_TRUE(orbtest::waitUntil([&] { return view->modeIndicator(0)->Value(); }));

    const QString held = "Comm 1 is in use by this program's Euler Angles window and was not searched: stop its "
                         "sampling first, then ";
    struct Case {
        const char* what;
        std::function<void(Connect&)> run;
        QString prompt;
    };
    // The reset prompt is its own message, then CRLF, then the held-port text ending "Reset
    // again." instead of "connect again.".
    const Case cases[] = {
        {"auto", [](Connect& f) { f.cmdConnectAuto_Click(); }, held + "connect again."},
        {"manual", [](Connect& f) { f.cmdConnectManual_Click(); }, held + "connect again."},
        {"reset", [](Connect& f) { f.cmdReset_Click(); },
         "Reset attempted on all active comm ports! CYCLE THE Orbisk POWER and proceed to Auto Connect or Manual "
         "Connect.\r\n" + held + "Reset again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears the recorded boxes and queues Cancel, so the held-port box ends the
        // action with the form still shown.
        seam.clear();
        seam.answer(MsgBoxResult::Cancel);
        Connect form(main);
        form.show();
        c.run(form);
        EXPECT_EQ(seam.prompts(), QStringList{c.prompt});
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(menusEnabled());
        EXPECT_TRUE(view->modeItem(0)->isChecked());
        // The view's port stays open through every case: the search passed over it and did not
        // close it.
        EXPECT_TRUE(view->loop().port(0)->PortOpen());
    }
    // Sampling is stopped before the view is deleted, and the error log must stay empty.
    view->sampleClick(0);
    EXPECT_TRUE(env.errorLog().isEmpty()) << env.errorLog().toStdString();
}

TEST_F(ConnectE2E, ManualConnectRetriesWithTheNewChoiceAndWritesBothSettingsKeys)
{
    startSim(3, {"--no-pacing"});
    Connect form(main);
    form.show();
    ASSERT_TRUE(form.optBaud38400->isChecked());
    // Nothing listens on COM5, so the first attempt fails.
    form.NumEditCommPort->setValue(5);   // nothing there
    seam.answer(MsgBoxResult::Retry);
    // While the failure box is open, the port is moved to 3; Retry then connects there, so the
    // retry reads the new choice and not the one from the first click.
    seam.whileBoxOpen = [&](const orbtest::ShownBox& box) {
        if (box.prompt.startsWith("Orbisk not found")) form.NumEditCommPort->setValue(3);
    };
    form.cmdConnectManual_Click();

    EXPECT_EQ(seam.prompts(), (QStringList{manualFailed(5, "38400"), kSuccess}));
    EXPECT_EQ(texts({form.txtPort1, form.txtBaudRate1, form.txtFW1, form.txtSN1, form.txtAGS1, form.txtMGS1,
                     form.txtGGS1}),
              (QStringList{"3", "38400", "3.1.01", "2045", "8500", "2000", "10000"}));
    // A manual connection saves both keys to the settings store, unlike the automatic search.
    EXPECT_EQ(env.setting("CurrentCommPort"), "3");
    EXPECT_EQ(env.setting("CurrentCommSettings"), "38400,n,8,1");
    EXPECT_TRUE(menusEnabled());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ConnectE2E, ManualConnectWhoseSettingsCannotBeSavedSaysSoThroughTheLogger)
{
    startSim(3, {"--no-pacing"});
    // A folder where the settings file should be: the store cannot be written.
    ASSERT_TRUE(QDir().mkpath(env.config() + "/Orbisk-RS232.ini"));
    shared().CurrentCommPort = 3;
    Connect form(main);
    form.show();
    // Answers are used in order: OK for the success box, then Retry for the error box that follows
    // it.
    seam.answer(MsgBoxResult::OK);
    seam.answer(MsgBoxResult::Retry);
    form.cmdConnectManual_Click();
    ASSERT_EQ(seam.prompts().size(), 2);
    EXPECT_EQ(seam.prompts()[0], kSuccess);
    EXPECT_TRUE(seam.prompts()[1].startsWith("The error shown below has occurred!")) << seam.prompts()[1].toStdString();
    const QString log = QString::fromLatin1(env.errorLog());
    EXPECT_TRUE(log.contains("Source: cmdConnectManual_Click")) << log.toStdString();
    // The error log names the method and the key that failed, while the in-memory connection stays
    // made.
    EXPECT_TRUE(log.contains("CurrentCommPort could not be saved")) << log.toStdString();
    // The connection itself stands.
    EXPECT_TRUE(menusEnabled());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ConnectE2E, ManualConnectWithNoRateChosenFailsWithAnEmptyRate)
{
    startSim(3, {"--no-pacing"});
    shared().CurrentCommPort = 3;
    // The settings text "0" matches no rate option, so no rate is chosen and the failure box shows
    // an empty rate.
    shared().CurrentCommSettings = "0";   // written by the EEPROM map for an unknown code
    Connect form(main);
    form.show();
    seam.answer(MsgBoxResult::Cancel);
    form.cmdConnectManual_Click();
    EXPECT_EQ(seam.prompts(), QStringList{manualFailed(3, "")});
    // A failed attempt leaves the settings text as it was and writes nothing to the store.
    EXPECT_EQ(shared().CurrentCommSettings, "0");
    EXPECT_FALSE(menusEnabled());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(settingsStoreEmpty());
}

TEST_F(ConnectE2E, GainScalesOf65535WarnGyroAccMagAndStillConnect)
{
    // All three words are set to 65535, which gives three uninitialized warnings, gyro, then acc,
    // then mag, before the success box.
    startSim(3, {"--no-pacing", "--set", "130=65535", "--set", "230=65535", "--set", "232=65535"});
    shared().CurrentCommPort = 3;
    Connect form(main);
    form.show();
    form.cmdConnectManual_Click();
    EXPECT_EQ(seam.prompts(),
              (QStringList{"Gyro Gain Scale has not been initialized! Program performance may be affected.",
                           "Acc Gain Scale has not been initialized! Program performance may be affected.",
                           "Mag Gain Scale has not been initialized! Program performance may be affected.",
                           kSuccess}));
    for (const orbtest::ShownBox& b : seam.boxes()) {
        EXPECT_EQ(b.title, "Orbisk");
        EXPECT_EQ(b.buttons, orbisk::MsgBoxButtons::OKOnly);
    }
    // The warning does not replace the value: 65535 is still shown and stored.
    EXPECT_EQ(form.txtGGS1->text(), "65535");
    EXPECT_EQ(shared().AccelGainScale, 65535);
    EXPECT_TRUE(menusEnabled());
}

TEST_F(ConnectE2E, CorruptedInformationBlockFailsTheConnection)
{
    // Each leaves byte 0 (0xF0) and the block's length intact, so a check of
    // one echo byte would take the block.
    const char* faults[] = {"checksum@0x28", "checksum:3@0x28", "echo@0x28", "echo@0xF1", "checksum@0xF1"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        seam.clear();
        orbisk::resetShared();
        shared().CurrentCommPort = 3;
        shared().CurrentCommSettings = "38400,n,8,1";
        startSim(3, {"--no-pacing", "--fault", fault});
        Connect form(main);
        form.show();
        seam.answer(MsgBoxResult::Cancel);
        form.cmdConnectManual_Click();
        EXPECT_EQ(seam.prompts(), QStringList{manualFailed(3, "38400")});
        // All 31 block bytes arrived, so the failure comes from checking the block's content, not
        // from a short reply.
        EXPECT_EQ(blockBytesSent(3), 31) << "the whole block was sent";
        EXPECT_EQ(shared().FirmwareVersion, "");
        EXPECT_EQ(shared().SerialNumber, 0);
        EXPECT_EQ(shared().GyroGainScale, 0);
        EXPECT_EQ(shared().AccelGainScale, 0);
        EXPECT_EQ(shared().MagGainScale, 0);
        EXPECT_FALSE(menusEnabled());
        EXPECT_TRUE(settingsStoreEmpty());
        EXPECT_TRUE(form.txtFW1->text().isEmpty());
        stopSims();
    }

    // The automatic search takes the same path: its failure box, and the
    // port and rate it found stay in memory.
    seam.clear();
    orbisk::resetShared();
    // The automatic search fails the same way with a checksum fault; after Cancel the form hides,
    // but port 3 and 38400 stay in shared state.
    startSim(3, {"--no-pacing", "--fault", "checksum@0x28"});
    Connect form(main);
    form.show();
    seam.answer(MsgBoxResult::Cancel);
    form.cmdConnectAuto_Click();
    EXPECT_EQ(seam.prompts(), QStringList{kAutoFailed});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(shared().CurrentCommPort, 3);
    EXPECT_EQ(shared().CurrentCommSettings, "38400,n,8,1");
    EXPECT_EQ(shared().GyroGainScale, 0);
    EXPECT_FALSE(menusEnabled());
}

TEST_F(ConnectE2E, DisplayItemStopsAStreamingSensor)
{
    // Word 132 set to 2 starts the emulator streaming, as the probe's non-empty buffer shows
    // before the switch.
    startSim(3, {"--no-pacing", "--set", "132=2"});
    shared().CurrentCommPort = 3;
    MSComm probe;
    probe.setCommPort(3);
    probe.setSettings("38400,n,8,1");
    probe.setPortOpen(true);
    ASSERT_TRUE(orbtest::waitUntil([&] { return probe.InBufferCount() > 0; })) << "streaming before";
    // The probe closes before the menu item runs, so the program can open the port itself.
    probe.setPortOpen(false);

    // Display is enabled by hand, since no connection was made in this test.
    main->mnuDisplay->setEnabled(true);
    main->mnuVectors->trigger();
    probe.setPortOpen(true);
    // After the switch, 300 ms of event loop with no incoming bytes shows the stream has stopped.
    orbtest::runEventLoop(300);
    EXPECT_EQ(probe.InBufferCount(), 0) << "silent after";
    probe.setPortOpen(false);
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_FALSE(main->MSComm1->PortOpen());

    stopSims();
    // Exactly one copy of this write frame reached the emulator, and the EEPROM word ends at 0.
    EXPECT_EQ(simLog(3).count("rx 29 A5 00 84 00 00 5A"), 1) << simLog(3).toStdString();
    EXPECT_EQ(eepromWords(3).at(132), 0);
}

TEST_F(ConnectE2E, FirmwareBelow31GivesTheHardIronMessageAndNoSwitch)
{
    // The set word 3099 appears in the form as 3.0.99.
    startSim(3, {"--no-pacing", "--set", "198=3099"});
    shared().CurrentCommPort = 3;
    {
        // The form sits in its own scope, so it is destroyed before the menu checks.
        Connect form(main);
        form.show();
        form.cmdConnectManual_Click();
        EXPECT_EQ(form.txtFW1->text(), "3.0.99");
    }
    ASSERT_TRUE(menusEnabled());
    seam.clear();
    // With firmware below 3.1 the item shows only the not-supported box.
    main->mnuHardIronCal->trigger();
    EXPECT_EQ(seam.prompts(), QStringList{"Hard Iron Calibration is not supported in firmware version 3.0.99!"});

    // The gesture reveals the advanced items in the enabled Tools menu.
    main->picOrbisk_MouseDown(Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier, 3, 4);
    EXPECT_TRUE(main->mnuSetCalcCycle->isVisible());
    EXPECT_TRUE(main->mnuSetCalcCycle->isEnabled());

    stopSims();
    // One polled-mode write in the probe, one in the defaults; none from the gate.
    EXPECT_EQ(simLog(3).count("rx 29 A5 00 84 00 00 5A"), 2);
}

TEST_F(ConnectE2E, ResetWritesTheDefaultsAtEveryRateOnEveryOpenPort)
{
    // Prewritten non-default words, so the values read at the end must have come from the reset's
    // writes.
    orbtest::writeFile(eepromPath(2), "238 8\n240 32\n242 128\n246 3\n");
    startSim(2, {"--baud", "19200", "--no-pacing"});
    // The stored port is 1, and shared state still reads 1 after the reset, so the reset does not
    // move the current port.
    env.setSetting("CurrentCommPort", "1");
    Connect form(main);
    form.show();
    form.cmdReset_Click();
    EXPECT_EQ(seam.prompts(), QStringList{"Reset attempted on all active comm ports! CYCLE THE Orbisk POWER and "
                                          "proceed to Auto Connect or Manual Connect."});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(shared().CurrentCommPort, 1);
    EXPECT_EQ(shared().CurrentCommSettings, "38400,n,8,1");
    EXPECT_EQ(env.setting("CurrentCommPort"), "1");
    // The reset writes no settings text to the store; the fallback "absent" comes back.
    EXPECT_EQ(env.setting("CurrentCommSettings", "absent"), "absent");
    EXPECT_FALSE(menusEnabled());

    stopSims();
    const QString log = simLog(2);
    // The five writes arrived while the line ran at 19200, and the other two rates gave only mute
    // notes.
    EXPECT_EQ(log.count(QRegularExpression(" rx 29 ")), 5) << "five writes at its own rate, 19200";
    EXPECT_EQ(muteSpeeds(2), (QStringList{"38400", "115200"}));
    // The first write comes before the first mute note, so the port's own rate was tried first.
    EXPECT_LT(log.indexOf(" rx 29 "), log.indexOf(" mute ")) << "19200 first";
    const std::map<int, int> words = eepromWords(2);
    EXPECT_EQ(words.at(238), 16);
    EXPECT_EQ(words.at(240), 16);
    EXPECT_EQ(words.at(242), 256);
    EXPECT_EQ(words.at(246), 1);
}

// A plain test without the fixture: a pseudo-terminal stands in for COM2 and nobody answers on it.
TEST(PolledModeSwitchE2E, FailureAfterOpeningReleasesThePort)
{
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    env.makeFolders();
    orbtest::PtyPort pty(env.portsDir(), 2);
    ASSERT_TRUE(pty.ok());
    shared().CurrentCommPort = 2;
    shared().CurrentCommSettings = "38400,n,8,1";

    // Nobody reads the line and its buffer is full: the switch's write cannot
    // leave, after the port was opened (the control gives up after 5 s).
    const int fd = ::open(pty.devicePath().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const QByteArray filler(4096, 'x');
    for (int idle = 0; idle < 30;) {
        if (::write(fd, filler.constData(), size_t(filler.size())) > 0) idle = 0;
        else ++idle, ::usleep(10000);
    }
    ::close(fd);

    Main main;
    // The switch opens the port, its write cannot leave, and error 8021 is logged with this method
    // as the source.
    main.SetToPolledMode();
    const QString log = QString::fromLatin1(env.errorLog());
    EXPECT_TRUE(log.contains("Number: 8021\r\nSource: SetToPolledMode\r\n")) << log.toStdString();
    // Exactly one box is shown, and the port is closed after the failure.
    EXPECT_EQ(seam.boxes().size(), 1);
    EXPECT_FALSE(main.MSComm1->PortOpen());

    // The port is free for the next window.
    pty.receive(300);
    MSComm other;
    other.setCommPort(2);
    other.setSettings("38400,n,8,1");
    // A second control opens COM2 without throwing, so the failed switch did not keep the port.
    EXPECT_NO_THROW(other.setPortOpen(true));
}

} // namespace
