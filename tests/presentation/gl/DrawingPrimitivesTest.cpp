/*
 * Draws with the primitives in an OpenGL window and checks what comes out: pixels read back, the
 * count of inked pixels in a box, the vertices a draw call sends, or the lines it logs. The origin
 * is the window centre and a box leaves out its upper bounds, so a shape of even size n covers
 * -n/2 to n/2 - 1. Several tests also check that blending, texturing and smoothing are off again
 * afterwards, because OpenGL state outlives the call and would change the next drawing.
 */
#include "presentation/drawing/DrawingPrimitives.h"

#include "support/presentation/GLDrawingFixture.h"
#include "model/files/Log.h"

#include <cmath>

namespace tp {
namespace {

using test::GLDrawingTest;
using test::Primitive;
using test::Rgb;
using test::Vertex;

// Opaque colours with channels from 0 to 1; a full channel reads back as 255.
constexpr float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};

using DrawingPrimitives = GLDrawingTest;

// A null colour selects a default instead of being refused. Half of 255 is 127.5, so a level of
// 127 or 128 is right and the checks allow a difference of 1.
TEST_F(DrawingPrimitives, BlankStimulusWithoutColourIsMidGrey)
{
    DrawBlankStimulus(nullptr);
    const auto p = pixel(0, 0);
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 128, 1);
    DrawBlankStimulus(red);
    EXPECT_EQ(pixel(10, -10), (Rgb{255, 0, 0}));
}

