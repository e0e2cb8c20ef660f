/*
 * Keeps the one record in a function-local static; resetShared assigns a freshly constructed
 * record over it.
 */
#include "common/shell/shared_state.h"

namespace orbisk {

SharedState& shared()
{
    static SharedState state;
    return state;
}

void resetShared()
{
    shared() = SharedState();
}

} // namespace orbisk
