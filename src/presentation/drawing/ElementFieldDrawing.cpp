#include "presentation/drawing/ElementFieldDrawing.h"

#include "presentation/display/PresentationState.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/drawing/DrawingSteps.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/TimeVaryingTexture.h"
#include "presentation/window/FrameReports.h"
#include "presentation/window/glCheck.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>

namespace tp {

namespace {

enum Site {
    siteFieldDrawers = 10,
    siteUntransformedDots = 11,
    siteDotDrawers = 12,
    siteFourPassDots = 13,
};

// Blending with the drawer's factors and the opacity as the colour's alpha, when eq asks for it.
void beginSetBlending(unsigned long eq, unsigned long src, unsigned long dst, float alpha)
{
    if (eq == 0)
        return;
    setBlending(eq, src, dst);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
}

// Rotates the model-view matrix about (x, y) when there is an angle.
void rotateAbout(float x, float y, float degrees)
{
    if (degrees == 0.0f)
        return;
    glTranslatef(x, y, 0.0f);
    glRotatef(degrees, 0.0f, 0.0f, 1.0f);
    glTranslatef(-x, -y, 0.0f);
}

// Group transform of the shape drawers: a saved model-view matrix from identity, turned about the
// set centre.
void beginShapeGroup(float cx, float cy, float rotation)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    rotateAbout(cx, cy, rotation);
}

// Group transform of the texture drawers: they keep the caller's model-view matrix (turned about the
// set centre) and draw with an identity texture matrix.
void beginTextureGroup(float cx, float cy, float rotation)
{
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    rotateAbout(cx, cy, rotation);
}

void endTextureGroup()
{
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void endGroup()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void beginTexturing(long environmentMode)
{
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(environmentMode));
}

// Textured quads gathered into client-side vertex arrays and drawn a few hundred at a time: far
// fewer driver calls than one call per vertex, and nothing allocated. A texture binding ends the
// gathered run.
class QuadBatch {
public:
    QuadBatch()
    {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, kStride, vertices);
        glTexCoordPointer(2, GL_FLOAT, kStride, vertices + 2);
    }
    ~QuadBatch()
    {
        flush();
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Binds the texture unless it is bound already.
    void bind(GLuint texture)
    {
        if (texture == bound)
            return;
        flush();
        glBindTexture(GL_TEXTURE_2D, texture);
        bound = texture;
    }

    // An upright quad centred on (x, y). The colour Bits++ and Bits# modes pair horizontally adjacent
    // pixels, so there its sides start on pixel centres.
    void quad(float x, float y, float halfWidth, float halfHeight)
    {
        float x0 = x - halfWidth;
        float x1 = x + halfWidth;
        if (ChromaticMode == 3 || ChromaticMode == 11) {
            x0 = std::round(x0) + 0.5f;
            x1 = std::round(x1) + 0.5f;
        }
        put(x0, y - halfHeight, 0.0f, 0.0f);
        put(x1, y - halfHeight, 1.0f, 0.0f);
        put(x1, y + halfHeight, 1.0f, 1.0f);
        put(x0, y + halfHeight, 0.0f, 1.0f);
        endQuad();
    }

    // A quad centred on (x, y) turned by the angle (degrees, counter-clockwise) about its centre.
    void turnedQuad(float x, float y, float halfWidth, float halfHeight, float degrees)
    {
        const double a = degrees * std::numbers::pi / 180.0;
        const auto c = static_cast<float>(std::cos(a));
        const auto s = static_cast<float>(std::sin(a));
        const float corners[4][2] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                                     {-halfWidth, halfHeight}};
        const float texels[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (int k = 0; k < 4; ++k)
            put(x + c * corners[k][0] - s * corners[k][1], y + s * corners[k][0] + c * corners[k][1], texels[k][0],
                texels[k][1]);
        endQuad();
    }

    void flush()
    {
        if (quads != 0)
            glDrawArrays(GL_QUADS, 0, quads * 4);
        quads = 0;
    }

private:
    static constexpr int kQuadsPerRun = 256;
    static constexpr int kStride = 4 * sizeof(float);

    void put(float x, float y, float s, float t)
    {
        float* v = vertices + (quads * 4 + corner++) * 4;
        v[0] = x;
        v[1] = y;
        v[2] = s;
        v[3] = t;
    }
    void endQuad()
    {
        corner = 0;
        if (++quads == kQuadsPerRun)
            flush();
    }

    float vertices[kQuadsPerRun * 4 * 4];
    int quads = 0;
    int corner = 0;
    GLuint bound = 0;
};

const float kWhite[3] = {1.0f, 1.0f, 1.0f};

void drawFixedShape(const ShapeStimulusInfo& r, float x, float y, const float* background, float contrast,
                    unsigned long src, unsigned long dst, float alpha, float rotation, float scaling)
{
    DrawRegularPolygon(x + r.x, y + r.y, background, contrast, r.envOrientation, r.aspectRatio, r.radius,
                       r.nbSides, r.rgb.data(), r.shapeMode, r.shapeModeSize, r.stippledScale,
                       r.stippledPattern, r.lightingMode, src, dst, alpha, rotation, scaling, 1);
}

// A time-varying shape at sample i of its records, its offset turned against the element's
// orientation when it is not given per sample in both axes.
void drawTimeVaryingShape(const TimeVaryingTexture& t, const TimeVaryingStimulus& s, std::uint32_t i, float x,
                          float y, const float* background, float contrast, unsigned long src, unsigned long dst,
                          float alpha, float orientation, float scaling)
{
    float ox = sampleOr(t.x, i, t.X);
    float oy = sampleOr(t.y, i, t.Y);
    if (t.x.empty() || t.y.empty()) {
        const double a = -orientation * std::numbers::pi / 180.0;
        const double c = std::cos(a);
        const double sn = std::sin(a);
        const double rx = ox * c + oy * sn;
        const double ry = oy * c - ox * sn;
        ox = static_cast<float>(rx);
        oy = static_cast<float>(ry);
    }
    const float* colour = colourSampleOr(t.rgb, i, t.RGB);
    DrawRegularPolygon(x + ox, y + oy, background, contrast, sampleOr(s.envorientation, i, s.ENVORIENTATION),
                       sampleOr(s.envratio, i, s.ASPRATIO), sampleOr(s.envradius, i, s.RADIUS), t.NBSIDES,
                       colour ? colour : kWhite, t.SHAPEMODE, t.SHAPEMODESIZE, t.STIPPLEDSCALE, t.STIPPLEDPATTERN,
                       t.MODTYPE, src, dst, alpha, orientation, scaling, 1);
}

bool isShapeTiming(const GenericEvent& e)
{
    return e.timing == PayloadTiming::Fixed || e.timing == PayloadTiming::TimeVarying;
}

// The shape template of an element field, of the timing it says.
const ShapeStimulusInfo* fixedShape(const GenericEvent& e)
{
    return e.timing == PayloadTiming::Fixed ? payloadOf<ShapeStimulusInfo>(e) : nullptr;
}

const TimeVaryingTexture* timeVaryingShape(const GenericEvent& e)
{
    const TimeVaryingTexture* t = e.timing == PayloadTiming::TimeVarying ? payloadOf<TimeVaryingTexture>(e) : nullptr;
    return t && t->tvs ? t : nullptr;
}

}  // namespace

