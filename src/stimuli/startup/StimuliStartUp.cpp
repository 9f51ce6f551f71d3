#include "stimuli/startup/StimuliStartUp.h"

#include "runner/startup/EventCreators.h"
#include "runner/startup/RunCloseHooks.h"
#include "stimuli/contrast/checkerStimulus.h"
#include "stimuli/contrast/customStimulus.h"
#include "stimuli/contrast/gratingStimulus.h"
#include "stimuli/plates/IshiharaEvent_p.h"
#include "stimuli/runtime/shapeStimulus_p.h"

namespace tp {
namespace {

// The grating is the "Advanced" visual stimulus, the expression stimulus the "Custom" one and the
// regular polygon the "Basic" one; a plate is offered both among the visual stimuli and among the
// miscellaneous ones.
constexpr FamilyCreator kStimulusFamilies[] = {
    {"Visual Stimulus", "Advanced", &creatorOf<&gratingStimulus::createEvent>},
    {"Visual Stimulus", "Checkerboard", &creatorOf<&checkerStimulus::createEvent>},
    {"Visual Stimulus", "Custom", &creatorOf<&customStimulus::createEvent>},
    {"Visual Stimulus", "Basic", &creatorOf<&shapeStimulus::createEvent>},
    {"Visual Stimulus", "Ishihara", &creatorOf<&IshiharaEvent::createEvent>},
    {"Misc Stimulus", "Ishihara", &creatorOf<&IshiharaEvent::createEvent>},
};

}  // namespace

void startUpStimuli()
{
    addFamilyCreators(kStimulusFamilies);
    // The per-pixel evaluator keeps its coordinate planes from trial to trial while a run lasts.
    registerRunCloseHook(customStimulus::ReleasePerPixelCaches);
}

}  // namespace tp
