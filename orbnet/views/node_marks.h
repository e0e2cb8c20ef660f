#pragma once

#include "orbnet/nodes/network_state.h"

#include <QColor>
#include <QVector>

class CWButton;
class QCheckBox;

namespace orbnet {

// The node marks and lights of a window that polls the nodes in turn, drawn
// at the display's pace: a reply only says which node is to be green and
// whether a light is to be lit, and draw() puts that on screen. A mark moved
// with every reply repainted two boxes and their group box, and woke the event
// loop once more, per reply.
class NodeMarks {
public:
    static const QColor Answered;   // the node that answered last (ForeColor 65280)
    static const QColor Unmarked;   // every other node (0)

    // The window's address boxes (1..15 by address) and its lights, by mode.
    NodeMarks(const ByAddressArray<QCheckBox*>& boxes, QVector<CWButton*> lights);

    // The node to be green at the next draw; 0 none.
    void want(int address) { wanted_ = address; }
    // A light as the next draw is to show it.
    void wantLight(int light, bool lit) { lightsWanted_[light] = lit; }
    // The turn wanted now failed its check (a checksum, a value that could
    // not be converted): the next draw shows this turn, its mark and the
    // light out, even when later replies passed meanwhile; the draw after it
    // shows the latest turn. Drawn at the display's pace alone, a failing
    // turn among good ones showed only by chance (never, when the pace and
    // the passes kept step), and a failing node looked like a healthy one.
    void failTurn(int light);
    // A light changed at once, as it is to stay.
    void setLight(int light, bool lit);
    // The mark moved only when another node is wanted; the lights with it,
    // so that the two always agree. True when a failing turn was drawn and
    // the latest one is still to be.
    bool draw();
    // Every box black and no node shown or wanted: nothing of a run is drawn
    // after it ended.
    void reset();

private:
    ByAddressArray<QCheckBox*> boxes_;
    QVector<CWButton*> lights_;
    QVector<bool> lightsWanted_;
    int wanted_ = 0;
    int shown_ = 0;   // the address green now
    // The last failing turn not drawn yet: its mark and lights.
    bool failed_ = false;
    bool failureDrawn_ = false;   // the last draw showed a failing turn
    int failedMark_ = 0;
    QVector<bool> failedLights_;
};

} // namespace orbnet
