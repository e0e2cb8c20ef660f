// The connection window without a sensor: its reply tests, firmware text,
// window load, the progress it shows, and the searches and resets that find
// no sensor.
#include "orbdesk/shell/connect/connect.h"
#include "platform/controls/cwnumedit.h"
#include "tests/common/support/desktop_env.h"
#include "common/eeprom/desktop_eeprom.h"
#include "orbdesk/shell/main/main_window.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "common/shell/shared_state.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orbdesk;

using orbisk::shared;

namespace {

// Each int is cut to one char, so values from 0 to 255 give the raw bytes.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list) b.append(char(v));
    return b;
}

// A framed reply: echo, words, checksum sealed.
QByteArray framed(int echo, std::initializer_list<unsigned> words)
{
    // Layout: echo byte, each word high byte first, and two zero bytes that orb_seal fills with
    // the checksum.
    QByteArray b(1, char(echo));
    for (unsigned w : words) b.append(char(w >> 8)).append(char(w & 0xFF));
    b.append(2, '\0');
    // For echo 0x28 with words 0xFFFF and 0xFFFF, the sum mod 65536 is 0x0026, so the seal writes
    // 0x00 then 0x26.
    orb_seal(reinterpret_cast<unsigned char*>(b.data()), size_t(b.size()));
    return b;
}

QByteArray infoBlock()
{
    // Frames of 5 + 5 + 7 + 7 + 7 bytes: firmware, serial and three two-word 0x28 frames, 31 bytes
    // in all.
    return framed(0xF0, {3101}) + framed(0xF1, {2045}) + framed(0x28, {10000, 7}) + framed(0x28, {8500, 8}) +
           framed(0x28, {2000, 9});
}

TEST(ConnectChecks, FirmwareReplyOfTheProbe)
{
    struct Case {
        QByteArray reply;
        bool ok;
        const char* what;
    };
    // The probe reply is five bytes: 0xF0, the version word and a checksum of 240 plus the
    // version. That sum is not reduced mod 65536, so 240 + 65295 = 65535 is the largest that
    // passes.
    const Case cases[] = {
        {bytes({0xF0, 0x0C, 0x1D, 0x0D, 0x0D}), true, "3101: 240 + 3101 = 3341"},
        {bytes({0xF0, 0x0C, 0x1D, 0x0D, 0x0E}), false, "checksum off by one"},
        {bytes({0xF0, 0x0C, 0x1D, 0x0D, 0x0D, 0x00}), false, "6 bytes"},
        {bytes({0xF0, 0x0C, 0x1D, 0x0D}), false, "4 bytes"},
        {bytes({0xF1, 0x0C, 0x1D, 0x0D, 0x0D}), false, "wrong echo"},
        // 240 + 65300 = 65540 does not wrap to 4
        {bytes({0xF0, 0xFF, 0x14, 0x00, 0x04}), false, "version word above 65295"},
        {bytes({0xF0, 0xFF, 0x0F, 0xFF, 0xFF}), true, "65295 is the largest that passes"},
    };
    // FirmwareReplyOk is static and is called without a window.
    for (const Case& c : cases) EXPECT_EQ(Connect::FirmwareReplyOk(c.reply), c.ok) << c.what;
}

TEST(ConnectChecks, InformationBlockNeedsEveryEchoAndEveryChecksum)
{
    // The block's length must be exactly 31; one byte more or less, or an empty block, is refused.
    ASSERT_EQ(infoBlock().size(), 31);
    EXPECT_TRUE(Connect::SensorInfoBlockOk(infoBlock()));
    EXPECT_FALSE(Connect::SensorInfoBlockOk(infoBlock().left(30)));
    EXPECT_FALSE(Connect::SensorInfoBlockOk(infoBlock() + bytes({0})));
    EXPECT_FALSE(Connect::SensorInfoBlockOk(QByteArray()));

    // Any single byte changed breaks one echo or one checksum: among them the
    // blocks with only byte 0 or only byte 5 right, and a gain scale whose
    // value changed under an intact echo.
    for (int i = 0; i < 31; ++i) {
        QByteArray b = infoBlock();
        // XOR with 0x01 changes each byte's value, so every echo, word and checksum byte is tested
        // once.
        b[i] = char(quint8(b[i]) ^ 0x01);
        EXPECT_FALSE(Connect::SensorInfoBlockOk(b)) << "byte " << i;
    }
}

