#include "runner/startup/RunnerStartUp.h"

#include "presentation/loop/FrameLoop.h"
#include "runner/multimedia/TextEvent.h"
#include "runner/startup/EventCreators.h"

namespace tp {
namespace {

struct RunnerFamily {
    const char* category;
    const char* subKind;
    std::unique_ptr<RunEvent> (*create)(EventCreation& creation);
};

constexpr RunnerFamily kRunnerFamilies[] = {
    {"Multimedia", "Text",
     [](EventCreation& c) -> std::unique_ptr<RunEvent> {
         return TextEvent::createTextEvent(c.properties, c.kind, c.name, c.experiment, c.node);
     }},
};

}  // namespace

void registerRunnerEvents()
{
    for (const RunnerFamily& family : kRunnerFamilies)
        eventCreators().add(QString::fromLatin1(family.category), QString::fromLatin1(family.subKind), family.create);
    // The random-dot and element-field motions join here as their element sets land; until then the
    // frame loop reports their events' payloads as missing.
    registerElementSetUpdates(ElementSetUpdates{});
}

}  // namespace tp
