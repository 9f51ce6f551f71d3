#pragma once
// The stimuli that the program computes as float images and shows as textures: gratings and noise,
// checkerboards and expression images derive from it. A kind generates its images
// (RecomputeTimeVarying); this class colours them into textures, for a whole presentation or frame
// by frame, makes the contrast-reversed textures a dynamic composition asks for, lets frames of the
// same content share one texture, books the texture memory with the stimulus window, and hands the
// presentation engine its record.
//
// What is computed when, decided once at the end of construction (Precompute):
//
//   state                 precomputedFLOAT  precomputedTEXTURE  before each presentation
//   per presentation      no                no                  images and textures made, given to
//                                                               the presentation (status 1)
//   images for the run    yes               no                  values evaluated, textures made
//                                                               from the held images (status 1)
//   textures for the run  no                yes                 values evaluated only (status 0)
//
// Stimuli that a static composition or a multi-element stimulus combines into one image keep their
// images and never store textures. Textures given to a presentation (status 1) belong to the
// records the trial keeps of it, and are deleted with the last of them; the stimulus forgets their
// names once it has handed them over, so a second alternative started into the same trial never
// takes the first one's textures away. Textures stored for the run (status 0) stay the stimulus's.
//
// Graphics-processor generation: a stimulus asked to use it reads its shader source but builds no
// program from it at run time; it logs that and is computed in software like any other.
//
// Construction of a kind, in order: this base; its own generation properties read with
// precomputedFLOAT as the fixed-value flag; LogPrecomputedStatus and CompileShader; tvt.nbframes 0
// and, with time-varying properties, initTimeVaryingParameters and the kind's own per-frame
// samples; PreAlloc; the image size; Precompute.

#include "stimuli/contrast/StimulusParameter_p.h"
#include "stimuli/runtime/StimulusEvent.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tp {

// How CreateTexture makes the stimulus's textures.
enum TextureCreation : long {
    SingleTexture = 1,    // one texture of the image for the whole presentation
    PerFrameTextures = 2, // one texture per frame, frames of the same content sharing one
};

class contrastStimulus : public StimulusEvent {
public:
    // ---- Presentation ----
    // The record of a presentation: the stimulus generated as its state says (table above), the
    // textures made (with their contrast-reversed twins when negative is set), the position
    // moved by the trial's reference point unless the stimulus stays as fixation. A static
    // stimulus carries a texture record, a time-varying one its per-frame record. An error is
    // logged and marks the node faulty; the record is made all the same.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    GenericEvent ComputeStimulus(stimulusTrial* trial, bool negative) override;
    // The kinds evaluate the stimulus for the trial and make its image(s): the float image kept in
    // `image` and answered, or the per-frame images in tvs.images and null. Null after a failure.
    // This base only logs that it was called.
    const float* RecomputeTimeVarying(stimulusTrial* trial) override;

    // ---- Textures ----
    // Makes the textures of the held image(s) in the colours (first, second: three floats each;
    // background: four). SingleTexture: textureName (and textureNameNeg with negative). PerFrameTextures:
    // tvt.textures (and negtextures), frames sharing a texture when their image is the same and
    // their colours agree within 1e-5; on a failure the textures made so far are deleted. Answers 0,
    // 0x201 (no image) or 0x202 (the texture maker failed); any other mode makes nothing.
    long CreateTexture(long mode, const float* colour1, const float* colour2, const float* background,
                       bool negative = false);
    // Books the texture memory of the current image with the window (replacing the event's earlier
    // booking): one texture, or one per distinct per-frame colour. False (0x206 logged) when the
    // run's bookings then exceed the window's texture memory; the generation goes on.
    bool isThereEnoughMemoryForTextures();
    // What can be computed once for the run, at the end of construction. A failure is logged with
    // its own message and marks the node faulty.
    void Precompute();
    // Sizes the per-frame texture and image arrays: a time-varying stimulus gets n textures,
    // negative textures and images (and n sizes when its size varies); a static one with per-frame
    // colours n textures of its one image.
    void PreAlloc(bool timeVarying, unsigned n, bool sizeVarying);

