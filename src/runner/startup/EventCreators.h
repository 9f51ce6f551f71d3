#pragma once
// The creators of run-time events by category and sub-kind, which the event factory builds the tree's
// events with. The runner cannot include the stimuli or the methods, so every family registers its
// creators in its own start-up entry (the runner's own families through startUpRunner);
// a sub-kind without a creator is refused by the factory with its category's type error.

#include "runner/events/EventCreation.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <utility>

namespace tp {

class RunEvent;

// A new event built from the creation record, or none when it cannot be built (the creator has
// logged why). A stimulus that was built but failed keeps its fatal error code.
using EventCreator = std::function<std::unique_ptr<RunEvent>(EventCreation&)>;

class EventCreators {
public:
    // Registers the creator of a sub-kind of a category ("Multimedia" / "Text"), replacing any
    // earlier one; an empty creator removes it.
    void add(const QString& category, const QString& subKind, EventCreator creator);
    // The creator of a sub-kind, or null.
    const EventCreator* find(const QString& category, const QString& subKind) const;

private:
    std::map<std::pair<QString, QString>, EventCreator> creators;
};

// The creators of the process, filled at start-up; main thread only.
EventCreators& eventCreators();

// One sub-kind's creator as a family's start-up registration lists it.
struct FamilyCreator {
    const char* category;
    const char* subKind;
    std::unique_ptr<RunEvent> (*create)(EventCreation& creation);
};

// Registers each creator with the process's creators.
void addFamilyCreators(std::span<const FamilyCreator> creators);

// A family's factory of the form std::unique_ptr<X> X::createEvent(EventCreation&) as a creator, for
// a FamilyCreator entry: {"Multimedia", "Text", &creatorOf<&TextEvent::createEvent>}.
template <auto create>
std::unique_ptr<RunEvent> creatorOf(EventCreation& creation)
{
    return create(creation);
}

}  // namespace tp
