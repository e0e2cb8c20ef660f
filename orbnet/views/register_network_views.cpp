/*
 * Maps each of six Display menu item names to a factory for its network view, handed to
 * NetworkMain::registerModeless.
 */
#include "orbnet/views/register_network_views.h"

#include "orbnet/network_main.h"
#include "orbnet/views/network_angles.h"
#include "orbnet/views/network_vectors.h"
#include "orbnet/views/quat_vectors.h"
#include "orbnet/views/network_matrices.h"
#include "orbnet/views/network_quaternions.h"
#include "orbnet/views/network_sensor_bits.h"

namespace orbnet {

void registerNetworkViewWindows(NetworkMain& main)
{
    // Each lambda builds a fresh view with no parent, so Qt shows it as its own top-level window
    // rather than inside the main window.
    main.registerModeless(QStringLiteral("mnuAngles"), [] { return new orbnet::NetworkAngles; });
    main.registerModeless(QStringLiteral("mnuVectors"), [] { return new orbnet::NetworkVectors; });
    main.registerModeless(QStringLiteral("mnuQuatVectors"), [] { return new orbnet::QuatVectors; });
    main.registerModeless(QStringLiteral("mnuQuaternions"), [] { return new orbnet::NetworkQuaternions; });
    main.registerModeless(QStringLiteral("mnuOrientationMatrix"), [] { return new orbnet::NetworkMatrices; });
    main.registerModeless(QStringLiteral("mnuSensorBits"), [] { return new orbnet::NetworkSensorBits; });
}

} // namespace orbnet
