#pragma once
// What the drawing reports while a presentation's frames run. A frame must not log, format text or
// stall the driver, so during the frames the drawing's problems are kept in a fixed table (the first
// occurrence of each, no text made) and OpenGL errors are read once per frame instead of after
// every primitive; the lines are written once the frames are over. Outside the frames every report
// is logged at once, as before. Main thread only.

namespace tp {

// The problems the drawing reports, each one fixed line with up to two numbers.
enum class DrawingProblem : int {
    StimulusTextureInvalid,
    StimulusSizeZero,
    StimulusBackgroundUndefined,
    RectImageTextureInvalid,
    RectImageSizeZero,
    RectImageBackgroundUndefined,
    PolygonBackgroundUndefined,
    DisksBackgroundUndefined,
    ShaderBackgroundUndefined,
    ElementTexturesMissing,
    FrameIndexBeyondArrays,
    ElementTemplateUnknown,
    ElementModeUnknown,
    DynamicDotsUnsupported,
    DynamicElementsUnsupported,
    DynamicPlateUnsupported,
    SubEventBeyondEvents,
    MovieFrameMissing,
    MovieSizeZero,
    MovieBackgroundUndefined,
    MovieTextureMissing,
};

// The line of a problem with its numbers, as it is logged.
const char* drawingProblemFormat(DrawingProblem problem);

// Logs the problem's line now; while frames run, keeps its first occurrence for after them.
void reportDrawingProblem(DrawingProblem problem, long first = 0, long second = 0);

// The error-check site of a frame as a whole: an OpenGL error found by the once-per-frame check
// carries it when no debug context could say which primitive caused the error.
inline constexpr int kFrameCheckSite = 100;

// One presentation's frames: while the outermost of these is alive the drawing logs nothing.
class FrameReports {
public:
    FrameReports();
    ~FrameReports();
    FrameReports(const FrameReports&) = delete;
    FrameReports& operator=(const FrameReports&) = delete;

    // The frame's one glGetError, after its last draw. An error is kept with the site of the
    // primitive that caused it when the context is a debug context (KHR_debug tells at once which
    // call failed), else with kFrameCheckSite.
    void checkGLErrors();
    // Writes the kept lines (the drawing's problems in the order met, then the OpenGL errors) and
    // forgets them. The destructor writes what is left.
    void writeLines();

    // Whether frames are running now (the drawing then keeps its reports).
    static bool holding();
    // A primitive's error check during the frames (Effect_ShowGLErrors): no glGetError, only the
    // site, which names the failing primitive when the debug context has just reported an error.
    static void noteErrorCheck(int site);

private:
    bool outermost;
};

}  // namespace tp
