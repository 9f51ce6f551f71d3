#pragma once
// The event editors' one start-up entry, called once after the lower levels' (see
// app/shell/StartUp_p.h): the makers of the device controllers' editor views. Calling it again
// changes nothing.

namespace tp {

void startUpEditors();

}  // namespace tp
