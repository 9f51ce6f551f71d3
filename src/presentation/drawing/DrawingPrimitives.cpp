/*
 * Draws stimuli, polygons, disks, fixation marks and text with the fixed-function OpenGL pipeline,
 * so a context has to be current. The larger primitives follow one path: check the arguments, set
 * the GL state, emit the vertices, put the state back to fixed values and report GL errors under a
 * site code. Textured images and polygons are drawn a second time when their contrast is not 1.
 * Display settings such as rendering mode, viewport and multisampling hint are read from the
 * shared presentationState at each call.
 */
#include "presentation/drawing/DrawingPrimitives.h"

#include "model/numerics/SinCosTables.h"
#include "presentation/gl/DrawingSteps_p.h"
#include "presentation/gl/FrameReports_p.h"
#include "presentation/gl/GlutInit.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/gl/glCheck_p.h"
#include "presentation/textures/HighPrecisionEncodings.h"

#include <epoxy/gl.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tp {
namespace {

// Error-check site codes of the primitives.
enum Site : int {
    siteDrawStimulus = 1,
    siteDrawSquare = 2,
    siteDrawRectMaskImage = 3,
    siteDrawRegularPolygon = 9,
    siteDrawMultipleDisks = 12,
    siteDrawTextFixationMark = 14,
    siteDrawInfoText = 15,
    siteDrawRectMaskImageBeforeBlending = 30,
};

const float midGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

// The colour Bits++ and Bits# modes pair horizontally adjacent pixels: quads start on pixel centres.
bool snapsToPixelCentres()
{
    const long mode = presentationState.display.ChromaticMode;
    return mode == 3 || mode == 11;
}

// Restores the matrix, and the blending a non-zero blend equation changed, then checks for errors.
void endTexturedDrawing(unsigned long eq, int site)
{
    // The pop pairs with the caller's pushIdentityMatrices(), so a drawing function may return
    // early only before that push.
    popModelviewMatrix();
    if (eq != 0)
        resetBlending();
    Effect_ShowGLErrors(site);
}

// Lighting mode 1 reads the colour as contrasts against the background.
void setLitColour(const float* colour, const float* background, long lightingMode, float alpha)
{
    // A contrast of 0.5 on a background of 0.4 gives 0.4 * 1.5 = 0.6, a contrast of 0 gives the
    // background itself and -1 gives black. The background is read in this mode only.
    if (lightingMode == 1) {
        glColor4f(static_cast<float>(background[0] * (static_cast<double>(colour[0]) + 1.0)),
                  static_cast<float>(background[1] * (static_cast<double>(colour[1]) + 1.0)),
                  static_cast<float>(background[2] * (static_cast<double>(colour[2]) + 1.0)), alpha);
    } else {
        glColor4f(colour[0], colour[1], colour[2], alpha);
    }
}

void enableMultisampling()
{
    glEnable(GL_MULTISAMPLE);
    const unsigned int hint = presentationState.display.FSAAQualityHint;
    // The hint's enum belongs to the extension; without it glHint would raise a GL error, so a
    // driver lacking it keeps its default.
    if (hint != 0 && epoxy_has_gl_extension("GL_NV_multisample_filter_hint"))
        glHint(GL_MULTISAMPLE_FILTER_HINT_NV, hint);
}

// One row describes a whole shape mode. beginShapeMode() and endShapeMode() get the same row, so
// what the first enables the second disables.
struct ShapeModeSetting {
    long mode;
    GLenum smoothHint;   // set to GL_NICEST; 0 = none
    enum { NoSize, LineWidth, PointSize } size;
    GLenum polygonMode;
    GLenum smoothing;    // enabled while drawing; 0 = none
    bool stippled;
};

constexpr ShapeModeSetting shapeModes[] = {
    {ShapeMode::SmoothFill, GL_POLYGON_SMOOTH_HINT, ShapeModeSetting::NoSize, GL_FILL, GL_POLYGON_SMOOTH, false},
    {ShapeMode::Lines, GL_LINE_SMOOTH_HINT, ShapeModeSetting::LineWidth, GL_LINE, GL_LINE_SMOOTH, false},
    {ShapeMode::Points, GL_POINT_SMOOTH_HINT, ShapeModeSetting::PointSize, GL_POINT, GL_POINT_SMOOTH, false},
    {ShapeMode::StippledLines, GL_LINE_SMOOTH_HINT, ShapeModeSetting::LineWidth, GL_LINE, GL_LINE_SMOOTH, true},
};
// Serves any mode the table does not list: filled and without smoothing.
constexpr ShapeModeSetting plainFill{0, 0, ShapeModeSetting::NoSize, GL_FILL, 0, false};

// The reference is to a namespace constant, so callers may keep it.
const ShapeModeSetting& shapeModeSetting(long mode)
{
    for (const ShapeModeSetting& setting : shapeModes)
        if (setting.mode == mode)
            return setting;
    return plainFill;
}

// size counts only for line and point modes, and the two stipple values only for a stippled row.
void beginShapeMode(const ShapeModeSetting& setting, float size, unsigned char stippleFactor,
                    unsigned short stipplePattern)
{
    if (setting.smoothHint)
        glHint(setting.smoothHint, GL_NICEST);
    if (setting.size == ShapeModeSetting::LineWidth)
        glLineWidth(size);
    else if (setting.size == ShapeModeSetting::PointSize)
        glPointSize(size);
    // The polygon mode lets the same GL_POLYGON vertices come out as an area, an outline or corner
    // points, so polygonVertices() needs no variants.
    glPolygonMode(GL_FRONT_AND_BACK, setting.polygonMode);
    if (setting.smoothing)
        glEnable(setting.smoothing);
    if (setting.stippled) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(stippleFactor, stipplePattern);
    }
}

