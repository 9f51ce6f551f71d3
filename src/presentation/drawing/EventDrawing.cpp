/*
 * Draws one event of a presentation for one frame and eye, and paints the background the frame
 * starts from. DrawGenericEvent finds the event type in kTypeDrawings; the drawer reads the
 * payload that fits the event's timing, adds mouse and disparity offsets, and hands the values to
 * the primitives, shaders or element-set drawers. A dynamic composition picks a sub-event from its
 * sequence table and sends it through the same table, with a sequence value whose sign selects the
 * positive or negative form. Drawers return small codes, 0 for success, which GenericEventError
 * turns into run errors.
 */
#include "presentation/drawing/EventDrawing.h"

#include "model/parameters/Errors.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/drawing/ElementFieldDrawing.h"
#include "presentation/drawing/EventDrawingRules_p.h"
#include "presentation/drawing/ShaderDrawing.h"
#include "presentation/gl/FrameReports_p.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/media/MediaEvents_p.h"
#include "presentation/payloads/ElementSets.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/TimeVaryingTexture.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdlib>

namespace tp {

namespace {

// The arguments of one event's drawing in one frame and pass.
struct FrameArgs {
    // Frame number on the same count as the events' firstframe and lastframe.
    unsigned int n;
    // The background that reduced contrast blends towards and that negative shapes are mirrored
    // about.
    const float* clear;
    // The unconverted background, which only shader stimuli read. Drawers that do not take it
    // build their arguments with null here.
    const float* background;
    // Contrast as a fraction for the primitives; shaderContrast makes a signed percentage of it.
    float gain;
    double fd;
    // Horizontal offset common to the whole pass; disparityShift combines it with an item's own
    // disparity for the eye.
    float shift;
    long eye;
};

// The pointer leads into the record itself, so it stays valid only as long as the payload does.
const float* colourOf(const std::optional<GLColor>& colour)
{
    return colour ? colour->data() : nullptr;
}

const float* colourOf(const std::optional<RGBColor>& colour)
{
    return colour ? colour->data() : nullptr;
}

// A problem of an event that cannot be drawn, reported at its first frame only (nothing is made of
// it on the other frames) so that the frame loop is not flooded.
void reportAtFirstFrame(const GenericEvent& event, unsigned int n, DrawingProblem problem, long value = 0)
{
    if (n == event.firstframe)
        reportDrawingProblem(problem, value);
}

// Gives 0 for an event that does not follow the mouse, so callers can add it to a position without
// a test.
float mouseX(bool follows)
{
    return follows ? presentationState.input.XMousePosition : 0.0f;
}

float mouseY(bool follows)
{
    return follows ? presentationState.input.YMousePosition : 0.0f;
}

// ---- full-screen colours ---------------------------------------------------------------------

template <typename Item, typename Member>
const float* firstItemColour(const GenericEvent& event, Member member)
{
    const auto* list = payloadOf<EventItemList<Item>>(event);
    if (!list)
        return nullptr;
    // The first item in list order that has a colour decides; colours of later items have no
    // effect.
    for (const Item& item : list->items)
        if (item.*member)
            return (item.*member)->data();
    return nullptr;
}

// The colour a payload of that kind brings, or null when the event has no such payload.
template <typename Record>
const float* payloadColour(const GenericEvent& event, std::optional<GLColor> Record::*member)
{
    const Record* record = payloadOf<Record>(event);
    return record ? colourOf(record->*member) : nullptr;
}

// The clear colour an event asks for, or null. Timing is checked along with the type because it
// decides which record the payload is read as: a shape has one for each timing, while movies and
// sounds bring a colour only when time-varying. A dynamic composition falls to the default, so the
// colours of its sub-events are not used.
const float* broughtColour(const GenericEvent& event)
{
    if (!event.descriptor)
        return nullptr;
    const bool fixed = event.timing == PayloadTiming::Fixed;
    const bool varying = event.timing == PayloadTiming::TimeVarying;
    switch (event.eventype) {
    case EventType::Plate:
        return fixed ? payloadColour(event, &IshiharaPlateInfo::clearColor) : nullptr;
    case EventType::RandomDotSet:
        return fixed ? payloadColour(event, &RDKDotSetInfo::clearColor) : nullptr;
    case EventType::MultiElementField:
    case EventType::SampledShapeField:
        return fixed ? payloadColour(event, &MEFDotSetInfo::clearColor) : nullptr;
    case EventType::Shape:
        if (fixed)
            return payloadColour(event, &ShapeStimulusInfo::clearColor);
        return varying ? payloadColour(event, &TimeVaryingTexture::CLRCOLOR) : nullptr;
    case EventType::ContrastStimulus:
        if (fixed)
            return payloadColour(event, &TextureStimulus::clrColor);
        return varying ? payloadColour(event, &TimeVaryingTexture::CLRCOLOR) : nullptr;
    case EventType::Image:
        return fixed || varying ? firstItemColour<TextureStimulus>(event, &TextureStimulus::clrColor) : nullptr;
    case EventType::Text:
        return fixed ? firstItemColour<TextItemInfo>(event, &TextItemInfo::clearColor) : nullptr;
    case EventType::Movie:
    case EventType::Sound:
        return varying ? firstItemColour<MediaItemInfo>(event, &MediaItemInfo::clearColor) : nullptr;
    default:
        return nullptr;
    }
}

// ---- contrast stimuli and shapes -------------------------------------------------------------
// Both come as a fixed payload or as a time-varying one sampled at the frame's index; either is
// read into the values of one frame, which one routine draws.

float shaderContrast(float gain, int seqValue)
{
    // A sequence value of 0, meaning no composition, counts as positive. A gain of 0.5 gives 50
    // for values 0 and 3, and -50 for -2.
    return (seqValue < 0 ? -1.0f : 1.0f) * gain * 100.0f;
}

// What a contrast stimulus shows in one frame.
struct StimulusFrame {
    unsigned int texture = 0;  // the positive or negative image, by the sequence value
    int size = 0;
    float x = 0.0f, y = 0.0f;  // centre, disparity and mouse included
    float orientation = 0.0f, scaling = 1.0f, alpha = 1.0f;
    // As defaults these factors replace what is in the buffer: texel x 1 + buffer x 0.
    std::uint32_t src = GL_ONE, dst = GL_ZERO, environment = GL_REPLACE;
    // When set, it takes the place of the texture. This and the pointers below lead into the
    // payload, so a frame must not outlive it.
    const ShaderHandle* shader = nullptr;
    const float* rgb1 = nullptr;
    const float* rgb2 = nullptr;
    const long* locations = nullptr;
    const std::vector<std::vector<float>>* parameters = nullptr;
    int index = 0;  // sample index of the shader parameters
};

// The uniform locations of a stimulus's shader parameters, when the list is properly ended.
const long* parameterLocations(const TimeVaryingStimulus& s)
{
    const auto& locations = s.timevaryingparamuniforms;
    // The list carries its own end mark, -1, and one without it is refused as a whole. Emptiness
    // is tested first because back() on an empty vector is undefined.
    return !locations.empty() && locations.back() == -1 ? locations.data() : nullptr;
}

int fixedStimulusFrame(const GenericEvent& event, const FrameArgs& a, int seqValue, int, StimulusFrame& f)
{
    const auto* r = payloadOf<TextureStimulus>(event);
    if (!r)
        return 1;
    // A negative sequence value swaps in the second image, since the gain passed to the texture
    // drawing carries no sign.
    f.texture = seqValue < 0 ? r->textureNameNeg : r->textureName;
    // The drawing takes a single side length, so the width alone gives the size.
    f.size = static_cast<int>(r->width);
    f.x = disparityShift(a.shift, r->disp, a.eye) + r->xpos + mouseX(event.mousedriven);
    f.y = r->ypos + mouseY(event.mousedriven);
    f.orientation = r->orient;
    f.scaling = r->scale;
    f.alpha = r->alpha;
    f.src = r->bldSrc;
    f.dst = r->bldDst;
    f.environment = r->texEnv;
    // The parameter locations and arrays stay null for a fixed stimulus, which has no values that
    // change from frame to frame.
    f.shader = r->shader;
    f.rgb1 = colourOf(r->rgb1);
    f.rgb2 = colourOf(r->rgb2);
    return 0;
}

// The time-varying payload (with its generation values, when asked for) and the sample index of
// this frame; 0, or the drawing code of what is missing.
int timeVaryingSample(const GenericEvent& event, const FrameArgs& a, int seqValue, int seqIndex,
                      bool needsGeneration, const TimeVaryingTexture*& t, std::uint32_t& i)
{
    // Both outputs are for use only when the result is 0: t may be null after a 1, and after a 2
    // the index does not denote a sample.
    t = payloadOf<TimeVaryingTexture>(event);
    if (!t || (needsGeneration && !t->tvs))
        return 1;
    return payloadFrameIndex(a.n, event.firstframe, t->nbframes, seqValue, seqIndex, i) ? 0 : 2;
}

int timeVaryingStimulusFrame(const GenericEvent& event, const FrameArgs& a, int seqValue, int seqIndex,
                             StimulusFrame& f)
{
    const TimeVaryingTexture* t = nullptr;
    std::uint32_t i = 0;
    if (const int code = timeVaryingSample(event, a, seqValue, seqIndex, false, t, i); code != 0)
        return code;
    // A shader needs the generation values for its parameters; a plain texture does without them,
    // which is why the sample was asked for without that demand.
    if (t->shader && !t->tvs)
        return 1;
    // The sign picks the array and, with it, the single texture that stands in when no per-sample
    // value applies.
    f.texture = seqValue < 0 ? sampleOr(t->negtextures, i, t->NEGTEXTURE) : sampleOr(t->textures, i, t->TEXTURE);
    f.size = sampleOr(t->w, i, t->W);
    f.x = sampleOr(t->x, i, t->X) + mouseX(event.mousedriven)
          + disparityShift(a.shift, sampleOr(t->d, i, t->DISPARITY), a.eye);
    f.y = sampleOr(t->y, i, t->Y) + mouseY(event.mousedriven);
    f.orientation = sampleOr(t->orientation, i, t->ORIENTATION);
    f.scaling = sampleOr(t->scaling, i, t->SCALING);
    f.alpha = sampleOr(t->alpha, i, t->ALPHA);
    f.src = t->BLDSRC;
    f.dst = t->BLDDST;
    f.environment = t->TEXENV;
    f.shader = t->shader;
    f.rgb1 = colourSampleOr(t->rgb, i, t->RGB);
    f.rgb2 = colourSampleOr(t->rgb2, i, t->RGB2);
    if (t->tvs) {
        f.locations = parameterLocations(*t->tvs);
        f.parameters = &t->tvs->timevaryingparams;
    }
    // Kept beside the parameter arrays so that DrawShader can take the values of this same sample.
    f.index = static_cast<int>(i);
    return 0;
}

int drawStimulusFrame(const StimulusFrame& f, const FrameArgs& a, int seqValue)
{
    // A shader stimulus gets the unconverted background and shows its negative form through the
    // sign of the contrast. A textured one gets the clear colour, and its negative form is already
    // in the chosen image.
    if (f.shader) {
        DrawShader(f.shader, f.size, a.background, shaderContrast(a.gain, seqValue), f.x, f.y, f.orientation,
                   f.scaling, GL_FUNC_ADD, f.src, f.dst, f.alpha, f.rgb1, f.rgb2, f.locations, f.parameters, f.index,
                   a.fd);
        return 0;
    }
    // Checked only after the shader branch, as a shader stimulus needs no image.
    if (f.texture == 0)
        return 3;
    DrawStimulus(f.size, f.texture, a.clear, a.gain, f.x, f.y, f.orientation, f.scaling, GL_FUNC_ADD, f.src, f.dst,
                 f.alpha, static_cast<long>(f.environment));
    return 0;
}

// What a shape shows in one frame.
struct ShapeFrame {
    float x = 0.0f, y = 0.0f;  // centre, disparity and mouse included
    float envOrientation = 0.0f, aspectRatio = 1.0f, radius = 0.0f;
    int nbSides = 0;
    // White stays in force when a time-varying payload yields no colour for the sample.
    const float* rgb = kWhiteRGB;
    long shapeMode = 0;
    float shapeModeSize = 1.0f;
    std::uint8_t stippledScale = 1;
    // All sixteen bits set make an unbroken line.
    std::uint16_t stippledPattern = 0xFFFF;
    long lightingMode = 0;
    std::uint32_t src = GL_ONE, dst = GL_ZERO;
    float alpha = 1.0f, orientation = 0.0f, scaling = 1.0f;
};

// The sequence arguments are unnamed because a shape has no second record for its negative form;
// drawShapeFrame mirrors the colour instead.
int fixedShapeFrame(const GenericEvent& event, const FrameArgs& a, int, int, ShapeFrame& f)
{
    const auto* r = payloadOf<ShapeStimulusInfo>(event);
    if (!r)
        return 1;
    f.x = r->x + mouseX(event.mousedriven) + disparityShift(a.shift, r->disparity, a.eye);
    f.y = r->y + mouseY(event.mousedriven);
    f.envOrientation = r->envOrientation;
    f.aspectRatio = r->aspectRatio;
    f.radius = r->radius;
    f.nbSides = r->nbSides;
    f.rgb = r->rgb.data();
    f.shapeMode = r->shapeMode;
    f.shapeModeSize = r->shapeModeSize;
    f.stippledScale = r->stippledScale;
    f.stippledPattern = r->stippledPattern;
    f.lightingMode = r->lightingMode;
    f.src = r->srcMode;
    f.dst = r->dstMode;
    f.alpha = r->alpha;
    f.orientation = r->orientation;
    f.scaling = r->scaling;
    return 0;
}

int timeVaryingShapeFrame(const GenericEvent& event, const FrameArgs& a, int seqValue, int seqIndex, ShapeFrame& f)
{
    const TimeVaryingTexture* t = nullptr;
    std::uint32_t i = 0;
    // Unlike a textured stimulus, a shape always needs the generation values, since its envelope
    // angle, ratio and radius are read from them below.
    if (const int code = timeVaryingSample(event, a, seqValue, seqIndex, true, t, i); code != 0)
        return code;
    const TimeVaryingStimulus& s = *t->tvs;
    f.x = sampleOr(t->x, i, t->X) + mouseX(event.mousedriven)
          + disparityShift(a.shift, sampleOr(t->d, i, t->DISPARITY), a.eye);
    f.y = sampleOr(t->y, i, t->Y) + mouseY(event.mousedriven);
    f.envOrientation = sampleOr(s.envorientation, i, s.ENVORIENTATION);
    f.aspectRatio = sampleOr(s.envratio, i, s.ASPRATIO);
    f.radius = sampleOr(s.envradius, i, s.RADIUS);
    f.nbSides = t->NBSIDES;
    // The test keeps the white default from being overwritten with null, which shapeColour would
    // then read through.
    if (const float* rgb = colourSampleOr(t->rgb, i, t->RGB))
        f.rgb = rgb;
    f.shapeMode = t->SHAPEMODE;
    f.shapeModeSize = t->SHAPEMODESIZE;
    f.stippledScale = t->STIPPLEDSCALE;
    f.stippledPattern = t->STIPPLEDPATTERN;
    f.lightingMode = t->MODTYPE;
    f.src = t->BLDSRC;
    f.dst = t->BLDDST;
    f.alpha = sampleOr(t->alpha, i, t->ALPHA);
    f.orientation = sampleOr(t->orientation, i, t->ORIENTATION);
    f.scaling = sampleOr(t->scaling, i, t->SCALING);
    return 0;
}

// The shape's colour, mirrored about the background for the negative form.
RGBColor shapeColour(const float* colour, const float* clear, int seqValue)
{
    RGBColor c{colour[0], colour[1], colour[2]};
    // With a background of 0.5, a component of 0.75 becomes 0.25, as far below as it was above.
    // The result is not clamped: 0.25 and 0.75 give -0.25. Without a clear colour the negative
    // form keeps the original colour.
    if (seqValue < 0 && clear)
        for (int k = 0; k < 3; ++k)
            c[k] = 2.0f * clear[k] - colour[k];
    return c;
}

int drawShapeFrame(const ShapeFrame& f, const FrameArgs& a, int seqValue)
{
    const RGBColor colour = shapeColour(f.rgb, a.clear, seqValue);
    // keepMatrix is 0 here because a shape event stands alone; only the shapes of an element set
    // share a group transform.
    DrawRegularPolygon(f.x, f.y, a.clear, a.gain, f.envOrientation, f.aspectRatio, f.radius, f.nbSides, colour.data(),
                       f.shapeMode, f.shapeModeSize, f.stippledScale, f.stippledPattern, f.lightingMode, f.src, f.dst,
                       f.alpha, f.orientation, f.scaling, 0);
    return 0;
}

// The common course of a contrast stimulus or a shape: the frame's values read from the payload of
// the event's timing, then drawn; an event of another timing draws nothing.
template <typename Frame>
using FrameReader = int (*)(const GenericEvent&, const FrameArgs&, int seqValue, int seqIndex, Frame&);

// Picks the reader for the event's timing and lets it fill a frame that starts from the defaults.
// A non-zero code from the reader is returned before drawing, so a partly filled frame never
// reaches the screen.
template <typename Frame>
int drawByTiming(const GenericEvent& event, const FrameArgs& a, int seqValue, int seqIndex, FrameReader<Frame> fixed,
                 FrameReader<Frame> varying, int (*draw)(const Frame&, const FrameArgs&, int))
{
    const FrameReader<Frame> read = event.timing == PayloadTiming::Fixed         ? fixed
                                    : event.timing == PayloadTiming::TimeVarying ? varying
                                                                                 : nullptr;
    if (!read)
        return 0;
    Frame frame;
    const int code = read(event, a, seqValue, seqIndex, frame);
    return code != 0 ? code : draw(frame, a, seqValue);
}

// ---- text and images -------------------------------------------------------------------------

// Position, disparity and opacity of an item at frame n, from its own per-frame arrays when it has
// them.
struct ItemPlacement {
    // Disparity is kept apart from x because the shift it causes depends on the eye.
    float x, y, disparity, alpha;
};

// Starts from the item's single values and replaces those that have per-frame arrays. The opacity
// is passed through as given; drawTextItem samples its own afterwards.
template <typename Item>
ItemPlacement placeItem(const Item& item, unsigned int n, unsigned int firstframe, float alpha)
{
    ItemPlacement p{item.xpos, item.ypos, item.disp, alpha};
    // A count of zero means that there is nothing to cycle through, so the index is worked out
    // only for a positive length. The index is cyclic, so a short series repeats during a longer
    // event.
    if (item.nbframes != 0) {
        const std::uint32_t k = cyclicFrameIndex(n, firstframe, static_cast<std::uint32_t>(item.nbframes));
        p.x = sampleOr(item.x, k, p.x);
        p.y = sampleOr(item.y, k, p.y);
        p.disparity = sampleOr(item.d, k, p.disparity);
    }
    return p;
}

void drawTextItem(const TextItemInfo& item, const GenericEvent& event, const FrameArgs& a)
{
    ItemPlacement p = placeItem(item, a.n, event.firstframe, item.alpha);
    // Only text has opacity per frame, hence the second lookup with the same cyclic index.
    if (item.nbframes != 0)
        p.alpha = sampleOr(item.alphas, cyclicFrameIndex(a.n, event.firstframe, item.nbframes), p.alpha);
    const float shift = disparityShift(a.shift, p.disparity, a.eye);
    const auto w = static_cast<float>(item.width);
    const auto h = static_cast<float>(item.height);
    // Texel size and drawn size are the same w x h, so at scale 1 each texel covers one pixel. The
    // item's colour tints the text.
    DrawRectMaskImage(w, h, w, h, item.textureName, a.clear, a.gain, p.x + shift, p.y, item.orient, item.scale,
                      GL_FUNC_ADD, item.bldSrc, item.bldDst, p.alpha, static_cast<long>(item.texEnv),
                      item.color.data());
}

int drawImageItem(const TextureStimulus& item, const GenericEvent& event, const FrameArgs& a)
{
    // This comes before the texture check, so an item without a texture raises code 3 only in a
    // pass that would show it.
    if (!isInEyeMask(item.stereo, a.eye))
        return 0;
    const ItemPlacement p = placeItem(item, a.n, event.firstframe, item.alpha);
    if (item.textureName == 0)
        return 3;
    const float shift = disparityShift(a.shift, p.disparity, a.eye);
    // Here w x h counts texels and width x height is the drawn size, so the image is stretched
    // when they differ.
    DrawRectImage(item.w, item.h, static_cast<float>(item.width), static_cast<float>(item.height),
                  item.textureName, a.clear, a.gain, p.x + shift, p.y, item.orient, item.scale, GL_FUNC_ADD,
                  item.bldSrc, item.bldDst, item.alpha, static_cast<long>(item.texEnv));
    return 0;
}

// ---- element sets ----------------------------------------------------------------------------

// A texture (or size) array of an element definition, when it holds one entry per texture.
const unsigned int* textureArray(const std::vector<std::uint32_t>& names, std::uint32_t nbTextures)
{
    // A list that is too short counts as missing: three names for four textures give null. The
    // drawers can then index by any value below the count.
    return !names.empty() && names.size() >= nbTextures ? names.data() : nullptr;
}

// The frame index of a dot or element payload: the event's own frame, checked against the
// payload's frames when per-frame values are given, or the composition's position.
bool setFrameIndex(const GenericEvent& event, unsigned int n, std::uint32_t nbframes, bool hasPerFrameValues,
                   int seqValue, int seqIndex, std::uint32_t& i)
{
    // A non-zero sequence value marks a sub-event of a composition, whose position wraps round the
    // payload's frames: position 7 with five frames gives 2. No frame values at all give 0.
    if (seqValue != 0) {
        i = nbframes == 0 ? 0 : static_cast<std::uint32_t>(seqIndex) % nbframes;
        return true;
    }
    // The subtraction is unsigned, so it relies on the event not being drawn before its first
    // frame.
    i = n - event.firstframe;
    // Zero frames are tested first, because nbframes - 1 would wrap to the largest unsigned value.
    // A payload without per-frame values takes any index, as its single values are used
    // throughout.
    if (hasPerFrameValues && (nbframes == 0 || i > nbframes - 1)) {
        // Past the last frame the event is only drawn on while waiting: not an error (see DrawGenericEvent).
        if (n <= event.lastframe)
            reportDrawingProblem(DrawingProblem::FrameIndexBeyondArrays, long(event.firstframe), long(n));
        return false;
    }
    return true;
}

void drawDotSet(const RDKDotsSet& set, const RDKDotSetInfo& p, std::uint32_t i, const FrameArgs& a)
{
    // The stereo mode of the set, not of the event, decides which eye sees it, so one event can
    // hold sets for different eyes.
    if (isDotSetSkippedForEye(set.stereoMode, a.eye))
        return;
    const float orientation = sampleOr(p.orientation, i, set.orientation);
    const float scaling = sampleOr(p.scaling, i, set.scaling);
    // For dots the set itself says whether it follows the mouse; the event's mousedriven is not
    // consulted.
    const bool followsMouse = set.zoneCoordinates == kZoneFollowsMouse;
    const float cx = set.x + mouseX(followsMouse);
    const float cy = set.y + mouseY(followsMouse);
    // The set's own disparity counts in this one mode; in the others the dots move by the offset
    // of the pass alone.
    const float shift =
        set.stereoMode == DotStereoMode::BothWithDisparity ? disparityShift(a.shift, set.disparity, a.eye) : a.shift;
    const ElementDefinition& e = set.element;
    const DOTElement* dots = set.dotsList.data();
    const std::uint32_t count = set.dotCount();
    // A definition with neither width nor height has no textures of its own and is drawn from its
    // template event. Only a shape template is drawn for dots.
    if (e.width == 0 && e.height == 0) {
        if (e.genericEvent.eventype == EventType::Shape)
            DrawMultiElementsRDK_Shape(dots, count, e.genericEvent, a.clear, a.gain, GL_FUNC_ADD, GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_ALPHA, set.alpha, cx + shift, cy, orientation, scaling);
        return;
    }
    const std::uint32_t nb = e.nbTextures;
    const bool lit = e.modtype == 1 || e.modtype == 4;
    // A lit set blended by source alpha is drawn in one pass from its complete textures. Otherwise
    // the first texture list is added and, for a lit set, the second is subtracted.
    const bool plain = lit && p.srcMode == GL_SRC_ALPHA;
    const unsigned int* t1 = textureArray(plain ? e.textureName : e.textureName1, nb);
    const unsigned int* t2 = plain ? nullptr : textureArray(e.textureNameMax, 1);
    // Null here makes DrawMultiElements_ClampedPosNeg leave out its subtracting pass.
    const unsigned int* t3 = lit && !plain ? textureArray(e.textureName2, nb) : nullptr;
    const unsigned int* t4 = lit && !plain ? textureArray(e.textureNameMin, 1) : nullptr;
    DrawMultiElements_ClampedPosNeg(dots, count, e.width, e.height, textureArray(e.textureWidth, nb),
                                    textureArray(e.textureHeight, nb), t1, t2, t3, t4, GL_FUNC_ADD,
                                    plain ? GL_SRC_ALPHA : p.srcMode, p.dstMode, set.alpha,
                                    static_cast<long>(p.texEnv), cx + shift, cy, orientation, scaling, nb);
}

// One pass of textured elements of a multi-element set.
struct ElementPass {
    // Points into the element definition, so the passes are for use only while the set exists.
    const std::vector<std::uint32_t>* textures;
    GLenum equation;
    GLenum src, dst;
    long environment;
    bool perElement;  // each element its own texture (else one texture for all)
};

// The passes that draw a textured set, by lighting mode and blending; none for an unknown mode.
std::size_t elementPasses(const ElementDefinition& e, const MEFDotSetInfo& p, std::array<ElementPass, 4>& passes)
{
    const bool lit = e.modtype == 1 || e.modtype == 4;
    const bool additive = p.srcMode == GL_ONE && p.dstMode == GL_ONE;
    const auto env = static_cast<long>(p.texEnv);
    const long mode = presentationState.display.ChromaticMode;
    // In these two colour modes the separate positive and negative textures are passed over for a
    // single alpha-blended pass, provided the complete textures exist. Being first, this case also
    // wins over additive blending.
    if (lit && (mode == 2 || mode == 10) && !e.textureName.empty()) {
        passes[0] = {&e.textureName, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_REPLACE, true};
        return 1;
    }
    // The four passes build a signed sum with limits: add the positive parts, cap with GL_MIN,
    // subtract the negative parts, then raise with GL_MAX. Each limit must follow its own sum, so
    // the order matters. The factors have no influence on the GL_MIN and GL_MAX passes.
    if (lit && additive) {
        passes[0] = {&e.textureName1, GL_FUNC_ADD, GL_ONE, GL_ONE, env, true};
        passes[1] = {&e.textureNameMax, GL_MIN, GL_ONE, GL_ONE, env, false};
        passes[2] = {&e.textureName2, GL_FUNC_REVERSE_SUBTRACT, GL_ONE, GL_ONE, env, true};
        passes[3] = {&e.textureNameMin, GL_MAX, GL_ONE, GL_ONE, env, false};
        return 4;
    }
    // Despite the additive setting, the first pass replaces what is below it (GL_ONE, GL_ZERO), so
    // overlapping elements do not sum. The second keeps the smaller of the buffer and the limit
    // texture.
    if ((e.modtype == 2 || e.modtype == 3) && additive) {
        passes[0] = {&e.textureName1, GL_FUNC_ADD, GL_ONE, GL_ZERO, GL_REPLACE, true};
        passes[1] = {&e.textureNameMax, GL_MIN, GL_ONE, GL_ZERO, GL_REPLACE, false};
        return 2;
    }
    // The remaining cases of known modes: mode 5 with any factors, and modes 1 to 4 when the
    // factors are not both GL_ONE. The payload's blending applies unchanged.
    if (e.modtype >= 1 && e.modtype <= 5) {
        passes[0] = {&e.textureName, GL_FUNC_ADD, p.srcMode, p.dstMode, env, true};
        return 1;
    }
    return 0;
}

void drawElementSet(const MEFDotsSet& set, const MEFDotSetInfo& p, std::uint32_t i, const GenericEvent& event,
                    const FrameArgs& a)
{
    const float orientation = sampleOr(p.orientation, i, set.orientation);
    const float scaling = sampleOr(p.scaling, i, set.scaling);
    const float cx = sampleOr(p.x, i, set.x) + mouseX(event.mousedriven);
    const float cy = sampleOr(p.y, i, set.y) + mouseY(event.mousedriven);
    // The disparity may change from frame to frame, so the shift is worked out anew for each frame
    // and eye.
    const float shift = disparityShift(a.shift, sampleOr(p.disparity, i, set.disparity), a.eye);
    const auto lifetime = static_cast<int>(set.lifetime);
    // Without samples the factor is 1 and the elements keep their spacing. It spreads positions
    // and leaves the element size alone.
    const float sizeFactor = sampleOr(p.gridScale, i, 1.0f);
    const ElementDefinition& e = set.element;
    const DOTElement* elements = set.dotsList.data();
    const std::uint32_t count = set.dotCount();
    // As for dots, no width and height means a template event, but here it may be a shape or a
    // list of images. Another type is reported once and nothing is drawn.
    if (e.width == 0 && e.height == 0) {
        const GenericEvent& shape = e.genericEvent;
        if (shape.eventype == EventType::Shape)
            DrawMultiElementsFieldShape(elements, count, sizeFactor, shape, a.clear, a.gain, GL_FUNC_ADD,
                                        GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, set.alpha, cx + shift, cy,
                                        orientation, scaling, lifetime);
        else if (shape.eventype == EventType::Image)
            DrawMultiImageElements(elements, count, sizeFactor, shape, a.clear, a.gain, GL_FUNC_ADD, GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA, set.alpha, GL_REPLACE, cx + shift, cy, orientation,
                                   scaling, lifetime);
        else
            reportAtFirstFrame(event, a.n, DrawingProblem::ElementTemplateUnknown, shape.eventype);
        return;
    }
    std::array<ElementPass, 4> passes{};
    const std::size_t nbPasses = elementPasses(e, p, passes);
    // The loop below then has no pass to run, so the set is left out while the event still counts
    // as drawn.
    if (nbPasses == 0)
        reportAtFirstFrame(event, a.n, DrawingProblem::ElementModeUnknown, e.modtype);
    // Each pass covers all elements before the next begins, so limits act on the finished sum and
    // not on single elements.
    for (std::size_t k = 0; k < nbPasses; ++k) {
        const ElementPass& pass = passes[k];
        // A limit pass shares one texture, so its list needs one entry only. Asking for one per
        // element would refuse a valid short list.
        const std::uint32_t textureCount = pass.perElement ? e.nbTextures : 1;
        DrawMultiElementsField(elements, count, sizeFactor, e.width, e.height,
                               textureArray(*pass.textures, textureCount),
                               pass.equation, pass.src, pass.dst, set.alpha, pass.environment, cx + shift, cy,
                               orientation, scaling, lifetime, textureCount);
    }
}

// The common course of a random-dot or element-field event: fixed payloads only, checked, then
// each set drawn at the payload's frame index.
template <typename Info, typename HasPerFrameValues, typename DrawSet>
int drawSetsEvent(const GenericEvent& event, const FrameArgs& a, int seqValue, int seqIndex,
                  DrawingProblem timeVaryingUnsupported, HasPerFrameValues hasPerFrameValues, DrawSet drawSet)
{
    if (event.timing == PayloadTiming::TimeVarying) {
        // Time-varying payloads of these types are refused with a report but no error code, so the
        // presentation goes on without the event.
        reportAtFirstFrame(event, a.n, timeVaryingUnsupported);
        return 0;
    }
    if (event.timing != PayloadTiming::Fixed)
        return 0;
    const auto* p = payloadOf<Info>(event);
    // An event without sets counts as missing information, the same as one without a payload.
    if (!p || p->count == 0 || !p->sets)
        return 1;
    std::uint32_t i = 0;
    // The index is settled once for all sets and before any is drawn, so a frame out of range
    // shows none of them.
    if (!setFrameIndex(event, a.n, p->nbframes, hasPerFrameValues(*p), seqValue, seqIndex, i))
        return 2;
    for (std::uint32_t k = 0; k < p->count; ++k)
        drawSet(*p, k, i);
    return 0;
}

// ---- dispatch --------------------------------------------------------------------------------

using TypeDrawer = int (*)(const GenericEvent&, const FrameArgs&, int seqValue, int seqIndex);
using PlainDrawer = int (*)(const GenericEvent&, unsigned int, const float*, float, double, float, long, int, int);

// The drawing functions that do not read the unconverted background.
template <PlainDrawer draw>
int withFrameArgs(const GenericEvent& e, const FrameArgs& a, int seqValue, int seqIndex)
{
    // Turned into a plain function at compile time, so drawers with this longer signature fit the
    // one pointer type of the table.
    return draw(e, a.n, a.clear, a.gain, a.fd, a.shift, a.eye, seqValue, seqIndex);
}

int stimulusWithFrameArgs(const GenericEvent& e, const FrameArgs& a, int seqValue, int seqIndex)
{
    return DrawStimulusEvent(e, a.n, a.clear, a.background, a.gain, a.fd, a.shift, a.eye, seqValue, seqIndex);
}

// Movies and sounds take no sequence value, and their codes are not passed on.
template <int (*draw)(const GenericEvent&, unsigned, const float*, float, double, float, long)>
int mediaWithFrameArgs(const GenericEvent& e, const FrameArgs& a, int, int)
{
    draw(e, a.n, a.clear, a.gain, a.fd, a.shift, a.eye);
    return 0;
}

struct TypeDrawing {
    std::int32_t eventype;
    TypeDrawer draw;
    bool inComposition;  // may be a sub-event of a dynamic composition
};

// Both element-field types share one drawer. Dynamic compositions are absent on purpose of the
// lookup: one nested in another finds no entry and draws nothing.
constexpr TypeDrawing kTypeDrawings[] = {
    {EventType::ContrastStimulus, stimulusWithFrameArgs, true},
    {EventType::Shape, withFrameArgs<DrawShapeEvent>, true},
    {EventType::Text, withFrameArgs<DrawTextEvent>, true},
    {EventType::Image, withFrameArgs<DrawImageEvent>, true},
    {EventType::Plate, withFrameArgs<DrawIshiharaEvent>, true},
    {EventType::RandomDotSet, withFrameArgs<DrawRDKEvent>, true},
    {EventType::MultiElementField, withFrameArgs<DrawMEFEvent>, true},
    {EventType::SampledShapeField, withFrameArgs<DrawMEFEvent>, true},
    {EventType::Movie, mediaWithFrameArgs<DrawMovieEvent>, false},
    {EventType::Sound, mediaWithFrameArgs<DrawSoundEvent>, false},
};

// A linear search, which suits a table of this size. Null means that the type has no drawer.
const TypeDrawing* typeDrawing(std::int32_t eventype)
{
    for (const TypeDrawing& d : kTypeDrawings)
        if (d.eventype == eventype)
            return &d;
    return nullptr;
}

DrawBuffer currentDrawBuffer()
{
    GLint buffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    if (buffer == GL_BACK_LEFT)
        return DrawBuffer::BackLeft;
    if (buffer == GL_BACK_RIGHT)
        return DrawBuffer::BackRight;
    return DrawBuffer::Other;
}

int drawDynamicComposition(const GenericEvent& event, const FrameArgs& a)
{
    // Turns the frame into a position in the sequence table, the entry there into a sub-event and
    // a sign, and the sub-event into a drawing call. The sub-event's own enabled flag and frame
    // range are not tested.
    const auto* p = payloadOf<DynamicSequenceInfo>(event);
    if (!p)
        return 1;
    // A presentation of no frames has an empty table; its record still covers its first frame.
    if (p->nbSequence() == 0)
        return 0;
    const std::uint32_t i = a.n - event.firstframe;
    // The empty table has returned already, so the subtraction cannot wrap.
    if (i > p->nbSequence() - 1)
        return 2;
    const int v = p->sequence[i];
    const int k = subEventIndex(v);
    // A negative index stands for a frame on which the composition shows nothing, which is a
    // success.
    if (k < 0)
        return 0;
    // The entry names a sub-event that does not exist; this is tested before the event array is
    // read.
    if (static_cast<std::uint32_t>(k) >= p->count()) {
        reportDrawingProblem(DrawingProblem::SubEventBeyondEvents, k, long(p->count()));
        return 2;
    }
    const GenericEvent& s = p->events[static_cast<std::size_t>(k)];
    const long mode = presentationState.display.RenderingMode;
    // OpenGL is asked for the draw buffer only when the sub-event is bound to an eye in
    // quad-buffered mode; elsewhere Other is passed.
    const DrawBuffer buffer = mode == kRenderingModeQuadBuffered && s.stereo != 0 ? currentDrawBuffer()
                                                                                 : DrawBuffer::Other;
    if (!isSubEventDrawn(mode, s.stereo, a.eye, buffer))
        return 0;
    const TypeDrawing* d = typeDrawing(s.eventype);
    // The entry itself is passed as sequence value and its position as index, so drawers know both
    // the sign and where to sample. Movies and sounds are in the table but barred from
    // compositions, and so give 0.
    return d && d->inComposition ? d->draw(s, a, v, static_cast<int>(i)) : 0;
}

}  // namespace

void InitGenericEventBackground(const float** current, unsigned int n, const GenericEvent* events,
                                unsigned int count, const int* viewport)
{
    // With a stereo window this selects both back buffers, so the background reaches both eyes in
    // one go.
    glDrawBuffer(GL_BACK);
    for (unsigned int j = 0; j < count; ++j) {
        const GenericEvent& e = events[j];
        // An event brings its colour on its first frame only. On later frames the background rests
        // on the pointer the caller keeps in current.
        if (!e.enabled || e.firstframe != n)
            continue;
        // When several events start on the same frame, the last one with a colour wins. The stored
        // pointer leads into that event's payload, which therefore has to live as long as the
        // colour is in use.
        if (const float* colour = broughtColour(e))
            *current = colour;
    }
    // Before any event has brought a colour, the buffer is cleared to the clear colour set in
    // OpenGL.
    if (!*current) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // With these factors the rectangle replaces the old contents whatever the alpha of the colour.
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_BLEND);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Without the identity matrix a transform left by the caller would shift or turn the
    // rectangle.
    glLoadIdentity();
    glColor4fv(*current);
    // The origin is the viewport centre: 1920 x 1080 gives corners (-960, -540) and (960, 540).
    glRecti(-viewport[2] / 2, -viewport[3] / 2, viewport[2] / 2, viewport[3] / 2);
    glPopMatrix();
    glDisable(GL_BLEND);
}

