// Every text box of every text-box view, in both programs, shows a value once
// a reply of its mode is shown: a box added to a view's layout that no value
// reaches would otherwise stay empty unnoticed.
#include "common/panels/polling_window.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/ac_instruments.h"
#include "orbdesk/views/angles_acc_rate.h"
#include "orbdesk/views/matrices.h"
#include "orbdesk/views/quat_vec.h"
#include "orbdesk/views/quaternions.h"
#include "orbdesk/views/self_test.h"
#include "orbdesk/views/sensor_bits.h"
#include "orbdesk/views/vectors.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/views/network_angles.h"
#include "orbnet/views/network_matrices.h"
#include "orbnet/views/network_quaternions.h"
#include "orbnet/views/network_sensor_bits.h"
#include "orbnet/views/network_vectors.h"
#include "orbnet/views/quat_vectors.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/orbnet/views/network_view_test.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <functional>
#include <vector>

using namespace orbdesk;

namespace {

using orbisk::panels::PollingWindow;

struct ViewCase {
    const char* name;
    std::function<PollingWindow*()> open;
    std::vector<const char*> groups;   // the group of each mode's boxes, by mode
};

template <class View>
PollingWindow* make()
{
    return new View;
}

// Starts each mode of the view in turn and waits until its group has no
// empty box; the boxes still empty when the wait ends are named.
void everyBoxShowsAValue(const ViewCase& c)
{
    SCOPED_TRACE(c.name);
    QPointer<PollingWindow> view = c.open();
    const auto closed = qScopeGuard([&] {
        if (!view) return;
        view->close();
        delete view.data();
    });
    ASSERT_EQ(view->modeCount(), int(c.groups.size()));
    for (int mode = 0; mode < view->modeCount(); ++mode) {
        SCOPED_TRACE(mode);
        auto* group = view->findChild<QGroupBox*>(QLatin1String(c.groups[size_t(mode)]));
        ASSERT_NE(group, nullptr) << c.groups[size_t(mode)];
        const QList<QLineEdit*> boxes = group->findChildren<QLineEdit*>();
        ASSERT_FALSE(boxes.isEmpty());
        const auto empty = [&] {
            QStringList names;
            for (QLineEdit* b : boxes)
                if (b->text().isEmpty()) names << b->objectName();
            return names;
        };
        view->sampleClick(mode);
        EXPECT_TRUE(orbtest::waitUntil([&] {
            view->flushDisplay();
            return empty().isEmpty();
        })) << "left empty: " << empty().join(' ').toStdString();
        view->sampleClick(mode);
    }
}

using DeskTextBoxViews = viewtest::SimViewTest;

TEST_F(DeskTextBoxViews, EveryBoxShowsAValueOfItsModesReply)
{
    // A gain scale of 0 leaves its vectors empty on purpose.
    orbisk::SharedState& s = orbisk::shared();
    s.MagGainScale = s.AccelGainScale = s.GyroGainScale = 2000;
    const ViewCase cases[] = {
        {"Vectors", make<Vectors>, {"fraGyro", "fraInstant"}},
        {"Matrices", make<Matrices>, {"fraGyro", "fraInstant"}},
        {"Quaternions", make<Quaternions>, {"fraGyro", "fraInstant"}},
        {"QuatVec", make<QuatVec>, {"fraGyro", "fraInstant"}},
        {"AnglesAccRate", make<AnglesAccRate>, {"fraAnglesVectors"}},
        {"ACInstruments", make<ACInstruments>, {"fraAngles"}},
        {"SensorBits", make<SensorBits>, {"fraBits"}},
        {"SelfTest", make<SelfTest>, {"fraBits"}},
    };
    for (const ViewCase& c : cases) everyBoxShowsAValue(c);
}

using NetTextBoxViews = viewtest::NetworkViewTest;

TEST_F(NetTextBoxViews, EveryBoxShowsAValueOfItsModesReply)
{
    orbnet::NetworkState& n = orbnet::network();
    for (auto* scales : {&n.Nodes.MagGainScales, &n.Nodes.AccelGainScales, &n.Nodes.GyroGainScales})
        for (int node : {1, 4}) (*scales)[node] = 2000;
    const ViewCase cases[] = {
        {"NetworkVectors", make<orbnet::NetworkVectors>, {"fraGyro", "fraInstant"}},
        {"QuatVectors", make<orbnet::QuatVectors>, {"fraGyro"}},
        {"NetworkQuaternions", make<orbnet::NetworkQuaternions>, {"fraGyro", "fraInstant"}},
        {"NetworkMatrices", make<orbnet::NetworkMatrices>, {"fraGyro", "fraInstant"}},
        {"NetworkAngles", make<orbnet::NetworkAngles>, {"fraGyro", "fraInstant"}},
        {"NetworkSensorBits", make<orbnet::NetworkSensorBits>, {"fraBits"}},
    };
    for (const ViewCase& c : cases) everyBoxShowsAValue(c);
}

} // namespace
