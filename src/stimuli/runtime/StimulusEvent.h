#pragma once
// The run-time base of the visual stimuli that the program computes itself: the contrast stimuli
// (gratings, checkerboards, expression images) and the regular shapes. It reads what they all
// share: the position (Cartesian, polar or mouse-driven, with stereo placement), the lighting mode
// with its contrast or luminance, one or two colours in a colour space converted to display RGB,
// and the operation that composes the stimulus with others into one image. It holds the run-time
// state of every stimulus: the float image and texture names, the per-frame records, the
// precomputation flags and timings.
//
// Values that vary within a presentation are sampled once per frame into the arrays of the
// per-frame records (initTimeVaryingParameters when the event is built, UpdateParameters before each
// presentation); an empty array gives way to the fixed value on every frame.
//
// A stimulus is presented inside a procedure or a composition, which starts it into its trial
// (Start) and runs the frame loop over the trial's records, or on its own (Run). The concrete
// kinds build the drawable record's payload (ComputeStimulus) and their images.
//
// Construction of a concrete kind, in order: this base; its own generation properties, read with
// precomputedFLOAT as the fixed-value flag; for the contrast kinds LogPrecomputedStatus and the
// shader step; tvt.nbframes 0 and, when timevaryingparameters is not empty,
// initTimeVaryingParameters; for the contrast kinds their pre-allocation; their precomputation.

#include "model/values/PropertyList.h"
#include "presentation/payloads/TimeVaryingTexture.h"
#include "runner/events/ContrastStimulus.h"
#include "runner/events/GenericStimulus.h"
#include "runner/events/StereoPositionReading.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tp {

class Shader;
class stimulusTrial;

// Composing operations (the "Operation" property).
namespace ComposingOperation {
constexpr long None = 0;
constexpr long Add = 1;
constexpr long Multiply = 2;
constexpr long MultiplyBlend = 3;
constexpr long MultiplyAdd = 4;
}  // namespace ComposingOperation

// One colour of a stimulus as read: its colour space and three values (each a stored parameter,
// kept with its format when not a plain number), and the colour in display RGB.
struct StimulusColour {
    long ColorSpace = 0;  // colour-space code, 0 for an unknown name
    std::array<float, 3> CS_Val{0.0f, 0.0f, 0.0f};
    std::array<std::optional<Dictionary>, 3> tagCS_Val;
    std::array<float, 3> CCSrgb{0.0f, 0.0f, 0.0f};

    bool hasPerTrialValue() const { return tagCS_Val[0] || tagCS_Val[1] || tagCS_Val[2]; }
};

class StimulusEvent : public GenericStimulus, public ContrastStimulus {
public:
    ~StimulusEvent() override;

    ContrastStimulus* contrastStimulus() override { return this; }

    // ---- Presentation ----
    // The base has no payload of its own: it logs that it was asked and returns an empty record.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Kinds without contrast-reversed textures answer the plain record.
    GenericEvent ComputeStimulus(stimulusTrial* trial, bool negative) override;
    // Computes the record, places it at the trial's running onset (frames from there to the end of
    // the duration) and appends it to the trial, moving the onset on. Answers the presentation's
    // report entry with "StartTime" (seconds since the run's start) and "Prefly" (seconds spent).
    std::optional<Dictionary> Start(stimulusTrial* trial) override;
    // Presents the stimulus on its own with the trial: the trial's list emptied, the stimulus
    // started at 0, the screen cleared to the control settings' clear colour (else the run's
    // background), the frame loop run, its error or missed frames reported, the entry closed.
    void Run(stimulusTrial* trial) override;
    // A stimulus adds one record to a trial.
    int getNbEvents(stimulusTrial* trial) override;

    // ---- Per-frame values ----
    // Builds the per-frame arrays of the registered time-varying properties over the event's
    // duration (no trial): positions and disparity in pixels, intensities, colours in display RGB,
    // orientation, scaling and opacity. A property whose time course is final once sampled (fixed
    // duration, no other variable) leaves timevaryingparameters. Returns the error code (0 on
    // success): a colour that cannot be converted stops the sampling at that frame.
    long initTimeVaryingParameters();
    // Evaluates for one presentation every value that depends on the trial (trial may be null),
    // writing each evaluated value into the report entry; arrays still registered are sampled
    // again (resized to the presentation's frame count). True when an array was sampled. The
    // caller writes tvt.nbframes.
    bool UpdateParameters(stimulusTrial* trial);
    StimulusImageInfo getImageInfoAtFrame(unsigned frame) const override;
    unsigned getNbFrames() const override { return tvt.nbframes; }
    TimeVaryingTexture getTVT() const override { return tvt; }
    TimeVaryingStimulus getTVS() const override { return tvs; }

