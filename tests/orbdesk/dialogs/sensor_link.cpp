/*
 * Helpers for the desktop dialog tests. SensorLink runs the orbsim emulator on COM4 with its own
 * EEPROM file and reads stored words back from it. PtyLink lets the test itself play the sensor on
 * a pseudo-terminal. Both point the program's shared port settings at their end when they are
 * built, so they must be created before the dialog under test. The free functions build the
 * mode-write bytes, replay the main window's polled-mode switch, and listen on the port.
 */
#include "tests/orbdesk/dialogs/sensor_link.h"

#include "platform/qt/app_error.h"
#include "common/shell/communication.h"
#include "common/eeprom/desktop_eeprom.h"
#include "common/shell/general.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "common/shell/shared_state.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

#include <QElapsedTimer>
#include <QStringList>

namespace orbtest {

// sim can use env.portsDir() in the initializer list because env is declared before sim.
SensorLink::SensorLink() : sim(env.portsDir(), kPort, env.portsDir() + "/orbsim.log", "")
{
    env.makeFolders();
    eepromPath = env.portsDir() + "/eeprom.txt";
    orbisk::shared().CurrentCommPort = kPort;
    orbisk::shared().CurrentCommSettings = QStringLiteral("38400,n,8,1");
}

bool SensorLink::start(const std::vector<std::string>& extra, bool pacing)
{
    std::vector<std::string> args = {"--eeprom", eepromPath};
    // By default pacing is off and --no-pacing is passed; the extra arguments follow the EEPROM
    // file argument.
    if (!pacing) args.push_back("--no-pacing");
    args.insert(args.end(), extra.begin(), extra.end());
    return sim.start(args);
}

int SensorLink::eepromWord(int byteAddress) const
{
    // The eepromFileWritten call comes before the file is read.
    eepromFileWritten(eepromPath);
    const QString text = QString::fromStdString(readFile(eepromPath));
    for (const QString& line : text.split('\n')) {
        // Lines are "address value"; the first line whose address matches wins, and -1 means no
        // line matched, for example before any write.
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.size() == 2 && parts[0] == QString::number(byteAddress)) return parts[1].toInt();
    }
    return -1;
}

bool SensorLink::waitForEepromWord(int byteAddress, int value) const
{
    // The file is polled for up to 5000 ms; false means the value never appeared.
    return waitUntil([&] { return eepromWord(byteAddress) == value; }, 5000);
}

PtyLink::PtyLink(int com) : pty(env.portsDir(), com)
{
    env.makeFolders();
    orbisk::shared().CurrentCommPort = com;
    orbisk::shared().CurrentCommSettings = QStringLiteral("38400,n,8,1");
}

QByteArray PtyLink::receiveBytes(int count, int timeoutMs) const
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (out.size() < count && t.elapsed() < timeoutMs) out += pty.receive(50);
    return out;
}

QByteArray modeWrite(unsigned char code)
{
    const unsigned char w[] = {ORB_CMD_EEPROM_WRITE, ORB_GUARD_A, 0, ORB_ADDR_CONTINUOUS_MODE, 0, code,
                               ORB_GUARD_B};
    return QByteArray(reinterpret_cast<const char*>(w), sizeof w);
}

QByteArray polledModeWrite()
{
    return modeWrite(0);
}

void runPolledModeSwitch(MSComm* control)
{
    MSComm own;
    // With no control given, a local one stands in for the main window's.
    MSComm& comm = control ? *control : own;
    try {
        Communication::OpenCommPort(comm, QStringLiteral("Main"));
        DesktopEEPROM::PolledModeSwitch(comm);
        Communication::CloseCommPort(comm, QStringLiteral("Main"));
    } catch (const orbisk::AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("SetToPolledMode"), Screen::ActiveFormCaption());
    }
}

QByteArray listen(int ms)
{
    // The predicate is never satisfied, so listen always holds the port for the full ms.
    return listenUntil([](const QByteArray&) { return false; }, ms);
}

QByteArray listenUntil(const std::function<bool(const QByteArray&)>& enough, int timeoutMs)
{
    MSComm comm;
    Communication::OpenCommPort(comm, QStringLiteral("Test"));
    QByteArray in;
    QElapsedTimer t;
    t.start();
    while (!enough(in) && t.elapsed() < timeoutMs) {
        // Each wait lasts at most 20 ms and at least 1 ms, and never runs past the deadline; the
        // input is collected after each wait.
        runEventLoop(qMin<qint64>(20, qMax<qint64>(1, timeoutMs - t.elapsed())));
        in += comm.Input();
    }
    Communication::CloseCommPort(comm, QStringLiteral("Test"));
    return in;
}

} // namespace orbtest
