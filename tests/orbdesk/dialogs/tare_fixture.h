#pragma once

#include "platform/qt/mscomm.h"
#include "orbdesk/shell/tare/progress.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "orbdesk/shell/tare/tare.h"

#include <QAction>
#include <QGroupBox>
#include <QMap>
#include <QProgressBar>
#include <QWidget>
#include <memory>

namespace orbtest {

// A stand-in for the main window: its port control and the menu items a tare
// run touches, by their control names; the polled-mode switch on its port,
// counted.
struct TareWindow {
    TareWindow()
    {
        window.setObjectName(QStringLiteral("Main"));
        window.setWindowTitle(QStringLiteral("Main"));
        port = new MSComm(&window);
        QStringList names = orbdesk::TareRuns::disabledItemNames();
        names << QStringLiteral("mnuTare") << QStringLiteral("mnuRemove") << QStringLiteral("mnuExit")
              << QStringLiteral("mnuFile") << QStringLiteral("mnuTools");
        for (const QString& n : names) {
            auto* a = new QAction(n, &window);
            a->setObjectName(n);
            items[n] = a;
        }
        orbdesk::TareRuns::Items ti;
        ti.mnuTare = items["mnuTare"];
        ti.mnuRemove = items["mnuRemove"];
        for (const QString& n : orbdesk::TareRuns::disabledItemNames()) ti.disabled << items[n];
        runs = std::make_unique<orbdesk::TareRuns>(&window, *port, ti, [this] {
            ++switches;
            runPolledModeSwitch(port);
        });
    }

    // Item names that are disabled now.
    QStringList disabledNow() const
    {
        QStringList out;
        for (auto it = items.begin(); it != items.end(); ++it)
            if (!it.value()->isEnabled()) out << it.key();
        out.sort();
        return out;
    }

    QWidget window;
    MSComm* port = nullptr;
    QMap<QString, QAction*> items;
    std::unique_ptr<orbdesk::TareRuns> runs;
    int switches = 0;
};

// The items a run of one command disables: the list and the twin.
inline QStringList disabledDuringRun(const QString& twin)
{
    QStringList names = orbdesk::TareRuns::disabledItemNames();
    names << twin;
    names.sort();
    return names;
}

} // namespace orbtest