TEST(ConnectChecks, DottedFirmwareText)
{
    const struct {
        unsigned word;
        const char* text;
    } cases[] = {
        {3101, "3.1.01"}, {10203, "10.2.03"}, {0, "0.."}, {999, "9.9.9"}, {3100, "3.1.00"}, {65535, "65.5.35"},
        {31015, "31.0.15"}, {123456 % 65536, "57.9.20"},
    };
    // 123456 − 65536 = 57920, which gives "57.9.20". Words under four digits, like 0 and 999, give
    // other shapes, pinned as they are.
    for (const auto& c : cases) EXPECT_EQ(Connect::DottedFirmwareText(c.word), c.text) << c.word;
}

// Shared setup for the window tests: a desktop environment with its folders, a scripted seam that
// records and answers message boxes, and a per-pass timer.
class ConnectWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        // An interval of 0 makes the timer fire on each pass of the event loop once started.
        everyPass.setInterval(0);
    }
    // Runs f on every pass of the event loop: also on the passes the window
    // makes at the start of each port test, rate probe and defaults write.
    void onEveryPass(const std::function<void()>& f)
    {
        // Each call adds another slot. Callers that install one per case must disconnect the timer
        // before the captured objects go out of scope.
        QObject::connect(&everyPass, &QTimer::timeout, f);
        everyPass.start();
    }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    QTimer everyPass;
};

TEST_F(ConnectWindow, LoadPresetsPortRateAndResetText)
{
    struct Case {
        const char* settings;
        const char* checked;
    };
    const Case cases[] = {
        {"19200,n,8,1", "optBaud19200"}, {"38400,n,8,1", "optBaud38400"}, {"115200,n,8,1", "optBaud115200"},
        {"0", nullptr},                  {"", nullptr},                   {"9600,n,8,1", nullptr},
    };
    for (const Case& c : cases) {
        // The window takes its port and rate from the shared state when it is built.
        shared().CurrentCommPort = 7;
        shared().CurrentCommSettings = c.settings;
        Connect form;
        EXPECT_EQ(form.windowTitle(), "Connect");
        EXPECT_EQ(form.NumEditCommPort->Value(), 7);
        // Only a known rate checks a button; "0", "" and 9600 leave all three unchecked.
        for (QRadioButton* b : {form.optBaud19200, form.optBaud38400, form.optBaud115200})
            EXPECT_EQ(b->isChecked(), c.checked && b->objectName() == c.checked) << c.settings;
    }
    Connect form;
    EXPECT_EQ(form.lblReset->text(),
              "This function will attempt to locate and set the Orbisk Calculation Cycle to its default value on "
              "every available comm port. If the Calculation Cycle has been previously set to other than default, "
              "the Auto Connect and/or Manual Connect may not work.\n\nStep 1: Click RESET.\n\nStep 2: "
              "Cycle the Orbisk power.\n\nStep 3: Proceed to Auto Connect or Manual Connect.");
    // No step line starts with a blank or a control character.
    for (const QString& line : form.lblReset->text().split('\n'))
        if (!line.isEmpty()) { EXPECT_TRUE(line[0].isLetter()) << line.toStdString(); }
    QStringList tabs;
    for (int i = 0; i < form.SSTab1->count(); ++i) tabs << form.SSTab1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Auto", "Manual", "Reset"}));
    EXPECT_EQ(form.optBaud38400->text(), "38400 (Default)");
    EXPECT_EQ(form.fraProgress->title(), "Progress");
    // One bar step per port, matching the port range of 1 to 16.
    EXPECT_EQ(form.PBar->maximum(), 16);
    EXPECT_EQ(form.NumEditCommPort->Minimum(), 1);
    EXPECT_EQ(form.NumEditCommPort->Maximum(), 16);
}

