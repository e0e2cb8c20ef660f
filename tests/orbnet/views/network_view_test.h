#pragma once

// The network views against the emulator playing nodes 1 and 4 (pacing off,
// still, ticks frozen): both nodes active, their serial numbers set, the line
// in the network's mark form; the views a test opens are closed after it.
#include "common/shell/shared_state.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/views/network_view.h"
#include "tests/orbdesk/views/sim_view_test.h"

#include <QList>
#include <QPointer>

namespace viewtest {

class NetworkViewTest : public SimViewTest {
protected:
    static void SetUpTestSuite() { SetUpSuiteWith({"--network", "1,4"}); }

    void SetUp() override
    {
        SimViewTest::SetUp();
        orbisk::shared().CurrentCommSettings = "38400,m,8,1";
        orbnet::resetNetwork();
        orbnet::NetworkState& n = orbnet::network();
        n.ActiveNodes = orbnet::NodeList({1, 4});
        n.Nodes.SerialNumbers[1] = 2101;
        n.Nodes.SerialNumbers[4] = 2104;
    }

    void TearDown() override
    {
        for (QPointer<orbnet::NetworkView>& v : views)
            if (v) {
                v->close();
                delete v.data();
            }
        SimViewTest::TearDown();
    }

    template <class View>
    View* open()
    {
        auto* v = new View;
        views << v;
        return v;
    }

    // Switches the view's saving on into "Data Files/<name>": its path.
    QString save(orbnet::NetworkView* v, const QString& name)
    {
        const QString path = dataPath(name);
        seam.saveAs(path);
        v->mnuSave_Click();
        EXPECT_TRUE(v->saving());
        return path;
    }

    QList<QPointer<orbnet::NetworkView>> views;
};

} // namespace viewtest
