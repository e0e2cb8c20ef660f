/*
 * Binds the main window's menu item names to factories for the measurement views, each opened
 * modeless. It also binds the write-rate item to a handler that shows SetWriteRate modal over the
 * main window.
 */
#include "desktop/views/register_views.h"

#include "desktop/shell/main/main_window.h"
#include "desktop/shell/writerate/set_write_rate.h"
#include "desktop/views/angles.h"
#include "desktop/views/angles_acc_rate.h"
#include "desktop/views/quat_vec.h"
#include "desktop/views/matrices.h"
#include "desktop/views/quaternions.h"
#include "desktop/views/sensor_bits.h"
#include "desktop/views/ac_instruments.h"
#include "desktop/views/self_test.h"
#include "desktop/views/vectors.h"

void registerViewWindows(Main& main)
{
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
    // The handler keeps only a pointer to main and asks for its window on each click, so main must
    // outlive the registered handler.
    main.setItemHandler(QStringLiteral("mnuSetWriteRate"), [owner] { SetWriteRate::showModal(owner->window()); });
}
