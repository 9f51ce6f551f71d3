#pragma once
// The static composition ("Composed Stimuli" / "Static", type 0x500): several contrast stimuli shown
// as one. The children's pictures, each weighted by its contrast and its own strength and joined
// to the others by its own operation (Add, Multiply, Multiply-Blend, Multiply-Add), are combined
// into one float picture presented as one texture; when a child varies within the presentation,
// the children are combined frame by frame into one texture per frame. Only contrast stimuli
// (type 0x400) take part; the children keep computing their own pictures, the interval places,
// weights and combines them.
//
// The work picture is square with a power-of-two side: the smallest that holds the box of the
// children taking part in a frame, centred on the combining plane's origin. It starts at 0 for
// each combination, so a child combined first with an operation other than Add leaves it at 0.
// The combination neither normalises nor clips: the texture shows a value v at 0.5 (1 + c v) of
// each gun, c the gun's part of the display's achromatic direction.
//
// Textures: a presentation on its own (Run) makes the interval own its textures from then on, each
// combination deleting the previous one's; otherwise the records own them (status 1), and they go
// with the last copy of the record, also when the record sits in a dynamic composition's table.

#include "model/imaging/Image.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/TimeVaryingTexture.h"
#include "runner/events/ContrastStimulus.h"
#include "runner/intervals/IntervalEvent.h"

#include <QPointer>

#include <vector>

class QOpenGLContext;

namespace tp {

class StaticInterval final : public IntervalEvent {
public:
    // Accepts the contrast-stimulus children (the others are skipped with a run warning; none left
    // is the error "no valid stimulus!" and no interval); without "Duration" the interval lasts
    // as long as its longest child.
    explicit StaticInterval(EventCreation& creation);
    // Releases the last combination.
    ~StaticInterval() override;

    static std::unique_ptr<StaticInterval> createEvent(EventCreation& creation);

    // The settings, one application-log line per child.
    void NSLog() const override;

    float getDynDuration() const override { return DynDuration; }
    void setDynDuration(float seconds) { DynDuration = seconds; }
    StaticInterval* staticComposition() override { return this; }

    // The record of one presentation (type 0x400): one texture (timing Fixed, a TextureStimulus)
    // when no child varies within the presentation, else one texture per frame (timing
    // TimeVarying, a TimeVaryingTexture); with negative, contrast-reversed textures as well.
    GenericEvent ComputeStimulus(stimulusTrial* trial, bool withNegative);
    GenericEvent ComputeStimulus(stimulusTrial* trial) override { return ComputeStimulus(trial, false); }
    std::optional<Dictionary> Start(stimulusTrial* trial, bool withNegative)
    {
        return startRecord(trial, withNegative);
    }
    std::optional<Dictionary> Start(stimulusTrial* trial) override { return Start(trial, false); }

    // Releases what the last combination made: its per-frame arrays, and its textures when the
    // interval owns them.
    void CleanUpData();

    // What the tests and the dynamic composition look at.
    unsigned getNbAcceptedEvents() const { return unsigned(setEventList.size()); }
    const Image& getImage() const { return image; }
    long getTextureStatus() const { return texturestatus; }

protected:
    GenericEvent computeRecord(stimulusTrial* trial, bool negative) override
    {
        return ComputeStimulus(trial, negative);
    }
    // A presentation on its own: the interval owns the textures it makes from now on.
    void prepareRunAlone() override { texturestatus = 1; }

private:
    struct Child {
        RunEvent* event;
        ContrastStimulus* stimulus;
    };

    // Every child asked to recompute its per-trial and per-frame values: the largest frame count
    // (0 when none varies within the presentation) and the longest duration.
    void recomputeChildren(stimulusTrial* trial, unsigned& frames, float& duration);
    // The frames a child takes part in: its own frame count, else its duration in frames.
    unsigned framesOf(const Child& child) const;
    // The children taking part in frame f (timeVarying) or in the single combination.
    void childrenAt(unsigned frame, bool timeVarying);
    // The work picture of the children taking part: reset to the square of their box, each child
    // combined in order.
    void combineFrame();
    // The work picture made into textureStim's textures at the trial's reference point.
    void makeTexture(QPointF referencePoint, bool negative);
    TextureStimulus singleTexture(QPointF referencePoint, bool negative, float duration);
    TimeVaryingTexture texturePerFrame(QPointF referencePoint, bool negative, float duration);

    std::vector<Child> setEventList;
    float DynDuration = 0.0f;
    Image image;
    TimeVaryingTexture timevaryingTexture;
    TextureStimulus textureStim;
    long texturestatus = 0;
    std::vector<StimulusImageInfo> takingPart;  // the image records of the frame being combined
    bool ownsLastCombination = false;           // its textures were made while texturestatus was 1
    QPointer<QOpenGLContext> textureContext;    // where the interval's own textures were made
};

}  // namespace tp
