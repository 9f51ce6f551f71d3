#pragma once
// The checkerboard stimulus: a Cartesian board of rows and columns, or a polar board of rings and
// wedges (a dartboard), each axis a square wave or a sinusoid with its own phase and a phase shift
// that is continuous or a jump of whole checks. It turns its properties into the checkerboard
// generator's arguments and makes the float images; the contrast-stimulus base colours them into
// textures and presents them.
//
// Ten numeric properties, each any parameter form: "NbRowRings" and "NbColumnWedges" (counts,
// truncated for the generator), "RingRowSize", "RingRowPos" and, on a Cartesian board,
// "ColumnWedgeSize" (degrees of visual angle; a polar wedge is degrees of rotation), "ColumnWedgePos",
// "RXPhase" and "ThetaYPhase" (degrees), "RXShift" and "ThetaYShift" (a continuous shift in degrees
// of phase per degree of visual angle, a discrete one a jump in degrees). Values that vary within a
// presentation are sampled per frame, and frames whose values are all equal share one image. The
// images are square, their side the smallest power of two that holds the board. A type that is
// neither Cartesian nor polar is drawn as polar.

#include "stimuli/contrast/contrastStimulus_p.h"
#include "stimuli/generators/ElementBuffer.h"

#include <array>
#include <memory>
#include <optional>

namespace tp {

// Property codes of a checkerboard (0 for a missing or unknown name).
namespace CheckerCode {
enum Type : int { Cartesian = 1, Polar = 2 };
enum Modulation : int { SquareWave = 1, Sinusoidal = 2 };
// First letter: the x / radial shift, second: the y / angular shift; C continuous, D discrete.
enum ShiftMode : int { CC = 1, CD = 2, DC = 3, DD = 4 };
}  // namespace CheckerCode

class checkerStimulus final : public contrastStimulus {
public:
    // The event of a "Visual Stimulus" node, or none when the properties could not make one. A
    // failure while it was set up stays in its fatal error code (logged already).
    static std::unique_ptr<checkerStimulus> createEvent(EventCreation& creation);

    explicit checkerStimulus(EventCreation& creation);

    // Evaluates the board for the trial (may be null) and makes its image: the one image of a
    // static board, answered; or one image per frame (frames of equal values sharing one) and
    // null, their texture memory checked against the window's. A board computed once for the run
    // only has its values evaluated again.
    const float* RecomputeTimeVarying(stimulusTrial* trial) override;

    // The shader parameters for a trial, for a board drawn by a shader program (see the grating's).
    // Run-time boards hold no program and never call it.
    void updateParamsListWithPedestalName(const QString& pedestalName, stimulusTrial* trial, unsigned nbFrames);

    // The image side for a board of rows (rings) and columns (wedges) of the sizes (pixels; a polar
    // wedge in degrees) whose first ring starts at rowPosition (pixels): the size the board needs
    // (Cartesian: its larger extent; polar: twice its outer radius), and that size rounded up to a
    // power of two (1 for a size of 0 or 1). The counts are taken as given, fractions included.
    unsigned TrueStimulusSizeWithNbRowRings(float rows, float rowSize, float columns, float columnSize,
                                            float rowPosition) const;
    unsigned NewStimulusSizeWithNbRowRings(float rows, float rowSize, float columns, float columnSize,
                                           float rowPosition) const;

    void NSLog() const override;

    // ---- What a test reads ----
    struct Codes {
        int CheckerType = 0;
        int RXAxisModulation = 0;
        int ThetaYAxisModulation = 0;
        int ShiftMode = 0;
    };
    const Codes& getCodes() const { return codes; }
    bool isRXShiftDiscrete() const { return discRXShift != 0; }
    bool isThetaYShiftDiscrete() const { return discThetaYShift != 0; }
    float getRingRowSize_PIX() const { return RingRowSize_PIX; }
    float getColumnWedgeSize_PIX() const { return ColumnWedgeSize_PIX; }
    float getRingRowPos_PIX() const { return RingRowPos_PIX; }

    // Indices of the ten numeric parameters, in the order a trial evaluates them, which is also the
    // order of a frame's values.
    struct Param {
        enum : std::size_t {
            RXPhase,
            ThetaYPhase,
            NbRowRings,
            NbColumnWedges,
            ColumnWedgePos,
            RingRowPos,
            RingRowSize,
            ColumnWedgeSize,
            RXShift,
            ThetaYShift,
        };
    };
    static constexpr std::size_t kParameters = 10;
    using Values = std::array<float, kParameters>;

    // The arguments the checkerboard generator takes for the values (the generator's units) at a
    // side: the counts truncated toward zero.
    ElementBuffer generate(const Values& values, int side) const;

private:
    // A frame's values and its contrast pair: frames with all twelve equal share one image.
    using FrameValues = std::array<float, kParameters + 2>;
    struct NumericParameter {
        const char* key;        // property and time-varying key
        const char* reportKey;  // of the trial's value in the report entry (the same)
        float checkerStimulus::*value;
        std::optional<Dictionary> checkerStimulus::*tag;
        std::vector<float> TimeVaryingStimulus::*samples;
        bool sizing;  // its per-frame values change the image size
    };
    static const NumericParameter (&numericParameters())[kParameters];

    void readNames(const Dictionary& properties);
    void readShaderParameters(const Dictionary& properties);
    // A value in the user's unit as the generator takes it: the row size and position in pixels,
    // the column size in pixels on a Cartesian board, a continuous shift per pixel (the polar
    // radial shift stays per radian of angle), the others unchanged.
    float generatorValue(std::size_t parameter, float value) const;
    unsigned sideOf(const Values& values) const;
    const float* makeStaticImage(const Values& values, unsigned frames);
    void makeBoardFrames(const Values& values, unsigned frames, std::array<float, 2> contrasts);

    std::optional<Dictionary> tagNbRowRings, tagNbColumnWedges, tagRingRowSize_DEG, tagColumnWedgeSize_DEG,
        tagRXPhase, tagThetaYPhase, tagRXShift, tagThetaYShift, tagRingRowPos_DEG, tagColumnWedgePos_DEG;
    float NbRowRings = 0.0f;
    float NbColumnWedges = 0.0f;
    float RingRowSize_DEG = 0.0f;
    float ColumnWedgeSize_DEG = 0.0f;  // Cartesian: visual angle; polar: degrees of rotation
    float RXPhase = 0.0f;             // degrees
    float ThetaYPhase = 0.0f;
    float RXShift = 0.0f;
    float ThetaYShift = 0.0f;
    float RingRowPos_DEG = 0.0f;
    float ColumnWedgePos_DEG = 0.0f;
    Codes codes;
    float RingRowSize_PIX = 0.0f;
    float ColumnWedgeSize_PIX = 0.0f;  // Cartesian only, else 0
    float RingRowPos_PIX = 0.0f;
    int discRXShift = 0;
    int discThetaYShift = 0;
};

}  // namespace tp
