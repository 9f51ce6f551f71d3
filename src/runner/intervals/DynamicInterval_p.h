#pragma once
// The dynamic composition ("Composed Stimuli" / "Dynamic", type 0x501): its children shown one after
// the other at the display's frame rate, as one temporal sequence inside one presentation:
// alternating every frame ("Fused"), cycling through the children at a temporal frequency
// ("Temporal Frequency"), each once in the middle of the presentation ("None"), or cycling with every
// other pass contrast-reversed ("Contrast Reversal") or blank ("On-Off"). Each child's share of the
// cycle is its own dynamic duration over the sum of all (equal shares when every child has -1).
//
// Each presentation asks every child for its record and builds the frame table that says which
// record each frame draws (DynamicFrameTable.h); the interval's one record carries both as its
// payload, which the trial's copy owns with the children's records and their textures. The loop,
// order and loop-count settings are only logged: every mode steps through the children in order.

#include "runner/intervals/IntervalEvent.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tp {

class DynamicInterval final : public IntervalEvent {
public:
    // Accepts the children a dynamic composition can show (contrast stimuli, shapes, images, texts,
    // static and association compositions, multi-element intervals and plates); the others are
    // skipped with a run warning, and none left is the error "no valid stimulus!" and no interval.
    // Without "Duration" the interval lasts 0 s.
    explicit DynamicInterval(EventCreation& creation);

    static std::unique_ptr<DynamicInterval> createEvent(EventCreation& creation);

    void NSLog() const override;

    // The record of one presentation (type 0x501, timing TimeVarying) with a new frame table: the
    // duration and temporal frequency evaluated for the trial, the children's shares, every child's
    // record computed anew, and the table. The duration becomes whole frames (mode 3 may lengthen
    // it to one pass through the children).
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Closes the interval's report entry and those of the children whose records the last
    // presentation computed, with the presentation's timing.
    void End(const TimingResult& result) override;

    long getDynamicMode() const { return DynamicMode; }
    float getDynamicTF() const { return DynamicTF; }
    // Frames of one appearance of each accepted child, as the last presentation computed them.
    const std::vector<std::uint32_t>& getEventNbFrames() const { return eventnbframes; }
    unsigned getNbAcceptedEvents() const { return unsigned(setEventList.size()); }

protected:
    void beforeFrameLoop(stimulusTrial* trial) override;

private:
    // Step 3 of a presentation: each child's frames of one appearance; false (after a run error,
    // every child at 0 frames) when the mode needs a temporal frequency that gives no share.
    bool computeShares();
    // Step 6: the record of child i for the trial (its current child for an association); an empty
    // record, drawn as nothing and sending no trigger, when none can be computed (with the run
    // warning of an unsupported child).
    GenericEvent childRecord(std::size_t i, stimulusTrial* trial);
    // The run warning of a child that cannot be shown at presentation time.
    void warnUnsupportedChild(const RunEvent& child) const;
    // The console lines of the frame accounting of modes 2 to 5.
    void logCycleAccounting(std::uint64_t pass) const;

    std::optional<Dictionary> tagDynamicTF;
    float DynamicTF = 0.0f;  // Hz
    int DynamicNbLoop = 0;
    long DynamicMode = 0;
    long DynamicLoop = 0;   // 1 "Play once", 2 "Play", 3 "Play until"
    long DynamicOrder = 0;  // 1 "Normal", 2 "Back and Forth", 3 "Random"
    std::vector<RunEvent*> setEventList;
    // The children whose records the last presentation computed (an association's current child
    // for the association): their report entries are open until the interval's presentation ends.
    std::vector<RunEvent*> computedChildren;
    std::vector<std::uint32_t> eventnbframes;
    // The dynamic durations mix undefined (-1) and given values, or add up to 0: equal shares.
    bool equalShares = false;
};

}  // namespace tp
