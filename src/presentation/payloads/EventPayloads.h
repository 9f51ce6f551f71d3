#pragma once
// The payloads a GenericEvent carries in its descriptor, by event type and timing:
//
//   eventype                   timing Fixed                          timing TimeVarying
//   Text                       EventItemList<TextItemInfo>           none
//   Image                      EventItemList<TextureStimulus>        EventItemList<TextureStimulus>
//   Movie, Sound               none                                  EventItemList<MediaItemInfo>
//   Plate                      IshiharaPlateInfo                     not supported
//   ContrastStimulus           TextureStimulus                       TimeVaryingTexture
//   Shape                      ShapeStimulusInfo                     TimeVaryingTexture
//   DynamicComposition         DynamicSequenceInfo (either timing)
//   RandomDotSet               RDKDotSetInfo                         not supported
//   MultiElementField,
//   SampledShapeField          MEFDotSetInfo                         not supported
//
// Ownership, one rule for every kind. A payload is a plain record wrapped in a reference-counted
// Payload<Record>: copying a GenericEvent shares its payload, and the last record that holds it
// frees it with everything it owns. A payload owns what the drawing reads from it: its per-frame
// arrays and item lists (vectors: an empty vector stands for "no per-frame values", the fixed value
// is used on every frame), the sub-events of a dynamic composition, and the textures it has taken
// with ownTextures (an OwnedTextures handle, shared by its copies). Objects made by the events
// (fonts, shaders, movies, element sets) belong to the event that wrote the payload, which keeps
// them alive while its records are presented; the payload only names them.
//
// duplicateGenEvent (GenericEventCopies.h) makes the copy a trial keeps. Payloads that the writing
// event may rewrite for its next presentation are CopiedPayload: the duplicate gets a copy of its
// own, arrays and all. The others are SharedPayload: the duplicate shares the one payload.
//
// A payload is made with makePayload and read with payloadOf, which answers null when the record has
// no payload or one of another kind: no reader can misread a payload, and a kind that is not listed
// here cannot be made at all.
//
// Adding a kind of payload:
//  1. define its record here (or beside its family, as TimeVaryingTexture.h does): a plain struct,
//     vectors for per-frame arrays;
//  2. say how duplicates carry it, right after the record:
//         template <> struct PayloadKind<NewRecord> : CopiedPayload {};   // or SharedPayload
//  3. when a duplicate must do more than copy the record (nested GenericEvents are duplicated in
//     turn), declare an overload `NewRecord duplicateRecord(const NewRecord&)` beside it;
//  4. add its row to the table above and read it with payloadOf<NewRecord>(event) where its event
//     type is drawn, updated and triggered.

#include "model/parameters/PresentationRecords.h"
#include "presentation/payloads/Disk.h"

