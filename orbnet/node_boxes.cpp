/*
 * Fills a window's per-address check boxes and option buttons from the shared ActiveNodes list and
 * sets their caption colours; reofferActiveNodes keeps the chosen node across a new detection, and
 * NodeTableSignals is the one sender that tells open windows to fill them again.
 */
#include "orbnet/node_boxes.h"

#include "orbnet/nodes/network_state.h"

#include <QCheckBox>
#include <QPalette>
#include <QRadioButton>
#include <algorithm>

namespace orbnet {

void offerActiveNodes(const orbnet::ByAddressArray<QCheckBox*>& checks, const orbnet::ByAddressArray<QRadioButton*>& options)
{
    // 0 is never a node address, so the first active node is chosen, or none without nodes.
    reofferActiveNodes(checks, options, 0);
}

int reofferActiveNodes(const orbnet::ByAddressArray<QCheckBox*>& checks, const orbnet::ByAddressArray<QRadioButton*>& options,
                       int keep)
{
    const std::vector<std::int16_t>& active = orbnet::network().ActiveNodes.addresses();
    const bool kept = std::find(active.begin(), active.end(), keep) != active.end();
    // With active {3, 7}: keep 7 gives 7 and keep 5 gives 3; with no active nodes the result is 0
    // and no option is chosen, since a starts at FirstNodeAddress.
    const int chosen = kept ? keep : (active.empty() ? 0 : active.front());
    for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
        const std::size_t i = std::size_t(a);
        const bool present = std::find(active.begin(), active.end(), a) != active.end();
        checks[i]->setEnabled(present);
        checks[i]->setChecked(present);
        setNodeColour(checks[i], Qt::black);
        options[i]->setEnabled(present);
        // An exclusive option cannot be cleared by itself.
        options[i]->setAutoExclusive(false);
        options[i]->setChecked(a == chosen);
        // Exclusivity comes back at once, so the user's clicks still leave a single option chosen.
        options[i]->setAutoExclusive(true);
    }
    return chosen;
}

void setNodeColour(QCheckBox* box, const QColor& colour)
{
    // Marks are set every reply: one that stays must not repaint the box
    // and the group box behind it.
    const QPalette& now = box->palette();
    bool same = true;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        same = same && now.color(g, QPalette::WindowText) == colour && now.color(g, QPalette::ButtonText) == colour;
    // Unchanged only when both roles match in both the Active and the Inactive group.
    if (same) return;
    QPalette p = now;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::WindowText, colour);
        p.setColor(g, QPalette::ButtonText, colour);
    }
    box->setPalette(p);
}

NodeTableSignals& NodeTableSignals::instance()
{
    // Built on first call and shared by every window for the run.
    static NodeTableSignals signals_;
    return signals_;
}

} // namespace orbnet
