/*
 * NodeRing's port work: each request goes through Communications::SendRequest to the node in turn,
 * which is looked up in the shared ActiveNodes at pollIndex.
 */
#include "orbnet/views/node_ring.h"

#include "orbnet/communications.h"
#include "orbnet/nodes/network_state.h"
#include "platform/qt/mscomm.h"

namespace orbnet {

void NodeRing::preparePort(MSComm& port) { port.setParityReplace(QString()); }

void NodeRing::sendCode(MSComm& port, int code) const { Communications::SendRequest(port, code, node()); }

int NodeRing::node() const { return network().ActiveNodes.at(pollIndex); }

int NodeRing::count() const { return network().ActiveNodes.count(); }

} // namespace orbnet