TEST_F(ConnectWindow, ControlsCarryTheirCaptions)
{
    Connect form;
    const QList<QPair<QString, QString>> captions = {
        {form.cmdConnectAuto->text(), "Connect"},         {form.cmdQuitAuto->text(), "Quit"},
        {form.cmdConnectManual->text(), "Connect"},       {form.cmdQuit->text(), "Quit"},
        {form.cmdReset->text(), "Reset"},                 {form.cmdQuitReset->text(), "Quit"},
        {form.fraPort->title(), "Select Serial Port"},    {form.fraBaud->title(), "Select Baud Rate"},
        {form.optBaud19200->text(), "19200"},             {form.optBaud115200->text(), "115200"},
        {form.fraProgress1->title(), "Progress"},
    };
    for (const auto& c : captions) EXPECT_EQ(c.first, c.second);
    EXPECT_EQ(form.PBar1->maximum(), 16);

    // Both result groups: the same seven labels, each beside its box.
    const QStringList labels{"Serial Port",    "Baud Rate",      "Serial Number",  "Firmware Version",
                             "Acc Gain Scale", "Mag Gain Scale", "Gyro Gain Scale"};
    // The Auto and Manual tabs each have their own set of result boxes, in the same label order.
    const QList<QList<QLineEdit*>> tabs = {
        {form.txtPort, form.txtBaudRate, form.txtSN, form.txtFW, form.txtAGS, form.txtMGS, form.txtGGS},
        {form.txtPort1, form.txtBaudRate1, form.txtSN1, form.txtFW1, form.txtAGS1, form.txtMGS1, form.txtGGS1},
    };
    for (const QList<QLineEdit*>& boxes : tabs) {
        for (int i = 0; i < boxes.size(); ++i) {
            // The label is looked up through the QFormLayout of the box's parent, which proves the
            // pairing and not only the text.
            auto* layout = qobject_cast<QFormLayout*>(boxes[i]->parentWidget()->layout());
            ASSERT_NE(layout, nullptr);
            auto* label = qobject_cast<QLabel*>(layout->labelForField(boxes[i]));
            ASSERT_NE(label, nullptr) << boxes[i]->objectName().toStdString();
            EXPECT_EQ(label->text(), labels[i]) << boxes[i]->objectName().toStdString();
        }
    }
    EXPECT_EQ(form.txtGGS1->objectName(), "txtGGS1");
    EXPECT_EQ(form.txtPort->parentWidget(), form.fraParameters);
    EXPECT_EQ(form.txtPort1->parentWidget(), form.Frame1);
}

TEST_F(ConnectWindow, AutoSearchWithNoPortAsksRetryOrCancel)
{
    Main main;
    // The main window is the parent so that its Tools menu state can be checked after Cancel.
    Connect form(&main);
    form.show();
    // Retry runs the whole search again, and Cancel after the second search ends it, so the same
    // prompt appears twice.
    seam.answer(orbisk::MsgBoxResult::Retry);
    seam.answer(orbisk::MsgBoxResult::Cancel);
    bool disabledUnderBox = false;
    // Taken while the box is open: the search must keep both buttons and the tabs disabled under
    // it.
    seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
        disabledUnderBox = !form.cmdConnectAuto->isEnabled() && !form.cmdQuitAuto->isEnabled() &&
                           !form.SSTab1->isEnabled();
    };
    form.cmdConnectAuto_Click();
    const QString text =
        "Orbisk not found on comm ports 1-16! Check your cable, power supply, comm port, etc. If BAUD RATE was "
        "changed, cycle the Orbisk power. Click Retry to attempt re-connect or Cancel to quit.";
    ASSERT_EQ(seam.prompts(), (QStringList{text, text}));
    EXPECT_EQ(seam.boxes()[0].buttons, orbisk::MsgBoxButtons::RetryCancel);
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk");
    EXPECT_TRUE(disabledUnderBox);
    EXPECT_FALSE(form.isVisible()) << "Cancel unloads the window";
    EXPECT_EQ(form.fraProgress->title(), "Progress");
    EXPECT_EQ(form.PBar->value(), 0);
    EXPECT_FALSE(main.mnuTools->menuAction()->isEnabled());
    // A search that finds nothing writes no settings file.
    EXPECT_FALSE(QFile::exists(env.config() + "/Orbisk-RS232.ini"));
}

