#pragma once
// The multi-element field (0x901, "Multi-Elements" / "MEF"): small copies of its children (contrast
// stimuli, shapes, images), the element types, at the places of a regular grid (Cartesian, polar
// rings, or the Cartesian places inside a disk). Each type has a row: how many elements (or what
// share of the grid), their position and orientation jitter, their rotation (a constant, a
// per-element text, or the angle of their place for a Glass pattern), their lifetime and what
// happens when it ends. The grid places are shuffled at each presentation, with a fixed seed when
// one is given, so the types mix over the grid.

#include "runner/elements/ElementFieldInterval_p.h"
#include "runner/elements/MEFGrid.h"

namespace tp {

class MEFInterval : public ElementFieldInterval {
public:
    explicit MEFInterval(EventCreation& creation);

    static std::unique_ptr<MEFInterval> createEvent(EventCreation& creation);

    void NSLog() const override;

    // The count and values of one set for the trial, its count cut to the grid capacity the
    // earlier sets left (withRemainingDots); the number of elements.
    std::uint32_t DotSetInit(MEFDotsSet* set, const ElementSetParameters& params, ElementSetValues& values,
                             stimulusTrial* withTrial, QPointF AtPoint, std::uint32_t withRemainingDots);
    // The element textures of one set made from its child (or the shape or image child's own
    // record); the textures made are added to made.
    ElementDefinition MEFSetInit(stimulusTrial* stimulusTrial, RunEvent* forEvent, std::vector<unsigned>& made);
    // The seed of the grid shuffle for the trial; -1 for none.
    int getGridSeed(stimulusTrial* trial);

    long getGridType() const { return GridType; }
    unsigned getGridCapacity() const { return nbElements; }
    float getGridSizePix() const { return GridSize_PIX; }

protected:
    void computeKindParameters(stimulusTrial* trial) override;
    std::optional<std::uint32_t> elementCapacity() const override { return nbElements; }
    std::uint32_t initSet(MEFDotsSet& set, ElementSetValues& values, const ElementSetParameters& params,
                          stimulusTrial* trial, QPointF atPoint, std::uint32_t remaining) override;
    ElementDefinition initSetTextures(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made) override;
    void placeElements(stimulusTrial* trial, ElementFieldPresentation& presentation, MEFDotSetInfo& payload) override;

private:
    std::optional<Dictionary> tagGridSize_DEG, tagGridSeed;
    float GridSize_DEG = 0.0f;
    float GridSize_PIX = 0.0f;
    float GridSeed = -1.0f;
    long GridType = MEFGridType::None;
    int GridNbSamples = 0;
    int GridNbRings = 0;
    unsigned nbElements = 0;    // usable places of the grid
    std::vector<float> sizeArray;  // per-frame grid size, degrees
};

// Builds the grid of one presentation into the presentation, shuffles its places (with the
// interval's seed for the trial) and places the elements of every set on them with their rotation,
// jitters, lifetime and texture. When the sets hold more elements than the grid has places, no
// element is placed and the grid stays empty. The number of places, usable or not. The grid takes
// the size its capacity was counted for, fraction of a pixel included: cut to whole pixels, a disk
// could lose rim places its capacity promised, and a one-degree grid scaled frame by frame shrank.
int initMEFDotsList(MEFInterval& interval, stimulusTrial* trial, ElementFieldPresentation& presentation,
                    float gridSizePix, int samples, int rings, long gridType);

}  // namespace tp
