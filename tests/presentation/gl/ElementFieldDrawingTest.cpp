/*
 * Draws sets of elements (signed dots, textured elements, images and shapes) on a mid grey
 * background and checks single pixels at places worked out by hand. Positions and textures come
 * from an array of DOTElement; image and shape sets also take a template event whose payload says
 * what to draw at each place. The drawers return 0 when they have drawn and 1 when textures or
 * payload are missing. The last test compares the signed dot drawer with a plain loop that draws
 * one quad at a time, so that loop defines the expected frame and must stay simple.
 */
#include "presentation/drawing/ElementFieldDrawing.h"

#include "support/presentation/GLDrawingFixture.h"
#include "model/files/Log.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/TimeVaryingTexture.h"

namespace tp {
namespace {

using test::GLDrawingTest;
using test::Rgb;

// Mid grey reads as 128, which leaves about the same room for dots that add light and dots that
// take it away.
const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

// Fields not set here keep the defaults of DOTElement, so a test sets only what it is about. The
// frame index picks the element's texture or, for a time-varying shape, its offset.
DOTElement at(float x, float y, std::uint32_t frameIndex = 0)
{
    DOTElement e;
    e.x = x;
    e.y = y;
    e.frameIndex = frameIndex;
    return e;
}

// Paints the grey background before each test and builds the template events that image and shape
// sets are drawn from.
class ElementFieldDrawing : public GLDrawingTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, since painting the background needs a current OpenGL
        // context.
        GLDrawingTest::SetUp();
        DrawBlankStimulus(grey);
    }

    // A literal nullptr selects this overload, because no record type can be deduced from it. The
    // tests use that to make an event without a payload, which the drawers must refuse.
    static GenericEvent templateOf(std::int32_t type, std::int32_t timing, std::shared_ptr<EventPayload> payload)
    {
        GenericEvent event;
        event.eventype = type;
        event.timing = timing;
        event.descriptor = std::move(payload);
        return event;
    }
    // A record holding a copy of the given payload record.
    template <typename Record>
    static GenericEvent templateOf(std::int32_t type, std::int32_t timing, const Record* record)
    {
        // Because the record is copied, changing the test's own variable afterwards does not
        // change what the event draws; that takes the event's payload itself.
        return templateOf(type, timing, makePayload(*record));
    }

    // A radius of 3 keeps the ink close to the element's place, so a white pixel there shows that
    // the element was put in the right position.
    static ShapeStimulusInfo smallSquare()
    {
        ShapeStimulusInfo shape;
        shape.radius = 3.0f;
        shape.nbSides = 4;
        shape.rgb = {1.0f, 1.0f, 1.0f};
        return shape;
    }
};

// Positive textures are added to the background and negative ones subtracted. A dot's frame index
// selects one of each, and a level of 0 changes nothing, so dot 0 only adds 51 and dot 1 only
// subtracts 77.
TEST_F(ElementFieldDrawing, SignedDotsSumAboutTheBackground)
{
    const GLuint positive[2] = {makeTexture(GL_TEXTURE_2D, 2, 2, 51), makeTexture(GL_TEXTURE_2D, 2, 2, 0)};
    const GLuint negative[2] = {makeTexture(GL_TEXTURE_2D, 2, 2, 0), makeTexture(GL_TEXTURE_2D, 2, 2, 77)};
    const unsigned int sizes[2] = {20, 20};
    // At a width of 20 the dots cover -15 to 4 and -5 to 14, so (0, 0) lies in both: 128 + 51 - 77
    // = 102.
    const DOTElement dots[2] = {at(-5, 0, 0), at(5, 0, 1)};
    ASSERT_EQ(DrawMultiElements_ClampedPosNeg(dots, 2, 0, 0, sizes, sizes, positive, nullptr, negative, nullptr,
                                              GL_FUNC_ADD, GL_ONE, GL_ONE, 1.0f, GL_REPLACE, 0, 0, 0, 1, 2),
              0);
    EXPECT_NEAR(pixel(-10, 0)[0], 128 + 51, 1) << "positive dot alone";
    EXPECT_NEAR(pixel(10, 0)[0], 128 - 77, 1) << "negative dot alone";
    EXPECT_NEAR(pixel(0, 0)[0], 128 + 51 - 77, 1) << "overlap sums";
    EXPECT_NEAR(pixel(20, 0)[0], 128, 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint equation = 0;
    // The blend equation keeps its value when blending is disabled. Left on subtraction, it would
    // make the next drawer that blends darken the screen.
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);

    // Without negative textures the second dot has only its positive level of 0, so its place
    // stays at 128 while the first dot still adds 51.
    DrawBlankStimulus(grey);
    ASSERT_EQ(DrawMultiElements_ClampedPosNeg(dots, 2, 0, 0, sizes, sizes, positive, nullptr, nullptr, nullptr,
                                              GL_FUNC_ADD, GL_ONE, GL_ONE, 1.0f, GL_REPLACE, 0, 0, 0, 1, 2),
              0);
    EXPECT_NEAR(pixel(10, 0)[0], 128, 1) << "no negative pass";
    EXPECT_NEAR(pixel(-10, 0)[0], 179, 1);
    glDeleteTextures(2, positive);
    glDeleteTextures(2, negative);
}

