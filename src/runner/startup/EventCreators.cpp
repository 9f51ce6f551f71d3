/*
 * Keeps one process-wide map from a category and sub-kind pair to the function that builds such an
 * event; start-up code fills it through addFamilyCreators, and find looks a pair up.
 */
#include "runner/startup/EventCreators.h"

#include "runner/events/RunEvent.h"

namespace tp {

void EventCreators::add(const QString& category, const QString& subKind, EventCreator creator)
{
    if (creator)
        creators[{category, subKind}] = std::move(creator);
    else
        creators.erase({category, subKind});
}

const EventCreator* EventCreators::find(const QString& category, const QString& subKind) const
{
    const auto found = creators.find({category, subKind});
    // The pointer leads into the map's own entry, so it survives additions of other pairs but not
    // the removal of its own.
    return found == creators.end() ? nullptr : &found->second;
}

EventCreators& eventCreators()
{
    static EventCreators registered;
    return registered;
}

void addFamilyCreators(std::span<const FamilyCreator> creators)
{
    for (const FamilyCreator& family : creators)
        eventCreators().add(QString::fromLatin1(family.category), QString::fromLatin1(family.subKind), family.create);
}

}  // namespace tp
