#pragma once
// The common ground of the multi-element field (0x901) and the sampled-shape set (0x902): small
// copies of the interval's children, one element set per child its element list names, shown about
// one centre (which may follow the mouse or vary in time) and turned and scaled as a whole.
//
// This base holds what the two share: the blending defaults, the whole field's orientation, scale
// and centre with their per-frame samples, the common keys of an element row (count, jitters,
// lifetime and its modes, dynamic mode, coherent rotation), the set values of a presentation, the
// element textures of a child, and a presentation whose payload owns its sets, their textures and
// the grid. Each kind reads its own keys, counts and places its elements and logs its own lines;
// ComputeStimulus runs the common course and calls the kind where it differs.

#include "presentation/payloads/ElementSets.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/elements/MEInterval.h"
#include "runner/events/StereoPositionReading.h"

#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QOpenGLContext;

namespace tp {

// How an element set's elements are spread: at random over a field's grid, on a field's grid with
// the turn of a Glass pattern, or along a sampled shape (alone, or mixed with the sets of the same
// shape).
namespace ElementDistribution {
constexpr int Random = 0;
constexpr int Analytical = 1;
constexpr int AnalyticalWithMixing = 2;
constexpr int GlassPattern = kGlassPatternDistribution;
}  // namespace ElementDistribution

// The parameters of one element set as its row gives them, kept for the run.
struct ElementSetParameters {
    int distribution = ElementDistribution::Random;
    long lifetimemode = ElementLifetimeMode::OnOffAsync;
    long dynamicmode = 0;  // 1 every element starts at the first texture, 0 each at a random one
    long spatialjittertype = 0;  // 0 uniform, 1 Gaussian
    long orientationjittertype = 0;
    bool dotSpecificRotation = false;  // coherentrotation is a per-element text
    TaggedValue coherentrotation;      // degrees
    TaggedValue nbdots;
    TaggedValue spatialjitter;      // degrees
    TaggedValue orientationjitter;  // degrees; negative: a fixed turn
    TaggedValue lifetime;           // seconds; -1 unlimited
    // Sampled shapes only: the overlap radius in pixels, the coordinates (1 Cartesian, 2 polar)
    // and the two coordinates, each a parameter or a per-element text.
    float overlap = 0.0f;
    long coordinates = 0;
    bool dotSpecificXR = false;
    bool dotSpecificYTheta = false;
    TaggedValue xpos;
    TaggedValue ypos;
};

// The values of one set for one presentation that its elements are placed with.
struct ElementSetValues {
    float rotation = 0.0f;  // degrees; a per-element text's value with every element variable at 0
    float xposvalue = 0.0f;  // sampled shapes: the coordinates that are no per-element text
    float yposvalue = 0.0f;
};

// What one presentation's payload keeps alive: its sets with their elements, the textures made for
// them, and for a field the grid and the list the per-frame update fills with the elements that
// move. Released with the last record that holds the payload, so a later presentation never
// changes what an earlier record still draws.
struct ElementFieldPresentation {
    std::vector<MEFDotsSet> sets;
    std::vector<ElementSetValues> values;  // parallel to sets
    std::vector<unsigned> textures;
    QPointer<QOpenGLContext> textureContext;
    std::vector<GridPosition> grid;
    std::vector<DOTElement*> relocation;  // one slot per grid place
    ~ElementFieldPresentation();
};

// The texts that differ between the kinds: "MEF" or "SSS" in their messages.
struct ElementFieldKind {
    long eventType;
    const char* name;
    bool shuffleModes;  // the reshuffling lifetime modes exist (a grid to move to)
};

class ElementFieldInterval : public MEInterval {
public:
    // One presentation: the parameters of the trial, every set counted, valued and textured, the
    // elements placed, in a payload that owns them all.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;

    const std::vector<ElementSetParameters>& getSetList() const { return setList; }
    float getOrientation() const { return Orientation; }
    float getScaling() const { return Scaling; }
    const StimulusPosition& getPosition() const { return position; }

protected:
    ElementFieldInterval(const ElementFieldKind& kind, EventCreation& creation);

