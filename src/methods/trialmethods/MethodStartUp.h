#pragma once
// The methods' and procedures' registrations at start-up: the creators of their events in the
// runner's event factory, by the "MethodName" sub-kind of the category "Method" and the
// "ProcedureName" sub-kind of the category "Procedure". The application calls it beside the runner's
// own registrations, before the first run.

namespace tp {

void registerMethodEvents();

}  // namespace tp
