// What the drawing reports during a presentation's frames: kept without making text and written
// once the frames are over, with OpenGL errors read once per frame instead of after each primitive.

#include "support/presentation/GLDrawingFixture.h"

#include "model/files/Log.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/gl/FrameReports_p.h"
#include "presentation/gl/glCheck_p.h"
#include "support/GLErrorReads.h"

#include <QOffscreenSurface>

namespace tp::test {
namespace {

// glEnable answers this value with GL_INVALID_ENUM and changes no state, so a test can cause a
// real OpenGL error whenever it needs one.
constexpr GLenum kNotACapability = 0x7FFF;
const float kWhite[3] = {1.0f, 1.0f, 1.0f};

// A square drawn without a background: the polygon refuses it and reports why.
void drawWithoutBackground()
{
    DrawRegularPolygon(0, 0, nullptr, 1, 0, 1, 10, 4, kWhite, 0, 1, 1, 0xFFFF, 0, GL_ONE, GL_ZERO, 1, 0, 1, 0);
}

using FrameReportsTest = GLDrawingTest;

// No FrameReports object lives here, so nothing is gathered or merged: two identical calls give
// two identical lines, in the order of the calls.
TEST_F(FrameReportsTest, OutsideTheFramesEachReportIsLoggedAtOnce)
{
    LogCapture log;
    drawWithoutBackground();
    drawWithoutBackground();
    reportDrawingProblem(DrawingProblem::SubEventBeyondEvents, 3, 2);
    EXPECT_EQ(log.lines(), (QStringList{"Warning in DrawRegularPolygon: Background color undefined!",
                                        "Warning in DrawRegularPolygon: Background color undefined!",
                                        "event index beyond available events: 3 >= 2"}));
}

TEST_F(FrameReportsTest, DuringTheFramesEachProblemIsWrittenOnceAfterThem)
{
    LogCapture log;
    {
        // The inner scope decides when the frames end: reports is destroyed at its closing brace,
        // before the last check of the log.
        FrameReports reports;
        // Three frames raise the same two problems three times each, yet one line per problem is
        // expected, in the order in which they first came up.
        for (int frame = 0; frame < 3; ++frame) {
            drawWithoutBackground();
            DrawStimulus(0, 5, nullptr, 1, 0, 0, 0, 1, 0, GL_ONE, GL_ZERO, 1, GL_REPLACE);
            reports.checkGLErrors();
        }
        EXPECT_TRUE(log.lines().isEmpty());
        reports.writeLines();
        EXPECT_EQ(log.lines(), (QStringList{"Warning in DrawRegularPolygon: Background color undefined!",
                                            "Warning in DrawStimulus: size is zero for texture #5!"}));
        // An empty log separates the explicit writeLines from the writing at destruction. The same
        // problem raised once more gives a line again, and the texture problem does not come back,
        // so writeLines also starts the record afresh.
        log.clear();
        drawWithoutBackground();
    }
    EXPECT_EQ(log.lines(), QStringList{"Warning in DrawRegularPolygon: Background color undefined!"})
        << "what is left is written when the frames end";
}

TEST_F(FrameReportsTest, OpenGLErrorsAreReadOncePerFrame)
{
    LogCapture log;
    GLErrorReads reads;
    {
        FrameReports reports;
        // OpenGL keeps its error flag set until glGetError reads it. The error made here therefore
        // outlasts the drawing and the check with tag 77, and is found by the first checkGLErrors.
        glEnable(kNotACapability);
        DrawRegularPolygon(0, 0, kWhite, 1, 0, 1, 10, 4, kWhite, 0, 1, 1, 0xFFFF, 0, GL_ONE, GL_ZERO, 1, 0, 1, 0);
        Effect_ShowGLErrors(77);
        EXPECT_EQ(reads.count(), 0) << "the primitives' checks read nothing during the frames";
        reports.checkGLErrors();
        EXPECT_EQ(reads.count(), 1);
        // The first check has already taken the error, so this one adds nothing and the log ends
        // with a single line. That line carries 100, not the 77 of the check that was passed over.
        reports.checkGLErrors();
        EXPECT_TRUE(log.lines().isEmpty());
    }
    EXPECT_EQ(log.lines(), QStringList{"OpenGL Error (100): invalid enumerant"})
        << "without a debug context the error is the frame's";

    log.clear();
    glEnable(kNotACapability);
    Effect_ShowGLErrors(77);
    EXPECT_EQ(log.lines(), QStringList{"OpenGL Error (77): invalid enumerant"}) << "outside the frames, at once";
}

// A debug context reports a failing call as it happens, so the frame's error names the primitive
// whose check came next.
TEST(FrameReportsDebug, ADebugContextNamesTheFailingPrimitive)
{
    // The shared fixture is not used because the debug option has to be in the format before the
    // context is created.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setOption(QSurfaceFormat::DebugContext);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    // The debug option is only a request, so the format actually obtained and the extension are
    // both looked at before the test relies on debug messages.
    if (!context.format().testOption(QSurfaceFormat::DebugContext) || !epoxy_has_gl_extension("GL_KHR_debug"))
        GTEST_SKIP() << "no debug context";
    // Takes away an error that the setup may have left, which would otherwise count as the frame's
    // own.
    glGetError();
    LogCapture log;
    {
        FrameReports reports;
        // The failing call lies between the checks 9 and 12. Only 12 may be named: 9 came before
        // the error, and 14 came after it had been assigned.
        Effect_ShowGLErrors(9);
        glEnable(kNotACapability);
        Effect_ShowGLErrors(12);
        Effect_ShowGLErrors(14);
        reports.checkGLErrors();
    }
    EXPECT_EQ(log.lines(), QStringList{"OpenGL Error (12): invalid enumerant"});
    // This switch is off in a new context, so finding it off shows that nothing stayed enabled
    // after the frames. It has to be asked while the context is still current.
    EXPECT_FALSE(glIsEnabled(GL_DEBUG_OUTPUT_SYNCHRONOUS)) << "the debug output is as it was";
    context.doneCurrent();
}

}  // namespace
}  // namespace tp::test