TEST_F(ConnectWindow, SearchShowsEachPortAndRateItTries)
{
    // Port 2 exists, but nothing answers on it.
    orbtest::PtyPort silent(env.portsDir(), 2);   // a port with nothing behind it
    ASSERT_TRUE(silent.ok());
    Connect form;
    form.show();
    QStringList shown;   // progress caption | bar, as the window repaints
    // Records a caption and bar pair only when it differs from the last one, so repaints that
    // change nothing add no entries.
    onEveryPass([&] {
        const QString now = form.fraProgress->title() + " | " + QString::number(form.PBar->value());
        if (shown.isEmpty() || shown.last() != now) shown << now;
    });
    seam.answer(orbisk::MsgBoxResult::Cancel);
    form.cmdConnectAuto_Click();

    // Port 1 is absent and shows only its test line. Port 2 opens and is tried at 38400, 115200
    // and 19200 in that order. From port 3 on, the bar shows port + 1, for example 4 while port 3
    // is tested.
    QStringList expected{"Progress | 1", "Testing Port 1 | 2", "Testing Port 2 | 2",
                         "Testing Port 2 at 38400 baud | 2", "Testing Port 2 at 115200 baud | 2",
                         "Testing Port 2 at 19200 baud | 3"};
    for (int port = 3; port < 16; ++port) expected << QString("Testing Port %1 | %2").arg(port).arg(port + 1);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(form.fraProgress->title(), "Progress");
    EXPECT_EQ(form.PBar->value(), 0);
    // Only the final Retry/Cancel box appears, with no box per port or rate.
    EXPECT_EQ(seam.boxes().size(), 1);
}

TEST_F(ConnectWindow, ResetAsksAfterEachFailedRate)
{
    const QString failed = "Orbisk reset failed on comm port 2 at %1 baud rate! Click Retry to continue reset "
                           "attempts or Cancel to stop.";
    const QString attempted = "Reset attempted on all active comm ports! CYCLE THE Orbisk POWER and proceed to "
                              "Auto Connect or Manual Connect.";
    using R = orbisk::MsgBoxResult;
    struct Case {
        QList<R> answers;
        QStringList prompts;
    };
    // The first case fails at 19200, Retry goes on, then fails at 38400 and Cancel ends it with
    // the interruption box. The second retries through all three rates and ends with the closing
    // box.
    const Case cases[] = {
        // Cancel stops the reset at once.
        {{R::Retry, R::Cancel}, {failed.arg(19200), failed.arg(38400), "Reset was interrupted!"}},
        // Retry goes on with the next rate, after the last with the next port.
        {{R::Retry, R::Retry, R::Retry},
         {failed.arg(19200), failed.arg(38400), failed.arg(115200), attempted}},
    };
    for (const Case& c : cases) {
        seam.clear();
        orbtest::PtyPort pty(env.portsDir(), 2);
        ASSERT_TRUE(pty.ok());
        Connect form;
        form.show();
        // Once the reset has tested port 2, another window takes the port:
        // the writes fail at every rate.
        MSComm other;
        other.setCommPort(2);
        other.setSettings("38400,n,8,1");
        onEveryPass([&] {
            if (!other.PortOpen() && form.fraProgress->title() == "Testing Port 2") other.setPortOpen(true);
        });
        for (R answer : c.answers) seam.answer(answer);
        form.cmdReset_Click();
        // Stops and disconnects the timer before the case ends, since the lambda captures this
        // case's form and port.
        everyPass.stop();
        everyPass.disconnect();

        EXPECT_EQ(seam.prompts(), c.prompts);
        for (int i = 0; i < seam.boxes().size(); ++i) {
            EXPECT_EQ(seam.boxes()[i].title, "Orbisk");
            // Every box but the last offers Retry/Cancel; the last offers OK only.
            EXPECT_EQ(seam.boxes()[i].buttons, i + 1 < seam.boxes().size() ? orbisk::MsgBoxButtons::RetryCancel
                                                                          : orbisk::MsgBoxButtons::OKOnly);
        }
        EXPECT_TRUE(form.isVisible());
        for (QWidget* w : {static_cast<QWidget*>(form.cmdReset), static_cast<QWidget*>(form.cmdQuitReset),
                           static_cast<QWidget*>(form.SSTab1)})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(form.PBar1->value(), 0);
        EXPECT_EQ(form.fraProgress->title(), "Progress");
        EXPECT_TRUE(env.errorLog().isEmpty()) << "the writes report nothing themselves";
    }
}

