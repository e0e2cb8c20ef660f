/*
 * Binds the main window's menu items to the dialogs and to the tare runs. Each dialog is built on
 * the stack, parented to the main window's top-level window, and shown with exec, so it is
 * destroyed when it closes. Set Mode and Get Temperature go through registerModal, the others
 * through setItemHandler.
 */
#include "orbdesk/shell/dialogs/register_dialogs.h"

#include "common/shell/about.h"
#include "orbdesk/shell/dialogs/get_temperature.h"
#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/shell/dialogs/set_mode.h"
#include "orbdesk/shell/tare/tare.h"
#include "orbdesk/shell/dialogs/version_serial.h"

#include <QAction>
#include <QLabel>

using orbisk::About;

namespace orbdesk {

void registerDialogs(Main& main)
{
    Main* m = &main;
    // Modal dialogs open over the window the main window sits in (the frame).
    auto owner = [m] { return m->window(); };

    main.registerModal(QStringLiteral("mnuSetMode"), [owner] {
        SetMode d(owner());
        d.exec();
    });
    main.registerModal(QStringLiteral("mnuGetTemperature"), [owner] {
        GetTemperature d(owner());
        d.exec();
    });
    main.setItemHandler(QStringLiteral("mnuGetVersionSerial"), [owner] {
        VersionSerial d(owner());
        d.exec();
    });
    main.setItemHandler(QStringLiteral("mnuAbout"), [m, owner] {
        About::Texts texts;
        texts.logo = m->Image2->pixmap(Qt::ReturnByValue);
        About d(texts, owner());
        d.exec();
    });

    TareRuns::Items items;
    items.mnuTare = main.mnuTare;
    items.mnuRemove = main.mnuRemove;
    items.timerTare = main.TimerTare;
    items.timerRemove = main.TimerRemove;
    // A name that matches neither an item nor a child action is skipped without notice, so the
    // disabled list can hold fewer actions than there are names.
    for (const QString& name : TareRuns::disabledItemNames()) {
        // Items by name; whole menus by their menu action of the same name.
        QAction* a = main.item(name);
        if (!a) a = main.findChild<QAction*>(name);
        if (a) items.disabled << a;
    }
    // Parented to the main window, so the runs live as long as it does; they share its port
    // control and timers, and their callback calls its SetToPolledMode.
    auto* runs = new TareRuns(&main, *main.MSComm1, items, [m] { m->SetToPolledMode(); }, &main);
    main.setItemHandler(QStringLiteral("mnuTare"), [runs] { runs->mnuTare_Click(); });
    main.setItemHandler(QStringLiteral("mnuRemove"), [runs] { runs->mnuRemove_Click(); });
}

} // namespace orbdesk