    // ---- Getters ----
    unsigned getTextureName() const { return textureName; }
    const float* getImageRef() const { return image.get(); }
    unsigned getTextureWidth() const override { return wpix; }
    unsigned getTextureHeight() const override { return hpix; }
    float getOpStrength() const override { return OpStrength; }
    long getOperation() const override { return Operation; }
    long getLightingMode() const override { return LightingMode; }
    const float* getCCSrgb() const override { return colour1.CCSrgb.data(); }
    const float* getCCSrgb2() const override { return colour2.CCSrgb.data(); }
    float getTextureContrast() const override { return Contrast; }
    // The float images can be computed once for the whole run.
    bool isPrecomputed() const { return precomputedFLOAT; }
    void setStoringModeTo(long mode) { StoringMode = mode; }
    bool isShaderEnabled() const { return shaderEnabled; }
    const StimulusPosition& getPosition() const { return position; }
    const StimulusColour& getColour(int which) const { return which == 2 ? colour2 : colour1; }
    float getLuminance() const { return Luminance; }
    float getLuminance2() const { return Luminance2; }
    float getContrast2() const { return Contrast2; }

    // ---- Logs ----
    // The settings of the event, one application-log line each.
    void NSLog() const override;
    // The precomputation line.
    void LogPrecomputedStatus() const;

protected:
    // Reads the common properties in this order: the single-stimulus settings, the GPU decision,
    // the position, the lighting mode with its intensities and colours, "OpStrength" and
    // "Operation". A colour that cannot be converted is a run error that ends the reading there
    // (the event keeps the error code). type: 0x400 for the contrast kinds, 0x401 for shapes.
    StimulusEvent(long type, EventCreation& creation);

    // The frame every kind's ComputeStimulus fills around its payload: beginRecord logs the
    // computation, opens the report entry and starts the record (type, timing and payload cleared,
    // the stereo mode); finishRecord fills type, duration, the status given and the settings of
    // every record.
    GenericEvent beginRecord();
    void finishRecord(GenericEvent& record, stimulusTrial* trial, std::int32_t status);

    // The frames of a presentation: its duration in frames, rounded.
    unsigned framesOfDuration() const;

    // What each kind's createEvent answers: the event built from its creation record, or none when
    // its base could not be set up. A failure later in the set-up stays in the event's fatal error
    // code (logged already).
    template <typename Event>
    static std::unique_ptr<Event> createInitialised(EventCreation& creation)
    {
        std::unique_ptr<Event> event(new Event(creation));
        if (!event->initialised())
            return nullptr;
        return event;
    }
    // The record carries the event's per-frame record, as it stands, as its payload (timing
    // TimeVarying): a copy the record owns, so the event may change its own for the next
    // presentation while this one is still to be drawn. offset (pixels) is added to the copy's
    // per-frame positions: the event's samples stay free of any presentation's reference point.
    void carryTimeVaryingRecord(GenericEvent& record, std::array<float, 2> offset = {0.0f, 0.0f});
    // The trial's reference point in pixels, where the presentation is placed from; none without a
    // trial or for a stimulus kept as fixation, which stays where it is.
    std::array<float, 2> referenceOffset(const stimulusTrial* trial) const;
    // The colour the screen is cleared to before the presentation, when the event clears it.
    std::optional<GLColor> clearColour() const;
    // The values of the per-frame record that do not vary by frame, as every kind fills them: the
    // position placed by offset (pixels), the disparity, the blending, alpha, texture orientation,
    // scaling and clear colour.
    void fillFixedFrameValues(std::array<float, 2> offset);
    // A log line of a colour: format takes its colour-space name (%s) and its three values.
    static QString colourLine(const char* format, const StimulusColour& colour);
    // Writes an evaluated value into the report entry of the presentation, when one is open.
    void report(const char* key, double value);
    void report(const QString& key, double value);

    // The colour a presentation of the event clears to: the control settings' clear colour when
    // they clear the screen, else the run's background.
    GLColor backgroundColour() const;

    // How the event's parent uses it: stimuli combined into one image by a static composition or
    // a multi-element stimulus, and stimuli of a dynamic composition (which may reverse them).
    bool isCombinedByParent() const;
    bool isInDynamicComposition() const;

