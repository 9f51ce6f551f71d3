#pragma once
// Three loops for one kind of content each (random-dot sets, texture stimuli, synchronised texture
// sequences) and the run's missed-frame figures. Unlike the generic loop they count no late frames,
// send no triggers and set no error: their result holds onset, offset, response time and frames.

#include "model/parameters/PresentationRecords.h"
#include "presentation/payloads/EventPayloads.h"

#include <cstdint>
#include <vector>

namespace tp {

class FrameClock;
class FrameLoopServices;

// One synchronised texture sequence of a trial.
struct TextureSequence {
    std::uint32_t nbTextures = 0;
    std::vector<std::uint32_t> textureNames;
    std::vector<int> textureSizes;  // side of each square texture, pixels
    std::vector<float> x, y;        // position of each texture, pixels
    std::uint32_t nbFrames = 0;
    std::vector<int> frameIndex;    // texture per frame, -1 = blank frame
    float flicker = 0.0f;           // non-zero: full-wave rectified sine flicker
    std::uint32_t flickerPeriod = 0;  // frames per cycle
};

struct TextureStimulusInfo {
    TextureStimulus* stimuli = nullptr;
    std::uint32_t count = 0;
};

struct SequenceInfo {
    TextureSequence** sequences = nullptr;
    std::uint32_t count = 0;
};

TimingResult WaitRDKStimuliRT(TimingInfo timing, RDKDotSetInfo dots, FixationInfo fixation,
                              WaitGenericInputEvent input, const float* background);
TimingResult WaitTextureStimuliRT(TimingInfo timing, TextureStimulusInfo textures, FixationInfo fixation,
                                  WaitGenericInputEvent input, const float* background);
TimingResult WaitDynamicTextureRT(TimingInfo timing, SequenceInfo sequences, FixationInfo fixation,
                                  WaitGenericInputEvent input, const float* background);

// The same with the clock and services given.
TimingResult WaitRDKStimuliRT(TimingInfo timing, RDKDotSetInfo dots, FixationInfo fixation,
                              WaitGenericInputEvent input, const float* background, FrameClock& clock,
                              FrameLoopServices& services);
TimingResult WaitTextureStimuliRT(TimingInfo timing, TextureStimulusInfo textures, FixationInfo fixation,
                                  WaitGenericInputEvent input, const float* background, FrameClock& clock,
                                  FrameLoopServices& services);
TimingResult WaitDynamicTextureRT(TimingInfo timing, SequenceInfo sequences, FixationInfo fixation,
                                  WaitGenericInputEvent input, const float* background, FrameClock& clock,
                                  FrameLoopServices& services);

// The run's frame intervals: count, late count, minimum, maximum, mean and standard deviation (s).
void skippedFramesReport(int* frames, int* lateFrames, float* minimum, float* maximum, float* mean,
                         float* standardDeviation);
// Forgets the run-wide frame intervals: a run that fails before its window is open then reports
// none rather than the last run's.
void clearSkippedFramesReport();

}  // namespace tp
