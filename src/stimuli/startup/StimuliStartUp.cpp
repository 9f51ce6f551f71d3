#include "stimuli/startup/StimuliStartUp.h"

#include "runner/startup/EventCreators.h"
#include "runner/startup/RunCloseHooks.h"
#include "stimuli/contrast/checkerStimulus.h"
#include "stimuli/contrast/customStimulus.h"
#include "stimuli/contrast/gratingStimulus.h"
#include "stimuli/plates/IshiharaEvent.h"
#include "stimuli/runtime/shapeStimulus.h"

namespace tp {
namespace {

template <typename Event>
std::unique_ptr<RunEvent> create(EventCreation& c)
{
    return Event::createStimulusEvent(c.properties, c.kind, c.name, c.experiment(), c.node);
}

// The grating is the "Advanced" visual stimulus, the expression stimulus the "Custom" one and the
// regular polygon the "Basic" one; a plate is offered both among the visual stimuli and among the
// miscellaneous ones.
constexpr FamilyCreator kStimulusFamilies[] = {
    {"Visual Stimulus", "Advanced", create<gratingStimulus>},
    {"Visual Stimulus", "Checkerboard", create<checkerStimulus>},
    {"Visual Stimulus", "Custom", create<customStimulus>},
    {"Visual Stimulus", "Basic", create<shapeStimulus>},
    {"Visual Stimulus", "Ishihara", create<IshiharaEvent>},
    {"Misc Stimulus", "Ishihara", create<IshiharaEvent>},
};

}  // namespace

void startUpStimuli()
{
    addFamilyCreators(kStimulusFamilies);
    // The per-pixel evaluator keeps its coordinate planes from trial to trial while a run lasts.
    registerRunCloseHook(customStimulus::ReleasePerPixelCaches);
}

}  // namespace tp