int DrawGenericEvent(const GenericEvent& event, unsigned int n, const float* clear, const float* background,
                     float gain, double fd, float shift, long eye)
{
    const FrameArgs a{n, clear, background, gain, fd, shift, eye};
    // Handled apart from the table because a composition draws nothing itself but chooses among
    // the table's drawers.
    if (event.eventype == EventType::DynamicComposition)
        return drawDynamicComposition(event, a);
    const TypeDrawing* d = typeDrawing(event.eventype);
    // A type without a drawer is not an error.
    if (!d)
        return 0;
    // Zero as sequence value tells the drawers that the event is not part of a composition: they
    // take the positive form and count frames from the event's own first frame.
    const int code = d->draw(event, a, 0, 0);
    // Drawn on past its last frame while the loop waits for a response: its frames have run out.
    if (code == 2 && n > event.lastframe)
        return 0;
    return code;
}

int DrawStimulusEvent(const GenericEvent& event, unsigned int n, const float* clear, const float* background,
                      float gain, double fd, float shift, long eye, int seqValue, int seqIndex)
{
    const FrameArgs a{n, clear, background, gain, fd, shift, eye};
    return drawByTiming<StimulusFrame>(event, a, seqValue, seqIndex, fixedStimulusFrame, timeVaryingStimulusFrame,
                                       drawStimulusFrame);
}

int DrawShapeEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                   float shift, long eye, int seqValue, int seqIndex)
{
    // The background is null because neither shape reader nor drawShapeFrame uses it; shapes
    // relate to the clear colour.
    const FrameArgs a{n, clear, nullptr, gain, fd, shift, eye};
    return drawByTiming<ShapeFrame>(event, a, seqValue, seqIndex, fixedShapeFrame, timeVaryingShapeFrame,
                                    drawShapeFrame);
}

int DrawTextEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                  float shift, long eye, int, int)
{
    if (event.timing != PayloadTiming::Fixed)
        return 0;
    const auto* list = payloadOf<EventItemList<TextItemInfo>>(event);
    if (!list)
        return 1;
    const FrameArgs a{n, clear, nullptr, gain, fd, shift, eye};
    // Items are drawn in list order, so later ones lie over earlier ones where they overlap. The
    // sequence value is ignored, as text has no negative form.
    for (const TextItemInfo& item : list->items)
        if (isInEyeMask(item.stereo, eye))
            drawTextItem(item, event, a);
    return 0;
}

int DrawImageEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                   float shift, long eye, int, int)
{
    const bool fixed = event.timing == PayloadTiming::Fixed;
    if (!fixed && event.timing != PayloadTiming::TimeVarying)
        return 0;
    const auto* list = payloadOf<EventItemList<TextureStimulus>>(event);
    if (!list)
        return 1;
    const FrameArgs a{n, clear, nullptr, gain, fd, shift, eye};
    // The same list serves two purposes: a time-varying event shows one item per frame, a fixed
    // one shows all its items together.
    if (!fixed) {
        // An empty list is an error here, because there is no item to choose. A fixed event with
        // an empty list just draws nothing and returns 0.
        if (list->count() == 0)
            return 1;
        const std::uint32_t j = imageItemIndex(n, event.firstframe, event.lastframe, list->count());
        return drawImageItem(list->items[j], event, a);
    }
    // The first failing item ends the loop with its code; items drawn before it stay in the
    // buffer.
    for (const TextureStimulus& item : list->items)
        if (const int code = drawImageItem(item, event, a); code != 0)
            return code;
    return 0;
}

int DrawIshiharaEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double,
                      float shift, long eye, int, int)
{
    if (event.timing == PayloadTiming::TimeVarying) {
        reportAtFirstFrame(event, n, DrawingProblem::DynamicPlateUnsupported);
        return 0;
    }
    if (event.timing != PayloadTiming::Fixed)
        return 0;
    const auto* p = payloadOf<IshiharaPlateInfo>(event);
    if (!p)
        return 1;
    // The plate moves as a whole: mouse and disparity go into its centre, and the disks are placed
    // relative to that.
    const float x = p->x + mouseX(event.mousedriven) + disparityShift(shift, p->disparity, eye);
    const float y = p->y + mouseY(event.mousedriven);
    DrawMultipleDisks(p->disks.data(), p->nbDisks(), clear, gain, p->rgb1.data(), p->rgb2.data(), p->targetVar,
                      p->groundVar, p->lightingMode, p->srcMode, p->dstMode, p->alpha, x, y, p->orientation,
                      p->scaling);
    return 0;
}

int DrawRDKEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                 float shift, long eye, int seqValue, int seqIndex)
{
    const FrameArgs a{n, clear, nullptr, gain, fd, shift, eye};
    // Per-frame orientation or scaling makes the frame index subject to the range check. The
    // second function captures a by reference, which holds because drawSetsEvent calls it before
    // returning.
    return drawSetsEvent<RDKDotSetInfo>(
        event, a, seqValue, seqIndex, DrawingProblem::DynamicDotsUnsupported,
        [](const RDKDotSetInfo& p) { return !p.orientation.empty() || !p.scaling.empty(); },
        [&](const RDKDotSetInfo& p, std::uint32_t k, std::uint32_t i) { drawDotSet(p.sets[k], p, i, a); });
}

