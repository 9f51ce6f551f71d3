#pragma once
// A request to end the process (SIGTERM, SIGHUP) as the blocking loops of a run see it. The signal
// handler sets it, so setting and reading are async-signal-safe: one lock-free atomic, nothing else.
// The runner's polls read it as Escape, so a run aborts and gives the display back before the
// application's ordered shutdown.

namespace tp {

void requestTermination() noexcept;
bool isTerminationRequested() noexcept;
// For the process that handles the request and goes on (tests).
void clearTerminationRequest() noexcept;

}  // namespace tp
