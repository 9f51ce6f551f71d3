#pragma once
// freeglut ends the process when one of its font calls comes before glutInit, and glutInit itself
// ends it when no X display can be opened. Every user of freeglut asks this one helper first.

namespace tp {

// Initialises freeglut once; true when its calls may be used (an X display is reachable).
bool initGlut();

}  // namespace tp