// Undoes only what was enabled. The polygon mode is put back by DrawRegularPolygon() itself, and
// line width and point size stay as set.
void endShapeMode(const ShapeModeSetting& setting)
{
    if (setting.stippled)
        glDisable(GL_LINE_STIPPLE);
    if (setting.smoothing)
        glDisable(setting.smoothing);
}

// The first corner lies to the right of the centre, and GL closes the polygon, so it is not
// repeated. Four sides with radius 10 about the origin give (10, 0), (0, 10), (-10, 0) and (0,
// -10).
void polygonVertices(float x, float y, float radius, int sides, float step)
{
    glBegin(GL_POLYGON);
    for (int i = 0; i < sides; ++i) {
        const float t = static_cast<float>(i) * step;
        glVertex2f(x + radius * std::cos(t), y + radius * std::sin(t));
    }
    glEnd();
}

// One disk as a fan of separate triangles, its rim points taken from the whole-degree tables. The
// caller has opened GL_TRIANGLES.
void diskTriangles(float centreX, float centreY, float radius)
{
    // Allows about one segment per three units of circumference, at most 20. Radius 5 gives 31.4 /
    // 3, rounded to 10 segments of 36 degrees; radius 10 would give 21 and is held to 20. A radius
    // below about 0.24 rounds to no segment and draws nothing.
    const long segments = std::min(std::lroundf(static_cast<float>(radius * 2.0 * std::numbers::pi / 3.0)), 20L);
    if (segments <= 0)
        return;
    const float step = 360.0f / static_cast<float>(segments);
    float previousX = centreX + radius;
    float previousY = centreY;
    float angle = 0.0f;
    for (long k = 1; k <= segments; ++k) {
        angle += step;
        // The last angle is about 360 and wraps to index 0, which closes the rim and keeps the
        // index within the tables. With 7 segments the step of 51.43 degrees picks entries 51, 103
        // and so on.
        const long index = std::lroundf(angle) % 360;
        const float nextX = centreX + radius * cosLUT[index];
        const float nextY = centreY + radius * sinLUT[index];
        // Separate triangles let all disks share one glBegin; a real fan would need a batch for
        // each disk.
        glVertex2f(centreX, centreY);
        glVertex2f(previousX, previousY);
        glVertex2f(nextX, nextY);
        previousX = nextX;
        previousY = nextY;
    }
}

