#include "runner/startup/RunnerStartUp.h"

#include "presentation/loop/FrameLoop.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/MEFInterval.h"
#include "runner/elements/RDKDotMotion.h"
#include "runner/elements/RDKInterval.h"
#include "runner/elements/SSSInterval.h"
#include "runner/intervals/AssociationInterval.h"
#include "runner/intervals/ConditionalInterval.h"
#include "runner/intervals/DynamicInterval.h"
#include "runner/intervals/StaticInterval.h"
#include "runner/intervals/TimelineInterval.h"
#include "runner/multimedia/ImageEvent.h"
#include "runner/multimedia/MovieEvent.h"
#include "runner/multimedia/SoundEvent.h"
#include "runner/multimedia/TextEvent.h"
#include "runner/startup/EventCreators.h"

namespace tp {
namespace {

// A composed interval's creator: its properties, kind, name, the children built before it, run and
// node.
template <auto create> std::unique_ptr<RunEvent> interval(EventCreation& c)
{
    return create(c.properties, c.kind, c.name, c.children ? std::move(*c.children) : EventList(), c.experiment(),
                  c.node);
}

constexpr FamilyCreator kRunnerFamilies[] = {
    {"Multimedia", "Text", &creatorOf<&TextEvent::createEvent>},
    {"Multimedia", "Image", &creatorOf<&ImageEvent::createEvent>},
    {"Multimedia", "Movie", &creatorOf<&MovieEvent::createEvent>},
    {"Multimedia", "Sound", &creatorOf<&SoundEvent::createEvent>},
    {"Composed Stimuli", "Static", &interval<&StaticInterval::createEvent>},
    {"Composed Stimuli", "Dynamic", &interval<&DynamicInterval::createEvent>},
    {"Composed Stimuli", "Timeline", &interval<&TimelineInterval::createEvent>},
    {"Composed Stimuli", "Conditional", &interval<&ConditionalInterval::createEvent>},
    {"Composed Stimuli", "Association", &interval<&AssociationInterval::createEvent>},
    {"Multi-Elements", "RDK", &interval<&RDKInterval::createEvent>},
    {"Multi-Elements", "MEF", &interval<&MEFInterval::createEvent>},
    {"Multi-Elements", "SSS", &interval<&SSSInterval::createEvent>},
};

}  // namespace

void startUpRunner()
{
    addFamilyCreators(kRunnerFamilies);
    registerElementSetUpdates(
        ElementSetUpdates{.updateRDKDotSets = &updateRDKDotSets, .updateMEFDotSets = &updateMEFDotSets});
}

}  // namespace tp