// With a single texture the size comes from the two plain numbers and the size arrays may be null.
// The scale of 2 applies to place and size: the dot at 20 moves to 40 and covers 30 to 49, so (49,
// 9) is its last corner.
TEST_F(ElementFieldDrawing, SharedTextureDotsAndHiddenDots)
{
    const GLuint positive = makeTexture(GL_TEXTURE_2D, 2, 2, 40);
    DOTElement dots[3] = {at(-20, 0), at(0, 0), at(20, 0)};
    dots[1].hidden = 1;
    ASSERT_EQ(DrawMultiElements_ClampedPosNeg(dots, 3, 10, 10, nullptr, nullptr, &positive, nullptr, nullptr,
                                              nullptr, GL_FUNC_ADD, GL_ONE, GL_ONE, 1.0f, GL_REPLACE, 0, 0, 0, 2, 1),
              0);
    EXPECT_NEAR(pixel(-40, 0)[0], 168, 1);
    EXPECT_NEAR(pixel(49, 9)[0], 168, 1) << "10 x 10 at (20, 0), both scaled by 2";
    EXPECT_NEAR(pixel(0, 0)[0], 128, 1) << "hidden dot";

    LogCapture log;
    // Without positive textures the call returns 1 and logs the reason.
    EXPECT_EQ(DrawMultiElements_ClampedPosNeg(dots, 3, 10, 10, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              GL_FUNC_ADD, GL_ONE, GL_ONE, 1.0f, GL_REPLACE, 0, 0, 0, 1, 1),
              1);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Error in DrawMultiElements_ClampedPosNeg: one or more textures have not been allocated!")));
    glDeleteTextures(1, &positive);
}

// An element is drawn while its lifetime is below the limit: with limit 5, lifetime 4 is drawn and
// 5 is not. Without a limit, 9 is drawn too.
TEST_F(ElementFieldDrawing, LifetimeLimitAndVisibility)
{
    const GLuint white = makeTexture(GL_TEXTURE_2D, 2, 2, 255);
    DOTElement elements[5] = {at(-80, 0), at(-40, 0), at(0, 0), at(40, 0), at(80, 0)};
    const std::uint32_t lifetimes[5] = {0, 4, 5, 9, 0};
    for (int j = 0; j < 5; ++j)
        elements[j].lifetime = lifetimes[j];
    // This element has lifetime 0, which passes both limits, so only its visible flag can keep it
    // off the screen.
    elements[4].visible = 0;
    const struct {
        int limit;
        bool drawn[5];
    } cases[] = {{kNoLifetimeLimit, {true, true, true, true, false}}, {5, {true, true, false, false, false}}};
    for (const auto& c : cases) {
        // A new background for each case removes the elements drawn under the limit before.
        DrawBlankStimulus(grey);
        ASSERT_EQ(DrawMultiElementsField(elements, 5, 1.0f, 10, 10, &white, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f, GL_REPLACE,
                                         0, 0, 0, 1, c.limit, 1),
                  0);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(pixel(-80 + 40 * j, 0)[0], c.drawn[j] ? 255 : 128) << "limit " << c.limit << " element " << j;
    }
    glDeleteTextures(1, &white);
}