// The rendered character texture, centred on (x, y) and raised by one eleventh of its height.
void drawTextureMark(float x, float y, const FixationMark& mark)
{
    const float raise = mark.h / 11.0f;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, mark.textureName);
    // Modulating lets the colour set in drawMarkOnce() tint the texture; GL_REPLACE would ignore
    // it.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    pushIdentityMatrices();
    Draw_TEXTURE_RECTANGLE_EXT(mark.w, mark.h, x - mark.w / 2, y - mark.h / 2 + raise, x + mark.w / 2,
                               y + mark.h / 2 + raise);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    popModelviewMatrix();
    resetBlending();
}

// The character in Times Roman 24; its width also centres it vertically.
void drawCharacterMark(float x, float y, char character)
{
    // The GLUT fonts need an initialised GLUT, so a failure leaves the mark out.
    if (!initGlut())
        return;
    const int width = glutBitmapWidth(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(character));
    // glRasterPos also latches the current colour for the bitmap, so the colour has to be set
    // before this call. A character 12 wide at (0, 0) starts at (-5, -7).
    glRasterPos2f(x - static_cast<float>(width / 2) + 1.0f, y - static_cast<float>(width / 2) - 1.0f);
    glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(character));
}

// Sets the colour first because both ways of drawing depend on it. A texture name of 0 means that
// no rendered character is available, and the GLUT font steps in.
void drawMarkOnce(float x, float y, const FixationMark& mark)
{
    glColor4fv(mark.fixmarkcolor);
    if (mark.textureName != 0)
        drawTextureMark(x, y, mark);
    else
        drawCharacterMark(x, y, mark.fixmark);
}

}  // namespace

// A null colour means mid grey; otherwise four components are read. In a stereo context GL_BACK
// covers the left and the right back buffer, so both eyes are cleared.
void DrawBlankStimulus(const float* colour)
{
    const float* clear = colour ? colour : midGrey;
    glDrawBuffer(GL_BACK);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Clears the back buffer and draws a square centred on the origin of the current matrices. Both
// colours pass through bitspp_convertPixels first, so patch and background are encoded alike. The
// patch's own alpha is not used.
void DrawSquare(int size, const float* background, const float* colour)
{
    float clear[4];
    float patch[4];
    bitspp_convertPixels(background, clear);
    bitspp_convertPixels(colour, patch);
    glDrawBuffer(GL_BACK);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(patch[0], patch[1], patch[2], 1.0f);
    // The halving is done in integers: a size of 101 gives 50 and a square 100 wide.
    const float h = static_cast<float>(size / 2);
    glBegin(GL_QUADS);
    glVertex2f(-h, -h);
    glVertex2f(h, -h);
    glVertex2f(h, h);
    glVertex2f(-h, h);
    glEnd();
    Effect_ShowGLErrors(siteDrawSquare);
}

// Covers a unit square that hangs down from the origin, so place and size come from the caller's
// matrix, and the texture has to be bound already. The t coordinate runs to -1 along with y, which
// covers a repeating texture exactly once.
void drawImage()
{
    glPushMatrix();
    glBegin(GL_QUADS);
    glTexCoord2i(0, 0);
    glVertex2i(0, 0);
    glTexCoord2i(1, 0);
    glVertex2i(1, 0);
    glTexCoord2i(1, -1);
    glVertex2i(1, -1);
    glTexCoord2i(0, -1);
    glVertex2i(0, -1);
    glEnd();
    glPopMatrix();
}

void Draw_TEXTURE_2D(float x0, float y0, float x1, float y1, signed char ownBatch)
{
    if (snapsToPixelCentres()) {
        // Only x is moved, since the pixels are paired horizontally. Edges at -50 and 50 become
        // -49.5 and 50.5, so the width stays the same.
        x0 = std::roundf(x0) + 0.5f;
        x1 = std::roundf(x1) + 0.5f;
    }
    // With ownBatch zero the caller must have opened GL_QUADS itself, which lets it put many quads
    // into one batch.
    if (ownBatch)
        glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    if (ownBatch)
        glEnd();
}

// Rectangle textures are addressed in texels, so the far corner is (tw, th) and not (1, 1).
void Draw_TEXTURE_RECTANGLE_EXT(float tw, float th, float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(tw, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(tw, th);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, th);
    glVertex2f(x0, y1);
    glEnd();
}

void DrawStimulus(int size, unsigned int texture, const float* background, float contrast, float x, float y,
                  float orientation, float scaling, unsigned long eq, unsigned long src, unsigned long dst,
                  float alpha, long environmentMode)
{
    // All checks come before the first GL call, so a rejected stimulus leaves the GL state as it
    // was.
    if (texture == 0) {
        reportDrawingProblem(DrawingProblem::StimulusTextureInvalid);
        return;
    }
    if (size == 0) {
        reportDrawingProblem(DrawingProblem::StimulusSizeZero, long(texture));
        return;
    }
    if (!background) {
        reportDrawingProblem(DrawingProblem::StimulusBackgroundUndefined);
        return;
    }
    setBlending(eq, src, dst);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(environmentMode));
    glBindTexture(GL_TEXTURE_2D, texture);

    // Integer halving again: an odd size is drawn one unit smaller, which keeps the quad symmetric
    // about (x, y).
    const float h = static_cast<float>(size / 2);
    pushIdentityMatrices();
    orientAndScaleAbout(x, y, orientation, scaling);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    Draw_TEXTURE_2D(x - h, y - h, x + h, y + h, 1);
    glDisable(GL_TEXTURE_2D);

    // At contrast 1 the first pass is already the result. Otherwise the same quad goes over it
    // once more, blended, under the same matrix, so that both cover the same pixels.
    if (contrast != 1.0f) {
        glEnable(GL_BLEND);
        setContrastPass(background, contrast);
        Draw_TEXTURE_2D(x - h, y - h, x + h, y + h, 1);
        glDisable(GL_ALPHA_TEST);
        resetBlending();
    }
    endTexturedDrawing(eq, siteDrawStimulus);
}