int DrawMultiElementsFieldShape(const DOTElement* elements, unsigned int count, float sizeFactor,
                                const GenericEvent& shape, const float* background, float contrast,
                                unsigned long eq, unsigned long src, unsigned long dst, float alpha, float cx,
                                float cy, float rotation, float scaling, int lifetimeLimit)
{
    beginSetBlending(eq, src, dst, alpha);
    beginShapeGroup(cx, cy, rotation);
    const ShapeStimulusInfo* fixed = fixedShape(shape);
    const TimeVaryingTexture* varying = timeVaryingShape(shape);
    if (!fixed && !varying) {
        endGroup();
        return isShapeTiming(shape) ? 1 : 0;
    }
    const float k = scaling * sizeFactor;
    for (unsigned int j = 0; j < count; ++j) {
        const DOTElement& e = elements[j];
        if (!isElementShown(e, lifetimeLimit))
            continue;
        const float px = cx + k * e.x;
        const float py = cy + k * e.y;
        if (fixed)
            drawFixedShape(*fixed, px, py, background, contrast, src, dst, alpha, e.orientation, scaling);
        else
            drawTimeVaryingShape(*varying, *varying->tvs, e.frameIndex, px, py, background, contrast, src, dst,
                                 alpha, e.orientation, scaling);
    }
    endGroup();
    Effect_ShowGLErrors(siteFieldDrawers);
    return 0;
}

