/*
 * Keeps a process-wide list of plain functions, holding each one once, and calls them in turn when
 * asked.
 */
#include "runner/startup/RunCloseHooks.h"

#include <algorithm>
#include <vector>

namespace tp {
namespace {

std::vector<RunCloseHook>& hooks()
{
    static std::vector<RunCloseHook> registered;
    return registered;
}

}  // namespace

void registerRunCloseHook(RunCloseHook hook)
{
    if (hook && std::find(hooks().begin(), hooks().end(), hook) == hooks().end())
        hooks().push_back(hook);
}

void removeRunCloseHook(RunCloseHook hook)
{
    hooks().erase(std::remove(hooks().begin(), hooks().end(), hook), hooks().end());
}

void runCloseHooks()
{
    // A hook must not register or remove hooks itself, since changing the vector could invalidate
    // this loop's iterators.
    for (RunCloseHook hook : hooks())
        hook();
}

}  // namespace tp
