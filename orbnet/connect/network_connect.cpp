/*
 * Implements the modal Connect dialog, which searches the serial ports for network nodes and, on
 * OK, makes them the program's network. Auto Detect clears the address boxes and runs
 * NetworkDetection::AutoDetect over a DetectionLine while Progress shows the port and address.
 * That line is CommLine on the dialog's MSComm1 unless setLine replaced it. The found nodes and
 * settings are then shown. The detection's tables stay private until cmdOK_Click commits them,
 * stores port and settings, announces the nodes and saves. With nothing found, OK disables the
 * main Tools and Display menus.
 */
#include "orbnet/connect/network_connect.h"

#include "common/shell/communication.h"
#include "common/shell/form_parts.h"
#include "common/shell/general.h"
#include "common/shell/number_text.h"
#include "common/shell/shared_state.h"
#include "orbnet/communications.h"
#include "orbnet/network_main.h"
#include "orbnet/node_boxes.h"
#include "orbnet/nodes/network_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbnet {

using FormParts::button;
using FormParts::named;
using orbisk::AppError;
using orbisk::MsgBox;
using orbisk::MsgBoxButtons;
using orbisk::shared;

namespace {

const QString kTitle = QStringLiteral("Orbisk RS-485 Network");
const QString kProgressCaption = QStringLiteral("Detect Progress");
const QString kNoSerial = QStringLiteral("-----");

} // namespace

// The search's progress: the port under test in the group box's caption, the
// address on the bar.
class NetworkConnect::Progress : public orbnet::DetectionProgress {
public:
    explicit Progress(NetworkConnect& form) : form_(form) {}
    void ShowPort(int port) override
    {
        form_.fraPBar->setTitle(QStringLiteral("Running Comm ") + QString::number(port) +
                                QStringLiteral(" Detect..."));
        // Lets the new caption paint while the search keeps the event loop busy.
        QCoreApplication::processEvents();
    }
    void ShowAddress(int address) override { form_.PBar->setValue(address); }

private:
    NetworkConnect& form_;
};

// The search's line on the window's port control: each short read switches
// the line to space parity for the byte address and back to mark before the
// next request; waits block the window.
class NetworkConnect::CommLine : public orbnet::DetectionLine {
public:
    explicit CommLine(MSComm& comm) : comm_(comm) {}

    // A port counts as present when it opens and closes without AppError. Any failure closes the
    // control and reports false.
    bool TestPort(int port) override
    {
        try {
            comm_.setCommPort(port);
            comm_.setPortOpen(true);
            comm_.setPortOpen(false);
            return true;
        } catch (const AppError&) {
            Close();
            return false;
        }
    }

    std::string HeldBy(int port) override { return Communication::WindowHoldingPort(port).toStdString(); }

    bool Open(int port, int baud) override
    {
        baud_ = QString::number(baud);
        space_ = false;
        try {
            Communications::OpenPort(comm_, port, Communications::MarkSettings(baud_));
            // Drops bytes already in the receive buffer, so they are not taken for a node's reply.
            comm_.Input();
            return true;
        } catch (const AppError&) {
            Close();
            return false;
        }
    }

    // Each read leaves the line on space parity, and space_ records that. The switch back to mark
    // happens when the next read starts. Open clears the flag because OpenPort opens with mark
    // parity.
    bool ShortRead(int node, int byteAddress, int waitBeforeMs, int waitAfterMs,
                   std::vector<std::uint8_t>& reply) override
    {
        reply.clear();
        try {
            if (space_) {
                Communications::EndShortRead(comm_, Communications::MarkSettings(baud_));
                space_ = false;
            }
            if (waitBeforeMs > 0) Communication::WaitMilliseconds(waitBeforeMs);
            Communications::StartShortRead(comm_, node, byteAddress, Communications::SpaceSettings(baud_));
            space_ = true;
            Communication::WaitMilliseconds(waitAfterMs);
            const QByteArray input = Communications::ShortReadReply(comm_);
            // An empty reply, whether refused or never heard, still returns true. False only means
            // an AppError was thrown, with reply left empty from the clear above.
            reply.assign(input.begin(), input.end());
            return true;
        } catch (const AppError&) {
            return false;
        }
    }