    // ---- Graphics processor ----
    // With GPU generation asked for and no program held, reads the shader source of that name and
    // logs that no program was made from it ("Failed to compile shader for: ..."); then updates the
    // uniforms, which without a program is nothing.
    void CompileShader(const QString& shaderName, const Array& parameters);
    virtual void UpdateShaderUniforms();
    // The shader parameters for a trial, for a stimulus drawn by a shader program: each varying
    // within the presentation sampled over nbFrames, each other one evaluated (and reported under
    // its name), all converted by their units. Run-time stimuli hold no program and never call it.
    void updateParamsListWithPedestalName(const QString& pedestalName, stimulusTrial* trial, unsigned nbFrames);

    // ---- What a test or a composition reads ----
    const std::vector<StimulusParameter>& getParamsList() const { return paramsList; }
    unsigned getNbParameters() const { return unsigned(paramsList.size()); }
    const Array& getGLSLParamsList() const { return glslParamsList; }
    const QString& getGLSLExpression() const { return glslExpression; }
    unsigned getTextureNameNeg() const { return textureNameNeg; }
    const TimeVaryingTexture& getTimeVaryingTexture() const { return tvt; }
    const TimeVaryingStimulus& getTimeVaryingStimulus() const { return tvs; }
    bool isTextureStored() const { return precomputedTEXTURE; }
    long getStoringMode() const { return StoringMode; }
    std::int64_t getLastMemoryUsed() const { return lastMemoryUsed; }

protected:
    explicit contrastStimulus(EventCreation& creation);

    // The stimulus window's texture memory in bytes: booked by the run so far, and available
    // (unbounded without a window); setBookedTextureMemory sets the run's booking.
    std::uint64_t bookedTextureMemory() const;
    std::uint64_t availableTextureMemory() const;
    void setBookedTextureMemory(std::uint64_t bytes);
    // Keeps 0x206 and logs that the stimulus needs more texture memory than the window has.
    void textureMemoryError(std::uint64_t requiredBytes);

    // ---- What the kinds share when they make their images ----
    // The intensities (percent) that tell the frames of one image apart, by the lighting mode: the
    // contrast or luminance, and in the light/dark modes the dark one; (0, 0) for the custom mode.
    std::array<float, 2> contrastPair() const;
    // The start of a trial's recomputation: the common values evaluated for the trial (may be
    // null); then none for a stimulus computed once for the run (its images stay, answered by
    // precomputedImage), else the trial's pedestal name and the presentation's frames.
    struct TrialStart {
        QString pedestalName;
        unsigned frames = 0;
    };
    std::optional<TrialStart> startRecomputation(stimulusTrial* trial);
    const float* precomputedImage() const { return tvs.images.empty() ? image.get() : nullptr; }
    // The numeric properties of a kind built of a table of them (NumericParameterTable_p.h): stored
    // in the order given; sampled per frame in the order given, converted (true when any was, and
    // sizeVaries set when one of them sizes the image); evaluated for the trial, each reported and
    // converted, samples that depend on the trial taken again (their value 0 here).
    template <typename Event, typename Parameter, std::size_t N>
    void storeNumericParameters(Event& event, const Dictionary& properties, const Parameter (&table)[N],
                                std::span<const std::size_t> order);
    // The start of such a kind's construction, after the common properties: its numeric properties
    // stored and the precomputed status logged. False when the common properties (a colour that
    // cannot be shown) or one of its own failed: the error is logged and kept.
    template <typename Event, typename Parameter, std::size_t N>
    bool startNumericKind(Event& event, const Dictionary& properties, const Parameter (&table)[N],
                          std::span<const std::size_t> order);
    template <typename Parameter, std::size_t N, typename Convert>
    bool sampleNumericParameters(const Parameter (&table)[N], std::span<const std::size_t> order, Convert convert,
                                 bool& sizeVaries);
    // The time-varying set-up of such a kind: with time-varying properties, the common per-frame
    // records and then its own samples in the order given; then PreAlloc. False when the common
    // records failed: the error is kept.
    template <typename Parameter, std::size_t N, typename Convert>
    bool setUpNumericTimeVarying(const Parameter (&table)[N], std::span<const std::size_t> order, Convert convert);
    template <typename Event, typename Parameter, std::size_t N, typename Convert>
    std::array<float, N> evaluateNumericParameters(Event& event, const Parameter (&table)[N], stimulusTrial* trial,
                                                   const TrialStart& start, Convert convert);
    // The image could not be had: 0x205, and the run is told.
    void imageOutOfMemory();
    // A static image in per-frame colours has one texture place per frame of the presentation:
    // the places follow a change of the presentation's frame count (a count of 0 stays 0).
    void fitTexturePlaces(unsigned frames);

