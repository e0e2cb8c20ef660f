#pragma once

#include "orbnet/nodes/network_state.h"

#include <QColor>
#include <QObject>

class QCheckBox;
class QRadioButton;

namespace orbnet {

// The address boxes of orbnet's windows (elements 1..15 by node address):
// the boxes of the active nodes enabled and ticked, their option buttons
// enabled, the first active node's option chosen; the other addresses
// disabled, unticked, their options cleared; every caption black.
void offerActiveNodes(const orbnet::ByAddressArray<QCheckBox*>& checks, const orbnet::ByAddressArray<QRadioButton*>& options);

// The same after ActiveNodes was built anew, where the node at address
// `keep` stays chosen while it is still active. Returns the chosen address,
// 0 without nodes.
int reofferActiveNodes(const orbnet::ByAddressArray<QCheckBox*>& checks, const orbnet::ByAddressArray<QRadioButton*>& options,
                       int keep);

// The caption colour of an address box (green for the node that answered
// last). Only the enabled look takes it: an absent address, disabled, keeps
// the style's greyed caption and never looks available.
void setNodeColour(QCheckBox* box, const QColor& colour);

// Said by the node tables when OK of Connect has built a new ActiveNodes:
// every open window that offers the nodes takes them before its next pass.
class NodeTableSignals : public QObject {
    Q_OBJECT
public:
    static NodeTableSignals& instance();
    void announceNewNodes() { emit activeNodesChanged(); }

signals:
    void activeNodesChanged();
};

} // namespace orbnet