// Blending with one and zero replaces the background, so exact texture levels can be expected. An
// index past the last texture, 7 with two textures, skips the element instead of falling back to
// another texture.
TEST_F(ElementFieldDrawing, ElementsTakeTheirOwnTexturesAndOrientation)
{
    const GLuint textures[2] = {makeTexture(GL_TEXTURE_2D, 2, 2, 60), makeTexture(GL_TEXTURE_2D, 2, 2, 200)};
    DOTElement elements[3] = {at(-40, 0, 0), at(40, 0, 1), at(0, 40, 7)};
    elements[1].orientation = 45.0f;
    ASSERT_EQ(DrawMultiElementsField(elements, 3, 1.0f, 20, 4, textures, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f, GL_REPLACE, 0,
                                     0, 0, 1, kNoLifetimeLimit, 2),
              0);
    EXPECT_EQ(pixel(-48, 0)[0], 60);
    EXPECT_EQ(pixel(-40, 6)[0], 128) << "20 x 4, not turned";
    // (45, 5) is 7.1 from the centre along the turned long axis, which reaches 10. (48, 0) would
    // be inside the unturned 20 x 4 bar, but is 5.7 away from the turned axis, beyond its half
    // height of 2.
    EXPECT_EQ(pixel(45, 5)[0], 200) << "turned by 45 degrees about its centre";
    EXPECT_EQ(pixel(48, 0)[0], 128);
    EXPECT_EQ(pixel(0, 40)[0], 128) << "frame index past the textures";
    glDeleteTextures(2, textures);
}

// Element j takes record j % 3, whatever its frame index, which is 0 for all of them. The levels
// run 50, 100, 150 and begin again, so the seventh element, j = 6, shows 50.
TEST_F(ElementFieldDrawing, ImageElementsCycleThroughTheRecords)
{
    EventItemList<TextureStimulus> images;
    GLuint textures[3];
    for (int r = 0; r < 3; ++r) {
        textures[r] = makeTexture(GL_TEXTURE_RECTANGLE_ARB, 2, 2, static_cast<unsigned char>(50 * (r + 1)));
        TextureStimulus item;
        item.textureName = textures[r];
        // The drawn size is 8 x 8, while w and h give the size of the texture itself.
        item.width = item.height = 8;
        item.w = item.h = 2;
        images.items.push_back(item);
    }
    const GenericEvent event = templateOf(EventType::Image, PayloadTiming::Fixed, &images);
    DOTElement elements[7];
    for (int j = 0; j < 7; ++j)
        elements[j] = at(-90.0f + 30.0f * j, 0);
    ASSERT_EQ(DrawMultiImageElements(elements, 7, 1.0f, event, grey, 1.0f, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f,
                                     GL_REPLACE, 0, 0, 0, 1, kNoLifetimeLimit),
              0);
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(pixel(-90 + 30 * j, 0)[0], 50 * (j % 3 + 1)) << "element " << j;
    glDeleteTextures(3, textures);

    // An event without a payload has no records to cycle through and is refused with 1.
    EXPECT_EQ(DrawMultiImageElements(elements, 7, 1.0f, templateOf(EventType::Image, PayloadTiming::Fixed, nullptr),
                                     grey, 1.0f, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f, GL_REPLACE, 0, 0, 0, 1,
                                     kNoLifetimeLimit),
              1);
}

