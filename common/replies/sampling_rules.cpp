/*
 * Decides whether a reply's ticks admit a data row across the 16-bit ticks wrap.
 */
#include "common/replies/sampling_rules.h"

namespace orbisk::replies {

bool SaveGate::admit(double ticks, double interval)
{
    if (ticks < lastSaved_) lastSaved_ -= 65536;
    if (ticks - lastSaved_ < interval) return false;
    lastSaved_ = ticks;
    return true;
}

} // namespace orbisk::replies
