/*
 * Draws the preview shapes, the built-in meshes, a sphere and overlay text with OpenGL into a
 * small framebuffer, and judges each drawing by the pixels that it lights. The drawing tests share
 * a fixture that sets up the framebuffer, a plain orthographic view and a pixel count per channel.
 * They clear before each drawing, and set the view before any rotation, because setting it resets
 * the matrices. Two further tests need no fixture: they check the answer and the log warnings of
 * the test for shading extensions.
 */
#include "support/stimuli/ShaderFixture.h"

#include "model/files/Log.h"
#include "stimuli/meshes/GLSLGeometry.h"
#include "stimuli/meshes/MeshBuffer.h"
#include "stimuli/meshes/PreviewMeshes.h"
#include "stimuli/shader/GLSLHardwareSupport.h"
#include "stimuli/shader/GLUTString.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace tp::test {
namespace {

// Side of the square framebuffer in pixels; the pixel counts expected below are out of 64 * 64 =
// 4096.
constexpr int kSide = 64;

// Models drawn unlit in white on black, seen along -z through an orthographic box of half-width
// `half`.
class PreviewModelsDrawing : public ShaderTest {
protected:
    // The base class goes first, since a framebuffer can only be made once there is a context.
    void SetUp() override
    {
        ShaderTest::SetUp();
        useFramebuffer(GL_RGBA8, kSide);
    }

    // Leaves the modelview matrix current and at identity, so a rotation issued afterwards turns
    // the model. The depth range reaches four half-widths either way, which keeps a turned model
    // from being cut off in front or behind.
    void look(double half)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-half, half, -half, half, -4.0 * half, 4.0 * half);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1.0f, 1.0f, 1.0f);
    }

    // Counts the pixels brighter than half in one channel: 0 for red, 1 for green, 2 for blue. The
    // whole framebuffer is read back on each call.
    int litPixels(int channel) const
    {
        int count = 0;
        for (const auto& pixel : readBytes())
            count += pixel[std::size_t(channel)] > 128;
        return count;
    }
};

