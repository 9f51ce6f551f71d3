#pragma once
// The run-time event of a pseudo-isochromatic plate: a field of disks in which those of a hidden
// figure (a digit, a number, a form, an optotype, custom symbols or an image) are coloured apart
// from the ground. Before every presentation it makes a new random plate, records the figure it
// drew as the run's selection ([SELECTION], and "Selection" in the report) so that a procedure can
// score the answer, and hands the disks to the presentation engine.
//
// It reads its position, lighting mode, colours and composing operation, and evaluates them per
// presentation, as every visual stimulus does; a plate has no image and no texture, and is never
// generated on the graphics processor.

#include "stimuli/plates/DiskSampling.h"
#include "stimuli/runtime/StimulusEvent.h"

#include <memory>

namespace tp {

class IshiharaEvent final : public StimulusEvent {
public:
    // The event of a "Visual Stimulus" or "Misc Stimulus" node of sub-kind "Ishihara"; none when its
    // common properties could not be read. An event whose image figure cannot be loaded has logged
    // it and keeps the error code 0x302.
    static std::unique_ptr<IshiharaEvent> createEvent(EventCreation& creation);

    // A new plate for the presentation (type 10, status 0xFF), the figure drawn recorded as the
    // selection. A plate whose colour or position varies within the presentation is handed over
    // with its per-frame record, which the presentation engine does not draw: the run is warned
    // once.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Evaluates the plate's values for the trial (trial may be null): those of every stimulus, its
    // sizes and its variations. A plate has no image: always null.
    const float* RecomputeTimeVarying(stimulusTrial* trial) override;
    // Evaluates the plate's values once when it is built.
    void Precompute();

    void NSLog() const override;

    int getTargetKind() const { return TargetKind; }
    int getBackgroundKind() const { return BackgroundKind; }
    float getGroundSizePixels() const { return GroundSize_PIX; }
    float getTargetSizePixels() const { return TargetSize_PIX; }
    float getGroundVar() const { return GroundVar; }
    float getTargetVar() const { return TargetVar; }

private:
    explicit IshiharaEvent(EventCreation& creation);

    // False, after the 0x302 error, when the image of an image figure cannot be loaded.
    bool readFigure(const Dictionary& properties);
    // The sizes (in pixels) and variations of the presentation, each reported.
    void evaluatePlateValues(stimulusTrial* trial);
    // The trial's reference point in pixels, unless the plate stays as the fixation.
    QPointF referenceOffset(const stimulusTrial* trial) const;
    // The plate's own drawing record, with the disks made for the presentation.
    std::shared_ptr<EventPayload> platePayload(stimulusTrial* trial, std::vector<Disk> disks) const;
    // The per-frame record, completed for the presentation.
    std::shared_ptr<EventPayload> timeVaryingPayload(stimulusTrial* trial);

    std::optional<Dictionary> tagGroundSize_DEG, tagTargetSize_DEG;
    std::optional<Dictionary> tagGroundVar, tagTargetVar;
    QString FontName;
    PlateSymbols CustomSymbols;
    float GroundSize_DEG = 0.0f;  // diameter of the plate
    float TargetSize_DEG = 0.0f;  // size of the figure
    float GroundVar = 0.0f;       // percent
    float TargetVar = 0.0f;       // percent
    int TargetKind = 0;
    int BackgroundKind = 0;
    float GroundSize_PIX = 0.0f;  // of the presentation
    float TargetSize_PIX = 0.0f;
    bool warnedNotDrawn = false;
};

}  // namespace tp