int DrawMEFEvent(const GenericEvent& event, unsigned int n, const float* clear, float gain, double fd,
                 float shift, long eye, int seqValue, int seqIndex)
{
    const FrameArgs a{n, clear, nullptr, gain, fd, shift, eye};
    // Differs from the random dots in passing the event on to each set, which needs it for the
    // mouse offset and for reports at the first frame.
    return drawSetsEvent<MEFDotSetInfo>(
        event, a, seqValue, seqIndex, DrawingProblem::DynamicElementsUnsupported,
        [](const MEFDotSetInfo& p) { return !p.orientation.empty(); },
        [&](const MEFDotSetInfo& p, std::uint32_t k, std::uint32_t i) { drawElementSet(p.sets[k], p, i, event, a); });
}

// Translates a drawing code into the run error that the rest of the program uses: 1 stands for a
// missing payload, 2 for a frame or sub-event out of range, 3 for a missing texture.
int GenericEventError(int code)
{
    struct Mapping {
        int code;
        int error;
    };
    static constexpr Mapping kMappings[] = {
        {0, NoEventError},
        {1, RunMissingInformation},
        {2, RunIndexOutOfRange},
        {3, RunUndefinedTexture},
        {4, RunTriggeringFailed},
    };
    for (const Mapping& m : kMappings)
        if (m.code == code)
            return m.error;
    // A code outside the table still gives an error, so it cannot pass for success.
    return RunUnknownError;
}

}  // namespace tp
