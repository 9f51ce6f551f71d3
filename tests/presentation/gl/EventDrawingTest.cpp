/*
 * Draws stimulus events with GL and checks both the return code and the pixels read back. A test
 * fills a payload record, wraps a copy of it in a GenericEvent, draws one frame by number and
 * samples points around an origin at the centre of the window. In these cases 0 means no error,
 * even when nothing was drawn, 1 a missing or unsuitable payload, 2 a frame or index out of range,
 * and 3 a missing texture. Payload records are copied into the event, but the dot and element sets
 * they point to are not.
 */
#include "presentation/drawing/EventDrawing.h"

#include "support/presentation/GLDrawingFixture.h"
#include "support/presentation/TestShader.h"
#include "model/files/Log.h"
#include "presentation/drawing/EventDrawingRules_p.h"
#include "presentation/payloads/ElementSets.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/TimeVaryingTexture.h"

#include <algorithm>

namespace tp {
namespace {

using test::GLDrawingTest;
using test::Rgb;

// Reads back as 128 (0.5 * 255 = 127.5), so a sampled value of 128 in the tests below means that
// nothing was drawn there.
const float kEventGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

class EventDrawing : public GLDrawingTest {
protected:
    void clearTo(const float* colour)
    {
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The centre lies at (x, 0) and the tests sample just that point, so the orientation of the
    // four sides does not matter.
    static ShapeStimulusInfo square(float x, RGBColor rgb)
    {
        ShapeStimulusInfo shape;
        shape.x = x;
        shape.radius = 12.0f;
        shape.nbSides = 4;
        shape.rgb = rgb;
        return shape;
    }

    // A plain nullptr selects this overload, because the template below cannot deduce Record from
    // it; that is how the tests build events without a payload.
    static GenericEvent eventOf(std::int32_t type, std::int32_t timing, std::shared_ptr<EventPayload> payload)
    {
        GenericEvent event;
        event.eventype = type;
        event.timing = timing;
        event.descriptor = std::move(payload);
        event.enabled = true;
        return event;
    }
    // A record holding a copy of the given payload record.
    template <typename Record>
    static GenericEvent eventOf(std::int32_t type, std::int32_t timing, const Record* record)
    {
        // The event gets its own copy, so later changes to the caller's record do not reach it;
        // tests that alter a payload afterwards go through payloadOf.
        return eventOf(type, timing, makePayload(*record));
    }

    int draw(const GenericEvent& event, unsigned int n, float gain = 1.0f)
    {
        return DrawGenericEvent(event, n, kEventGrey, kEventGrey, gain, 1.0 / 60.0, 0.0f, Eye::None);
    }
};

TEST_F(EventDrawing, NegativeShapeMirrorsItsColourAboutTheBackground)
{
    ShapeStimulusInfo shape = square(0.0f, {0.8f, 0.2f, 0.5f});
    const GenericEvent event = eventOf(EventType::Shape, PayloadTiming::Fixed, &shape);
    clearTo(kEventGrey);
    // The last argument but one selects the form: -1 here for the negative, 1 in the second call
    // for the colour as given.
    ASSERT_EQ(DrawShapeEvent(event, 0, kEventGrey, 1.0f, 1.0 / 60, 0.0f, 0, -1, 0), 0);
    const Rgb p = pixel(0, 0);
    EXPECT_NEAR(p[0], 51, 1);
    EXPECT_NEAR(p[1], 204, 1);
    EXPECT_NEAR(p[2], 128, 1);
    clearTo(kEventGrey);
    ASSERT_EQ(DrawShapeEvent(event, 0, kEventGrey, 1.0f, 1.0 / 60, 0.0f, 0, 1, 0), 0);
    EXPECT_NEAR(pixel(0, 0)[0], 204, 1);
}

TEST_F(EventDrawing, DynamicCompositionPlaysItsSequence)
{
    DynamicSequenceInfo sequence;
    ShapeStimulusInfo left = square(-40.0f, {1.0f, 0.0f, 0.0f});
    ShapeStimulusInfo right = square(40.0f, {0.8f, 0.2f, 0.5f});
    sequence.events = {eventOf(EventType::Shape, PayloadTiming::Fixed, &left),
                       eventOf(EventType::Shape, PayloadTiming::Fixed, &right)};
    // Entries are sub-event numbers counted from 1. A 0 leaves the frame blank and a minus sign
    // asks for the negative form, so -2 is events[1] mirrored about the grey.
    sequence.sequence = {1, 1, 0, -2};
    GenericEvent event = eventOf(EventType::DynamicComposition, PayloadTiming::TimeVarying, &sequence);
    // The table is indexed by the frame minus firstframe: frame 5 reads entry 0, frame 8 reads
    // entry 3, and frame 9 falls past the four entries and gives code 2.
    event.firstframe = 5;

    const struct {
        unsigned int n;
        int code;
        Rgb left, right;
    } frames[] = {
        {5, 0, {255, 0, 0}, {128, 128, 128}},
        {6, 0, {255, 0, 0}, {128, 128, 128}},
        {7, 0, {128, 128, 128}, {128, 128, 128}},
        {8, 0, {128, 128, 128}, {51, 204, 128}},  // negative form of sub-event 1
        {9, 2, {128, 128, 128}, {128, 128, 128}},
    };
    for (const auto& f : frames) {
        clearTo(kEventGrey);
        EXPECT_EQ(draw(event, f.n), f.code) << f.n;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(pixel(-40, 0)[k], f.left[k], 1) << f.n;
            EXPECT_NEAR(pixel(40, 0)[k], f.right[k], 1) << f.n;
        }
    }

