#pragma once
// The one place where the run-time event families register with the runner at start-up: their
// creators in the event factory, their per-frame updates and their end-of-run releases. The runner
// cannot include the stimuli or the methods, so the application, which sees every subsystem, does it.

namespace tp {

void registerRunTimeEvents();

}  // namespace tp
