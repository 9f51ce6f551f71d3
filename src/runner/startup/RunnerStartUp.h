#pragma once
// The runner's registrations at start-up, made once before the first run: the creators of its own
// event families in the event factory, and its per-frame updates of element sets in the frame loop.
// The application calls it beside the registrations of the stimuli and the methods.

namespace tp {

void registerRunnerEvents();

}  // namespace tp
