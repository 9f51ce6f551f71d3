#pragma once
// The random-dot kinematogram (0x900, "Multi-Elements" / "RDK"): one or more sets of moving dots,
// each drawn from one child (a contrast stimulus, whose textures become the dot, or a shape, whose
// record is drawn at each dot). Each set has its own aperture (square or disk, with an optional
// hole), position, dot count, coherence, speed, motion (uniform, radial, angular), lifetime and
// stereo position. Each presentation computes new sets with new textures and dots into a payload
// that owns them; the frame loop moves the dots between frames (runner/elements/RDKDotMotion.h).

#include "presentation/payloads/ElementSets.h"
#include "runner/elements/MEInterval.h"

#include <QPointF>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QOpenGLContext;

namespace tp {

class ElementExpression;

// The parameters of one dot set as its row gives them, kept for the run.
struct RDKSetParameters {
    long lifetimemode = 0;  // 0 asynchronous, 1 synchronous renewal
    long dynamicmode = 0;   // 0 each dot starts at a random frame of a time-varying child, 1 all at 0
    TaggedValue lifetime;   // seconds; -1 unlimited
    TaggedValue nbdots;
    TaggedValue coherence;  // percent
    TaggedValue speed;      // degrees per second, or the index of its per-dot text
    TaggedValue direction;  // degrees, or the sign of radial and angular motion
    TaggedValue duration;   // seconds
    long motiontype = 0;    // DotMotionType
    bool COHERENCE = false, SPEED = false, DIRECTION = false, NBDOTS = false;  // vary within a presentation
    bool dotSpecificDirection = false, dotSpecificSpeed = false;
    TaggedValue xpos, ypos;  // degrees: x and y, or radius and angle
    TaggedValue zonesize, zoneholesize;
    long zoneshape = 0;        // DotZoneShape
    long zonecoordinates = 0;  // 1 Cartesian, 2 polar, 3 mouse-driven
    long stereomode = 0;       // DotStereoMode
    TaggedValue disparity;     // minutes of arc
};

// What one presentation's payload keeps alive: its sets (with their dots) and the textures made
// for them, released with the last record that holds the payload.
struct RDKPresentationSets {
    std::vector<RDKDotsSet> sets;
    std::vector<unsigned> textures;
    QPointer<QOpenGLContext> textureContext;
    ~RDKPresentationSets();
};

class RDKInterval : public MEInterval {
public:
    explicit RDKInterval(EventCreation& creation);

    static std::unique_ptr<RDKInterval> createEvent(EventCreation& creation);

    void NSLog() const override;
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;

    // Reads the position of a set from its row: the horizontal part in its stereo forms, the
    // vertical part and the coordinates. False after a position error.
    bool initPositionWithStereoSupport(const Dictionary& row, RDKSetParameters* set, const QString& eventNamed);
    // The values of one set for a presentation, its element textures and its dots placed.
    void DotSetInit(RDKDotsSet* set, const RDKSetParameters& params, stimulusTrial* trial, QPointF atPoint,
                    RunEvent* forEvent, RDKPresentationSets& owner);
    // The element textures of one set (or the child's shape record); the textures it makes are
    // added to made.
    ElementDefinition RDKSetInit(stimulusTrial* trial, RunEvent* forEvent, std::vector<unsigned>& made);

    const std::vector<RDKSetParameters>& getSetList() const { return setList; }

private:
    // Set-up steps: the blending and texture transform, then one set per child its row names (the
    // longest duration of them returned).
    void readDrawingSettings(const Dictionary& properties);
    float readSets(const Array& rows);
    RDKSetParameters readSetParameters(const Dictionary& row, const QString& eventNamed);
    void readSpeedAndDirection(const Dictionary& row, RDKSetParameters& set);
    // Steps of one set's presentation: its aperture (the density of dots that keeps the count over
    // the area outside the hole returned), centre in degrees, place in pixels, dot count, coherence,
    // and the dots started.
    float readAperture(RDKDotMotion& motion, const RDKSetParameters& params, stimulusTrial* trial);
    QPointF setCentre(const RDKSetParameters& params, stimulusTrial* trial, QPointF atPoint);
    void placeSet(RDKDotsSet& set, const RDKSetParameters& params, stimulusTrial* trial, QPointF centre);
    std::uint32_t readDotCount(RDKDotsSet& set, const RDKSetParameters& params, stimulusTrial* trial, float density);
    void readCoherence(RDKDotMotion& motion, const RDKSetParameters& params, stimulusTrial* trial);
    void startDots(RDKDotsSet& set, const RDKSetParameters& params, stimulusTrial* trial, std::uint32_t count);

    std::vector<RDKSetParameters> setList;
    std::optional<Dictionary> tagOrientation, tagScaling;
    float Orientation = 0.0f;
    float Scaling = 1.0f;
};

// Places and starts every dot of one set: age, texture, place, directions, step and whether it is
// shown on the first frame. A per-dot speed or direction text, when given, is evaluated for each
// dot with the element variables at 0.
struct RDKDotsStart {
    int halfZone = 0;
    int halfHole = 0;
    long zoneShape = 0;
    float speed = 0.0f;  // degrees per second
    ElementExpression* speedText = nullptr;
    int lifetimeFrames = -1;
    long lifetimeMode = 0;
    long dynamicMode = 0;
    std::uint32_t nbTextures = 0;
    long motionType = 0;
    float direction = 0.0f;
    ElementExpression* directionText = nullptr;
    float frameDuration = 1.0f / 60.0f;
};
void initRDKDotsList(DOTElement* dots, std::uint32_t count, const RDKDotsStart& start);

}  // namespace tp
