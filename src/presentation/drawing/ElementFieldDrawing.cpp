/*
 * Draws a whole set of dots or elements in one call, as regular polygons, image quads or batched
 * textured quads. The polygon and texture drawers set blending, open a group transform about (cx,
 * cy), walk the elements past those not shown, and undo the transform. Textured quads are gathered
 * in QuadBatch, which draws with the matrices, blend equation and texture current when it flushes,
 * so a flush has to come before any of these change. Polygons are drawn one by one under the group
 * matrix, while the image drawer works the group rotation into each position itself.
 */
#include "presentation/drawing/ElementFieldDrawing.h"

#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/gl/DrawingSteps_p.h"
#include "presentation/gl/FrameReports_p.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/gl/glCheck_p.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/TimeVaryingTexture.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>

namespace tp {

namespace {

// Site numbers handed to Effect_ShowGLErrors at the end of a drawer: one is shared by the
// element-field drawers, the other by the random-dot drawers.
enum FieldSite {
    siteFieldDrawers = 10,
    siteDotDrawers = 12,
};

// Blending with the drawer's factors and the opacity as the colour's alpha, when eq asks for it.
void beginSetBlending(unsigned long eq, unsigned long src, unsigned long dst, float alpha)
{
    // The return also skips glColor4f, so with a zero eq the caller's current colour stays in
    // force and alpha is not applied here.
    if (eq == 0)
        return;
    setBlending(eq, src, dst);
    // White leaves texel colours as they are when the environment multiplies them, so only the
    // opacity acts.
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
}

// Rotates the model-view matrix about (x, y) when there is an angle.
void rotateAbout(float x, float y, float degrees)
{
    if (degrees == 0.0f)
        return;
    // OpenGL applies the last of these to a vertex first: the centre goes to the origin, the turn
    // happens there, and the centre goes back. About (100, 0) at 90 degrees, the vertex (110, 0)
    // becomes (10, 0), then (0, 10), then (100, 10).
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
    // Whatever the caller had on the matrix is set aside until endGroup. DrawRegularPolygon,
    // called with keepMatrix 1, draws on top of this transform, which is how the group rotation
    // reaches each shape.
    glLoadIdentity();
    rotateAbout(cx, cy, rotation);
}

// Group transform of the texture drawers: they keep the caller's model-view matrix (turned about the
// set centre) and draw with an identity texture matrix.
void beginTextureGroup(float cx, float cy, float rotation)
{
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    // With an identity texture matrix the coordinates 0 to 1 of a quad span its texture exactly,
    // whatever the caller left there.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    rotateAbout(cx, cy, rotation);
}

// Undoes beginTextureGroup. Each matrix mode has its own stack, so both pops are needed;
// GL_MODELVIEW comes last so that it is the current mode afterwards.
void endTextureGroup()
{
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Undoes beginShapeGroup, also on its early exits; a missed call would leave one more matrix on
// the stack each frame.
void endGroup()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The mode decides whether the opacity set through glColor4f matters: GL_MODULATE multiplies it
// into the texel, while GL_REPLACE takes the alpha of an RGBA texel alone.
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
        // With no buffer bound, the pointers below are read as client memory addresses and not as
        // offsets into a buffer. They lead into this very object, so it must stay in place while
        // it draws, which is why copying is deleted.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, kStride, vertices);
        glTexCoordPointer(2, GL_FLOAT, kStride, vertices + 2);
    }
    ~QuadBatch()
    {
        // The last, partly filled run is drawn here while the arrays are still enabled, with the
        // state current at scope exit. A user that changes matrices earlier has to call flush
        // itself.
        flush();
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Binds the texture unless it is bound already.
    void bind(GLuint texture)
    {
        // Neighbouring elements with the same texture share a run; textures alternating A, B, A, B
        // cost one draw call per quad.
        if (texture == bound)
            return;
        // glDrawArrays samples the texture bound when it runs, so quads gathered for the old
        // texture are drawn before the switch.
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
        const long mode = presentationState.display.ChromaticMode;
        // Both sides are rounded separately: x = 10.2 with a half width of 4 gives 6.2 and 14.2,
        // which become 6.5 and 14.5. Vertical sides keep their fractions, and turnedQuad does no
        // such alignment.
        if (mode == 3 || mode == 11) {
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
        // The corners are turned here because a matrix change would act on the whole gathered run.
        // At 90 degrees the cosine is 0 and the sine 1, so the corner (-halfWidth, -halfHeight)
        // lands on (x + halfHeight, y - halfWidth).
        const double radians = degrees * std::numbers::pi / 180.0;
        const auto cosine = static_cast<float>(std::cos(radians));
        const auto sine = static_cast<float>(std::sin(radians));
        const float corners[4][2] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                                     {-halfWidth, halfHeight}};
        const float texels[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (int k = 0; k < 4; ++k)
            put(x + cosine * corners[k][0] - sine * corners[k][1], y + sine * corners[k][0] + cosine * corners[k][1],
                texels[k][0], texels[k][1]);
        endQuad();
    }

    // Client arrays are read during the draw call, so the storage can be refilled from the start
    // as soon as it returns. With nothing gathered no call is made.
    void flush()
    {
        if (quads != 0)
            glDrawArrays(GL_QUADS, 0, quads * 4);
        quads = 0;
    }

private:
    static constexpr int kQuadsPerRun = 256;
    // Bytes from one vertex to the next: position x, y, then the two texture coordinates.
    static constexpr int kStride = 4 * sizeof(float);

    // Writes the next corner of the quad in progress, four floats per vertex. With two quads
    // finished and corner at 1 this is vertex 9, floats 36 to 39. A quad takes four calls in order
    // round its outline, then endQuad.
    void put(float x, float y, float textureX, float textureY)
    {
        float* vertex = vertices + (quads * 4 + corner++) * 4;
        vertex[0] = x;
        vertex[1] = y;
        vertex[2] = textureX;
        vertex[3] = textureY;
    }
    void endQuad()
    {
        corner = 0;
        // The run is drawn as soon as the array is full, so the next put starts again at vertex 0
        // and stays inside the 1024 vertices.
        if (++quads == kQuadsPerRun)
            flush();
    }

    float vertices[kQuadsPerRun * 4 * 4];
    int quads = 0;
    int corner = 0;
    GLuint bound = 0;
};

// The template's own offset is added in pixels, neither scaled nor turned with the element, and
// the polygon is then scaled and rotated about the resulting point. The last argument keeps the
// group matrix.
void drawFixedShape(const ShapeStimulusInfo& shape, float x, float y, const float* background, float contrast,
                    unsigned long src, unsigned long dst, float alpha, float rotation, float scaling)
{
    DrawRegularPolygon(x + shape.x, y + shape.y, background, contrast, shape.envOrientation, shape.aspectRatio,
                       shape.radius, shape.nbSides, shape.rgb.data(), shape.shapeMode, shape.shapeModeSize,
                       shape.stippledScale, shape.stippledPattern, shape.lightingMode, src, dst, alpha, rotation,
                       scaling, 1);
}

// A time-varying shape at sample i of its records, its offset turned against the element's
// orientation when it is not given per sample in both axes.
void drawTimeVaryingShape(const TimeVaryingTexture& texture, const TimeVaryingStimulus& stimulus, std::uint32_t i,
                          float x, float y, const float* background, float contrast, unsigned long src,
                          unsigned long dst, float alpha, float orientation, float scaling)
{
    float ox = sampleOr(texture.x, i, texture.X);
    float oy = sampleOr(texture.y, i, texture.Y);
    // The offset is turned only when x or y lacks per-sample values. At an orientation of 90 the
    // cosine is 0 and the sine -1, so an offset of (10, 0) becomes (0, 10).
    if (texture.x.empty() || texture.y.empty()) {
        const double radians = -orientation * std::numbers::pi / 180.0;
        const double cosine = std::cos(radians);
        const double sine = std::sin(radians);
        const double rx = ox * cosine + oy * sine;
        const double ry = oy * cosine - ox * sine;
        ox = static_cast<float>(rx);
        oy = static_cast<float>(ry);
    }
    const float* colour = colourSampleOr(texture.rgb, i, texture.RGB);
    DrawRegularPolygon(
        x + ox, y + oy, background, contrast, sampleOr(stimulus.envorientation, i, stimulus.ENVORIENTATION),
        sampleOr(stimulus.envratio, i, stimulus.ASPRATIO), sampleOr(stimulus.envradius, i, stimulus.RADIUS),
        texture.NBSIDES, colour ? colour : kWhiteRGB, texture.SHAPEMODE, texture.SHAPEMODESIZE, texture.STIPPLEDSCALE,
        texture.STIPPLEDPATTERN, texture.MODTYPE, src, dst, alpha, orientation, scaling, 1);
}

// Tells a shape template whose payload is missing, which is an error, from an event of another
// timing, which draws nothing.
bool isShapeTiming(const GenericEvent& event)
{
    return event.timing == PayloadTiming::Fixed || event.timing == PayloadTiming::TimeVarying;
}

// The shape template of an element field, of the timing it says.
const ShapeStimulusInfo* fixedShape(const GenericEvent& event)
{
    return event.timing == PayloadTiming::Fixed ? payloadOf<ShapeStimulusInfo>(event) : nullptr;
}

// Also null when the payload has no tvs, because drawTimeVaryingShape takes the envelope values
// from it without a further check.
const TimeVaryingTexture* timeVaryingShape(const GenericEvent& event)
{
    const TimeVaryingTexture* texture =
        event.timing == PayloadTiming::TimeVarying ? payloadOf<TimeVaryingTexture>(event) : nullptr;
    return texture && texture->tvs ? texture : nullptr;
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
        // The group is already closed here. Fixed or time-varying timing without a usable payload
        // gives 1; another timing gives 0.
        return isShapeTiming(shape) ? 1 : 0;
    }
    // Used for positions only; the shapes get plain scaling. With scaling 2 and a size factor of
    // 1.5, an element at x = 10 lies 30 pixels from the centre, while its shape is doubled.
    const float elementScale = scaling * sizeFactor;
    for (unsigned int j = 0; j < count; ++j) {
        const DOTElement& element = elements[j];
        if (!isElementShown(element, lifetimeLimit))
            continue;
        const float px = cx + elementScale * element.x;
        const float py = cy + elementScale * element.y;
        if (fixed)
            drawFixedShape(*fixed, px, py, background, contrast, src, dst, alpha, element.orientation, scaling);
        else
            drawTimeVaryingShape(*varying, *varying->tvs, element.frameIndex, px, py, background, contrast, src, dst,
                                 alpha, element.orientation, scaling);
    }
    // Blending needs no reset after this loop, since each DrawRegularPolygon call leaves it off.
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
    // Only a fixed template is drawn for dots: one without its payload gives 1, and a template of
    // another timing leaves the result at 0 with nothing drawn.
    if (shape.timing == PayloadTiming::Fixed && !fixed) {
        result = 1;
    } else if (fixed) {
        const ShapeStimulusInfo& shapeInfo = *fixed;
        for (unsigned int j = 0; j < count; ++j) {
            const DOTElement& dot = dots[j];
            // The rotation is 0 because a dot has no turn of its own here; it turns with the group
            // matrix alone.
            if (dot.hidden == 0)
                drawFixedShape(shapeInfo, cx + scaling * dot.x, cy + scaling * dot.y, background, contrast, src, dst,
                               alpha, 0.0f, scaling);
        }
    }
    endGroup();
    // When all dots are hidden no polygon has switched blending off, so it is done here as well.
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
    // Returning on an empty list also keeps the modulo below from dividing by zero.
    if (items == 0)
        return 0;
    beginSetBlending(eq, src, dst, alpha);
    // Each image resets the matrices it draws with, so the group rotation is applied to the element
    // positions and orientations here.
    const double radians = rotation * std::numbers::pi / 180.0;
    const float cosine = static_cast<float>(std::cos(radians));
    const float sine = static_cast<float>(std::sin(radians));
    const float elementScale = scaling * sizeFactor;
    for (unsigned int j = 0; j < count; ++j) {
        const DOTElement& element = elements[j];
        if (!isElementShown(element, lifetimeLimit))
            continue;
        // The index j counts skipped elements too, so an element keeps its image when others
        // vanish: with three items, element 4 takes item 1.
        const TextureStimulus& image = list->items[j % items];
        if (image.textureName == 0)
            continue;
        // The image's own offset is not scaled, but it turns with the group because it is added
        // before the rotation.
        const float dx = elementScale * element.x + image.xpos;
        const float dy = elementScale * element.y + image.ypos;
        // With a group rotation of 90, an offset of (10, 0) puts the image at (cx, cy + 10), and
        // the same 90 degrees are added to its own angle. GL_FUNC_ADD is passed whatever eq is, so
        // each image sets and resets its own blending.
        DrawRectImage(image.w, image.h, static_cast<float>(image.width), static_cast<float>(image.height),
                      image.textureName, background, contrast, cx + cosine * dx - sine * dy,
                      cy + sine * dx + cosine * dy, element.orientation + rotation, scaling, GL_FUNC_ADD, src, dst,
                      alpha, environmentMode);
    }
    Effect_ShowGLErrors(siteFieldDrawers);
    return 0;
}

int DrawMultiElementsField(const DOTElement* elements, unsigned int count, float sizeFactor, unsigned int width,
                           unsigned int height, const unsigned int* textures, unsigned long eq, unsigned long src,
                           unsigned long dst, float alpha, long environmentMode, float cx, float cy, float rotation,
                           float scaling, int lifetimeLimit, unsigned int textureCount)
{
    // No texture array gives 0, not an error, so a caller drawing several passes simply goes on to
    // the next.
    if (!textures)
        return 0;
    const float hw = static_cast<float>(width) * scaling / 2.0f;
    const float hh = static_cast<float>(height) * scaling / 2.0f;
    const float elementScale = scaling * sizeFactor;
    beginSetBlending(eq, src, dst, alpha);
    beginTexturing(environmentMode);
    {
        // The inner scope ends the batch, and with it the client arrays, before blending and
        // texturing are switched off.
        QuadBatch batch;
        if (textureCount == 1)
            batch.bind(textures[0]);
        beginTextureGroup(cx, cy, rotation);
        for (unsigned int j = 0; j < count; ++j) {
            const DOTElement& element = elements[j];
            if (!isElementShown(element, lifetimeLimit))
                continue;
            if (textureCount != 1) {
                // The index is checked before the lookup, as textures holds textureCount names.
                if (element.frameIndex >= textureCount)
                    continue;
                batch.bind(textures[element.frameIndex]);
            }
            const float px = cx + elementScale * element.x;
            const float py = cy + elementScale * element.y;
            // An unturned element avoids the sine and cosine and gets the pixel alignment that
            // quad does in the paired colour modes.
            if (element.orientation == 0.0f)
                batch.quad(px, py, hw, hh);
            else
                batch.turnedQuad(px, py, hw, hh, element.orientation);
        }
        // The quads still gathered need the group matrices, which endTextureGroup pops before the
        // batch's destructor would draw them.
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
    // The batch draws its remainder when this function returns, while the caller's matrices and
    // blend equation still hold. Positive quads therefore cannot slip into the subtracting pass.
    QuadBatch batch;
    if (textureCount == 1)
        batch.bind(textures[0]);
    for (unsigned int j = 0; j < count; ++j) {
        const DOTElement& dot = dots[j];
        if (dot.hidden != 0)
            continue;
        const float px = cx + scaling * dot.x;
        const float py = cy + scaling * dot.y;
        if (textureCount == 1) {
            batch.quad(px, py, hw, hh);
            continue;
        }
        const std::uint32_t i = dot.frameIndex;
        // This one check covers the textures, widths and heights, which are all read at the same
        // index.
        if (i >= textureCount)
            continue;
        batch.bind(textures[i]);
        batch.quad(px, py, static_cast<float>(widths[i]) * scaling / 2.0f,
                   static_cast<float>(heights[i]) * scaling / 2.0f);
    }
}

}  // namespace

int DrawMultiElements_ClampedPosNeg(const DOTElement* dots, unsigned int count, unsigned int width, unsigned int height,
                                    const unsigned int* widths, const unsigned int* heights,
                                    const unsigned int* positive, const unsigned int*, const unsigned int* negative,
                                    const unsigned int*, unsigned long eq, unsigned long src, unsigned long dst,
                                    float alpha, long environmentMode, float cx, float cy, float rotation,
                                    float scaling, unsigned int textureCount)
{
    // Per-dot sizes are needed only when dots have different textures; with a count of 1 the
    // common width and height serve all dots.
    if (!positive || (textureCount != 1 && (!widths || !heights))) {
        reportDrawingProblem(DrawingProblem::ElementTexturesMissing);
        return 1;
    }
    setBlending(eq, src, dst);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    beginTexturing(environmentMode);
    beginTextureGroup(cx, cy, rotation);
    const float hw = static_cast<float>(width) * scaling / 2.0f;
    const float hh = static_cast<float>(height) * scaling / 2.0f;
    // The equation is set directly for each pass, whatever eq holds; eq decides only how blending
    // is reset at the end.
    glBlendEquation(GL_FUNC_ADD);
    drawDotPass(dots, count, hw, hh, widths, heights, positive, cx, cy, scaling, textureCount);
    if (negative) {
        // This equation computes buffer x dst - texel x src. With both factors GL_ONE, a
        // background of 0.5, a positive 0.2 and a negative 0.3 give 0.7 and then 0.4. All positive
        // textures are added before the first negative one is subtracted.
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        drawDotPass(dots, count, hw, hh, widths, heights, negative, cx, cy, scaling, textureCount);
    }
    endTextureGroup();
    // With a zero eq the full reset is left out, but the passes above changed the equation, so
    // that alone is put back to adding.
    if (eq != 0)
        resetBlending();
    else
        glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_TEXTURE_2D);
    Effect_ShowGLErrors(siteDotDrawers);
    return 0;
}

}  // namespace tp