    LogCapture log;
    // The event holds a copy of the sequence, so the table has to be changed there and not in the
    // local record.
    DynamicSequenceInfo& played = *payloadOf<DynamicSequenceInfo>(event);
    // Entry 3 means index 2, but there are just two sub-events, hence the \"2 >= 2\" in the
    // message.
    played.sequence = {3};
    EXPECT_EQ(draw(event, 5), 2);
    EXPECT_EQ(log.lines(), QStringList{"event index beyond available events: 2 >= 2"});
    EXPECT_EQ(draw(eventOf(EventType::DynamicComposition, PayloadTiming::TimeVarying, nullptr), 0), 1);
    played.sequence = {1, 2};
    EXPECT_EQ(draw(event, 7), 2) << "past the table";
    // An empty table is not treated as an overrun: frame 5 has offset 0, which is already past its
    // end, yet the result is 0 and not 2.
    played.sequence.clear();
    EXPECT_EQ(draw(event, 5), 0) << "a table of no frames draws nothing";
}

TEST_F(EventDrawing, SubEventOfAStereoCompositionDrawsForItsEye)
{
    DynamicSequenceInfo sequence;
    ShapeStimulusInfo shape = square(0.0f, {1.0f, 1.0f, 1.0f});
    sequence.events = {eventOf(EventType::Shape, PayloadTiming::Fixed, &shape)};
    // The eye is set on the sub-event alone. The composition has to hand the requested eye down,
    // and skipping the sub-event for the other eye still counts as success.
    sequence.events[0].stereo = kStereoLeft;
    sequence.sequence = {1};
    const GenericEvent event = eventOf(EventType::DynamicComposition, PayloadTiming::TimeVarying, &sequence);
    RenderingMode = kRenderingModeSideBySide;
    for (long eye : {Eye::Left, Eye::Right}) {
        clearTo(kEventGrey);
        EXPECT_EQ(DrawGenericEvent(event, 0, kEventGrey, kEventGrey, 1.0f, 1.0 / 60, 0.0f, eye), 0);
        EXPECT_EQ(pixel(0, 0)[0], eye == Eye::Left ? 255 : 128) << eye;
    }
}

// The colour channels show what the shader was given: red follows the contrast, green the time and
// blue the \"level\" uniform.
TEST_F(EventDrawing, ShaderReceivesContrastTimeAndParameters)
{
    test::TestShader shader;
    ASSERT_TRUE(shader.ok);
    TextureStimulus fixed;
    fixed.shader = &shader;
    fixed.width = 20;
    const GenericEvent event = eventOf(EventType::ContrastStimulus, PayloadTiming::Fixed, &fixed);
    clearTo(kEventGrey);
    // Gain 0.5 with sign -1 gives a contrast of -50. The expected reds fit 0.5 + _cnt / 200: 0.25
    // reads as 64 here, and 100 gives 1.0 or 255 below.
    ASSERT_EQ(DrawStimulusEvent(event, 0, kEventGrey, kEventGrey, 0.5f, 1.0 / 60, 0.0f, 0, -1, 0), 0);
    EXPECT_NEAR(pixel(0, 0)[0], 64, 1) << "_cnt -50";
    // A sign of 0 draws the positive form; it does not multiply the contrast down to nothing.
    ASSERT_EQ(DrawStimulusEvent(event, 0, kEventGrey, kEventGrey, 1.0f, 1.0 / 60, 0.0f, 0, 0, 0), 0);
    EXPECT_EQ(pixel(0, 0)[0], 255) << "_cnt 100";
    // The quad is centred and reaches 10 pixels to each side, so x = 12 lies just outside.
    EXPECT_EQ(pixel(12, 0)[0], 128) << "outside the 20-pixel quad";

    TimeVaryingStimulus tvs;
    // One row per parameter with one value per frame. Only frame 30 differs from zero, so a blue
    // of 0.75 * 255 = 191 shows that the right column was read.
    tvs.timevaryingparams = {std::vector<float>(40, 0.0f)};
    tvs.timevaryingparams[0][30] = 0.75f;
    // The second location has no row of values. GL ignores uniform writes to location -1, and the
    // glGetError check below requires that the draw raised no error.
    tvs.timevaryingparamuniforms = {shader.getUniformLocation("level"), -1};
    TimeVaryingTexture varying;
    varying.nbframes = 40;
    varying.W = 20;
    varying.shader = &shader;
    varying.tvs = tvs;
    const GenericEvent timed = eventOf(EventType::ContrastStimulus, PayloadTiming::TimeVarying, &varying);
    clearTo(kEventGrey);
    ASSERT_EQ(DrawStimulusEvent(timed, 30, kEventGrey, kEventGrey, 1.0f, 1.0 / 60, 0.0f, 0, 0, 0), 0);
    const Rgb p = pixel(0, 0);
    EXPECT_EQ(p[0], 255);
    EXPECT_NEAR(p[1], 128, 1) << "time 0.5 at frame 30 of 60 Hz";
    EXPECT_NEAR(p[2], 191, 1) << "parameter at frame 30";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // With a shader but no time-varying record there is nothing to take the parameters from, which
    // is reported like a missing payload.
    payloadOf<TimeVaryingTexture>(timed)->tvs.reset();
    EXPECT_EQ(DrawStimulusEvent(timed, 30, kEventGrey, kEventGrey, 1.0f, 1.0 / 60, 0.0f, 0, 0, 0), 1);
}

TEST_F(EventDrawing, MissingPayloadsAndTexturesAreReported)
{
    TextureStimulus untextured;
    untextured.width = 10;
    // The list holds an item on purpose, so the image case concerns an item that has no texture
    // name and not an empty list.
    EventItemList<TextureStimulus> images;
    images.items = {untextured};
    TimeVaryingTexture varying;
    varying.nbframes = 10;
    varying.TEXTURE = 0;
    // The \"generation record\" case passes a payload that exists but has another type than a
    // shape needs; it gets the same code 1 as no payload. An unknown event type is passed over
    // with 0.
    const struct {
        const char* name;
        GenericEvent event;
        int code;
    } cases[] = {
        {"stimulus without payload", eventOf(EventType::ContrastStimulus, PayloadTiming::Fixed, nullptr), 1},
        {"stimulus without texture", eventOf(EventType::ContrastStimulus, PayloadTiming::Fixed, &untextured), 3},
        {"time-varying without texture", eventOf(EventType::ContrastStimulus, PayloadTiming::TimeVarying, &varying), 3},
        {"shape without payload", eventOf(EventType::Shape, PayloadTiming::TimeVarying, nullptr), 1},
        {"shape without its generation record", eventOf(EventType::Shape, PayloadTiming::TimeVarying, &varying), 1},
        {"image without texture", eventOf(EventType::Image, PayloadTiming::Fixed, &images), 3},
        {"text without payload", eventOf(EventType::Text, PayloadTiming::Fixed, nullptr), 1},
        {"dots without payload", eventOf(EventType::RandomDotSet, PayloadTiming::Fixed, nullptr), 1},
        {"elements without payload", eventOf(EventType::MultiElementField, PayloadTiming::Fixed, nullptr), 1},
        {"plate without payload", eventOf(EventType::Plate, PayloadTiming::Fixed, nullptr), 1},
        {"unknown type", eventOf(0x777, PayloadTiming::Fixed, nullptr), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(draw(c.event, 0), c.code) << c.name;
}

TEST_F(EventDrawing, TimeVaryingStimulusPastItsFrames)
{
    const GLuint texture = makeTexture(GL_TEXTURE_2D, 4, 4, 255);
    TimeVaryingTexture varying;
    varying.nbframes = 10;
    varying.W = 8;
    varying.TEXTURE = texture;
    GenericEvent event = eventOf(EventType::ContrastStimulus, PayloadTiming::TimeVarying, &varying);
    // Frame 12 is now past the event's own end, so running out of texture frames is no error: the
    // call returns 0 and leaves the grey untouched.
    event.lastframe = 9;
    clearTo(kEventGrey);
    EXPECT_EQ(draw(event, 12), 0) << "drawn on while waiting for a response";
    EXPECT_EQ(pixel(0, 0)[0], 128);
    // With the event lasting to frame 20, frame 12 belongs to it but lies beyond the ten texture
    // frames 0 to 9, which is an error. Frame 9 is the last one that draws.
    event.lastframe = 20;
    EXPECT_EQ(draw(event, 12), 2);
    EXPECT_EQ(draw(event, 9), 0);
    EXPECT_EQ(pixel(0, 0)[0], 255);
    glDeleteTextures(1, &texture);
}

// The items share the event's frames equally: 30 frames over 3 items give 10 each. Frame 9 still
// shows level 60, frame 10 shows 120, and frame 40, past the end, stays on the last item at 180.
TEST_F(EventDrawing, TimeVaryingImageShowsOneItemPerStretch)
{
    const GLuint textures[3] = {makeTexture(GL_TEXTURE_RECTANGLE_ARB, 2, 2, 60),
                                makeTexture(GL_TEXTURE_RECTANGLE_ARB, 2, 2, 120),
                                makeTexture(GL_TEXTURE_RECTANGLE_ARB, 2, 2, 180)};
    EventItemList<TextureStimulus> images;
    for (GLuint t : textures) {
        TextureStimulus item;
        item.textureName = t;
        item.width = item.height = 10;
        // Rectangle textures are addressed in texels, so w and h match the 2 by 2 texture, while
        // width and height give the size drawn.
        item.w = item.h = 2;
        images.items.push_back(item);
    }
    GenericEvent event = eventOf(EventType::Image, PayloadTiming::TimeVarying, &images);
    event.lastframe = 29;
    for (unsigned int n : {0u, 9u, 10u, 25u, 40u}) {
        clearTo(kEventGrey);
        ASSERT_EQ(draw(event, n), 0);
        EXPECT_NEAR(pixel(0, 0)[0], 60 * (1 + std::min(n / 10, 2u)), 1) << n;
    }
    glDeleteTextures(3, textures);
}

TEST_F(EventDrawing, DotSetsDrawForTheirEyesAndFollowTheMouse)
{
    const GLuint white = makeTexture(GL_TEXTURE_2D, 2, 2, 255);
    RDKDotsSet set;
    set.element.nbTextures = 1;
    set.element.width = set.element.height = 6;
    set.element.modtype = 1;
    set.element.textureName = {white};
    set.dotsList = {DOTElement{}};
    set.nbdots = 1;
    set.x = -30.0f;
    set.stereoMode = DotStereoMode::LeftEye;
    // The mouse position is added to the set's own offset: -30 + 50 = 20 across and 0 + 10 = 10
    // up, the point sampled below.
    set.zoneCoordinates = kZoneFollowsMouse;
    RDKDotSetInfo info;
    info.sets = &set;
    info.count = 1;
    info.srcMode = GL_SRC_ALPHA;
    info.dstMode = GL_ONE_MINUS_SRC_ALPHA;
    const GenericEvent event = eventOf(EventType::RandomDotSet, PayloadTiming::Fixed, &info);
    XMousePosition = 50.0f;
    YMousePosition = 10.0f;
    for (long eye : {Eye::Left, Eye::Right}) {
        clearTo(kEventGrey);
        EXPECT_EQ(DrawGenericEvent(event, 0, kEventGrey, kEventGrey, 1.0f, 1.0 / 60, 0.0f, eye), 0);
        EXPECT_EQ(pixel(20, 10)[0], eye == Eye::Left ? 255 : 128) << eye;
    }
    // Put back to zero so that the offset does not carry over into later draws.
    XMousePosition = YMousePosition = 0.0f;

    LogCapture log;
    payloadOf<RDKDotSetInfo>(event)->orientation = {0.0f, 0.0f};
    // The per-frame data now covers frames 0 and 1 only. Frame 3 is inside the event (lastframe 5)
    // and fails with 2 and a log line; frame 7 is past the event and neither fails nor logs.
    payloadOf<RDKDotSetInfo>(event)->nbframes = 2;
    GenericEvent late = event;
    late.lastframe = 5;
    EXPECT_EQ(draw(late, 3), 2);
    EXPECT_EQ(log.lines(), QStringList{"firstframe = 0 frameindex = 3"});
    EXPECT_EQ(draw(late, 7), 0) << "drawn on while waiting";
    EXPECT_EQ(log.lines().size(), 1);
    glDeleteTextures(1, &white);
}

TEST_F(EventDrawing, ElementFieldsByLightingMode)
{
    const GLuint textures[2] = {makeTexture(GL_TEXTURE_2D, 2, 2, 200), makeTexture(GL_TEXTURE_2D, 2, 2, 40)};
    MEFDotsSet set;
    set.element.nbTextures = 2;
    set.element.width = set.element.height = 8;
    set.element.modtype = 5;
    set.element.textureName = {textures[0], textures[1]};
    DOTElement first;
    DOTElement second;
    second.x = 30.0f;
    second.frameIndex = 1;
    set.dotsList = {first, second};
    set.nbdots = 2;
    MEFDotSetInfo info;
    info.sets = &set;
    info.count = 1;
    // The centre is looked up by frame. In frame 1 it is -20, which puts the elements at 0 - 20 =
    // -20 and 30 - 20 = 10; frameIndex picks the texture for each.
    info.x = {0.0f, -20.0f};
    info.nbframes = 2;
    const GenericEvent event = eventOf(EventType::MultiElementField, PayloadTiming::Fixed, &info);
    clearTo(kEventGrey);
    ASSERT_EQ(draw(event, 1), 0);
    EXPECT_EQ(pixel(-20, 0)[0], 200) << "centre x of frame 1";
    EXPECT_EQ(pixel(10, 0)[0], 40) << "second element, second texture";

    LogCapture log;
    // This reaches the event although its record was copied, because the copied sets pointer still
    // refers to the local set. An unknown mode is logged but returns 0.
    set.element.modtype = 9;
    EXPECT_EQ(draw(event, 0), 0);
    EXPECT_EQ(draw(event, 1), 0);
    EXPECT_EQ(log.lines(), QStringList{"Undefined ptrMEFSet->modtype!!!: 9"}) << "logged at the first frame only";
    glDeleteTextures(2, textures);
}

TEST_F(EventDrawing, TexturedElementsSpreadWithTheGridSizeOfTheFrame)
{
    const GLuint white = makeTexture(GL_TEXTURE_2D, 2, 2, 255);
    MEFDotsSet set;
    set.element.nbTextures = 1;
    set.element.width = set.element.height = 8;
    set.element.modtype = 5;
    set.element.textureName = {white};
    DOTElement element;
    element.x = 15.0f;
    set.dotsList = {element};
    set.nbdots = 1;
    MEFDotSetInfo info;
    info.sets = &set;
    info.count = 1;
    // The factor of the frame multiplies the element's position: 15 * 1 = 15 in frame 0 and 15 * 2
    // = 30 in frame 1.
    info.gridScale = {1.0f, 2.0f};
    info.nbframes = 2;
    const GenericEvent event = eventOf(EventType::MultiElementField, PayloadTiming::Fixed, &info);
    const struct {
        unsigned frame;
        int drawnAt;
        int emptyAt;
    } frames[] = {{0, 15, 30}, {1, 30, 15}};
    for (const auto& f : frames) {
        clearTo(kEventGrey);
        ASSERT_EQ(draw(event, f.frame), 0);
        EXPECT_EQ(pixel(f.drawnAt, 0)[0], 255) << "frame " << f.frame;
        EXPECT_EQ(pixel(f.emptyAt, 0)[0], 128) << "frame " << f.frame;
    }
    // In frame 1 the 8-pixel element covers about 26 to 34. Had its size doubled too, it would
    // reach 38 and cover this point.
    EXPECT_EQ(pixel(36, 0)[0], 128) << "the size factor moves the elements, not their size";
    glDeleteTextures(1, &white);
}

TEST_F(EventDrawing, BackgroundColourOfTheLatestStartingEventStays)
{
    ShapeStimulusInfo shape = square(0.0f, {1.0f, 1.0f, 1.0f});
    shape.clearColor = GLColor{1.0f, 0.0f, 0.0f, 1.0f};
    IshiharaPlateInfo plate;
    plate.clearColor = GLColor{0.0f, 0.0f, 1.0f, 1.0f};
    const GenericEvent events[] = {eventOf(EventType::Shape, PayloadTiming::Fixed, &shape),
                                   eventOf(EventType::Plate, PayloadTiming::Fixed, &plate)};
    // Carries the background colour from call to call; it stays null until an event with a clear
    // colour starts.
    const float* current = nullptr;
    // Both events start at frame 0, so none starts at frame 1: no colour is chosen and the buffer
    // keeps its black.
    InitGenericEventBackground(&current, 1, events, 2, GL_VIEWPORT_params);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(pixel(0, 0), (Rgb{0, 0, 0}));
    // Both events start here and the later one in the array wins, so the result is the plate's
    // blue. Opposite corners are sampled because the whole window must be filled.
    InitGenericEventBackground(&current, 0, events, 2, GL_VIEWPORT_params);
    EXPECT_EQ(pixel(-width / 2, -height / 2), (Rgb{0, 0, 255}));
    EXPECT_EQ(pixel(width / 2 - 1, height / 2 - 1), (Rgb{0, 0, 255}));
    clearTo(kEventGrey);
    // No event starts at this frame, but the remembered colour is applied again and replaces the
    // grey.
    InitGenericEventBackground(&current, 1, events, 2, GL_VIEWPORT_params);
    EXPECT_EQ(pixel(0, 0), (Rgb{0, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
}  // namespace tp
