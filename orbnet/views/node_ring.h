#pragma once

#include "common/polling/polling_loop.h"

#include <QVector>

namespace orbnet {

// What orbnet's loops poll: the active nodes in turn, from the first, each
// asked with the mode's command code in the network form (code x 16 + address).
class NodeRing : public orbisk::polling::Target {
public:
    explicit NodeRing(QVector<int> codes) : codes_(std::move(codes)) {}

    void restart() override { pollIndex = 1; }
    // Bytes with a parity error reach the program unchanged.
    void preparePort(MSComm& port) override;
    void send(MSComm& port, int mode) override { sendCode(port, codes_[mode]); }
    // Sends another command to the node in turn.
    void sendCode(MSComm& port, int code) const;
    void advance() override { pollIndex = pollIndex >= count() ? 1 : pollIndex + 1; }
    // Throws std::out_of_range while no node is in turn.
    int node() const override;
    int position() const override { return pollIndex; }
    int count() const override;

    int pollIndex = 0;   // the position in ActiveNodes of the node in turn, 1..count

private:
    QVector<int> codes_;
};

// A pass over the active nodes: one command asked of each node once, from
// the first, whatever the mode (Capture Bias).
class NodePass : public NodeRing {
public:
    explicit NodePass(int code) : NodeRing({code}) {}

    void send(MSComm& port, int) override { NodeRing::send(port, 0); }
    void advance() override { ++pollIndex; }
    bool done() const override { return pollIndex > count(); }
};

} // namespace orbnet