// Offsets are scaled and turned about the group centre: (10, 0) doubled is (20, 0), a quarter turn
// makes it (0, 20), and the centre (30, -10) brings it to (30, 10). Without the turn it would be
// at (50, -10).
TEST_F(ElementFieldDrawing, GroupRotationAndScalingMoveTheElements)
{
    ShapeStimulusInfo shape = smallSquare();
    const GenericEvent event = templateOf(EventType::Shape, PayloadTiming::Fixed, &shape);
    const DOTElement dot = at(10, 0);
    ASSERT_EQ(DrawMultiElementsRDK_Shape(&dot, 1, event, grey, 1.0f, GL_FUNC_ADD, GL_SRC_ALPHA,
                                         GL_ONE_MINUS_SRC_ALPHA, 1.0f, 30, -10, 90, 2),
              0);
    EXPECT_EQ(pixel(30, 10)[0], 255) << "(10, 0) turned and scaled to (0, 20)";
    EXPECT_EQ(pixel(50, -10)[0], 128);

    DrawBlankStimulus(grey);
    // Size factor and scaling multiply: 10 x 1.5 x 2 = 30.
    ASSERT_EQ(DrawMultiElementsFieldShape(&dot, 1, 1.5f, event, grey, 1.0f, GL_FUNC_ADD, GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA, 1.0f, 0, 0, 0, 2, kNoLifetimeLimit),
              0);
    EXPECT_EQ(pixel(30, 0)[0], 255) << "the size factor spreads the positions";
    EXPECT_EQ(pixel(0, 0)[0], 128);
    EXPECT_EQ(DrawMultiElementsFieldShape(&dot, 1, 1.0f, templateOf(EventType::Shape, PayloadTiming::Fixed, nullptr),
                                          grey, 1.0f, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1.0f, 0, 0,
                                          0, 1, kNoLifetimeLimit),
              1);
    GLint depth = 0;
    // A push without its pop would leave the stack deeper and carry the group transform into later
    // drawing. The check follows the refused call, so that path has to leave the stack balanced as
    // well.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 2) << "the group transform is undone";
}

// A quarter turn takes (30, 0) to (0, 30). For the image the group centre is (10, 0), so the
// element lands on (10, 30), and (40, 0), its place without the turn, stays grey.
TEST_F(ElementFieldDrawing, GroupRotationTurnsTexturedAndImageElements)
{
    const GLuint white = makeTexture(GL_TEXTURE_2D, 2, 2, 255);
    const DOTElement element = at(30, 0);
    ASSERT_EQ(DrawMultiElementsField(&element, 1, 1.0f, 6, 6, &white, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f, GL_REPLACE, 0, 0,
                                     90, 1, kNoLifetimeLimit, 1),
              0);
    EXPECT_EQ(pixel(0, 30)[0], 255);
    EXPECT_EQ(pixel(30, 0)[0], 128);
    glDeleteTextures(1, &white);

    DrawBlankStimulus(grey);
    const GLuint image = makeTexture(GL_TEXTURE_RECTANGLE_ARB, 2, 2, 255);
    EventItemList<TextureStimulus> images;
    TextureStimulus item;
    item.textureName = image;
    item.width = item.height = 6;
    item.w = item.h = 2;
    images.items = {item};
    ASSERT_EQ(DrawMultiImageElements(&element, 1, 1.0f, templateOf(EventType::Image, PayloadTiming::Fixed, &images),
                                     grey, 1.0f, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f, GL_REPLACE, 10, 0, 90, 1,
                                     kNoLifetimeLimit),
              0);
    EXPECT_EQ(pixel(10, 30)[0], 255);
    EXPECT_EQ(pixel(40, 0)[0], 128);
    glDeleteTextures(1, &image);
}

