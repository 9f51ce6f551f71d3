#pragma once
// The methods' registrations at start-up: the creators of the method events in the runner's event
// factory, by the "MethodName" sub-kind of the category "Method". The application calls it beside
// the runner's own registrations, before the first run.

namespace tp {

void registerMethodEvents();

}  // namespace tp