    // Samples a registered time-varying property over n frames (per-frame values scaled by
    // factor), with the trial; false when the key is not registered.
    bool sampleKey(std::vector<float>& samples, const QString& key, unsigned n, const stimulusTrial* trial,
                   float factor = 1.0f);
    // The removal rule: a property whose samples are final leaves timevaryingparameters.
    void removeIfFinal(const QString& key);

    StimulusPosition position;
    std::optional<Dictionary> tagOpStrength;
    std::optional<Dictionary> tagContrast, tagLuminance;
    std::optional<Dictionary> tagLuminance2, tagContrast2;
    long LightingMode = 0;  // 1 contrast, 2 luminance, 3 light/dark luminance, 4 light/dark contrast, 5 custom
    float Luminance = 0.0f, Luminance2 = 0.0f;  // percent
    float Contrast = 0.0f, Contrast2 = 0.0f;    // percent
    StimulusColour colour1;                     // the (light) colour
    StimulusColour colour2;                     // the dark colour of modes 3 and 4
    float OpStrength = 0.0f;
    long Operation = ComposingOperation::None;
    long RenderMode = 1;
    unsigned wpix = 0, hpix = 0;
    FrameImage image;  // the float image of the current trial
    unsigned textureName = 0, textureNameNeg = 0;
    float PositionDISPARITY_PIX = 0.0f;  // disparity of the current trial, pixels
    TimeVaryingTexture tvt;
    TimeVaryingStimulus& tvs;  // the generation values, held in tvt
    std::unique_ptr<Shader> shader;  // none at run time: stimuli are generated in software
    bool shaderEnabled = false;
    long DisplayMode = 2;
    long ComputationMode = 1;
    long StoringMode = 1;  // 2 once the stimulus is stored as textures
    double precomptime = 0.0;  // seconds; 0 until a precomputation has run
    double storetime = 0.0;
    bool precomputedFLOAT = true;
    bool precomputedTEXTURE = true;
    std::int64_t lastMemoryUsed = 0;  // bytes of texture memory last booked with the window

private:
    struct Presentation;

    bool readGPUDecision(const Dictionary& properties) const;
    // False when a colour could not be converted (the event then stops reading).
    bool readLighting(const Dictionary& properties);
    bool readColour(const Value& dictionary, const QString& dictionaryKey, int which, float intensity);
    void readOperation(const Dictionary& properties);
    // The intensity (fraction) that converts the first or the second colour.
    float fixedIntensity(int which) const;
    // Logs a colour that could not be converted and keeps its code; returns the code.
    long colourError(long code);

    // The parent's kind and design name (empty without a parent).
    std::pair<QString, QString> parentDesign() const;
    // Converts the colour frame by frame into rgb (3 per frame), its values the samples where given,
    // its intensity the cnt entry / 100 where given; stops at the first failing frame (logged).
    long fillColourFrames(std::vector<float>& rgb, long space, const std::array<std::vector<float>, 3>& samples,
                          const std::array<float, 3>& fixed, const std::vector<float>& cnt, float intensity,
                          unsigned n);
    // Steps of initTimeVaryingParameters: the positions sampled, then converted to pixels; the
    // disparity; the intensities with the colours; the texture transform and alpha.
    void samplePositionFrames(unsigned n);
    void convertPositionFrames(const Presentation& p);
    void initDisparityFrames(const Presentation& p);
    long initIntensityFrames(unsigned n);
    void initTextureFrames(unsigned n);
    // initTimeVaryingParameters' step for one colour (1 the first, 2 the dark one).
    long initColourFrames(int which, unsigned n);
    // Steps of UpdateParameters.
    bool updateTextureValues(const Presentation& p);
    bool updateIntensity(const Presentation& p, int which, float& intensity);
    bool updateColour(const Presentation& p, int which, float intensity);
    bool updateCartesianPosition(const Presentation& p);
    bool updatePolarPosition(const Presentation& p);
    bool updateDisparity(const Presentation& p);
};

// Frees the per-frame images of a generation record: each image once, however many frames hold
// it, the count entries set to none (the array keeps its size). Nothing for a null record, a count
// of 0 or no images.
void FreeTimeVaryingStimuli(unsigned count, TimeVaryingStimulus* record);
// Deletes count texture names of the per-frame texture arrays (a name listed several times is
// deleted once) and leaves 0 in their place, so no deleted name is drawn or deleted again; the
// arrays keep their size. 1 when either array exists, else 0 (also for a null record or a count of
// 0). Needs the stimulus window's context current.
int FreeTimeVaryingTextures(unsigned count, TimeVaryingTexture* record);

}  // namespace tp
