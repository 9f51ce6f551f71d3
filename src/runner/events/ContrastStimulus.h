#pragma once
// How composed intervals and element sets reach the visual stimuli that the stimulus generation
// computes (contrast stimuli and shapes): the drawable record of a presentation, the per-frame
// images and values of a time-varying stimulus, and the colour, size and composing settings the
// combinations need. The runner never includes the stimuli; the stimuli's run-time base implements
// this interface and declares it through RunEvent::contrastStimulus(), which answers null for every
// other event.

#include "model/parameters/PresentationRecords.h"
#include "presentation/payloads/TimeVaryingTexture.h"

namespace tp {

class stimulusTrial;

// What a stimulus shows on one frame of a presentation.
struct StimulusImageInfo {
    float x = 0.0f;  // position, pixels
    float y = 0.0f;
    float disparity = 0.0f;       // pixels
    float contrast = 0.0f;        // fraction (the contrast in percent / 100)
    const float* rgb = nullptr;   // three floats: the frame's colour in display RGB
    long operation = 0;           // composing operation: 0 none, 1 Add, 2 Multiply, 3 Multiply-Blend, 4 Multiply-Add
    float opStrength = 0.0f;
    const float* image = nullptr;  // the frame's float image (belongs to the stimulus)
    int width = 0;                 // image size, pixels
    int height = 0;
};

class ContrastStimulus {
public:
    virtual ~ContrastStimulus() = default;

    // The record of a presentation for the trial; with negative set, the contrast-reversed
    // textures are made as well (a dynamic composition's contrast reversal).
    virtual GenericEvent ComputeStimulus(stimulusTrial* trial, bool negative) = 0;
    // Evaluates the stimulus's per-trial and time-varying values for the trial and rebuilds its
    // per-frame images: the float image, or null when it has only per-frame images (or none).
    virtual const float* RecomputeTimeVarying(stimulusTrial* trial) = 0;
    // Frame f of the presentation; the caller keeps f below getNbFrames() for a time-varying
    // stimulus, and a static one answers the same record for every f.
    virtual StimulusImageInfo getImageInfoAtFrame(unsigned frame) const = 0;
    // Frames of the time-varying sequence; 0 for a stimulus that does not vary within a
    // presentation.
    virtual unsigned getNbFrames() const = 0;
    // Copies of the per-frame records (their images belong to the stimulus).
    virtual TimeVaryingTexture getTVT() const = 0;
    virtual TimeVaryingStimulus getTVS() const = 0;

    virtual long getOperation() const = 0;
    virtual float getOpStrength() const = 0;
    virtual unsigned getTextureWidth() const = 0;
    virtual unsigned getTextureHeight() const = 0;
    // The first and second (dark) colour in display RGB, three floats each.
    virtual const float* getCCSrgb() const = 0;
    virtual const float* getCCSrgb2() const = 0;
    // 1 contrast, 2 luminance, 3 light/dark luminance, 4 light/dark contrast, 5 custom.
    virtual long getLightingMode() const = 0;
    // Contrast, percent.
    virtual float getTextureContrast() const = 0;
};

}  // namespace tp
