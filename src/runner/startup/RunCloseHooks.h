#pragma once
// What closing a run releases last: the caches that the families above the runner keep from trial to
// trial during a run (the expression evaluator's coordinate planes). The runner cannot call them, so
// each family registers its release at start-up.

namespace tp {

using RunCloseHook = void (*)();

// Adds a release; one already registered is not added again.
void registerRunCloseHook(RunCloseHook hook);
void removeRunCloseHook(RunCloseHook hook);
// Calls every registered release, in the order they were registered.
void runCloseHooks();

}  // namespace tp