    void Close() override { Communication::CloseQuietly({&comm_}); }

private:
    MSComm& comm_;
    QString baud_;
    bool space_ = false;
};

NetworkConnect::NetworkConnect(NetworkMain* main, QWidget* parent)
    : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("NetworkConnect"));
    setWindowTitle(QStringLiteral("Connect"));
    setModal(true);

    MSComm1 = named(new MSComm(this), "MSComm1");

    fraSettings = named(new QGroupBox(this), "fraSettings");
    txtCommPort = named(new QLineEdit(fraSettings), "txtCommPort");
    txtBaudRate = named(new QLineEdit(fraSettings), "txtBaudRate");
    auto* settingsForm = new QFormLayout(fraSettings);
    settingsForm->addRow(QStringLiteral("Comm Port"), txtCommPort);
    settingsForm->addRow(QStringLiteral("Comm Settings"), txtBaudRate);

    fraPBar = named(new QGroupBox(kProgressCaption, this), "fraPBar");
    PBar = named(new QProgressBar(fraPBar), "PBar");
    // The range spans every node address, so ShowAddress can use the address itself as the bar's
    // value.
    PBar->setRange(0, orbnet::LastNodeAddress);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    (new QVBoxLayout(fraPBar))->addWidget(PBar);

    fraUnits = named(new QGroupBox(QStringLiteral("Addresses and Serial Numbers"), this), "fraUnits");
    auto* grid = new QGridLayout(fraUnits);
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
        Check1[std::size_t(a)] = new QCheckBox(QString::number(a), fraUnits);
        Check1[std::size_t(a)]->setObjectName(QStringLiteral("Check1_%1").arg(a));
        lblSerialNumber[std::size_t(a)] = new QLabel(kNoSerial, fraUnits);
        lblSerialNumber[std::size_t(a)]->setObjectName(QStringLiteral("lblSerialNumber_%1").arg(a));
        // Three columns of five addresses.
        const int column = (a - 1) / 5 * 2;
        // For example, address 7 sits at row (7-1)%5 = 1 with its box in column (7-1)/5*2 = 2 and
        // its label in column 3.
        grid->addWidget(Check1[std::size_t(a)], (a - 1) % 5, column);
        grid->addWidget(lblSerialNumber[std::size_t(a)], (a - 1) % 5, column + 1);
    }

    cmdAutoDetect = button(this, "cmdAutoDetect", "Auto Detect");
    cmdOK = button(this, "cmdOK", "OK");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraSettings);
    layout->addWidget(fraPBar);
    layout->addWidget(fraUnits);
    layout->addLayout(FormParts::buttonRow({cmdAutoDetect, cmdOK}));

    // commLine_ owns the built-in line. line_ is the one Auto Detect uses and may point elsewhere
    // after setLine.
    commLine_ = std::make_unique<CommLine>(*MSComm1);
    line_ = commLine_.get();

    connect(cmdAutoDetect, &QPushButton::clicked, this, &NetworkConnect::cmdAutoDetect_Click);
    connect(cmdOK, &QPushButton::clicked, this, &NetworkConnect::cmdOK_Click);

    // Runs after every widget exists, since it fills the two boxes and starts a fresh detection.
    Form_Load();
}

NetworkConnect::~NetworkConnect() = default;

void NetworkConnect::setLine(orbnet::DetectionLine* line)
{
    // A null argument restores the built-in line on MSComm1. A line given here is only referenced,
    // so it must outlive the Auto Detect that uses it.
    line_ = line ? line : commLine_.get();
}

void NetworkConnect::Form_Load()
{
    try {
        txtCommPort->setText(QString::number(shared().CurrentCommPort));
        txtBaudRate->setText(shared().CurrentCommSettings);
        // The node tables of this opening start empty (a fresh detection);
        // the program's own change only on OK.
        detection_ = orbnet::NetworkDetection();
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("Form_Load"), Screen::ActiveFormCaption());
    }
}

void NetworkConnect::setMainMenus(bool on)
{
    // Falls back to NetworkMain::instance() when the dialog was built without a main window; with
    // neither, the menus are left as they are.
    NetworkMain* main = main_ ? main_ : NetworkMain::instance();
    if (!main) return;
    main->mnuTools->setEnabled(on);
    main->mnuDisplay->setEnabled(on);
}