    // ---- set-up, in the order the kinds call them

    // The blending defaults (ONE, ONE without "RenderMode"; REPLACE without "TextureMode"), the
    // field's "TextureOrientation" and "TextureScaling", its centre and the mouse-driven flag.
    void readFieldProperties(const Dictionary& properties);
    // Calls fill with each child that the kind can show and the first "ElementList" row naming it,
    // in child order; the others are skipped with their warnings. A child fill accepts joins the
    // set children; fill answers false to refuse it and examine no further child.
    void forEachElementRow(const Dictionary& properties, const std::function<bool(RunEvent*, const Dictionary&)>& fill);
    // The common keys of a row: the count (from countText, the kind's reading of "NbElements"),
    // the jitters and their types, the lifetime, the coherent rotation, the lifetime mode and the
    // dynamic mode.
    void readElementRow(const Dictionary& row, const QString& countText, ElementSetParameters& params);
    // The sets counted, the "no valid stimulus!" error when there is none (false), the duration and
    // the per-frame samples of the parameters that vary within a presentation.
    bool finishSetUp(const Dictionary& properties);
    // The samples of a registered time-varying key at set-up; true when there were any. A key whose
    // samples cannot change any more is no longer registered.
    bool sampleAtSetUp(const QString& key, std::vector<float>& samples);

    // ---- a presentation

    // The kind's own per-trial values, after the field's orientation, scale, centre and disparity.
    virtual void computeKindParameters(stimulusTrial*) {}
    // The capacity the sets share in list order, or none.
    virtual std::optional<std::uint32_t> elementCapacity() const { return std::nullopt; }
    // The set's count and values for the trial (DotSetInit); its number of elements.
    virtual std::uint32_t initSet(MEFDotsSet& set, ElementSetValues& values, const ElementSetParameters& params,
                                  stimulusTrial* trial, QPointF atPoint, std::uint32_t remaining) = 0;
    // The element-texture part of a set made from its child.
    virtual ElementDefinition initSetTextures(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made) = 0;
    // Places the elements of every set and completes the payload with what the kind adds.
    virtual void placeElements(stimulusTrial* trial, ElementFieldPresentation& presentation,
                               MEFDotSetInfo& payload) = 0;

    // The count of a set for the trial: a negative count is the error and 0; above capacity (when
    // given) the overflow warning and the capacity. The set gets that many zeroed elements.
    std::uint32_t initSetCount(MEFDotsSet& set, const ElementSetParameters& params, stimulusTrial* trial,
                               std::optional<std::uint32_t> capacity);
    // The jitters, coherent rotation, lifetime, centre and disparity of a set for the trial, each
    // written to the report entry.
    void initSetValues(MEFDotsSet& set, ElementSetValues& values, const ElementSetParameters& params,
                       stimulusTrial* trial, QPointF atPoint);
    // The element textures of a contrast child (or a shape or image child's own record); the
    // textures made are added to made.
    ElementDefinition elementSetInit(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made);

    // ---- the console

    // "Interval Event", duration, orientation and scale.
    void logFieldHeader() const;
    // The centre (Cartesian in pixels and degrees, polar in degrees; none when it follows the mouse).
    void logCentre(const char* prefix) const;
    // The lifetime, presentation-mode, dynamic-mode and texture lines of a set.
    void logSetLifetime(const ElementSetParameters& params) const;

    float degToPix(float degrees) const;

    const ElementFieldKind fieldKind;
    std::vector<ElementSetParameters> setList;
    std::optional<Dictionary> tagOrientation, tagScaling;
    float Orientation = 0.0f;
    float Scaling = 1.0f;
    StimulusPosition position;  // PositionCoordinates 0: the centre follows the mouse
    float PositionDISPARITY_PIX = 0.0f;
    // Per-frame centre (degrees, and in pixels) and disparity (pixels) when they vary in time.
    std::vector<float> xposArray, yposArray, xposArray_Pix, yposArray_Pix, disparityArray;

private:
    void computeCentre(stimulusTrial* trial, const QString& pedestal);
};

}  // namespace tp
