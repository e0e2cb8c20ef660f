/*
 * Keeps the last-answering node marked green among the address boxes and holds the mode lights.
 * Address 0 means no node. setLight applies a light at once, draw applies the wanted state, and
 * reset unmarks every box.
 */
#include "netdesk/views/node_marks.h"

#include "netdesk/node_boxes.h"
#include "netdesk/nodes/network_state.h"
#include "platform/controls/cwbutton.h"

namespace orbnet {

const QColor NodeMarks::Answered(0, 255, 0);
const QColor NodeMarks::Unmarked(0, 0, 0);

NodeMarks::NodeMarks(const ByAddressArray<QCheckBox*>& boxes, QVector<CWButton*> lights)
    : boxes_(boxes), lights_(std::move(lights)), lightsWanted_(lights_.size(), false)
{
}

void NodeMarks::setLight(int light, bool lit)
{
    lightsWanted_[light] = lit;
    lights_[light]->setValue(lit);
}

void NodeMarks::draw()
{
    // Boxes are recoloured only when the marked address changed, so at most two. For example,
    // wanted 3 after shown 5 turns box 5 black and box 3 green.
    if (shown_ != wanted_) {
        if (shown_) setNodeColour(boxes_[std::size_t(shown_)], Unmarked);
        if (wanted_) setNodeColour(boxes_[std::size_t(wanted_)], Answered);
        shown_ = wanted_;
    }
    for (int i = 0; i < lights_.size(); ++i) lights_[i]->setValue(lightsWanted_[i]);
}

void NodeMarks::reset()
{
    // Every address is unmarked, not only shown_, and both addresses go to 0, so the next draw
    // marks from nothing.
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a) setNodeColour(boxes_[std::size_t(a)], Unmarked);
    wanted_ = shown_ = 0;
}

} // namespace orbnet
