// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "presentation/gl/FrameReports_p.h"

#include "model/files/Log.h"
#include "presentation/gl/glCheck_p.h"

#include <QOpenGLContext>

#include <array>
#include <cstddef>

namespace tp {

namespace {

struct ProblemLine {
    DrawingProblem problem;
    const char* format;  // up to two %ld
};

// Indexed directly by the problem's value, so the rows must keep the enum's order. Formats take
// none, one or two numbers; printf formatting ignores arguments left over.
constexpr ProblemLine kProblemLines[] = {
    {DrawingProblem::StimulusTextureInvalid, "Error in DrawStimulus: texName '0' is not valid!"},
    {DrawingProblem::StimulusSizeZero, "Warning in DrawStimulus: size is zero for texture #%ld!"},
    {DrawingProblem::StimulusBackgroundUndefined, "Warning in DrawStimulus: Background color undefined!"},
    {DrawingProblem::RectImageTextureInvalid, "Error in DrawRectImage: texName '0' is not valid!"},
    {DrawingProblem::RectImageSizeZero, "Warning in DrawRectImage: some size are zero for texture #%ld!"},
    {DrawingProblem::RectImageBackgroundUndefined, "Warning in DrawRectImage: Background color undefined!"},
    {DrawingProblem::PolygonBackgroundUndefined, "Warning in DrawRegularPolygon: Background color undefined!"},
    {DrawingProblem::DisksBackgroundUndefined, "Warning in DrawMultipleDisks: Background color undefined!"},
    {DrawingProblem::ShaderBackgroundUndefined, "Warning in DrawShader: Background color undefined!"},
    {DrawingProblem::ElementTexturesMissing,
     "Error in DrawMultiElements_ClampedPosNeg: one or more textures have not been allocated!"},
    {DrawingProblem::FrameIndexBeyondArrays, "firstframe = %ld frameindex = %ld"},
    {DrawingProblem::ElementTemplateUnknown, "DrawMEFEvent does not know how to render stimulus of type '%ld'"},
    {DrawingProblem::ElementModeUnknown, "Undefined ptrMEFSet->modtype!!!: %ld"},
    {DrawingProblem::DynamicDotsUnsupported, "RDK Dynamic elements is not supported in this version of Tessaphorine"},
    {DrawingProblem::DynamicElementsUnsupported,
     "MEF Dynamic elements is not supported in this version of Tessaphorine"},
    {DrawingProblem::DynamicPlateUnsupported, "eventDYNAMIC not supported yet for eventISHIHARA"},
    {DrawingProblem::SubEventBeyondEvents, "event index beyond available events: %ld >= %ld"},
    {DrawingProblem::MovieFrameMissing, "Error in DrawMovieFrame: currentFrame is NULL!"},
    {DrawingProblem::MovieSizeZero, "Warning in DrawMovieFrame: some size are zero!"},
    {DrawingProblem::MovieBackgroundUndefined, "Warning in DrawMovieFrame: Background color undefined!"},
    {DrawingProblem::MovieTextureMissing, "Movie Texture #%ld (no texture)"},
};

// Runs at compile time: a row out of place, or one inserted in the middle, stops the build. It
// walks the rows only, so an enumerator added at the end without a row gets past it.
constexpr bool linesFollowTheProblems()
{
    for (std::size_t i = 0; i < std::size(kProblemLines); ++i)
        if (static_cast<std::size_t>(kProblemLines[i].problem) != i)
            return false;
    return true;
}
static_assert(linesFollowTheProblems(), "one line per problem, in the order of DrawingProblem");

// Holds the numbers rather than the finished text, so that formatting waits until the lines are
// written.
struct KeptProblem {
    DrawingProblem problem;
    long first;
    long second;
};

struct KeptGLError {
    GLenum error;
    int site;
};

// Capacity of each of the two tables; once one is full, further entries are dropped, which keeps a
// frame free of allocation.
constexpr std::size_t kKept = 16;

// The reports of the frames now running (the presentation runs on the main thread only).
struct Held {
    // Number of FrameReports objects alive; above 0, problems are kept instead of logged.
    int depth = 0;
    std::array<KeptProblem, kKept> problems{};
    std::size_t problemCount = 0;
    std::array<KeptGLError, kKept> glErrors{};
    std::size_t glErrorCount = 0;
    // The debug context said a call failed; the next primitive's check names the site.
    bool debugErrorPending = false;
    // Site of the first check after a failing call, or -1 while none is known.
    int failingSite = -1;
    // The debug output as it was before the frames, put back after them.
    bool debugInstalled = false;
    bool synchronousWasOn = false;
    GLDEBUGPROC previousCallback = nullptr;
    const void* previousUserParam = nullptr;
} held;

void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar*, const void*)
{
    // Only sets a flag, since the message does not say which primitive was drawing; noteErrorCheck
    // adds the site.
    if (type == GL_DEBUG_TYPE_ERROR)
        held.debugErrorPending = true;
}

bool currentContextIsDebug()
{
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    return context && context->format().testOption(QSurfaceFormat::DebugContext)
           && epoxy_has_gl_extension("GL_KHR_debug");
}

// Failing calls are reported as they happen, so the primitive whose check comes next is the one
// that made them.
void installDebugOutput()
{
    if (!currentContextIsDebug())
        return;
    // The earlier callback and its user pointer are read before being replaced, so that
    // removeDebugOutput can put them back.
    void* callback = nullptr;
    void* userParam = nullptr;
    glGetPointerv(GL_DEBUG_CALLBACK_FUNCTION, &callback);
    glGetPointerv(GL_DEBUG_CALLBACK_USER_PARAM, &userParam);
    held.previousCallback = reinterpret_cast<GLDEBUGPROC>(callback);
    held.previousUserParam = userParam;
    held.synchronousWasOn = glIsEnabled(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output makes the callback run inside the failing call. Without it the flag could
    // be raised after a later primitive's check, and the wrong site would be named.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onDebugMessage, nullptr);
    held.debugInstalled = true;
}

void removeDebugOutput()
{
    // Does nothing when installDebugOutput found no debug context, so a callback that was never
    // replaced is not overwritten.
    if (!held.debugInstalled)
        return;
    glDebugMessageCallback(held.previousCallback, held.previousUserParam);
    if (!held.synchronousWasOn)
        glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    held.debugInstalled = false;
}

}  // namespace

const char* drawingProblemFormat(DrawingProblem problem)
{
    return kProblemLines[static_cast<std::size_t>(problem)].format;
}

void reportDrawingProblem(DrawingProblem problem, long first, long second)
{
    // No frames are running, so the time spent formatting and logging does no harm.
    if (held.depth == 0) {
        appLog(QString::asprintf(drawingProblemFormat(problem), first, second));
        return;
    }
    // Compares the problem only, not its numbers: the same problem on texture 7 after texture 5 is
    // dropped, and the line will show 5.
    for (std::size_t i = 0; i < held.problemCount; ++i)
        if (held.problems[i].problem == problem)
            return;
    if (held.problemCount < kKept)
        held.problems[held.problemCount++] = {problem, first, second};
}

// Tests the depth before raising it, so only the first of nested objects is outermost. The inner
// ones just count, and leave the tables and the debug output to it.
FrameReports::FrameReports() : outermost(held.depth++ == 0)
{
    if (!outermost)
        return;
    held.problemCount = 0;
    held.glErrorCount = 0;
    held.debugErrorPending = false;
    held.failingSite = -1;
    installDebugOutput();
}

FrameReports::~FrameReports()
{
    // The debug callback is removed before the lines are written, so it no longer changes the held
    // state.
    if (outermost) {
        removeDebugOutput();
        writeLines();
    }
    --held.depth;
}

bool FrameReports::holding()
{
    return held.depth > 0;
}

void FrameReports::noteErrorCheck(int site)
{
    // The first site after the error wins, and later primitives in the frame do not replace it. If
    // DrawShader's call fails, its check passes 40 and checkGLErrors keeps the error with 40.
    if (held.debugErrorPending && held.failingSite < 0)
        held.failingSite = site;
}

void FrameReports::checkGLErrors()
{
    if (!outermost)
        return;
    const GLenum error = glGetError();
    // Unlike drawing problems, OpenGL errors are not merged: the same error in three frames takes
    // three entries.
    if (error != GL_NO_ERROR && held.glErrorCount < kKept)
        held.glErrors[held.glErrorCount++] = {error, held.failingSite >= 0 ? held.failingSite : kFrameCheckSite};
    // Cleared even when no error was read, so that a site from this frame is not blamed for an
    // error in the next.
    held.debugErrorPending = false;
    held.failingSite = -1;
}

void FrameReports::writeLines()
{
    if (!outermost)
        return;
    for (std::size_t i = 0; i < held.problemCount; ++i) {
        const KeptProblem& p = held.problems[i];
        appLog(QString::asprintf(drawingProblemFormat(p.problem), p.first, p.second));
    }
    for (std::size_t i = 0; i < held.glErrorCount; ++i)
        logGLError(held.glErrors[i].site, held.glErrors[i].error);
    // Emptying the tables lets the destructor call this again without repeating lines, and makes
    // room for new reports if frames go on.
    held.problemCount = 0;
    held.glErrorCount = 0;
}

}  // namespace tp
