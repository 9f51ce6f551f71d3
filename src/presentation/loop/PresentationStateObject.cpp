// The presentation state's one object. Its constructor and destructor need the definition of every
// class the record owns, and some of those live in folders above gl/, where the record is declared:
// this top folder sees them all.

#include "presentation/gl/PresentationState_p.h"

#include "presentation/display/DirectDisplay.h"
#include "presentation/display/GLCaps.h"
#include "presentation/input/HIDDevices.h"

namespace tp {

constinit PresentationState presentationState;

}  // namespace tp
