#pragma once
// A list of sound files played one per presentation or all at once (the presentation mode), each at
// a volume that may change from trial to trial: auditory cues, feedback and stimuli. The sounds are
// opened and rewound when the run is set up; each presentation hands the frame loop one record per
// shown sound, and the frame loop starts them together on the presentation's first frame and stops
// and rewinds them at its end. A presentation lasts as long as its longest sound. Sounds have no
// place on the screen.
//
// An entry's duration is checked against its file (to 0.0001 s): the stored "Duration" number, or
// else its time text "SoundDuration"; an entry with neither readable takes the file's own. A volume
// stored as a number (the older form, a fraction) is rewritten in the entry as the text of its
// percentage, so that every volume is a percentage text.

#include "runner/multimedia/MediaListEvent_p.h"

#include <memory>
#include <optional>
#include <vector>

namespace tp {

class SoundEvent : public MediaListEvent {
public:
    // The event of a "Multimedia" node of sub-kind "Sound", or null when its list cannot be played
    // (the error is in the run log and the node is marked invalid). The record's node may be null.
    static std::unique_ptr<SoundEvent> createEvent(EventCreation& creation);
    ~SoundEvent() override;

    // The record of one presentation: one sound record per shown entry, each sound's volume set for
    // the trial. The event's duration becomes the longest of them.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Writes the entries and the control settings to the application log.
    void NSLog() const override;

    // The entry's volume in percent as stored (a plain number), and its loop flag.
    float getVolume(int entry) const { return Volume[std::size_t(entry)]; }
    bool loops(int entry) const { return Loop[std::size_t(entry)]; }

protected:
    explicit SoundEvent(EventCreation& creation);

private:
    bool openEntry(int i, Dictionary entry);
    // The duration the entry stores for its file, if it stores one that can be read.
    static std::optional<double> storedDuration(const Dictionary& entry);
    void readVolume(int i, Dictionary entry);

    std::vector<bool> Loop;
    std::vector<float> Volume;                       // percent
    std::vector<std::optional<Dictionary>> tagVolume;  // the volume's format, when it has one
};

}  // namespace tp