TEST_F(ConnectWindow, ManualConnectOnAMissingPortFailsAtOnceAndKeepsTheChoiceInMemory)
{
    // The saved settings and the shared state both start at port 1, 38400.
    env.setSetting("CurrentCommPort", "1");
    env.setSetting("CurrentCommSettings", "38400,n,8,1");
    shared().CurrentCommPort = 1;
    shared().CurrentCommSettings = "38400,n,8,1";
    Connect form;
    form.show();
    // Port 9 at 115200 has no pty behind it, so the probe fails at once.
    form.NumEditCommPort->setValue(9);
    form.optBaud115200->setChecked(true);
    bool disabledUnderBox = false;
    seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
        disabledUnderBox = !form.cmdConnectManual->isEnabled() && !form.fraPort->isEnabled() &&
                           !form.fraBaud->isEnabled() && !form.SSTab1->isEnabled() && !form.cmdQuit->isEnabled();
    };
    seam.answer(orbisk::MsgBoxResult::Cancel);
    form.cmdConnectManual_Click();
    EXPECT_EQ(seam.prompts(),
              QStringList{"Orbisk not found on comm port 9 at 115200 baud rate! Check your cable, power supply, "
                          "comm port, baud rate setting, etc. Cycle the Orbisk power. Click Retry to attempt "
                          "re-connect or Cancel to stop."});
    EXPECT_TRUE(disabledUnderBox);
    EXPECT_TRUE(form.isVisible()) << "Cancel leaves the window open";
    for (QWidget* w : {static_cast<QWidget*>(form.cmdConnectManual), static_cast<QWidget*>(form.cmdQuit),
                       static_cast<QWidget*>(form.SSTab1), static_cast<QWidget*>(form.fraPort),
                       static_cast<QWidget*>(form.fraBaud)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // A failed manual connect still keeps the choice in the shared state, but leaves the saved
    // settings unchanged.
    EXPECT_EQ(shared().CurrentCommPort, 9);
    EXPECT_EQ(shared().CurrentCommSettings, "115200,n,8,1");
    EXPECT_EQ(env.setting("CurrentCommPort"), "1");
    EXPECT_EQ(env.setting("CurrentCommSettings"), "38400,n,8,1");
    EXPECT_TRUE(env.errorLog().isEmpty()) << "the probes report nothing themselves";
}

TEST_F(ConnectWindow, ResetWithNoPortShowsOnlyTheFinalBox)
{
    Connect form;
    form.show();
    // With no port present there are no per-rate failures, so only the closing box is shown.
    form.cmdReset_Click();
    EXPECT_EQ(seam.prompts(), QStringList{"Reset attempted on all active comm ports! CYCLE THE Orbisk POWER and "
                                          "proceed to Auto Connect or Manual Connect."});
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.cmdReset->isEnabled());
    EXPECT_TRUE(form.cmdQuitReset->isEnabled());
    EXPECT_TRUE(form.SSTab1->isEnabled());
    EXPECT_EQ(form.PBar1->value(), 0);
}

