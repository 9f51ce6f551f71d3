/*
 * Hands the runner's event families to the event creators and its two element-set update functions
 * to the frame loop. A table pairs each category and sub-kind with a creatorOf instance, which
 * turns a class's own createEvent into the one function type the table can hold. startUpRunner has
 * to run before an event of these families is looked up, because the lookup gives null for a pair
 * that is not yet registered.
 */
#include "runner/startup/RunnerStartUp.h"

#include "presentation/loop/FrameLoop.h"
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/MEFInterval.h"
#include "runner/elements/RDKDotMotion.h"
#include "runner/elements/RDKInterval.h"
#include "runner/elements/SSSInterval.h"
#include "runner/intervals/AssociationInterval.h"
#include "runner/intervals/ConditionalInterval_p.h"
#include "runner/intervals/DynamicInterval_p.h"
#include "runner/intervals/StaticInterval.h"
#include "runner/intervals/TimelineInterval.h"
#include "runner/multimedia/ImageEvent.h"
#include "runner/multimedia/MovieEvent_p.h"
#include "runner/multimedia/SoundEvent.h"
#include "runner/multimedia/TextEvent.h"
#include "runner/startup/EventCreators.h"

namespace tp {
namespace {

// The rows are added from top to bottom, so a second row with the same category and sub-kind would
// replace the creator of the first.
constexpr FamilyCreator kRunnerFamilies[] = {
    {"Multimedia", "Text", &creatorOf<&TextEvent::createEvent>},
    {"Multimedia", "Image", &creatorOf<&ImageEvent::createEvent>},
    {"Multimedia", "Movie", &creatorOf<&MovieEvent::createEvent>},
    {"Multimedia", "Sound", &creatorOf<&SoundEvent::createEvent>},
    {"Composed Stimuli", "Static", &creatorOf<&StaticInterval::createEvent>},
    {"Composed Stimuli", "Dynamic", &creatorOf<&DynamicInterval::createEvent>},
    {"Composed Stimuli", "Timeline", &creatorOf<&TimelineInterval::createEvent>},
    {"Composed Stimuli", "Conditional", &creatorOf<&ConditionalInterval::createEvent>},
    {"Composed Stimuli", "Association", &creatorOf<&AssociationInterval::createEvent>},
    {"Multi-Elements", "RDK", &creatorOf<&RDKInterval::createEvent>},
    {"Multi-Elements", "MEF", &creatorOf<&MEFInterval::createEvent>},
    {"Multi-Elements", "SSS", &creatorOf<&SSSInterval::createEvent>},
};

}  // namespace

void startUpRunner()
{
    addFamilyCreators(kRunnerFamilies);
    registerElementSetUpdates(
        ElementSetUpdates{.updateRDKDotSets = &updateRDKDotSets, .updateMEFDotSets = &updateMEFDotSets});
}

}  // namespace tp
