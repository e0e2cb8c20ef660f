/*
 * Registers each network view with the main window under its menu item name. Each factory returns
 * a new view with no parent.
 */
#include "netdesk/views/register_network_views.h"

#include "netdesk/network_main.h"
#include "netdesk/views/network_angles.h"
#include "netdesk/views/network_vectors.h"
#include "netdesk/views/quat_vectors.h"
#include "netdesk/views/network_matrices.h"
#include "netdesk/views/network_quaternions.h"
#include "netdesk/views/network_sensor_bits.h"

void registerNetworkViewWindows(NetworkMain& main)
{
    // The factories capture nothing, so registration keeps only the names and the constructors
    // they call.
    main.registerModeless(QStringLiteral("mnuAngles"), [] { return new orbnet::NetworkAngles; });
    main.registerModeless(QStringLiteral("mnuVectors"), [] { return new orbnet::NetworkVectors; });
    main.registerModeless(QStringLiteral("mnuQuatVectors"), [] { return new orbnet::QuatVectors; });
    main.registerModeless(QStringLiteral("mnuQuaternions"), [] { return new orbnet::NetworkQuaternions; });
    main.registerModeless(QStringLiteral("mnuOrientationMatrix"), [] { return new orbnet::NetworkMatrices; });
    main.registerModeless(QStringLiteral("mnuSensorBits"), [] { return new orbnet::NetworkSensorBits; });
}