TEST_F(ConnectWindow, QuitButtonsCloseTheWindow)
{
    // Pointers to member functions, so that each quit handler runs on a fresh window.
    for (auto quit : {&Connect::cmdQuitAuto_Click, &Connect::cmdQuit_Click, &Connect::cmdQuitReset_Click}) {
        Connect form;
        form.show();
        (form.*quit)();
        EXPECT_FALSE(form.isVisible());
    }
    // Quitting never asks anything.
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST(DesktopEEPROMChecks, ReadReplyFillsItsEnvelope)
{
    orbtest::DesktopEnv env;
    using orbisk::EEPROMReadCheck;
    // Echo 0x28 and two 0xFFFF words; the checksum sits in bytes 5 and 6.
    const QByteArray good = framed(0x28, {0xFFFF, 0xFFFF});
    EXPECT_EQ(quint8(good[5]), 0x00);
    EXPECT_EQ(quint8(good[6]), 0x26) << "(0x28 + 0xFFFF + 0xFFFF) mod 65536";
    orbisk::EEPROMReplyEnvelope e;
    // The envelope receives both the checksum as read and the sum as computed; for a good reply
    // both are 0x26.
    EXPECT_EQ(DesktopEEPROM::CheckReadReply(good, &e), EEPROMReadCheck::Good);
    EXPECT_EQ(e.header, 0x28);
    EXPECT_EQ(e.value, 65535u);
    EXPECT_EQ(e.ticks, 65535u);
    EXPECT_EQ(e.checksum, 0x26u);
    EXPECT_EQ(e.sum, 0x26u);

    QByteArray bad = good;
    // Even on a checksum failure the envelope records the checksum as read, 0x27.
    bad[6] = 0x27;
    EXPECT_EQ(DesktopEEPROM::CheckReadReply(bad, &e), EEPROMReadCheck::ChecksumFailed);
    EXPECT_EQ(e.checksum, 0x27u);
    // Six bytes is one short of a seven-byte reply; the envelope is optional.
    EXPECT_EQ(DesktopEEPROM::CheckReadReply(good.left(6)), EEPROMReadCheck::LengthFailed);
    EXPECT_EQ(DesktopEEPROM::CheckReadReply(framed(0x29, {1, 2}), &e), EEPROMReadCheck::HeaderFailed);
    EXPECT_EQ(e.header, 0x29);
    // With no reply there is no byte 0, so the header is left at −1.
    EXPECT_EQ(DesktopEEPROM::CheckReadReply(QByteArray(), &e), EEPROMReadCheck::NoReply);
    EXPECT_EQ(e.header, -1) << "no byte 0";

    using orbisk::EEPROMWriteCheck;
    // Two seven-byte write replies back to back. Byte 13 is the second reply's low checksum byte,
    // and a count of 2 requires both.
    const QByteArray two = framed(0x29, {1, 2}) + framed(0x29, {3, 4});
    EXPECT_EQ(DesktopEEPROM::CheckWriteReplies(two, 2), EEPROMWriteCheck::Good);
    QByteArray secondBad = two;
    secondBad[13] = char(secondBad[13] + 1);
    EXPECT_EQ(DesktopEEPROM::CheckWriteReplies(secondBad, 2), EEPROMWriteCheck::ChecksumFailed);
    // Thirteen bytes where two replies need fourteen.
    EXPECT_EQ(DesktopEEPROM::CheckWriteReplies(two.left(13), 2), EEPROMWriteCheck::HeaderOrLengthFailed);
}

TEST(DesktopEEPROMExchange, RequestsGoOutByteForByte)
{
    orbtest::DesktopEnv env;
    orbtest::PtyPort pty(env.portsDir(), 4);
    ASSERT_TRUE(pty.ok());
    MSComm comm;
    comm.setCommPort(4);
    comm.setSettings("38400,n,8,1");
    comm.setPortOpen(true);

    // A read request is 0x28 followed by the address high byte first: 130 is 0x0082.
    DesktopEEPROM::SendReadRequest(comm, 130);
    EXPECT_EQ(pty.receive(), bytes({0x28, 0x00, 0x82}));

    // A write is 0x29, a guard, the address and then the value, each high byte first, and another
    // guard. Values are sent as 16-bit two's complement: −1 is FF FF and −32768 is 80 00.
    const struct {
        int address;
        int value;
        QByteArray wire;
    } writes[] = {
        {242, 256, bytes({0x29, ORB_GUARD_A, 0x00, 0xF2, 0x01, 0x00, ORB_GUARD_B})},
        {66, -1, bytes({0x29, ORB_GUARD_A, 0x00, 0x42, 0xFF, 0xFF, ORB_GUARD_B})},
        {68, -32768, bytes({0x29, ORB_GUARD_A, 0x00, 0x44, 0x80, 0x00, ORB_GUARD_B})},
        {132, 0, bytes({0x29, ORB_GUARD_A, 0x00, 0x84, 0x00, 0x00, ORB_GUARD_B})},
    };
    for (const auto& w : writes) {
        DesktopEEPROM::SendWriteRequest(comm, w.address, w.value);
        EXPECT_EQ(pty.receive(), w.wire) << w.address;
    }

    // The switch takes whatever arrived during its wait and drops it.
    pty.send(bytes({0x29, 1, 2, 3, 4, 5, 6}));
    DesktopEEPROM::PolledModeSwitch(comm);
    // The switch is itself a write of 0 to address 132, the same bytes as the last write case.
    EXPECT_EQ(pty.receive(), writes[3].wire);
    EXPECT_EQ(comm.InBufferCount(), 0);

    // With no sensor it succeeds silently too.
    EXPECT_NO_THROW(DesktopEEPROM::PolledModeSwitch(comm));
    EXPECT_EQ(pty.receive(), writes[3].wire);
}

} // namespace