// tw and th give the part of the texture in texels, w and h the size on the screen, so an image
// can be stretched: 100 x 100 texels may fill 200 x 50 units.
void DrawRectMaskImage(float tw, float th, float w, float h, unsigned int texture, const float* background,
                       float contrast, float x, float y, float orientation, float scaling, unsigned long eq,
                       unsigned long src, unsigned long dst, float alpha, long environmentMode,
                       const float* colour)
{
    if (texture == 0) {
        reportDrawingProblem(DrawingProblem::RectImageTextureInvalid);
        return;
    }
    if (tw == 0.0f || th == 0.0f || w == 0.0f || h == 0.0f) {
        reportDrawingProblem(DrawingProblem::RectImageSizeZero, long(texture));
        return;
    }
    if (!background) {
        reportDrawingProblem(DrawingProblem::RectImageBackgroundUndefined);
        return;
    }
    if (eq != 0) {
        // Reports errors still pending from earlier calls under a code of their own, so they are
        // not blamed on this drawing. With eq 0 the caller's blending stays in force.
        Effect_ShowGLErrors(siteDrawRectMaskImageBeforeBlending);
        setBlending(eq, src, dst);
    }
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(environmentMode));
    // The two alphas multiply: 0.5 with a colour alpha of 0.8 gives 0.4. The colour shows only if
    // environmentMode combines it with the texture, as GL_MODULATE does.
    if (colour)
        glColor4f(colour[0], colour[1], colour[2], alpha * colour[3]);
    else
        glColor4f(1.0f, 1.0f, 1.0f, alpha);

    pushIdentityMatrices();
    orientAndScaleAbout(x, y, orientation, scaling);
    const float x0 = x - w / 2, y0 = y - h / 2, x1 = x + w / 2, y1 = y + h / 2;
    Draw_TEXTURE_RECTANGLE_EXT(tw, th, x0, y0, x1, y1);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);

    if (contrast != 1.0f) {
        // The pass only scales the contrast when it is blended: without a blend equation of the
        // caller's, blending is switched on for it alone.
        const bool wasBlending = glIsEnabled(GL_BLEND);
        glEnable(GL_BLEND);
        setContrastPass(background, contrast);
        Draw_TEXTURE_RECTANGLE_EXT(tw, th, x0, y0, x1, y1);
        if (!wasBlending)
            glDisable(GL_BLEND);
    }
    // Ends the tinting, so a later texture is not coloured by accident. Without a colour the
    // environment mode stays as the caller chose it.
    if (colour)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    endTexturedDrawing(eq, siteDrawRectMaskImage);
}