int DrawMultiElementsRDK_Shape(const DOTElement* dots, unsigned int count, const GenericEvent& shape,
                               const float* background, float contrast, unsigned long eq, unsigned long src,
                               unsigned long dst, float alpha, float cx, float cy, float rotation, float scaling)
{
    setBlending(eq, src, dst);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    beginShapeGroup(cx, cy, rotation);
    int result = 0;
    const ShapeStimulusInfo* fixed = fixedShape(shape);
    if (shape.timing == PayloadTiming::Fixed && !fixed) {
        result = 1;
    } else if (fixed) {
        const ShapeStimulusInfo& r = *fixed;
        for (unsigned int j = 0; j < count; ++j) {
            const DOTElement& d = dots[j];
            if (d.hidden == 0)
                drawFixedShape(r, cx + scaling * d.x, cy + scaling * d.y, background, contrast, src, dst, alpha,
                               0.0f, scaling);
        }
    }
    endGroup();
    if (eq != 0)
        resetBlending();
    Effect_ShowGLErrors(siteDotDrawers);
    return result;
}

int DrawMultiImageElements(const DOTElement* elements, unsigned int count, float sizeFactor,
                           const GenericEvent& images, const float* background, float contrast, unsigned long eq,
                           unsigned long src, unsigned long dst, float alpha, long environmentMode, float cx,
                           float cy, float rotation, float scaling, int lifetimeLimit)
{
    if (images.timing != PayloadTiming::Fixed)
        return 0;
    const auto* list = payloadOf<EventItemList<TextureStimulus>>(images);
    if (!list)
        return 1;
    const std::uint32_t items = list->count();
    if (items == 0)
        return 0;
    beginSetBlending(eq, src, dst, alpha);
    // Each image resets the matrices it draws with, so the group rotation is applied to the element
    // positions and orientations here.
    const double a = rotation * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(a));
    const float s = static_cast<float>(std::sin(a));
    const float k = scaling * sizeFactor;
    for (unsigned int j = 0; j < count; ++j) {
        const DOTElement& e = elements[j];
        if (!isElementShown(e, lifetimeLimit))
            continue;
        const TextureStimulus& r = list->items[j % items];
        if (r.textureName == 0)
            continue;
        const float dx = k * e.x + r.xpos;
        const float dy = k * e.y + r.ypos;
        DrawRectImage(r.w, r.h, static_cast<float>(r.width), static_cast<float>(r.height), r.textureName,
                      background, contrast, cx + c * dx - s * dy, cy + s * dx + c * dy, e.orientation + rotation,
                      scaling, GL_FUNC_ADD, src, dst, alpha, environmentMode);
    }
    Effect_ShowGLErrors(siteFieldDrawers);
    return 0;
}

int DrawMultiElementsField(const DOTElement* elements, unsigned int count, float sizeFactor, unsigned int W,
                           unsigned int H,
                           const unsigned int* textures, unsigned long eq, unsigned long src, unsigned long dst,
                           float alpha, long environmentMode, float cx, float cy, float rotation, float scaling,
                           int lifetimeLimit, unsigned int textureCount)
{
    if (!textures)
        return 0;
    const float hw = static_cast<float>(W) * scaling / 2.0f;
    const float hh = static_cast<float>(H) * scaling / 2.0f;
    const float k = scaling * sizeFactor;
    beginSetBlending(eq, src, dst, alpha);
    beginTexturing(environmentMode);
    {
        QuadBatch batch;
        if (textureCount == 1)
            batch.bind(textures[0]);
        beginTextureGroup(cx, cy, rotation);
        for (unsigned int j = 0; j < count; ++j) {
            const DOTElement& e = elements[j];
            if (!isElementShown(e, lifetimeLimit))
                continue;
            if (textureCount != 1) {
                if (e.frameIndex >= textureCount)
                    continue;
                batch.bind(textures[e.frameIndex]);
            }
            const float px = cx + k * e.x;
            const float py = cy + k * e.y;
            if (e.orientation == 0.0f)
                batch.quad(px, py, hw, hh);
            else
                batch.turnedQuad(px, py, hw, hh, e.orientation);
        }
        batch.flush();
        endTextureGroup();
    }
    if (eq != 0)
        resetBlending();
    glDisable(GL_TEXTURE_2D);
    Effect_ShowGLErrors(siteFieldDrawers);
    return 0;
}