// A time-varying shape adds an offset to the element's place, read from the x and y lists at the
// element's frame index. Only entry 2 is nonzero at first, so another index would leave the shape
// at (-50, 0).
TEST_F(ElementFieldDrawing, TimeVaryingShapeOffsets)
{
    TimeVaryingStimulus tvs;
    tvs.RADIUS = 3.0f;
    TimeVaryingTexture shape;
    shape.NBSIDES = 4;
    shape.RGB = RGBColor{1.0f, 1.0f, 1.0f};
    shape.tvs = tvs;
    shape.x = {0, 0, 20};
    shape.y = {0, 0, 10};
    const GenericEvent event = templateOf(EventType::Shape, PayloadTiming::TimeVarying, &shape);
    DOTElement element = at(-50, 0, 2);
    element.orientation = 90.0f;
    ASSERT_EQ(DrawMultiElementsFieldShape(&element, 1, 1.0f, event, grey, 1.0f, GL_FUNC_ADD, GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA, 1.0f, 0, 0, 0, 1, kNoLifetimeLimit),
              0);
    // With both lists present the offset (20, 10) is not affected by the element's orientation of
    // 90: -50 + 20 = -30 and 0 + 10 = 10.
    EXPECT_EQ(pixel(-30, 10)[0], 255) << "offset (x[2], y[2]) as given";

    DrawBlankStimulus(grey);
    // The event holds its own copy of the shape, so the change has to be made through its payload.
    // The event is const, but the payload it points to is not.
    TimeVaryingTexture& drawn = *payloadOf<TimeVaryingTexture>(event);
    drawn.x.clear();
    drawn.X = 10.0f;
    drawn.y = {0, 0, 0};
    ASSERT_EQ(DrawMultiElementsFieldShape(&element, 1, 1.0f, event, grey, 1.0f, GL_FUNC_ADD, GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA, 1.0f, 0, 0, 0, 1, kNoLifetimeLimit),
              0);
    // With the x list empty, the constant X takes its place and the orientation now matters: the
    // offset (10, 0) shows up as (0, 10) from the element, and (-40, 0), its unturned place, stays
    // grey.
    EXPECT_EQ(pixel(-50, 10)[0], 255) << "offset (X, y[2]) turned by minus the orientation";
    EXPECT_EQ(pixel(-40, 0)[0], 128);
}

