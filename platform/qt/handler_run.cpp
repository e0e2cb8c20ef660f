/*
 * Keeps a stack of the handler runs in progress. A run is skipped when the program has ended or
 * when an earlier run with the same owner and name is marked as waiting. ErrorBoxScope marks each
 * run on the stack when it is made and unmarks that same set when it is destroyed.
 */
#include "platform/qt/handler_run.h"

#include "platform/qt/seam.h"

#include <algorithm>
#include <cstring>

namespace orbisk {

namespace {
// Handler runs in progress, innermost last. One thread only.
std::vector<HandlerRun*> running;

bool sameName(const char* a, const char* b)
{
    // Names match by pointer or by text, so two equal strings at different addresses match; two
    // nulls count as the same.
    return a == b || (a && b && std::strcmp(a, b) == 0);
}
} // namespace

HandlerRun::HandlerRun(const void* owner, const char* name)
    : owner_(owner), name_(name), skip_(programEnded() || waitingInErrorBox(owner, name))
{
    if (!skip_) running.push_back(this);
}

HandlerRun::~HandlerRun()
{
    if (skip_) return;
    // The run is found by search rather than pop_back, so runs that end out of order leave the
    // rest intact.
    auto it = std::find(running.begin(), running.end(), this);
    if (it != running.end()) running.erase(it);
}

bool HandlerRun::waitingInErrorBox(const void* owner, const char* name)
{
    for (const HandlerRun* r : running)
        if (r->waiting_ > 0 && r->owner_ == owner && sameName(r->name_, name)) return true;
    return false;
}

HandlerRun::ErrorBoxScope::ErrorBoxScope() : marked_(running)
{
    for (HandlerRun* r : marked_) {
        // waiting_ is a count, so each nested scope adds one; waited_ stays true after the box
        // closes.
        ++r->waiting_;
        r->waited_ = true;
    }
}

HandlerRun::ErrorBoxScope::~ErrorBoxScope()
{
    for (HandlerRun* r : marked_) --r->waiting_;
}

} // namespace orbisk