namespace {

// One pass of signed dots: every shown dot as a quad of its texture.
void drawDotPass(const DOTElement* dots, unsigned int count, float hw, float hh, const unsigned int* widths,
                 const unsigned int* heights, const unsigned int* textures, float cx, float cy, float scaling,
                 unsigned int textureCount)
{
    QuadBatch batch;
    if (textureCount == 1)
        batch.bind(textures[0]);
    for (unsigned int j = 0; j < count; ++j) {
        const DOTElement& d = dots[j];
        if (d.hidden != 0)
            continue;
        const float px = cx + scaling * d.x;
        const float py = cy + scaling * d.y;
        if (textureCount == 1) {
            batch.quad(px, py, hw, hh);
            continue;
        }
        const std::uint32_t i = d.frameIndex;
        if (i >= textureCount)
            continue;
        batch.bind(textures[i]);
        batch.quad(px, py, static_cast<float>(widths[i]) * scaling / 2.0f,
                   static_cast<float>(heights[i]) * scaling / 2.0f);
    }
}

}  // namespace

int DrawMultiElements_ClampedPosNeg(const DOTElement* dots, unsigned int count, unsigned int W, unsigned int H,
                                    const unsigned int* widths, const unsigned int* heights,
                                    const unsigned int* positive, const unsigned int*,
                                    const unsigned int* negative, const unsigned int*, unsigned long eq,
                                    unsigned long src, unsigned long dst, float alpha, long environmentMode,
                                    float cx, float cy, float rotation, float scaling, unsigned int textureCount)
{
    if (!positive || (textureCount != 1 && (!widths || !heights))) {
        reportDrawingProblem(DrawingProblem::ElementTexturesMissing);
        return 1;
    }
    setBlending(eq, src, dst);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    beginTexturing(environmentMode);
    beginTextureGroup(cx, cy, rotation);
    const float hw = static_cast<float>(W) * scaling / 2.0f;
    const float hh = static_cast<float>(H) * scaling / 2.0f;
    glBlendEquation(GL_FUNC_ADD);
    drawDotPass(dots, count, hw, hh, widths, heights, positive, cx, cy, scaling, textureCount);
    if (negative) {
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        drawDotPass(dots, count, hw, hh, widths, heights, negative, cx, cy, scaling, textureCount);
    }
    endTextureGroup();
    if (eq != 0)
        resetBlending();
    else
        glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_TEXTURE_2D);
    Effect_ShowGLErrors(siteDotDrawers);
    return 0;
}

void DrawMultiElements(const DOTElement* dots, unsigned int count, unsigned int W, unsigned int H,
                       unsigned int texture, unsigned long eq, unsigned long src, unsigned long dst,
                       long environmentMode, float, float)
{
    if (texture == 0)
        return;
    beginTexturing(environmentMode);
    setBlending(eq, src, dst);
    glBindTexture(GL_TEXTURE_2D, texture);
    const auto hw = static_cast<float>(W / 2);
    const auto hh = static_cast<float>(H / 2);
    glBegin(GL_QUADS);
    for (unsigned int j = 0; j < count; ++j)
        if (dots[j].hidden == 0)
            Draw_TEXTURE_2D(dots[j].x - hw, dots[j].y - hh, dots[j].x + hw, dots[j].y + hh, 0);
    glEnd();
    if (eq != 0)
        resetBlending();
    glDisable(GL_TEXTURE_2D);
    Effect_ShowGLErrors(siteUntransformedDots);
}

void DrawMultiElements_ClampedPosNeg_Slow(const DOTElement* dots, unsigned int count, unsigned int W,
                                          unsigned int H, unsigned int t1, unsigned int t2, unsigned int t3,
                                          unsigned int t4, unsigned long, unsigned long, unsigned long,
                                          long environmentMode)
{
    if (t1 == 0 || t2 == 0 || t3 == 0 || t4 == 0)
        return;
    struct Pass {
        GLenum equation;
        unsigned int texture;
    };
    const Pass passes[] = {
        {GL_FUNC_ADD, t1}, {GL_MIN, t2}, {GL_FUNC_REVERSE_SUBTRACT, t3}, {GL_MAX, t4}};
    beginTexturing(environmentMode);
    setBlending(GL_FUNC_ADD, GL_ONE, GL_ONE);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    const auto hw = static_cast<float>(W / 2);
    const auto hh = static_cast<float>(H / 2);
    for (unsigned int j = 0; j < count; ++j) {
        if (dots[j].hidden != 0)
            continue;
        for (const Pass& pass : passes) {
            glBlendEquation(pass.equation);
            glBindTexture(GL_TEXTURE_2D, pass.texture);
            Draw_TEXTURE_2D(dots[j].x - hw, dots[j].y - hh, dots[j].x + hw, dots[j].y + hh, 1);
        }
    }
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    resetBlending();
    glDisable(GL_TEXTURE_2D);
    Effect_ShowGLErrors(siteFourPassDots);
}

}  // namespace tp
