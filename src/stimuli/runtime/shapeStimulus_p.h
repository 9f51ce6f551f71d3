#pragma once
// The shape stimulus: a regular polygon of a number of sides, sized by its circumradius or its side
// length, stretched by an aspect ratio and oriented, drawn filled, as lines, as stippled lines or as
// points in the stimulus's colour. It makes no image: it describes the polygon to the presentation
// engine, in one fixed record, or in its per-frame record when its radius, aspect ratio, orientation
// or a common value varies within a presentation. A polygon of fewer than three sides draws nothing.
//
// Six numeric properties, each any parameter form: "NbSides" (truncated toward zero), "Radius" or
// "SideSize" by "RadiusSizeMode" (degrees), "Orientation" (degrees), "AspectRatio" and
// "ShapeModeSize" (line width or point size, pixels). A shape whose six values are the same on every
// trial is evaluated once, when the run is set up.

#include "stimuli/runtime/StimulusEvent.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tp {

// Property codes of a shape (see ShapeMode in DrawingPrimitives.h for the drawing modes).
namespace ShapeCode {
enum SizeMode : int { RadiusSize = 1, SideSize = 2 };
enum Type : int { RegularPolygon = 1 };
}  // namespace ShapeCode

class shapeStimulus final : public StimulusEvent {
public:
    // The event of a "Visual Stimulus" node, or none when the properties could not make one. A
    // failure while it was set up stays in its fatal error code (logged already).
    static std::unique_ptr<shapeStimulus> createEvent(EventCreation& creation);

    explicit shapeStimulus(EventCreation& creation);

    // The record of a presentation: the shape evaluated for the trial unless it was evaluated once
    // for the run, placed at its position plus the trial's reference point (unless it stays as
    // fixation); a fixed ShapeStimulusInfo, or the per-frame record when values vary by frame.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Evaluates the shape's values for the trial (may be null), the report entry receiving the size
    // ("Radius" or "Side Size"), "AspectRatio" and "Orientation"; per-frame samples that depend on
    // the trial are taken again. Answers null: a shape has no image.
    const float* RecomputeTimeVarying(stimulusTrial* trial) override;
    // Evaluates the shape once for the run when none of its values depends on the trial.
    void Precompute();

    void NSLog() const override;

    // ---- What a test reads ----
    long getComputationMode() const { return ComputationMode; }
    float getNbSides() const { return NbSides; }
    float getRadius_PIX() const { return Radius_PIX; }
    int getShapeMode() const { return ShapeMode; }
    int getShapeSizeMode() const { return ShapeSizeMode; }
    std::uint8_t getStippledScale() const { return StippledScale; }
    std::uint16_t getStippledPattern() const { return StippledPattern; }
    const TimeVaryingTexture& getTimeVaryingTexture() const { return tvt; }

private:
    // Bit of ComputationMode: the shape is evaluated once at set-up.
    static constexpr long kPrecomputedShape = 4;

    void readNames(const Dictionary& properties);
    void initShapeTimeVarying();
    // The circumradius in degrees of a size in the size mode (a side length for side mode).
    float radiusOf(float size) const;
    void fillFixedRecord(GenericEvent& record, float dx, float dy);
    void fillTimeVaryingRecord(GenericEvent& record, float dx, float dy);

    std::optional<Dictionary> tagNbSides, tagEnvOrientation, tagAspectRatio, tagRadius_DEG, tagSideSize_DEG,
        tagShapeModeSize;
    float NbSides = 0.0f;         // a whole number after each trial's evaluation
    float EnvOrientation = 0.0f;  // degrees
    float AspectRatio = 0.0f;
    float Radius_DEG = 0.0f;
    float SideSize_DEG = 0.0f;
    int ShapeSizeMode = ShapeCode::RadiusSize;
    int ShapeType = 0;
    int ShapeMode = 0;  // 1 fill, 2 lines, 3 points, 4 stippled lines, 0 otherwise
    float ShapeModeSize = 0.0f;
    std::uint8_t StippledScale = 0;
    std::uint16_t StippledPattern = 0;
    float Radius_PIX = 0.0f;
    float SideSize_PIX = 0.0f;
};

}  // namespace tp
