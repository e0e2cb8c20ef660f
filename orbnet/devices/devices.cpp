/*
 * Builds and runs the Devices window: fifteen grid rows, one per node address, each with a radio
 * button, a check box and four right-aligned boxes for the serial number and the three gain
 * scales, plus a File menu. FormActivation calls Form_Activate on activation, which refills every
 * row from the node tables and resets SelectedIndex. A radio click then moves SelectedIndex to
 * that address's position in ActiveNodes. File > EEPROM Map only runs the callable given to the
 * constructor.
 */
#include "orbnet/devices/devices.h"

#include "common/shell/form_activation.h"
#include "common/shell/form_parts.h"
#include "common/shell/frame.h"
#include "orbnet/network_main.h"
#include "orbnet/node_boxes.h"
#include "orbnet/nodes/network_state.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QVBoxLayout>

using orbisk::FormActivation;
using orbisk::formMenuBar;

namespace orbnet {

namespace {

QLineEdit* numberBox(QWidget* parent, const char* name, int address)
{
    auto* box = new QLineEdit(parent);
    // The address is the name's suffix, e.g. "txtAGS_3" for row 3.
    box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(address));
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

Devices::Devices(std::function<void()> openEEPROMMap, QWidget* parent)
    : QWidget(parent), openEEPROMMap_(std::move(openEEPROMMap))
{
    setObjectName(QStringLiteral("Devices"));
    setWindowTitle(QStringLiteral("Devices"));
    setAttribute(Qt::WA_DeleteOnClose);

    fraDevices = FormParts::named(new QGroupBox(QStringLiteral("Devices"), this), "fraDevices");
    auto* grid = new QGridLayout(fraDevices);
    // Headings start at column 1, leaving the cell above the radio buttons empty; "Address" heads
    // the check boxes, whose text is the address.
    int column = 1;
    for (const char* heading : {"Address", "Serial", "Acc Gain", "Gyro Gain", "Mag Gain"})
        grid->addWidget(new QLabel(QString::fromLatin1(heading), fraDevices), 0, column++);
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
        // The address itself is the array index and also the grid row; row 0 holds the headings.
        const std::size_t i = std::size_t(a);
        Option1[i] = new QRadioButton(fraDevices);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(a));
        // Radio buttons and check boxes start disabled; Form_Activate hands both arrays to
        // offerActiveNodes.
        Option1[i]->setEnabled(false);
        Check1[i] = new QCheckBox(QString::number(a), fraDevices);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(a));
        Check1[i]->setEnabled(false);
        txtSerial[i] = numberBox(fraDevices, "txtSerial", a);
        txtAGS[i] = numberBox(fraDevices, "txtAGS", a);
        txtGGS[i] = numberBox(fraDevices, "txtGGS", a);
        txtMGS[i] = numberBox(fraDevices, "txtMGS", a);
        grid->addWidget(Option1[i], a, 0);
        grid->addWidget(Check1[i], a, 1);
        grid->addWidget(txtSerial[i], a, 2);
        grid->addWidget(txtAGS[i], a, 3);
        grid->addWidget(txtGGS[i], a, 4);
        grid->addWidget(txtMGS[i], a, 5);
        // a is captured by value so each button reports its own address.
        connect(Option1[i], &QRadioButton::clicked, this, [this, a] { Option1_Click(a); });
    }
    FormParts::keepCellsTogether(grid, Qt::Vertical);
    (new QVBoxLayout(this))->addWidget(fraDevices);

    mnuFile = formMenuBar(this)->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuEEPROMMap = FormParts::menuItem(mnuFile, QStringLiteral("mnuEEPROMMap"), QStringLiteral("&EEPROM Map"), false,
                                       this, &Devices::mnuEEPROMMap_Click);
    mnuSep = mnuFile->addSeparator();
    mnuSep->setObjectName(QStringLiteral("mnuSep"));
    mnuReturn = FormParts::menuItem(mnuFile, QStringLiteral("mnuReturn"), QStringLiteral("&Return"), false, this,
                                    &Devices::mnuReturn_Click);

    // Form_Activate runs on each activation this object reports.
    activation_ = new FormActivation(this, [this] { Form_Activate(); });
}

Devices::~Devices() = default;

void Devices::Form_Activate()
{
    orbnet::NetworkState& net = orbnet::network();
    offerActiveNodes(Check1, Option1);
    const orbnet::NodeTables& t = net.Nodes;
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
        const std::size_t i = std::size_t(a);
        // Serial numbers go out as plain integers, gain scales in 'g' format with up to 15
        // significant digits.
        txtSerial[i]->setText(QString::number(t.SerialNumbers[a]));
        txtAGS[i]->setText(QString::number(t.AccelGainScales[a], 'g', 15));
        txtMGS[i]->setText(QString::number(t.MagGainScales[a], 'g', 15));
        txtGGS[i]->setText(QString::number(t.GyroGainScales[a], 'g', 15));
    }
    // Position 1 is the first entry of ActiveNodes, matching the 1-based positions Option1_Click
    // stores.
    net.SelectedIndex = 1;
}

void Devices::Option1_Click(int index)
{
    // The position of that address in ActiveNodes.
    orbnet::NetworkState& net = orbnet::network();
    // The address at nodes[0] gives SelectedIndex 1. An address not in the list leaves
    // SelectedIndex as it was; one listed twice ends at its last position.
    const std::vector<std::int16_t>& nodes = net.ActiveNodes.addresses();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == index) net.SelectedIndex = std::int16_t(i + 1);
}

void Devices::mnuEEPROMMap_Click()
{
    // An empty callable leaves the menu item doing nothing.
    if (openEEPROMMap_) openEEPROMMap_();
}

void Devices::mnuReturn_Click()
{
    close();
}

void registerDevicesWindow(NetworkMain& main, std::function<void()> openEEPROMMap)
{
    // The factory builds a new Devices with its own copy of openEEPROMMap; WA_DeleteOnClose, set
    // in the constructor, deletes the window when it closes.
    main.registerModeless(QStringLiteral("mnuDevices"),
                          [openEEPROMMap] { return new Devices(openEEPROMMap); });
}

} // namespace orbnet
