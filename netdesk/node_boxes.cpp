/*
 * Makes the boxes of every active node available and ticked, indexing both arrays by node address.
 */
#include "netdesk/node_boxes.h"

#include "netdesk/nodes/network_state.h"

#include <QCheckBox>
#include <QRadioButton>

void offerActiveNodes(const std::array<QCheckBox*, 16>& checks, const std::array<QRadioButton*, 16>& options)
{
    const orbnet::NodeList& nodes = orbnet::network().ActiveNodes;
    for (int i = 1; i <= nodes.count(); ++i) {
        const std::size_t a = std::size_t(nodes.at(i));
        checks[a]->setEnabled(true);
        checks[a]->setChecked(true);
        options[a]->setEnabled(true);
        // ActiveNodes is read 1-based, and only its first entry's option is checked.
        if (i == 1) options[a]->setChecked(true);
    }
}