void NetworkConnect::ShowNodes()
{
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
        // A serial number of 0 marks an address where nothing answered. Its box and label keep
        // what Auto Detect set before the search.
        const std::int16_t serial = detection_.Tables().SerialNumbers[a];
        if (serial == 0) continue;
        Check1[std::size_t(a)]->setChecked(true);
        lblSerialNumber[std::size_t(a)]->setText(QString::number(serial));
    }
}

void NetworkConnect::cmdAutoDetect_Click()
{
    try {
        hourglass_.set(true);
        cmdOK->setEnabled(false);
        cmdAutoDetect->setEnabled(false);
        // Every address is reset before the search, with events processed so the cleared boxes
        // show while the search blocks.
        for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
            lblSerialNumber[std::size_t(a)]->setText(kNoSerial);
            Check1[std::size_t(a)]->setChecked(false);
            QCoreApplication::processEvents();
        }

        Progress progress(*this);
        // Blocks the window for the whole search. detection_ keeps the resulting tables for OK.
        const orbnet::DetectOutcome out = detection_.AutoDetect(*line_, &progress);

        cmdOK->setEnabled(true);
        cmdAutoDetect->setEnabled(true);
        fraPBar->setTitle(kProgressCaption);
        PBar->setValue(0);
        if (out.found) {
            ShowNodes();
            txtCommPort->setText(QString::number(out.port));
            // The found baud is shown as mark-parity settings, so 38400 becomes 38400,m,8,1, which
            // OK stores as CurrentCommSettings.
            txtBaudRate->setText(Communications::MarkSettings(QString::fromStdString(out.baud)));
        }
        hourglass_.set(false);
        // Nothing answered where the search could look; a port this program's
        // own sampling holds is the likelier place, and the user must know.
        QString message = QString::fromStdString(out.message);
        // The first held port replaces the detection's message only when nothing was found.
        if (!out.found && !out.held.empty())
            message = Communication::HeldPortText(out.held.front().port,
                                                  QString::fromStdString(out.held.front().window),
                                                  QStringLiteral("Auto Detect again"));
        MsgBox(message, MsgBoxButtons::OKOnly, kTitle);
    } catch (const AppError& e) {
        hourglass_.set(false);
        General::SimpleErrorHandler(e, QStringLiteral("cmdAutoDetect_Click"), Screen::ActiveFormCaption());
    }
}

void NetworkConnect::cmdOK_Click()
{
    try {
        if (detection_.Tables().AnyNodeFound()) {
            // The boxes first: a port text that is not a number ends OK with
            // nothing taken.
            const qint16 port = NumberText::ToInteger16(txtCommPort->text());
            const QString settings = txtBaudRate->text().trimmed();
            detection_.Commit(orbnet::network());
            orbisk::SharedState& s = shared();
            s.CurrentCommPort = port;
            s.CurrentCommSettings = settings;
            // Open windows offer the new nodes before their next pass.
            orbnet::NodeTableSignals::instance().announceNewNodes();
            setMainMenus(true);
            // Saved after the shared settings are updated, so the stored values are the new port
            // and settings.
            Communication::SavePortSettings();
        } else {
            MsgBox(QString::fromLatin1(orbnet::NotDetectedText), MsgBoxButtons::OKOnly, kTitle);
            // The menus are disabled here even if an earlier connection had enabled them.
            setMainMenus(false);
        }
        // Reached on both branches; an AppError above skips it and leaves the dialog open.
        close();
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("cmdOK_Click"), Screen::ActiveFormCaption());
    }
}

void registerNetworkConnectWindow(NetworkMain& main)
{
    QPointer<NetworkMain> owner(&main);
    // owner is a QPointer, so if the main window is gone the dialog gets no parent. setMainMenus
    // then falls back to NetworkMain::instance().
    main.setItemHandler(QStringLiteral("mnuConnect"), [owner] {
        NetworkConnect form(owner.data(), owner ? owner->window() : nullptr);
        // The dialog and its MSComm1 are destroyed when the handler returns, so each opening
        // starts with empty tables and a closed control.
        form.exec();
    });
}

} // namespace orbnet
