#include "desktop/views/register_views.h"

#include "desktop/shell/main/main_window.h"
#include "desktop/shell/writerate/set_write_rate.h"
#include "desktop/views/ac_instruments.h"
#include "desktop/views/self_test.h"
#include "desktop/views/vectors.h"

void registerViewWindows(Main& main)
{
    main.registerModeless(QStringLiteral("mnuVectors"), [] { return new Vectors; });
    main.registerModeless(QStringLiteral("mnuAC"), [] { return new ACInstruments; });
    main.registerModeless(QStringLiteral("mnuSelfTest"), [] { return new SelfTest; });
    // The write rate talks to no sensor: no polled-mode switch.
    Main* owner = &main;
    main.setItemHandler(QStringLiteral("mnuSetWriteRate"), [owner] { SetWriteRate::showModal(owner->window()); });
}
