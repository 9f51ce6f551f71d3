#pragma once
// The sampled-shape stimulus set (0x902, "Multi-Elements" / "SSS"): small copies of the interval's
// children placed along shapes the experimenter writes analytically. For each element type (one
// child and its row), the x and y, or radius and angle, of sample i are expressions of "{i}"; the
// elements may turn by an expression of their place and of the shape's local direction "{k}". Types
// whose coordinates are the same texts may be mixed to share one shape's samples, and an element
// closer to a visible earlier one than their overlap radii allow is hidden. There is no grid: the
// elements renew in place (on-off or field update) between frames.

#include "runner/elements/ElementFieldInterval_p.h"

#include <QPointF>

#include <memory>
#include <vector>

namespace tp {

class SSSInterval : public ElementFieldInterval {
public:
    explicit SSSInterval(EventCreation& creation);

    static std::unique_ptr<SSSInterval> createEvent(EventCreation& creation);

    void NSLog() const override;

    // The set's values for the trial: its count (no capacity: a shape takes every element asked
    // for), the coordinates that are no per-element text, jitters, rotation, lifetime and centre.
    // Returns the number of elements.
    std::uint32_t DotSetInit(MEFDotsSet* set, ElementSetValues& values, const ElementSetParameters& params,
                             stimulusTrial* withTrial, QPointF AtPoint);
    // The element-texture part of a set made from its child (a shape or image child's own record);
    // the textures made are added to made.
    ElementDefinition SSSSetInit(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made);

protected:
    std::uint32_t initSet(MEFDotsSet& set, ElementSetValues& values, const ElementSetParameters& params,
                          stimulusTrial* trial, QPointF atPoint, std::uint32_t) override
    {
        return DotSetInit(&set, values, params, trial, atPoint);
    }
    ElementDefinition initSetTextures(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made) override
    {
        return SSSSetInit(trial, forEvent, made);
    }
    void placeElements(stimulusTrial* trial, ElementFieldPresentation& presentation, MEFDotSetInfo& payload) override;
};

// Places and turns the elements of every set of a presentation along their shapes, with the
// per-element texts of the interval's rows read once per set for the trial; hides the overlapping
// ones. The payload has no grid.
void initSSSDotsList(SSSInterval& interval, stimulusTrial* trial, ElementFieldPresentation& presentation,
                     MEFDotSetInfo& payload);

}  // namespace tp