// A texture whose texels all differ (a ramp in each channel), sampled linearly, so that a dot
// drawn with other texture coordinates or corners shows in the pixels.
GLuint rampTexture(int w, int h, int step)
{
    // The remainder keeps levels between 0 and 95, and step makes the textures differ from each
    // other. For x = 1, y = 2, c = 3 and step 2 the level is (7 + 26 + 15) x 2 = 96, which wraps
    // to 0.
    std::vector<unsigned char> texels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                texels.push_back(static_cast<unsigned char>((x * 7 + y * 13 + c * 5) * step % 96));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps. As only level 0 is uploaded, the texture would
    // be incomplete and not be applied without this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The signed dots drawn the plain way, one quad at a time: every positive dot added, then every
// negative one subtracted, about the set centre turned by the rotation.
void drawDotsOneByOne(const std::vector<DOTElement>& dots, const unsigned* widths, const unsigned* heights,
                      const GLuint* positive, const GLuint* negative, unsigned textureCount, float cx, float cy,
                      float rotation, float scaling)
{
    // Source and destination both count in full, so a quad adds its texels to the frame, or
    // subtracts them, without any weighting by alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // OpenGL applies the last of these to a vertex first: the centre moves to the origin, the
    // rotation follows, and the centre moves back.
    glTranslatef(cx, cy, 0.0f);
    glRotatef(rotation, 0.0f, 0.0f, 1.0f);
    glTranslatef(-cx, -cy, 0.0f);
    // All positive dots come before any negative one, because a stored level cannot exceed 255.
    // Two dots of 95 on 128 stop at 255, and subtracting 95 gives 160; with the subtraction
    // between the two additions it would be 223.
    for (int pass = 0; pass < 2; ++pass) {
        // Reverse subtraction is frame minus texel; plain subtraction would be texel minus frame
        // and lose the background.
        glBlendEquation(pass == 0 ? GL_FUNC_ADD : GL_FUNC_REVERSE_SUBTRACT);
        for (const DOTElement& dot : dots) {
            // With one texture every dot uses it, whatever its frame index. With three, an index
            // of 3 is past the end and the dot is skipped in both passes.
            const unsigned i = textureCount == 1 ? 0 : dot.frameIndex;
            if (dot.hidden != 0 || i >= textureCount)
                continue;
            glBindTexture(GL_TEXTURE_2D, (pass == 0 ? positive : negative)[i]);
            const float hw = static_cast<float>(widths[i]) * scaling / 2.0f;
            const float hh = static_cast<float>(heights[i]) * scaling / 2.0f;
            // Only the scaling is worked out here, as the matrix does the turn. With centre 10.5
            // and scaling 1.5, a dot at 20 goes to 40.5.
            const float x = cx + scaling * dot.x;
            const float y = cy + scaling * dot.y;
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex2f(x - hw, y - hh);
            glTexCoord2f(1.0f, 0.0f);
            glVertex2f(x + hw, y - hh);
            glTexCoord2f(1.0f, 1.0f);
            glVertex2f(x + hw, y + hh);
            glTexCoord2f(0.0f, 1.0f);
            glVertex2f(x - hw, y + hh);
            glEnd();
        }
    }
    // The set drawer of the next case must start from the usual state, so the matrix, the blend
    // equation and the enabled modes are put back.
    glPopMatrix();
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

// A frame of 1000 signed dots, overlapping, at fractional places, some hidden, some past the last
// texture, drawn by the set drawer, is the frame drawn one quad at a time, pixel for pixel.
TEST_F(ElementFieldDrawing, ADenseDotFrameIsTheFrameDrawnOneQuadAtATime)
{
    constexpr unsigned kTextures = 3;
    GLuint positive[kTextures], negative[kTextures];
    for (unsigned i = 0; i < kTextures; ++i) {
        // Most textures differ in size from the quads they fill, for example 5 x 7 texels on a 6 x
        // 8 quad, so linear filtering mixes neighbouring texels and a shifted corner changes the
        // pixels.
        positive[i] = rampTexture(6 + int(i), 8, int(i) + 1);
        negative[i] = rampTexture(5, 7 + int(i), int(i) + 2);
    }
    const unsigned widths[kTextures] = {6, 7, 8};
    const unsigned heights[kTextures] = {8, 9, 10};
    std::vector<DOTElement> dots;
    // A fixed seed gives the same dots on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the shift drops the low bits, the least random ones in
    // such a generator.
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int j = 0; j < 1000; ++j) {
        // Places run from -120 to 119.99 and from -90 to 89.99 in steps of a hundredth. The frame
        // index runs from 0 to 3, one past the last texture, so that some dots must be skipped.
        DOTElement dot = at(float(next() % 24000) / 100.0f - 120.0f, float(next() % 18000) / 100.0f - 90.0f,
                            next() % (kTextures + 1));
        dot.hidden = next() % 10 == 0 ? 1 : 0;
        dots.push_back(dot);
    }
    const auto frame = [this] {
        std::vector<unsigned char> pixels(std::size_t(width * height * 4));
        glFinish();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    struct Case {
        unsigned textureCount;
        float cx, cy, rotation, scaling;
    };
    // The cases add one difficulty at a time: one shared texture, then a texture per frame index,
    // then a turn and a scale about a centre that is not on whole pixels.
    for (const Case& c : {Case{1, 0.0f, 0.0f, 0.0f, 1.0f}, Case{kTextures, 0.0f, 0.0f, 0.0f, 1.0f},
                          Case{kTextures, 10.5f, -4.25f, 30.0f, 1.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.textureCount << " texture(s), rotation " << c.rotation);
        DrawBlankStimulus(grey);
        // The shared size equals the first entry of the size arrays, so the case with one texture
        // expects 6 x 8 dots from both drawers.
        ASSERT_EQ(DrawMultiElements_ClampedPosNeg(dots.data(), unsigned(dots.size()), widths[0], heights[0], widths,
                                                  heights, positive, nullptr, negative, nullptr, GL_FUNC_ADD, GL_ONE,
                                                  GL_ONE, 1.0f, GL_REPLACE, c.cx, c.cy, c.rotation, c.scaling,
                                                  c.textureCount),
                  0);
        const std::vector<unsigned char> drawn = frame();
        // Without a new background the reference dots would be added on top of the set drawer's
        // frame.
        DrawBlankStimulus(grey);
        drawDotsOneByOne(dots, widths, heights, positive, negative, c.textureCount, c.cx, c.cy, c.rotation, c.scaling);
        const std::vector<unsigned char> reference = frame();
        EXPECT_NE(drawn, std::vector<unsigned char>(drawn.size(), drawn[0])) << "the dots are drawn";
        EXPECT_TRUE(drawn == reference) << "the frames differ";
    }
    glDeleteTextures(kTextures, positive);
    glDeleteTextures(kTextures, negative);
}

}  // namespace
}  // namespace tp
