/*
 * Binds menu item names on Main to the code they run. Each view item gets a factory that builds a
 * fresh view. The write-rate item gets a plain handler that shows SetWriteRate modally over Main's
 * window.
 */
#include "orbdesk/views/register_views.h"

#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/shell/writerate/set_write_rate.h"
#include "orbdesk/views/angles.h"
#include "orbdesk/views/angles_acc_rate.h"
#include "orbdesk/views/quat_vec.h"
#include "orbdesk/views/matrices.h"
#include "orbdesk/views/quaternions.h"
#include "orbdesk/views/sensor_bits.h"
#include "orbdesk/views/ac_instruments.h"
#include "orbdesk/views/self_test.h"
#include "orbdesk/views/vectors.h"

namespace orbdesk {

void registerViewWindows(Main& main)
{
    // The lambdas capture nothing; each call allocates a new view with no parent.
    main.registerModeless(QStringLiteral("mnuVectors"), [] { return new Vectors; });
    main.registerModeless(QStringLiteral("mnuAngles"), [] { return new Angles; });
    main.registerModeless(QStringLiteral("mnuAnglesAccRate"), [] { return new AnglesAccRate; });
    main.registerModeless(QStringLiteral("mnuQuatVec"), [] { return new QuatVec; });
    main.registerModeless(QStringLiteral("mnuSensorBits"), [] { return new SensorBits; });
    main.registerModeless(QStringLiteral("mnuQuaternions"), [] { return new Quaternions; });
    main.registerModeless(QStringLiteral("mnuMatrices"), [] { return new Matrices; });
    main.registerModeless(QStringLiteral("mnuAC"), [] { return new ACInstruments; });
    main.registerModeless(QStringLiteral("mnuSelfTest"), [] { return new SelfTest; });
    // The write rate talks to no sensor: no polled-mode switch.
    Main* owner = &main;
    // The handler keeps a pointer to main, so main must outlive the handler it registers here.
    main.setItemHandler(QStringLiteral("mnuSetWriteRate"), [owner] { SetWriteRate::showModal(owner->window()); });
}

} // namespace orbdesk
