#pragma once
// The timeline ("Composed Stimuli" / "Timeline", type 0x502): its children in one presentation, each
// at its own onset for its own duration, so that they may overlap, follow one another or be spaced
// by pauses. A child's onset is absolute (seconds from the start of the timeline) or linked to
// another child by name: counted from that child's onset (SOA) or from its end (ISI), along chains
// of links. Every child contributes its own record; the timeline only places the records in time,
// and its own "Duration" does not limit them.

#include "runner/intervals/IntervalEvent.h"

#include <vector>

namespace tp {

class TimelineInterval final : public IntervalEvent {
public:
    // Accepts every drawable child but a timeline (skipped with a run warning); none left is the
    // error "no valid stimulus!" and no interval. Links are resolved once, by name, to the first
    // accepted child of that name; a name that none has, or links that come back to a child already
    // on their chain, are errors and no interval is made.
    explicit TimelineInterval(EventCreation& creation);

    static std::unique_ptr<TimelineInterval> createEvent(EventCreation& creation);

    // The settings, one application-log line per child with its onset or its link.
    void NSLog() const override;

    // One record per accepted child.
    int getNbEvents(stimulusTrial* trial) override;
    // Seconds from the start of the timeline to the onset of accepted child k.
    float computeEventOnsetAtIndex(int k) const;
    // A timeline cannot be one record: the run error "not supported at this level", and a record
    // that carries only the timeline's type, so that a containing timeline can refuse it.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Every child's record computed and appended to the trial, then the copies placed at their
    // onsets from the trial's running onset, which is left at the latest end among them. Records
    // the children could not make (no child for the condition or the value, a timeline inside) are
    // left out. Answers the report entry, its "ChildReport" listing the children's entries.
    std::optional<Dictionary> Start(stimulusTrial* trial) override;

    unsigned getNbAcceptedEvents() const { return unsigned(setEventList.size()); }
    // Per accepted child, the accepted child its onset is linked to, or -1.
    const std::vector<int>& getLinkedEventIndices() const { return linkedEventIndices; }

protected:
    // On its own a timeline clears to the run's background.
    bool clearsWithOwnColour() const override { return false; }

private:
    // Step 5 of the creation: the link table; false after the run error naming what is wrong.
    bool resolveLinks();
    // The first accepted child on a chain of links that leads back to it, or -1.
    int childInCycle() const;
    // Step 4 of a start: the copy of child i placed at its onset; its end in seconds.
    float placeChild(std::size_t i, int slot, float base, stimulusTrial* trial) const;

    std::vector<RunEvent*> setEventList;
    std::vector<int> linkedEventIndices;
};

}  // namespace tp
