#include "stimuli/startup/StimulusRegistration.h"

#include "runner/startup/EventCreators.h"
#include "stimuli/contrast/gratingStimulus.h"
#include "stimuli/plates/IshiharaEvent.h"

namespace tp {
namespace {

std::unique_ptr<RunEvent> createGrating(EventCreation& c)
{
    return gratingStimulus::createStimulusEvent(c.properties, c.kind, c.name, c.experiment, c.node);
}

std::unique_ptr<RunEvent> createPlate(EventCreation& c)
{
    return IshiharaEvent::createStimulusEvent(c.properties, c.kind, c.name, c.experiment, c.node);
}

// The grating is the "Advanced" visual stimulus; a plate is offered both among the visual stimuli
// and among the miscellaneous ones.
constexpr FamilyCreator kStimulusFamilies[] = {
    {"Visual Stimulus", "Advanced", createGrating},
    {"Visual Stimulus", "Ishihara", createPlate},
    {"Misc Stimulus", "Ishihara", createPlate},
};

}  // namespace

void registerStimulusEvents()
{
    addFamilyCreators(kStimulusFamilies);
}

}  // namespace tp