// The null colour makes the shared routine draw with white, so only alpha can alter the texture.
void DrawRectImage(float tw, float th, float w, float h, unsigned int texture, const float* background,
                   float contrast, float x, float y, float orientation, float scaling, unsigned long eq,
                   unsigned long src, unsigned long dst, float alpha, long environmentMode)
{
    DrawRectMaskImage(tw, th, w, h, texture, background, contrast, x, y, orientation, scaling, eq, src, dst,
                      alpha, environmentMode, nullptr);
}

void DrawRegularPolygon(float x, float y, const float* background, float contrast, float orientation,
                        float aspect, float radius, int sides, const float* colour, long shapeMode,
                        float shapeModeSize, unsigned char stippleFactor, unsigned short stipplePattern,
                        long lightingMode, unsigned long src, unsigned long dst, float alpha, float rotation,
                        float scaling, signed char keepMatrix)
{
    if (!background) {
        reportDrawingProblem(DrawingProblem::PolygonBackgroundUndefined);
        return;
    }
    // Fewer than three sides make no polygon.
    if (sides < 3)
        return;
    const auto step = static_cast<float>(2.0 * std::numbers::pi / sides);
    setLitColour(colour, background, lightingMode, alpha);
    enableMultisampling();
    const ShapeModeSetting& setting = shapeModeSetting(shapeMode);
    beginShapeMode(setting, shapeModeSize, stippleFactor, stipplePattern);
    // Smoothing delivers edge coverage as alpha, which has an effect only while blending is on.
    glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
    glEnable(GL_BLEND);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // With keepMatrix set, the transforms below build on the caller's matrix instead of starting
    // from the identity.
    if (!keepMatrix)
        glLoadIdentity();
    glTranslatef(x, y, 0.0f);
    if (rotation != 0.0f)
        glRotatef(rotation, 0.0f, 0.0f, 1.0f);
    if (scaling != 1.0f)
        glScalef(scaling, scaling, 1.0f);
    // GL applies these calls to the vertices in reverse: centre to the origin, orientation,
    // aspect, scaling, rotation, then back to (x, y). So orientation turns the polygon inside a
    // stretch that stays along x, while rotation turns the stretched shape: aspect 2 with rotation
    // 90 stretches it along y. Swapping the calls changes the figure.
    if (aspect != 1.0f)
        glScalef(aspect, 1.0f, 1.0f);
    if (orientation != 0.0f)
        glRotatef(orientation, 0.0f, 0.0f, 1.0f);
    glTranslatef(-x, -y, 0.0f);
    polygonVertices(x, y, radius, sides, step);
    // The second pass has to run before the matrix is popped, or it would miss the first shape.
    if (contrast != 1.0f) {
        setContrastPass(background, contrast);
        polygonVertices(x, y, radius, sides, step);
    }
    popModelviewMatrix();

    // The state goes to fixed values, not to what it was before, so a caller that had blending on
    // has to enable it again.
    glDisable(GL_BLEND);
    endShapeMode(setting);
    glDisable(GL_MULTISAMPLE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    Effect_ShowGLErrors(siteDrawRegularPolygon);
}

// The unnamed parameters have no effect. A background is needed only in lighting mode 1, so it may
// be null otherwise.
void DrawMultipleDisks(const Disk* disks, unsigned int count, const float* background, float,
                       const float* targetColour, const float* groundColour, float, float, long lightingMode,
                       unsigned long, unsigned long, float alpha, float cx, float cy, float rotation,
                       float scaling)
{
    if (lightingMode == 1 && !background) {
        reportDrawingProblem(DrawingProblem::DisksBackgroundUndefined);
        return;
    }
    enableMultisampling();
    pushIdentityMatrices();
    // Turns the whole field about (cx, cy), not each disk about its own centre.
    if (rotation != 0.0f) {
        glTranslatef(cx, cy, 0.0f);
        glRotatef(rotation, 0.0f, 0.0f, 1.0f);
        glTranslatef(-cx, -cy, 0.0f);
    }
    glBegin(GL_TRIANGLES);
    for (unsigned int i = 0; i < count; ++i) {
        const Disk& disk = disks[i];
        const float* colour = disk.target ? targetColour : groundColour;
        // Contrast colours ignore the disk's shade; otherwise shade scales the colour, so 0.5
        // halves each component and leaves alpha alone.
        if (lightingMode == 1) {
            setLitColour(colour, background, lightingMode, alpha);
        } else {
            glColor4f(disk.shade * colour[0], disk.shade * colour[1], disk.shade * colour[2], alpha);
        }
        // Scaling spreads the positions but not the radii: with cx = 100 and scaling 2, a disk at
        // x = 10 lands at 120 with its size unchanged.
        diskTriangles(cx + scaling * disk.x, cy + scaling * disk.y, disk.radius);
    }
    // The batch has to end before the matrix is popped and errors are read, as neither is allowed
    // between glBegin and glEnd.
    glEnd();
    popModelviewMatrix();
    glDisable(GL_MULTISAMPLE);
    Effect_ShowGLErrors(siteDrawMultipleDisks);
}

void DrawTextFixationMark(float x, float y, FixationMark mark)
{
    // A space stands for no mark, and without a colour there is nothing to draw with.
    if (mark.fixmark == ' ' || !mark.fixmarkcolor)
        return;
    const long mode = presentationState.display.RenderingMode;
    if (mode == kRenderingMode2D || mode == kRenderingModeBlueLine || isAnaglyphMode(mode)) {
        drawMarkOnce(x, y, mark);
    } else if (mode == kRenderingModeSideBySide) {
        // With the origin in the middle of the viewport, a quarter of its width leads to the
        // centre of each half: 1920 pixels give marks at x - 480 and x + 480.
        const float quarter = static_cast<float>(presentationState.display.GL_VIEWPORT_params[2] / 4);
        drawMarkOnce(x - quarter, y, mark);
        drawMarkOnce(x + quarter, y, mark);
    } else if (mode == kRenderingModeQuadBuffered) {
        // Each eye has its own back buffer, so the mark is drawn twice at the same place.
        // GL_BACK_RIGHT stays selected on return.
        glDrawBuffer(GL_BACK_LEFT);
        drawMarkOnce(x, y, mark);
        glDrawBuffer(GL_BACK_RIGHT);
        drawMarkOnce(x, y, mark);
    }
    Effect_ShowGLErrors(siteDrawTextFixationMark);
}

void DrawInfoText(const char* text, const float* colour, long placement)
{
    if (!text || !colour || !initGlut())
        return;
    // The colour has to precede glRasterPos2f, which fixes the colour of the bitmaps that follow.
    glColor4fv(colour);
    const int n = static_cast<int>(std::strlen(text));
    // The first character's width stands for all of them. The font is proportional, so the
    // centring and margins worked out from it are approximate.
    const int cw = glutBitmapWidth(GLUT_BITMAP_HELVETICA_18, static_cast<unsigned char>(text[0]));
    const int width = presentationState.display.GL_VIEWPORT_params[2];
    const int height = presentationState.display.GL_VIEWPORT_params[3];
    // Positions count from the middle of the viewport. At 800 x 600 with cw = 10, TopLeft starts
    // at (-380, 285); ten characters in the default placement start at (-50, -5).
    if (placement == InfoTextPlacement::BottomCentre)
        glRasterPos2f(0.0f, static_cast<float>(2 * cw - height / 2));
    else if (placement == InfoTextPlacement::TopLeft)
        glRasterPos2f(static_cast<float>(2 * cw - width / 2), static_cast<float>(height / 2) - 1.5f * cw);
    else
        glRasterPos2f(static_cast<float>(-(n * cw) / 2), static_cast<float>(-cw / 2));
    // Each glutBitmapCharacter call moves the raster position on by the character's width, so one
    // start position serves the whole text. An empty text draws nothing.
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, static_cast<unsigned char>(*c));
    Effect_ShowGLErrors(siteDrawInfoText);
}

}  // namespace tp