#include <QString>

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tp {

class NSGLFont;
class ShaderHandle;
class RDKDotsSet;
class MEFDotsSet;
struct DOTElement;
struct GridPosition;
class Movie;
class MovieVisualContext;
class MovieFrame;
class OwnedTextures;

using RGBColor = std::array<float, 3>;

// How duplicateGenEvent carries a kind of payload: every payload record names one (step 2 above).
template <typename Record>
struct PayloadKind;
struct CopiedPayload {
    static constexpr bool sharedByDuplicates = false;
};
struct SharedPayload {
    static constexpr bool sharedByDuplicates = true;
};

template <typename Record>
concept PayloadRecord = requires {
    { PayloadKind<Record>::sharedByDuplicates } -> std::convertible_to<bool>;
};

// The record a duplicate of a CopiedPayload starts from: a plain copy unless the kind says more.
template <typename Record>
Record duplicateRecord(const Record& record)
{
    return record;
}

// Items of a text, image, movie or sound event, in drawing order.
template <typename Item>
struct EventItemList {
    std::vector<Item> items;
    std::uint32_t count() const { return static_cast<std::uint32_t>(items.size()); }
};

// One line of a text event.
struct TextItemInfo {
    QString text;
    NSGLFont* font = nullptr;  // from the window's font pool, which owns it
    float xpos = 0.0f;         // centre, pixels
    float ypos = 0.0f;
    float disp = 0.0f;         // disparity, pixels
    std::int32_t stereo = 3;   // bit 1 left eye, bit 2 right eye
    GLColor color{1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t textureName = 0;  // rectangle texture of the rendered line, owned by the text event
    std::uint32_t width = 0;        // texels, also the drawn size in pixels
    std::uint32_t height = 0;
    float orient = 0.0f;
    float scale = 1.0f;
    std::uint32_t nbframes = 0;     // length of the per-frame arrays; 0 = none
    std::vector<float> x, y, d;
    std::vector<float> alphas;
    std::uint32_t texEnv = 0x1E01;  // GL_REPLACE
    std::uint32_t bldSrc = 1;       // GL_ONE
    std::uint32_t bldDst = 0;       // GL_ZERO
    float alpha = 1.0f;
    std::optional<GLColor> clearColor;  // full-screen colour at the event's first frame
};

// One image item, and the fixed payload of a contrast stimulus. The textures belong to the writing
// event, unless the payload has taken them (ownTextures).
struct TextureStimulus {
    std::uint32_t textureName = 0;     // image (contrast stimulus: the positive image)
    std::uint32_t textureNameNeg = 0;  // negative image (contrast stimulus)
    std::uint32_t width = 0;           // drawn size in pixels; a contrast stimulus's square side
    std::uint32_t height = 0;
    float xpos = 0.0f;
    float ypos = 0.0f;
    float disp = 0.0f;
    std::int32_t stereo = 3;
    float orient = 0.0f;
    float scale = 1.0f;
    float cnt = 0.0f;       // kept by the writers, not drawn
    float duration = 0.0f;
    float cntTF = 0.0f;
    ShaderHandle* shader = nullptr;  // computes the contrast stimulus on the graphics card when set
    std::optional<RGBColor> rgb1, rgb2;  // colours handed to the shader
    std::int32_t nbframes = 0;
    std::vector<float> x, y, d;
    std::uint32_t texEnv = 0x1E01;
    std::uint32_t bldSrc = 1;
    std::uint32_t bldDst = 0;
    float alpha = 1.0f;
    std::optional<GLColor> clrColor;
    float w = 0.0f;  // texture extent in texels (image items)
    float h = 0.0f;
    std::shared_ptr<const OwnedTextures> ownedTextures;  // set by ownTextures; shared by copies
};
template <>
struct PayloadKind<TextureStimulus> : CopiedPayload {};

// When and how a movie's frames were last taken.
struct MediaTimeStamp {
    std::int32_t videoTimeScale = 0;
    std::int64_t videoTime = 0;
    double hostTime = 0.0;  // seconds since the start time
    std::uint32_t flags = 0;
};

// One movie or sound item.
struct MediaItemInfo {
    Movie* media = nullptr;  // belongs to the movie or sound event
    float width = 0.0f;      // drawn size, pixels (movies)
    float height = 0.0f;
    float xpos = 0.0f;
    float ypos = 0.0f;
    float duration = 0.0f;
    std::uint32_t texEnv = 0x1E01;
    std::uint32_t bldSrc = 1;
    std::uint32_t bldDst = 0;
    float alpha = 1.0f;
    std::optional<GLColor> clearColor;
    float orient = 0.0f;
    float scale = 1.0f;
    MovieVisualContext* visualContext = nullptr;  // shared by the items of one movie event, which owns it
    std::shared_ptr<MovieFrame> currentFrame;     // the last frame taken; released when the movie closes
    MediaTimeStamp timeStamp;
    std::int64_t movieTime = 0;
    bool stepMode = false;  // set to each frame's time instead of playing at its own rate
};

template <>
struct PayloadKind<EventItemList<TextItemInfo>> : CopiedPayload {};
template <>
struct PayloadKind<EventItemList<TextureStimulus>> : CopiedPayload {};
template <>
struct PayloadKind<EventItemList<MediaItemInfo>> : CopiedPayload {};

// Fixed payload of a shape.
struct ShapeStimulusInfo {
    float x = 0.0f;
    float y = 0.0f;
    float disparity = 0.0f;
    float envOrientation = 0.0f;
    float aspectRatio = 1.0f;
    float radius = 0.0f;
    int nbSides = 0;
    RGBColor rgb{1.0f, 1.0f, 1.0f};
    std::int32_t shapeMode = 0;  // shape mode of DrawRegularPolygon
    float shapeModeSize = 1.0f;
    std::uint8_t stippledScale = 1;
    std::uint16_t stippledPattern = 0xFFFF;
    std::int32_t lightingMode = 0;
    std::uint32_t srcMode = 1;
    std::uint32_t dstMode = 0;
    std::optional<GLColor> clearColor;
    float alpha = 1.0f;
    float orientation = 0.0f;
    float scaling = 1.0f;
};
template <>
struct PayloadKind<ShapeStimulusInfo> : CopiedPayload {};

// Fixed payload of a pseudo-isochromatic plate. The disks are the payload's own.
struct IshiharaPlateInfo {
    float x = 0.0f;
    float y = 0.0f;
    float disparity = 0.0f;
    std::int32_t lightingMode = 2;
    std::uint32_t srcMode = 1;
    std::uint32_t dstMode = 0;
    std::optional<GLColor> clearColor;
    float alpha = 1.0f;
    float orientation = 0.0f;
    float scaling = 1.0f;
    std::vector<Disk> disks;
    RGBColor rgb1{};  // target colour
    RGBColor rgb2{};  // ground colour
    float targetVar = 0.0f;
    float groundVar = 0.0f;

    std::uint32_t nbDisks() const { return static_cast<std::uint32_t>(disks.size()); }
};
template <>
struct PayloadKind<IshiharaPlateInfo> : SharedPayload {};

// Fixed payload of a random-dot event. The sets, their dots and their textures are the
// presentation's own: owner keeps them alive until the last record holding the payload releases
// it, so a second presentation of the same interval never changes what the first still draws.
struct RDKDotSetInfo {
    RDKDotsSet* sets = nullptr;
    std::shared_ptr<void> owner;
    std::uint32_t count = 0;
    std::uint32_t nbframes = 1;
    std::vector<float> orientation;  // per frame; empty: each set's own
    std::vector<float> scaling;
    std::uint32_t texEnv = 0x1E01;
    std::uint32_t srcMode = 1;
    std::uint32_t dstMode = 0;
    std::optional<GLColor> clearColor;
};
template <>
struct PayloadKind<RDKDotSetInfo> : SharedPayload {};

// Fixed payload of multi-element and sampled-shape fields. The sets, their elements and
// textures, the grid places and the relocation list are the presentation's own: owner keeps them
// alive until the last record holding the payload releases it.
struct MEFDotSetInfo {
    MEFDotsSet* sets = nullptr;
    std::shared_ptr<void> owner;
    std::uint32_t count = 0;
    DOTElement** dotElementsList = nullptr;
    GridPosition* gridArrayPosition = nullptr;
    int nbGridPositions = 0;
    // One int per grid place, made with the grid: the per-frame reshuffle allocates nothing.
    mutable std::vector<int> reshufflePool;  // scratch of the per-frame update
    std::uint32_t nbframes = 1;
    std::vector<float> orientation, scaling;
    std::vector<float> gridScale;  // empty: 1.0
    std::vector<float> x, y, disparity;
    std::uint32_t texEnv = 0x1E01;
    std::uint32_t srcMode = 1;
    std::uint32_t dstMode = 0;
    std::optional<GLColor> clearColor;
};
template <>
struct PayloadKind<MEFDotSetInfo> : SharedPayload {};

// Payload of a dynamic composition. The sub-events are the payload's own: releasing it releases
// each sub-event's payload in turn, and a duplicate duplicates each sub-event.
struct DynamicSequenceInfo {
    std::vector<GenericEvent> events;
    std::vector<int> sequence;              // per frame position: k + 1 sub-event k, -(k + 1) negative, 0 none
    std::vector<std::uint8_t> triggerFlags; // per frame position: a triggering run of a sub-event starts
    float temporalFrequency = 0.0f;         // dynamic modes 4 and 5 only
    int frameCount = 0;

    std::uint32_t count() const { return static_cast<std::uint32_t>(events.size()); }
    std::uint32_t nbSequence() const { return static_cast<std::uint32_t>(sequence.size()); }
};
template <>
struct PayloadKind<DynamicSequenceInfo> : CopiedPayload {};
DynamicSequenceInfo duplicateRecord(const DynamicSequenceInfo& composition);

// ---- making and reading payloads

// The tag of a kind of payload record (EventPayload::kindTag): the address of its own variable.
template <PayloadRecord Record>
inline constexpr char kPayloadKindTag = 0;

template <PayloadRecord Record>
class Payload final : public EventPayload {
public:
    explicit Payload(Record value) : record(std::move(value)) {}

    const void* kindTag() const override { return &kPayloadKindTag<Record>; }

    std::shared_ptr<EventPayload> duplicate() const override
    {
        if constexpr (PayloadKind<Record>::sharedByDuplicates)
            return std::const_pointer_cast<EventPayload>(shared_from_this());
        else
            return std::make_shared<Payload>(duplicateRecord(record));
    }

    Record record;
};

// A payload holding the record, for GenericEvent::descriptor.
template <PayloadRecord Record>
std::shared_ptr<EventPayload> makePayload(Record record = {})
{
    return std::make_shared<Payload<Record>>(std::move(record));
}

// The event's payload record of that kind, or null when it has no payload or one of another kind.
// The record stays alive as long as a GenericEvent holds the payload.
template <PayloadRecord Record>
Record* payloadOf(const GenericEvent& event)
{
    EventPayload* payload = event.descriptor.get();
    if (!payload || payload->kindTag() != &kPayloadKindTag<Record>)
        return nullptr;
    return &static_cast<Payload<Record>*>(payload)->record;
}

// The payload takes its textures (the positive and the negative image): they are deleted with the
// last copy of the payload. Called by the writer of a record whose status is 1.
void ownTextures(TextureStimulus& stimulus);

}  // namespace tp
