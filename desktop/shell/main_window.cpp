/*
 * A plainer Main window: a menu bar, the three caption lines centred in a column, and a
 * serial-port control, with no pictures, menus or handlers built in this file.
 */
#include "main_window.h"

#include "frame.h"
#include "mscomm.h"

#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

Main::Main(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Main"));
    menuBar_ = formMenuBar(this);

    Label3 = new QLabel(QStringLiteral("Orbisk Data Acquisition and Display"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont big = Label3->font();
    big.setBold(true);
    // The title is bold at 1.6 times the default size, so a 9-point font becomes 14.4 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    Label3->setFont(big);
    Label1 = new QLabel(QStringLiteral("for RS-232"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("for firmware 3.1.01 and higher"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {Label3, Label1, Label2}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    // The stretch keeps the lines at the top.
    layout->addStretch();

    MSComm1 = new MSComm(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
}

Main::~Main() = default;