TEST_F(PreviewModelsDrawing, EveryShapeCompilesIntoAListThatDraws)
{
    struct Case {
        int shape;
        double half;  // the view's half-width, in the model's units
    };
    // The half-width follows the size of each model: 2 units for the four small solids, 800 for
    // the others. The last case passes a bare 20 as its shape and must give a list that draws as
    // well.
    const Case cases[] = {
        {GLSLSphereSurface, 800}, {GLSLTrefoilSurface, 800}, {GLSLBowCurveSurface, 800}, {GLSLAppleSurface, 800},
        {GLSLCube, 800},          {GLSLTorus, 800},          {GLSLCone, 800},           {GLSLOctahedron, 2},
        {GLSLTetrahedron, 2},     {GLSLDodecahedron, 2},     {GLSLIcosahedron, 2},      {GLSLTeapot, 800},
        {GLSLCylinder, 800},      {GLSLPointedCone, 800},    {20, 800},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<GLSLGeometry> model = GLSLGeometry::initGeometryWithAttribbutes(32, 1, c.shape);
        ASSERT_TRUE(model) << c.shape;
        // glIsList also accepts a list that is still empty, so it is the pixel count below that
        // proves the drawing.
        ASSERT_TRUE(glIsList(model->displayList())) << c.shape;
        glClear(GL_COLOR_BUFFER_BIT);
        look(c.half);
        // Turned a little, so that no model is seen exactly edge-on.
        glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
        glCallList(model->displayList());
        glFinish();
        EXPECT_GT(litPixels(0), 40) << "shape " << c.shape;
    }
    // OpenGL keeps an error flag until it is read, so one check after the loop covers all the
    // shapes.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PreviewModelsDrawing, BuiltInMeshesDrawFromTheirBuffer)
{
    for (const BuiltInMesh* mesh : {&cubeMesh(), &bananaMesh(), &cortexMesh()}) {
        MeshBuffer buffer;
        buffer.upload(*mesh);
        ASSERT_TRUE(buffer.isUploaded());
        glClear(GL_COLOR_BUFFER_BIT);
        look(0.6);
        // With culling on, only triangles that face the viewer by their winding are drawn. It is
        // switched off again so that it does not carry over.
        glEnable(GL_CULL_FACE);
        buffer.draw();
        glDisable(GL_CULL_FACE);
        glFinish();
        EXPECT_GT(litPixels(0), 100) << mesh->numVerts();
        buffer.release();
        EXPECT_FALSE(buffer.isUploaded());
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PreviewModelsDrawing, RenderSphereDrawsABlueBallAroundItsCentre)
{
    glClear(GL_COLOR_BUFFER_BIT);
    look(1.0);
    // Half a unit in a view of half-width 1 is 16 of the 64 pixels, so the disc should cover about
    // pi * 16 * 16 = 804 pixels; the count below may be off by 192.
    renderSphere(0.0f, 0.0f, 0.0f, -0.5f, -24);  // absolute values are used
    glFinish();
    const auto pixels = readBytes();
    const auto& centre = pixels[std::size_t(kSide / 2 * kSide + kSide / 2)];
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(pixels[0][2], 0);  // the corner stays clear
    // A disc of radius half the view: about pi / 16 of the pixels.
    EXPECT_NEAR(litPixels(2), 3.14159 * kSide * kSide / 16.0, kSide * 3.0);

    // The view set by look() still applies, so an empty picture here is due to the band count and
    // not to the projection.
    glClear(GL_COLOR_BUFFER_BIT);
    renderSphere(0.0f, 0.0f, 0.0f, 0.5f, 1);  // no band
    glFinish();
    EXPECT_EQ(litPixels(2), 0);
}

TEST_F(PreviewModelsDrawing, OverlayTextIsDrawnInItsColourAndRestoresTheState)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A recognisable state to be found again afterwards: this shift ends up in element 12 of the
    // column-major matrix, and lighting and the depth test are both on.
    glTranslatef(5.0f, 0.0f, 0.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);

    GLUTString text(QSizeF(kSide, kSide), QPointF(2.0, 2.0));
    text.setGLUTFontColor({0.0f, 1.0f, 0.0f});
    text.drawString(QStringLiteral("WW"));
    glFinish();

    EXPECT_GT(litPixels(1), 10);
    EXPECT_EQ(litPixels(0), 0);
    // Only the rows of one line of the 9 x 15 font, from the raster position up.
    const auto pixels = readBytes();
    // The text starts at height 2 and the font is 15 pixels high, so it ends by row 17; from row
    // 20 up nothing may be lit.
    for (int row = 20; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
            ASSERT_EQ(pixels[std::size_t(row * kSide + column)][1], 0) << row << ", " << column;

    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    GLfloat modelView[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_EQ(modelView[12], 5.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

TEST(GLSLHardwareSupport, OneWarningPerMissingShadingExtension)
{
    struct Case {
        const char* extensions;
        QStringList missing;
    };
    // The second case lists an extension whose name merely begins with GL_ARB_fragment_shader. A
    // plain substring search would take it for the missing one, so whole names have to be
    // compared. The third has all four in another order and expects no warning.
    const Case cases[] = {
        {"GL_ARB_multitexture GL_EXT_bgra", {"GL_ARB_shader_objects", "GL_ARB_shading_language_100",
                                              "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"}},
        {"GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader_interlock",
         {"GL_ARB_shading_language_100", "GL_ARB_fragment_shader"}},
        {"GL_ARB_fragment_shader GL_ARB_shader_objects GL_ARB_shading_language_100 GL_ARB_vertex_shader", {}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that the comparison sees this call's warnings alone,
        // in the order of the missing list.
        LogCapture log;
        EXPECT_EQ(CheckGLSLExtensions(c.extensions), c.missing.isEmpty());
        QStringList expected;
        for (const QString& name : c.missing)
            expected << QStringLiteral(">> WARNING: \"%1\" extension is not available!").arg(name);
        EXPECT_EQ(log.lines(), expected) << c.extensions;
    }
}

TEST(GLSLHardwareSupport, TheDriversRendererHasTheShadingExtensions)
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    LogCapture log;
    EXPECT_TRUE(CheckForGLSLHardwareSupport(format));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

}  // namespace
}  // namespace tp::test
