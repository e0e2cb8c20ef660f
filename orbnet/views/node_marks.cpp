/*
 * Keeps which node box is to be green and which lights are to be lit, and puts them on the widgets
 * only in draw(). The exception is setLight, which changes a light at once. failTurn copies the
 * wanted mark and lights, so that the next draw shows the failing turn before any later ones.
 */
#include "orbnet/views/node_marks.h"

#include "orbnet/node_boxes.h"
#include "orbnet/nodes/network_state.h"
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
    // A light set directly drops any failing turn not yet drawn.
    failed_ = false;
    lightsWanted_[light] = lit;
    lights_[light]->setValue(lit);
}

void NodeMarks::failTurn(int light)
{
    lightsWanted_[light] = false;
    failed_ = true;
    failedMark_ = wanted_;
    failedLights_ = lightsWanted_;
}

bool NodeMarks::draw()
{
    // A failing turn is drawn once; the next draw shows the latest turn.
    const bool failed = failed_ && !failureDrawn_;
    // After a draw that showed a failure, the next draw shows the latest turn, even if another
    // failure is pending.
    const int mark = failed ? failedMark_ : wanted_;
    const QVector<bool>& lit = failed ? failedLights_ : lightsWanted_;
    failed_ = false;
    failureDrawn_ = failed;
    if (shown_ != mark) {
        if (shown_) setNodeColour(boxes_[std::size_t(shown_)], Unmarked);
        if (mark) setNodeColour(boxes_[std::size_t(mark)], Answered);
        shown_ = mark;
    }
    for (int i = 0; i < lights_.size(); ++i) lights_[i]->setValue(lit[i]);
    // True only if the failure drawn differs from the latest turn, so another draw is still
    // needed.
    return failed && (mark != wanted_ || lit != lightsWanted_);
}

void NodeMarks::reset()
{
    // Every box from 1 to 15 is blackened, not only the one shown.
    for (int a = FirstNodeAddress; a <= LastNodeAddress; ++a) setNodeColour(boxes_[std::size_t(a)], Unmarked);
    wanted_ = shown_ = 0;
    failed_ = failureDrawn_ = false;
}

} // namespace orbnet