// The size is halved in whole pixels before it is used on both sides of the centre: 5 / 2 = 2, so
// the square covers -2 to 1, which is 4 x 4 = 16 pixels.
TEST_F(DrawingPrimitives, SquareLosesThePixelOfAnOddSize)
{
    DrawSquare(5, black, white);
    // The same count in the wide and in the tight box shows that all the ink lies within -2 to 1.
    EXPECT_EQ(inkIn(-4, -4, 4, 4), 16);
    EXPECT_EQ(inkIn(-2, -2, 2, 2), 16);
    EXPECT_EQ(pixel(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(2, 0), (Rgb{0, 0, 0}));

    // 1 / 2 is 0, so no square is left and only the background, the first colour, shows.
    DrawSquare(1, red, white);
    EXPECT_EQ(pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(-1, -1), (Rgb{255, 0, 0}));
}

// The result is contrast x texture + (1 - contrast) x background. With a white texture on mid
// grey, a contrast of 0.5 gives 0.5 x 255 + 0.5 x 128, about 191, and a contrast of 0 leaves the
// grey unchanged.
TEST_F(DrawingPrimitives, StimulusContrastBlendsTowardTheBackground)
{
    const GLuint texture = makeTexture(GL_TEXTURE_2D, 4, 4, 255);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const struct {
        float contrast;
        int level;
    } cases[] = {{1.0f, 255}, {0.0f, 128}, {0.5f, 191}};
    for (const auto& c : cases) {
        // The background is painted again for each case, so that no case blends over the result of
        // the one before.
        DrawBlankStimulus(grey);
        DrawStimulus(7, texture, grey, c.contrast, 0, 0, 0, 1, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f, GL_REPLACE);
        EXPECT_NEAR(pixel(0, 0)[0], c.level, 1) << c.contrast;
        // The lowest corner the stimulus covers: 7 / 2 = 3 in whole pixels, so it runs from -3 to
        // 2, and (3, 3) is just outside.
        EXPECT_NEAR(pixel(-3, -3)[0], c.level, 1) << c.contrast;
        EXPECT_NEAR(pixel(3, 3)[0], 128, 1) << "a size of 7 draws 6 x 6";
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
    glDeleteTextures(1, &texture);
}

// A zero texture name, a zero size and a null background each end the call with one log line and
// no ink. Comparing the whole list also shows that nothing else is logged and that the lines come
// in call order.
TEST_F(DrawingPrimitives, StimulusRefusesWhatItCannotDraw)
{
    const GLuint texture = makeTexture(GL_TEXTURE_2D, 2, 2, 255);
    LogCapture log;
    DrawStimulus(8, 0, black, 1, 0, 0, 0, 1, 0, 0, 0, 1, GL_REPLACE);
    DrawStimulus(0, texture, black, 1, 0, 0, 0, 1, 0, 0, 0, 1, GL_REPLACE);
    DrawStimulus(8, texture, nullptr, 1, 0, 0, 0, 1, 0, 0, 0, 1, GL_REPLACE);
    // The message quotes the texture name, which OpenGL hands out at run time, so the expected
    // text is built from it.
    const QString zeroSize = QStringLiteral("Warning in DrawStimulus: size is zero for texture #%1!").arg(texture);
    EXPECT_EQ(log.lines(), (QStringList{"Error in DrawStimulus: texName '0' is not valid!", zeroSize,
                                        "Warning in DrawStimulus: Background color undefined!"}));
    EXPECT_EQ(inkIn(-5, -5, 5, 5), 0);
    glDeleteTextures(1, &texture);
}

// Size 10 scaled by 2 gives a side of 20, whose half diagonal is 14.1.
TEST_F(DrawingPrimitives, RotatedAndScaledStimulusTurnsAboutItsCentre)
{
    const GLuint texture = makeTexture(GL_TEXTURE_2D, 2, 2, 255);
    DrawStimulus(10, texture, black, 1, 10, 0, 45, 2, 0, 0, 0, 1, GL_REPLACE);
    // A 20 x 20 square turned by 45 degrees about (10, 0) reaches 14 pixels along the axes.
    EXPECT_TRUE(inked(22, 0));
    // This point and (22, 0) lie 12 from the centre along an axis: outside the unturned square,
    // which reaches 10, but inside the turned one. (19, 9) is the opposite case, 9 away on both
    // axes, so it is inside only without the turn.
    EXPECT_TRUE(inked(10, 12));
    EXPECT_FALSE(inked(19, 9));
    glDeleteTextures(1, &texture);
}

// The 4 x 2 texture is stretched to 20 x 10 and so covers -10 to 9 by -5 to 4; the checks take the
// last pixel inside and the first ones outside. Modulating multiplies texel by colour, so white
// texels come out as the pure tint.
TEST_F(DrawingPrimitives, RectangleTextureIsTintedByItsColour)
{
    const GLuint texture = makeTexture(GL_TEXTURE_RECTANGLE_ARB, 4, 2, 255);
    DrawRectMaskImage(4, 2, 20, 10, texture, black, 1, 0, 0, 0, 1, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1, GL_MODULATE,
                      red);
    EXPECT_EQ(pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(9, 4), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(10, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(0, 5), (Rgb{0, 0, 0}));
    GLint environment = 0;
    // The texture environment is not reset by disabling texturing. Left at GL_MODULATE, it would
    // tint later textures with the current colour.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    EXPECT_EQ(environment, GL_REPLACE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
    glDeleteTextures(1, &texture);
}

// The blend arguments are all 0 here, yet a contrast of 0.5 must still halve the white texels over
// black: 0.5 x 255 is about 128.
TEST_F(DrawingPrimitives, RectangleContrastPassScalesWithoutACallerBlend)
{
    const GLuint texture = makeTexture(GL_TEXTURE_RECTANGLE_ARB, 2, 2, 255);
    DrawRectImage(2, 2, 10, 10, texture, black, 0.5f, 0, 0, 0, 1, 0, 0, 0, 1, GL_REPLACE);
    EXPECT_NEAR(pixel(0, 0)[0], 128, 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glDeleteTextures(1, &texture);
}

// No texture is made: 7 is just a nonzero name that gets the call past the first check, and the
// size warning quotes it. Here too the lines must match in number and order.
TEST_F(DrawingPrimitives, RectangleRefusesMissingTextureAndSizes)
{
    LogCapture log;
    DrawRectImage(2, 2, 10, 10, 0, black, 1, 0, 0, 0, 1, 0, 0, 0, 1, GL_REPLACE);
    DrawRectImage(0, 2, 10, 10, 7, black, 1, 0, 0, 0, 1, 0, 0, 0, 1, GL_REPLACE);
    DrawRectImage(2, 2, 10, 10, 7, nullptr, 1, 0, 0, 0, 1, 0, 0, 0, 1, GL_REPLACE);
    EXPECT_EQ(log.lines(), (QStringList{"Error in DrawRectImage: texName '0' is not valid!",
                                        "Warning in DrawRectImage: some size are zero for texture #7!",
                                        "Warning in DrawRectImage: Background color undefined!"}));
}

// At orientation 0 the first vertex lies on the positive x axis and the others follow at equal
// angles. An orientation of 45 moves them to r / sqrt(2) = 14.14 on both axes, and an aspect of 2
// doubles x while y keeps the radius.
TEST_F(DrawingPrimitives, PolygonVerticesFollowOrientationAndAspect)
{
    const float r = 20.0f;
    const struct {
        float orientation;
        float aspect;
        std::vector<Vertex> vertices;
    } cases[] = {
        {0, 1, {{r, 0}, {0, r}, {-r, 0}, {0, -r}}},
        {45, 1, {{r / std::sqrt(2.0f), r / std::sqrt(2.0f)}, {-r / std::sqrt(2.0f), r / std::sqrt(2.0f)},
                 {-r / std::sqrt(2.0f), -r / std::sqrt(2.0f)}, {r / std::sqrt(2.0f), -r / std::sqrt(2.0f)}}},
        {0, 2, {{2 * r, 0}, {0, r}, {-2 * r, 0}, {0, -r}}},
    };
    for (const auto& c : cases) {
        const auto vertices = distinctVertices(feedback([&] {
            DrawRegularPolygon(0, 0, black, 1, c.orientation, c.aspect, r, 4, white, 0, 1, 1, 0xFFFF, 0, GL_ONE,
                               GL_ZERO, 1, 0, 1, 0);
        }));
        // With exactly four distinct vertices, finding the four expected ones below leaves no room
        // for a stray one. The assertion stops the test on a wrong count.
        ASSERT_EQ(vertices.size(), 4u) << c.orientation;
        for (const Vertex& expected : c.vertices)
            EXPECT_TRUE(containsVertex(vertices, expected, 1e-3f))
                << c.orientation << " aspect " << c.aspect << ": (" << expected[0] << ", " << expected[1] << ")";
    }
}

// The scale and the turn must use the polygon's own centre. Turning (30, 5) about the window
// centre, for example, would give (-5, 30).
TEST_F(DrawingPrimitives, PolygonIsPlacedThenRotatedAndScaledAboutItsCentre)
{
    const auto vertices = distinctVertices(feedback([&] {
        DrawRegularPolygon(10, 5, black, 1, 0, 1, 10, 3, white, 0, 1, 1, 0xFFFF, 0, GL_ONE, GL_ZERO, 1, 90, 2, 0);
    }));
    ASSERT_EQ(vertices.size(), 3u);
    // The first vertex (10 + 10, 5) is scaled to (30, 5) and turned a quarter about (10, 5).
    EXPECT_TRUE(containsVertex(vertices, {10.0f, 25.0f}, 1e-3f));
}

TEST_F(DrawingPrimitives, PolygonOfFewerThanThreeSidesDrawsNothing)
{
    // A polygon needs three sides; zero and negative counts must be harmless too, in filled, line
    // and point mode alike.
    for (int sides : {2, 1, 0, -1})
        for (long mode : {0L, ShapeMode::Lines, ShapeMode::Points}) {
            const auto draw = [&] {
                DrawRegularPolygon(0, 0, black, 1, 0, 1, 20, sides, white, mode, 3, 1, 0xFFFF, 0, GL_ONE, GL_ZERO, 1,
                                   0, 1, 0);
            };
            EXPECT_TRUE(feedback(draw).empty()) << sides << " sides, mode " << mode;
            // The same call runs again as normal drawing, so that both the vertices sent and the
            // pixels are shown to be empty.
            draw();
            EXPECT_EQ(inkIn(-24, -24, 24, 24), 0) << sides << " sides, mode " << mode;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
}

// In this mode the colour acts as a gain on what is already drawn, background x (1 + colour). On
// 0.25, colour 0 leaves 64 and colour 1 gives 0.5, which reads as 128.
TEST_F(DrawingPrimitives, PolygonInLightingModeOneScalesTheBackground)
{
    const float background[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    const float none[3] = {0, 0, 0};
    const float full[3] = {1, 1, 1};
    DrawBlankStimulus(background);
    DrawRegularPolygon(-20, 0, background, 1, 45, 1, 10, 4, none, 0, 1, 1, 0xFFFF, 1, GL_ONE, GL_ZERO, 1, 0, 1, 0);
    DrawRegularPolygon(20, 0, background, 1, 45, 1, 10, 4, full, 0, 1, 1, 0xFFFF, 1, GL_ONE, GL_ZERO, 1, 0, 1, 0);
    EXPECT_NEAR(pixel(-20, 0)[0], 64, 1);
    EXPECT_NEAR(pixel(20, 0)[0], 128, 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // OpenGL returns two values for this query, one for front and one for back faces, so the array
    // needs two places.
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
}

// Turned by 45 degrees, the square has sides parallel to the axes at 20 / sqrt(2) = 14.1, so the
// strip from 12 to 16 crosses the right side while the centre stays empty.
TEST_F(DrawingPrimitives, LinePolygonLeavesTheInsideEmpty)
{
    DrawRegularPolygon(0, 0, black, 1, 45, 1, 20, 4, white, ShapeMode::Lines, 1, 1, 0xFFFF, 0, GL_ONE, GL_ZERO, 1,
                       0, 1, 0);
    EXPECT_FALSE(inked(0, 0));
    EXPECT_GT(inkIn(12, -5, 16, 5), 0);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
}

// The number of triangles is the circumference divided by 3, rounded down: 62.8 / 3 = 20.9 gives
// 20 for radius 10, and 18.8 / 3 gives 6 for radius 3. At radius 0.2 the result is 0 and the disk
// is not drawn.
TEST_F(DrawingPrimitives, DiskSegmentsCoverAboutThreePixelsOfArc)
{
    const float target[3] = {1, 0, 0};
    const float ground[3] = {0, 1, 0};
    const struct {
        float radius;
        std::size_t triangles;
    } cases[] = {{3, 6}, {10, 20}, {0.2f, 0}};
    for (const auto& c : cases) {
        const Disk disk{0, 0, c.radius, 0, 1.0f};
        const auto triangles = feedback([&] {
            DrawMultipleDisks(&disk, 1, black, 0, target, ground, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1);
        });
        EXPECT_EQ(triangles.size(), c.triangles) << c.radius;
    }
}

// A disk's place is the plate centre plus the scaled offset: (10, -10) + 2 x (5, 5) = (20, 0). The
// fourth field selects the target or the ground colour, and the last is a contrast, so green at
// 0.5 over black reads 128.
TEST_F(DrawingPrimitives, DisksArePlacedScaledAndTurnedWithThePlate)
{
    const float target[3] = {1, 0, 0};
    const float ground[3] = {0, 1, 0};
    const Disk disks[] = {{5, 5, 4, 1, 1.0f}, {-5, -5, 4, 0, 0.5f}};
    DrawMultipleDisks(disks, 2, black, 0, target, ground, 0, 0, 0, 0, 0, 1, 10, -10, 0, 2);
    EXPECT_EQ(pixel(20, 0), (Rgb{255, 0, 0}));
    EXPECT_NEAR(pixel(0, -20)[1], 128, 1);
    EXPECT_EQ(pixel(10, -10), (Rgb{0, 0, 0}));

    // The first disk is still at (20, 0), where black is expected after the turn, so the buffer is
    // cleared.
    glClear(GL_COLOR_BUFFER_BIT);
    // A quarter turn about the plate centre takes (20, 0) to (0, 0).
    DrawMultipleDisks(disks, 1, black, 0, target, ground, 0, 0, 0, 0, 0, 1, 10, -10, 90, 2);
    EXPECT_EQ(pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(20, 0), (Rgb{0, 0, 0}));
}

// The mode is not an argument but shared state that the drawer reads, so the test sets it before
// each call. Only x is moved: 10.2 becomes 10.5 and 19.7 becomes 20.5, while y stays at 0 and 5.
TEST_F(DrawingPrimitives, TextureCoordinatesSnapToPixelCentresInColourBitsModes)
{
    ChromaticMode = 3;
    const auto snapped = distinctVertices(feedback([] { Draw_TEXTURE_2D(10.2f, 0, 19.7f, 5, 1); }));
    EXPECT_EQ(snapped.size(), 4u);
    EXPECT_TRUE(containsVertex(snapped, {10.5f, 0.0f}, 1e-4f));
    EXPECT_TRUE(containsVertex(snapped, {20.5f, 5.0f}, 1e-4f));
    ChromaticMode = 0;
    const auto plain = distinctVertices(feedback([] { Draw_TEXTURE_2D(10.2f, 0, 19.7f, 5, 1); }));
    EXPECT_TRUE(containsVertex(plain, {10.2f, 0.0f}, 1e-4f));
    EXPECT_TRUE(containsVertex(plain, {19.7f, 5.0f}, 1e-4f));
}

// A quarter of the width from the middle is the centre of each half. The table tells for each
// rendering mode whether the mark appears in the middle, in both halves or, as for mode 3, in none
// of these places.
TEST_F(DrawingPrimitives, FixationMarkIsDrawnOncePerEyeView)
{
    const float colour[4] = {1, 1, 1, 1};
    FixationMark mark;
    mark.fixmark = '+';
    mark.fixmarkcolor = colour;
    const int quarter = width / 4;
    const struct {
        long renderingMode;
        bool centre;
        bool sides;
    } cases[] = {{0, true, false}, {1, false, true}, {9, true, false}, {16, true, false}, {4, true, false},
                 {3, false, false}};
    for (const auto& c : cases) {
        RenderingMode = c.renderingMode;
        // Clearing removes the previous mode's mark, which would otherwise count as ink.
        glClear(GL_COLOR_BUFFER_BIT);
        DrawTextFixationMark(0, 0, mark);
        EXPECT_EQ(inkIn(-8, -8, 8, 8) > 0, c.centre) << c.renderingMode;
        EXPECT_EQ(inkIn(-quarter - 8, -8, -quarter + 8, 8) > 0, c.sides) << c.renderingMode;
        EXPECT_EQ(inkIn(quarter - 8, -8, quarter + 8, 8) > 0, c.sides) << c.renderingMode;
    }
}

// A space has no ink even with a colour, and a mark whose colour was never set must be skipped.
TEST_F(DrawingPrimitives, BlankOrUncolouredFixationMarkDrawsNothing)
{
    const float colour[4] = {1, 1, 1, 1};
    FixationMark blank;
    blank.fixmark = ' ';
    blank.fixmarkcolor = colour;
    DrawTextFixationMark(0, 0, blank);
    FixationMark uncoloured;
    uncoloured.fixmark = '+';
    DrawTextFixationMark(0, 0, uncoloured);
    EXPECT_EQ(inkIn(-10, -10, 10, 10), 0);
}

// A mark with a texture is drawn from it, tinted by the colour. The height of 22 makes the raise a
// whole number, 22 / 11 = 2 pixels; without it the rows would be -11 to 10.
TEST_F(DrawingPrimitives, TextureFixationMarkIsRaisedByAnEleventhOfItsHeight)
{
    const float colour[4] = {0, 1, 0, 1};
    FixationMark mark;
    mark.fixmark = 'x';
    mark.fixmarkcolor = colour;
    mark.textureName = makeTexture(GL_TEXTURE_RECTANGLE_ARB, 10, 22, 255);
    mark.w = 10;
    mark.h = 22;
    DrawTextFixationMark(0, 0, mark);
    // 22 high, raised by 2: rows -9 to 12.
    EXPECT_EQ(pixel(0, 12), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(0, -9), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(0, -10), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(0, 13), (Rgb{0, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glDeleteTextures(1, &mark.textureName);
}

// The checks use quadrants and halves instead of exact places, because the position depends on the
// width of the font's first character. A null text must draw nothing.
TEST_F(DrawingPrimitives, InfoTextIsPlacedByItsFirstCharacterWidth)
{
    const float colour[4] = {1, 1, 1, 1};
    DrawInfoText("Mmm", colour, InfoTextPlacement::TopLeft);
    // Top left: two character widths from the left edge, one and a half below the top.
    EXPECT_GT(inkIn(-width / 2, 0, 0, height / 2), 0);
    EXPECT_EQ(inkIn(0, -height / 2, width / 2, 0), 0);

    glClear(GL_COLOR_BUFFER_BIT);
    DrawInfoText("Mmm", colour, InfoTextPlacement::BottomCentre);
    EXPECT_GT(inkIn(0, -height / 2, width / 2, 0), 0);
    EXPECT_EQ(inkIn(-width / 2, 0, width / 2, height / 2), 0);

    glClear(GL_COLOR_BUFFER_BIT);
    DrawInfoText(nullptr, colour, 0);
    EXPECT_EQ(inkIn(-width / 2, -height / 2, width / 2, height / 2), 0);
}

// Takes the paths that change the most state: contrast, rotation, scaling, blending, stippled
// lines and text.
TEST_F(DrawingPrimitives, PrimitivesLeaveNoOpenGLError)
{
    LogCapture log;
    const GLuint texture = makeTexture(GL_TEXTURE_2D, 2, 2, 255);
    DrawSquare(10, black, white);
    DrawStimulus(10, texture, black, 0.5f, 0, 0, 30, 1.5f, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1, GL_REPLACE);
    DrawRegularPolygon(0, 0, black, 0.5f, 0, 1, 10, 6, white, ShapeMode::StippledLines, 2, 2, 0xF0F0, 0, GL_ONE,
                       GL_ZERO, 1, 0, 1, 1);
    DrawInfoText("ok", white, 0);
    // Reading an OpenGL error also clears it, so an error that a primitive had already read and
    // logged would not show here; the log is searched for that reason.
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    EXPECT_FALSE(log.contains(QStringLiteral("OpenGL Error")));
    glDeleteTextures(1, &texture);
}

}  // namespace
}  // namespace tp