    // One frame's generation values: frames whose values are all exactly equal share one image.
    using FrameKey = std::vector<float>;
    struct FrameImageSteps {
        std::function<FrameKey(unsigned frame)> key;
        // The side of a frame's image.
        std::function<int(const FrameKey& key)> side;
        // The frame's image at that side; null ends the sequence (the kind has reported why).
        std::function<FrameImage(unsigned frame, const FrameKey& key, int side)> make;
        // Logged for each earlier frame that differs from a new one in its last two values only
        // (the image size); none: not looked for.
        const char* sizeOnlyWarning = nullptr;
        // The frame and the memory are logged when the sequence passes the texture memory.
        bool logFrameMemory = false;
    };
    // Makes the presentation's per-frame images in tvs.images: the previous ones and their
    // textures released (their booking taken back), the per-frame arrays sized to frames, and each
    // frame given the image of the latest earlier frame of the same values or a new one, whose
    // texture memory (side x side x 4 bytes) is booked as it is made. A sequence that passes the
    // window's texture memory ends there with 0x206 (the frame's image discarded). The images made
    // are booked and the single image released. False when make ended the sequence.
    bool makeFrameImages(unsigned frames, const FrameImageSteps& steps);

    // Makes a parameter record of each entry of glslParamsList (its value read as a stored
    // parameter, angles brought into (-180, 180] first, then converted by its unit) and compiles the
    // shader of that name.
    void storeShaderParameters(const QString& shaderName);
    // The smallest power of two not below a size (1 for sizes up to 1), as image sides are.
    static unsigned powerOfTwoSide(double size);

    std::vector<StimulusParameter> paramsList;  // nbparameters entries
    Array glslParamsList;                       // {"varName", "valueName", "unitName"} per parameter
    QString glslExpression;                     // names the shader in the log

private:
    // The colours the textures are made in: the per-frame arrays' first frame when they exist,
    // else the event's colours.
    std::array<const float*, 2> textureColours() const;
    // One texture of an image in the colours (or their negation); 0 when the maker fails.
    unsigned makeTexture(const float* image, unsigned width, unsigned height, const float* colour1,
                         const float* colour2, const float* background, bool negative) const;
    long createSingleTexture(const float* colour1, const float* colour2, const float* background, bool negative);
    long createPerFrameTextures(const float* colour1, const float* colour2, const float* background, bool negative);
    // The textures of the held image(s), in the event's colours: per frame when the stimulus has
    // per-frame textures (perFrame set), else one. With freeImages the images are freed once
    // their textures exist.
    long storeTextures(const float* background, bool negative, bool freeImages, bool& perFrame);
    // Fills the record's payload for the trial.
    void fillPayload(GenericEvent& record, stimulusTrial* trial);
    // The textures just handed to a presentation are its own now.
    void forgetPresentationTextures();
};

}  // namespace tp
