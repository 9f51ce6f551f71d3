#pragma once
// The methods' one start-up entry, called once before the first run after the runner's (see
// app/shell/StartUp_p.h): the creators of their events in the runner's event factory, by the
// "MethodName" sub-kind of the category "Method" and the "ProcedureName" sub-kind of the category
// "Procedure". Calling it again changes nothing.

namespace tp {

void startUpMethods();

}  // namespace tp
