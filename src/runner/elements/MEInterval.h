#pragma once
// The base of the multi-element intervals (random-dot kinematograms 0x900, multi-element fields
// 0x901, sampled-shape sets 0x902): a composed interval whose children make element sets, one set
// per child the interval's element list names. Every per-set parameter is a TaggedValue: a constant,
// read without parsing, or the index of its text among the interval's parameter texts. Each text is
// parsed once, with every element variable set to 0 ahead of it ("x=0;y=0;r=0;theta=0;k=0;i=0;"), and
// its format is kept: it is evaluated again for each trial, or sampled frame by frame before the
// frame loop. The whole interval is presented as one record whose payload carries every set; each
// subclass computes that record.

#include "runner/elements/ElementTextures_p.h"
#include "runner/intervals/IntervalEvent.h"
#include "runner/intervals/TaggedValue_p.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace tp {

// Every element variable at 0, written ahead of each parameter text: a per-element expression then
// has a value, and any text is an expression whose value is its last statement's.
inline const QString kElementVariablesAtZero = QStringLiteral("x=0;y=0;r=0;theta=0;k=0;i=0;");

class MEInterval : public IntervalEvent {
public:
    // Stores the parameter text s as the tagged value: one plain number as a constant of the type
    // (TaggedValueTag; false), else the index of s among the texts, its default replaced by its
    // value when that is known when the run is set up. True when the parameter varies within a
    // presentation. A text that has no format is the run error "unsupported tag" and leaves the
    // tagged value as it was.
    bool storeValue(TaggedValue* tagged, const QString& fromString, int ofType, float withDefault);
    // The tagged value for the trial: a text evaluated (with the trial's level), a constant as stored.
    // A tag of no kind is the run error "not a valid Parameter type!" and 0.
    float getValue(const TaggedValue* tagged, const stimulusTrial* withTrial);
    // The per-frame values of a text over nbframes frames into toTimeVaryingArray; the value of the
    // first frame. Constants have no such values: the run error "not a valid Parameter type!", 0,
    // and the array untouched.
    float getValue(const TaggedValue* tagged, const stimulusTrial* withTrial, std::vector<float>& toTimeVaryingArray);

    // One record per presentation, whatever the number of sets.
    int getNbEvents(stimulusTrial* trial) override;
    float getDynDuration() const override { return DynDuration; }
    void setDynDuration(float seconds) { DynDuration = seconds; }
    const QStringList& getVariablesList() const { return variablesList; }
    unsigned getNbSets() const { return nbsets; }
    // The kept format of text index tag (the text with every element variable at 0 ahead of it),
    // or none.
    const std::optional<Dictionary>& formatAt(int tag) const;

    // Overridden by every kind; the base only says so.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;

protected:
    // The composed-interval base with the kind's type code; the kind fills the fields below.
    MEInterval(long eventType, EventCreation& creation);

    // The element textures of a contrast child for the trial by the rules of the kind ("RDK", "MEF"
    // or "SSS"), over the interval's clear colour (or the run's background); the textures made are
    // added to made. A child with neither an image nor frames is the fatal error 0x201.
    ElementTextureCount makeContrastElement(ContrastStimulus& child, stimulusTrial* trial, const char* kind,
                                            ElementDefinition& element, std::vector<unsigned>& made);

    // The per-frame samples over nbframes frames of a key registered as varying within a
    // presentation, drawn with the trial (none while the run is set up); false when the key is not
    // registered (the samples are left as they are).
    bool sampleFrames(const QString& key, std::vector<float>& samples, const stimulusTrial* trial);
    // True when the key varies within a presentation: it has samples, or is sampled again for
    // each trial (a trial of no frames leaves it none, and the next trial must sample it again).
    bool variesInTime(const QString& key, const std::vector<float>& samples) const
    {
        return !samples.empty() || timevaryingparameters.contains(key);
    }
    // getValue for the trial, the value also written to the report entry under key.
    float reportedValue(const TaggedValue& tagged, const stimulusTrial* trial, const char* key);
    // The value of a kept format for the trial (value itself without one), also written to the
    // report entry under key.
    float reportedValue(const std::optional<Dictionary>& format, float value, const stimulusTrial* trial,
                        const QString& key);
    // The texture environment, blending and clear colour of the control settings, as every payload
    // of element sets carries them.
    template <typename Payload>
    void copyBlending(Payload& payload) const
    {
        payload.texEnv = controlsettings.TextMode;
        payload.srcMode = controlsettings.SrcMode;
        payload.dstMode = controlsettings.DstMode;
        payload.clearColor = controlsettings.ClearColor;
    }

    // On its own the trial's list holds one record per set.
    unsigned recordsOnItsOwn(stimulusTrial*) override { return nbevents; }

    unsigned nbsets = 0;
    unsigned nbevents = 0;
    std::vector<RunEvent*> setEventList;
    float DynDuration = 0.0f;
    // Frames of one presentation when a parameter varies within it or the duration depends on the
    // trial, else 0: the length of every per-frame array.
    unsigned nbframes = 0;
    std::vector<float> orientationArray;  // degrees per frame
    std::vector<float> scalingArray;      // scale factor per frame

private:
    QStringList variablesList;
    std::vector<std::optional<Dictionary>> variableFormats;  // parallel to variablesList
};

}  // namespace tp
