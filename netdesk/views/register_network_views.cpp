#include "netdesk/views/register_network_views.h"

#include "desktop/shell/frame.h"
#include "netdesk/network_main.h"
#include "netdesk/views/network_angles.h"
#include "netdesk/views/network_matrices.h"
#include "netdesk/views/network_quaternions.h"
#include "netdesk/views/network_sensor_bits.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace {

void registerModeless(NetworkMain& main, const QString& item, std::function<QWidget*()> create)
{
    auto open = std::make_shared<QPointer<QWidget>>();
    main.setItemHandler(item, [open, create] {
        if (!*open) *open = create();
        showFormWindow(open->data());
    });
}

} // namespace

void registerNetworkViewWindows(NetworkMain& main)
{
    registerModeless(main, QStringLiteral("mnuAngles"), [] { return new orbnet::NetworkAngles; });
    registerModeless(main, QStringLiteral("mnuQuaternions"), [] { return new orbnet::NetworkQuaternions; });
    registerModeless(main, QStringLiteral("mnuOrientationMatrix"), [] { return new orbnet::NetworkMatrices; });
    registerModeless(main, QStringLiteral("mnuSensorBits"), [] { return new orbnet::NetworkSensorBits; });
}
