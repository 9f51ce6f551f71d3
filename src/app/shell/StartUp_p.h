#pragma once
// The start-up entries of the subsystems, called in the order of their levels, lowest first, before
// the application object is made: a subsystem that registers something with a lower one (the runner's
// event factory and frame loop) does it in its own entry, so nothing is registered from anywhere else.

namespace tp {

void startUpSubsystems();

}  // namespace tp
