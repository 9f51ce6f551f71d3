#pragma once
// The creators of run-time events by category and sub-kind, which the event factory builds the tree's
// events with. The runner cannot include the stimuli or the methods, so every family registers its
// creators at start-up, from one place (the runner's own families through registerRunnerEvents);
// a sub-kind without a creator is refused by the factory with its category's type error.

#include "model/values/PropertyList.h"
#include "runner/events/EventList.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace tp {

class Experiment;
class RunEvent;
class TreeNode;

// What a creator gets: the node's properties, kind and name, and what the family takes of the rest.
struct EventCreation {
    Dictionary properties;
    QString kind;
    QString name;
    // The child events, built before their parent (intervals, procedures, methods other than the
    // trial design); none for the others.
    std::optional<EventList> children;
    Experiment* experiment = nullptr;
    // The tree node; none for methods, which are built without it.
    std::shared_ptr<TreeNode> node;
    // The trial list of an enclosing trial design, for methods and the adjustment procedure under one.
    std::optional<Array> data;
};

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

}  // namespace tp
