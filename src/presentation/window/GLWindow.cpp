// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "presentation/window/GLWindow.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/timing/Timing.h"
#include "presentation/display/Edid.h"
#include "presentation/display/GLCaps.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/gl/GLXServices.h"
#include "presentation/gl/OffscreenGLContext.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/gl/glCheck_p.h"
#include "presentation/input/X11Input.h"
#include "presentation/text/NSGLFont_p.h"
#include "presentation/textures/HighPrecisionDrawing.h"
#include "presentation/textures/HighPrecisionEncodings.h"
#include "presentation/textures/TextureMaking.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace tp {
namespace {

// These two values serve as table entries in qualityHints and pass through GLSettings into the
// presentation state as plain integers.
constexpr unsigned int kGLFastest = 0x1101;
constexpr unsigned int kGLNicest = 0x1102;
// The bound on waitUntilExposed. When it runs out, opening the window goes on regardless, so a
// display that never reports exposure delays a run by about three seconds and does not hang it.
constexpr int kExposureTimeoutMs = 3000;

struct NamedCode {
    const char* name;
    std::int32_t code;
};
constexpr NamedCode techniqueAttributes[] = {
    {"Multisampling", 59}, {"Supersampling", 60}, {"Alpha blending", 61}};
constexpr NamedCode qualityHints[] = {{"GL_FASTEST", kGLFastest}, {"GL_NICEST", kGLNicest}};
constexpr const char* shaderExtensions[] = {"GL_ARB_shader_objects", "GL_ARB_shading_language_100",
                                            "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"};

// N is deduced from the array, so a table can grow without a count to maintain. The match is exact
// and case-sensitive: "Supersampling" gives 60, while "supersampling" or an unknown name gives 0,
// the value GLSettings uses for no request.
template <std::size_t N>
std::int32_t codeFor(const NamedCode (&table)[N], const QString& name)
{
    for (const NamedCode& entry : table)
        if (name == QLatin1String(entry.name))
            return entry.code;
    return 0;
}

// The colour sizes of the full-screen form's bits per pixel: per gun and alpha.
struct ColourSizes {
    int gun;
    int alpha;
};
// Only the exact values 64 and 128 are told apart. Any other depth, 32 included, gets 8 bits per
// gun and for alpha.
ColourSizes colourSizesForBitsPerPixel(int bitsPerPixel)
{
    if (bitsPerPixel == 64)
        return {16, 32};
    if (bitsPerPixel == 128)
        return {32, 32};
    return {8, 8};
}

// Builds the request that createContext hands both to Qt and to frameBufferHonours, so each size
// set here is also a minimum the finished frame buffer has to meet where that check reads it.
QSurfaceFormat windowFormat(const GLSettings& glSettings, ColourSizes sizes, int depth, bool stereo)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // The compatibility profile is required: keepFrame and restoreFrame use glPushAttrib, the
    // matrix stacks and glBegin, which a core profile does not have.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(sizes.gun);
    format.setGreenBufferSize(sizes.gun);
    format.setBlueBufferSize(sizes.gun);
    format.setAlphaBufferSize(sizes.alpha);
    format.setDepthBufferSize(depth);
    format.setStencilBufferSize(0);
    // The sample count matters only when a sample buffer is asked for. With sampleBuffers 1 and
    // samples 4 the request is 4; with sampleBuffers 0 it is 0 whatever samples says.
    format.setSamples(glSettings.sampleBuffers > 0 ? glSettings.samples : 0);
    format.setStereo(stereo);
    return format;
}

// The context honours the request: a frame buffer that falls short is refused, as the platform
// does. The sizes are read from the current context, since the format Qt reports echoes some requests.
bool frameBufferHonours(const QSurfaceFormat& asked)
{
    // Starting from zero means that a query which writes nothing counts as a buffer without that
    // property, so it cannot pass by accident.
    GLint red = 0, alpha = 0, depth = 0, samples = 0;
    GLboolean stereo = GL_FALSE, doubleBuffered = GL_FALSE;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetBooleanv(GL_STEREO, &stereo);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    // Sizes are minimums: a request for 16 depth bits accepts 24, but 4 samples refuse a buffer
    // with 2. Red is measured for all three guns, as windowFormat asks the same size of each.
    // Stereo is tested only when it was asked for, whereas double buffering is demanded in every
    // case, since presentation relies on swapping.
    return doubleBuffered && red >= asked.redBufferSize() && alpha >= asked.alphaBufferSize()
           && depth >= asked.depthBufferSize() && samples >= asked.samples() && (!asked.stereo() || stereo);
}

// Only logs: the first absent extension is reported and ends the check, and opening the window
// continues either way. It runs before the window has a context of its own, hence the short-lived
// offscreen one, which goes away on return.
void checkShaderExtensions()
{
    OffscreenGLContext probe;
    // Without a current context glGetString has nothing to report on, so the check ends without a
    // warning.
    if (!probe.isCurrent())
        return;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    for (const char* name : shaderExtensions)
        if (!hasExtension(extensions, name)) {
            logWarning("shader check", QStringLiteral("%1 is not supported").arg(name));
            return;
        }
}

// The expose event arrives through the event loop, so events have to be processed here, in slices
// of at most about 10 ms, for isExposed to change. The caller is not told whether exposure or the
// timeout ended the wait. Other pending events are delivered too, so handlers can run in the
// middle of opening a window.
void waitUntilExposed(QWindow& window)
{
    QElapsedTimer timer;
    timer.start();
    while (!window.isExposed() && timer.elapsed() < kExposureTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Only the top-left corner is tested, so a window larger than its screen still finds it. A corner
// outside all screens falls back to the primary one.
QScreen* screenContaining(const QRect& bounds)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(bounds.topLeft()))
            return screen;
    return QGuiApplication::primaryScreen();
}

// The experiment's OpenGL settings, when it gives any (none: the defaults).
void logGLSettings(const std::optional<Dictionary>& settings)
{
    if (settings)
        appLog(QStringLiteral("openglsettings: %1").arg(describe(*settings)));
}

}  // namespace

// The presence of GL_ARB_multisample switches the whole request on; its value is not read. Without
// that key the result is all zeros even if FSAASamples is given. With the key and FSAASamples 4
// but no FSAABuffers, samples is 4 and sampleBuffers stays 0, so windowFormat still asks for no
// multisampling.
GLSettings createGLSettings(const std::optional<Dictionary>& settings)
{
    GLSettings result;
    if (!settings || !settings->contains("GL_ARB_multisample"))
        return result;
    if (settings->contains("FSAABuffers"))
        result.sampleBuffers = settings->intValue("FSAABuffers");
    if (settings->contains("FSAASamples"))
        result.samples = settings->intValue("FSAASamples");
    result.techniqueAttribute = codeFor(techniqueAttributes, settings->stringValue("FSAATechniqueHint"));
    result.qualityHint = codeFor(qualityHints, settings->stringValue("FSAAQualityHint"));
    return result;
}

// The cast chooses the QWindow constructor that takes a parent window; a bare nullptr would also
// fit the one that takes a screen. The constructor makes no native window and no context;
// createContext does both.
GLWindow::GLWindow() : QWindow(static_cast<QWindow*>(nullptr)), DisplayServices(displayList())
{
    // The surface type has to be set before create() makes the native window, or the window could
    // not carry an OpenGL context.
    setSurfaceType(QSurface::OpenGLSurface);
}

GLWindow::~GLWindow()
{
    // The frame loops reach the clock through a global pointer, which must not outlive it. A
    // window opened later may have registered its own clock, so the pointer is cleared only if it
    // is still this one.
    if (frameClock && currentFrameClock() == frameClock.get())
        setCurrentFrameClock(nullptr);
    // OpenGL names can be deleted only with their context current, so the fonts and the kept frame
    // go first, while the context still exists.
    if (context && context->makeCurrent(this)) {
        fontList.clear();
        if (keptFrameTexture)
            glDeleteTextures(1, &keptFrameTexture);
        context->doneCurrent();
    }
    // Empties the list when there was no context or it could not be made current; after the branch
    // above it has nothing left to do.
    fontList.clear();
    ioList.clear();
    context.reset();
}

// On failure neither context nor frameClock is set, so the caller can destroy the native window
// and try again with a weaker format. On success the context is left current and this window's
// clock becomes the one the frame loops use.
bool GLWindow::createContext(const QSurfaceFormat& format)
{
    setFormat(format);
    // The native surface must exist before makeCurrent can bind a context to it.
    create();
    auto made = std::make_unique<QOpenGLContext>();
    made->setFormat(format);
    // The order of the tests matters: frameBufferHonours reads the sizes from the current context,
    // so it may run only after makeCurrent has succeeded.
    if (!made->create() || !made->makeCurrent(this) || !frameBufferHonours(format)) {
        made->doneCurrent();
        return false;
    }
    context = std::move(made);
    frameClock = std::make_unique<GLFrameClock>(context.get(), this);
    setCurrentFrameClock(frameClock.get());
    return true;
}

std::unique_ptr<GLWindow> GLWindow::initWithFrameWindow(const QRect& frame, int display, long renderingMode)
{
    return initWithFrameWindow(frame, display, std::nullopt, renderingMode);
}

std::unique_ptr<GLWindow> GLWindow::initWithFrameWindow(const QRect& frame, int display,
                                                        const std::optional<Dictionary>& settings,
                                                        long renderingMode)
{
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<GLWindow> window(new GLWindow);
    window->isfullscreen = 0;
    DisplayState& state = presentationState.display;
    // A framed window always runs with chromatic mode 0 and linear mapping. These settings belong
    // to the process and not to the window, so opening a preview replaces those of a window opened
    // before, and they stay changed if opening fails.
    state.ChromaticMode = 0;
    state.TextureMapping = kGLLinear;
    state.RenderingMode = renderingMode;
    displayList().Init();

    // The frame is in global coordinates (y up from the bottom of the main display).
    int left = 0, top = 0;
    x11input::updateMainDisplayBounds();
    // With y counted upwards, the top edge of the frame is y + height: y = 100 and height = 300
    // pass 400. The result is the upper-left corner that setGeometry expects.
    x11input::toRootCoordinates(float(frame.x()), float(frame.y() + frame.height()), left, top);
    window->setGeometry(QRect(left, top, frame.width(), frame.height()));

    const GLSettings glSettings = createGLSettings(settings);
    logGLSettings(settings);
    if (appServices().isGLSLEnabled())
        checkShaderExtensions();
    bool created = false;
    if (state.RenderingMode == kRenderingModeQuadBuffered) {
        created = window->createContext(windowFormat(glSettings, {8, 8}, 16, true));
        if (created) {
            appLog("Sequential Stereo IS Supported on This Setup!!!");
        } else {
            // A window's format is fixed when its native window is made, so the stereo one has to
            // go before createContext can apply the plain format. The rendering mode changes with
            // it, so that later readers of the shared state see the technique really in use.
            window->destroy();
            state.RenderingMode = kRenderingModeBlueLine;
            appLog("Sequential Stereo Not Supported on This Setup: Falling back on Blue-Line technique...");
        }
    }
    // Reached both when stereo was refused and when it was never asked for.
    if (!created && !window->createContext(windowFormat(glSettings, {8, 8}, 16, false))) {
        appLog("Error in initWithFramenew: Cannot create NSOpenGLPixelFormat");
        return nullptr;
    }
    window->show();
    waitUntilExposed(*window);
    // Event handlers run during the wait may have made another context current, and
    // printOpenGLinfo reads its strings from the current one.
    window->makeCurrent();
    // Must be set before initData, which looks up the texture memory of this display.
    window->DisplayIndex = display;
    printOpenGLinfo(display);
    window->initData();
    return window;
}

std::unique_ptr<GLWindow> GLWindow::initWithFullScreenAtResolution(QSizeF size, int frameRate, int display,
                                                                   int bitsPerPixel, long chromaticMode,
                                                                   long renderingMode)
{
    return initWithFullScreenAtResolution(size, frameRate, display, bitsPerPixel, chromaticMode,
                                          renderingMode, appServices().getOpenGLFSAASettings());
}

std::unique_ptr<GLWindow> GLWindow::initWithFullScreenAtResolution(QSizeF size, int frameRate, int display,
                                                                   int bitsPerPixel, long chromaticMode,
                                                                   long renderingMode,
                                                                   const std::optional<Dictionary>& settings)
{
    DisplayState& state = presentationState.display;
    // The shared state is written before the display is touched and is not put back if opening
    // fails.
    state.ChromaticMode = chromaticMode;
    state.TextureMapping = textureMappingForChromaticMode(chromaticMode);
    state.RenderingMode = renderingMode;

    DirectDisplay& displays = displayList();
    displays.Init();
    // The mode is switched before the display is captured and before its bounds are read, so the
    // bounds belong to the new mode. A failure here returns before anything is captured.
    if (!displays.SetDisplayMode(display, float(size.width()), float(size.height()), 32, frameRate)) {
        appLog("Error in initWithFullScreenAtResolution: Cannot switch to requested mode (SetDisplayMode failed)");
        return nullptr;
    }
    displays.DumpCurrentDisplayMode(display);
    displays.Capture(display);
    x11input::updateMainDisplayBounds();

    std::unique_ptr<GLWindow> window(new GLWindow);
    window->isfullscreen = 1;
    window->DisplayIndex = display;
    DisplayBounds bounds;
    if (!displays.bounds(display, bounds))
        bounds = {0, 0, int(size.width()), int(size.height())};
    // Only the position comes from the display; the size is the requested one, even if the
    // reported bounds differ.
    const QRect geometry(bounds.x, bounds.y, int(size.width()), int(size.height()));
    // Bypassing the window manager keeps it from decorating, moving or resizing the window. The
    // flags are set before createContext makes the native window, so that they apply from the
    // start.
    window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                     | Qt::WindowStaysOnTopHint);
    window->setScreen(screenContaining(geometry));
    window->setGeometry(geometry);

    const GLSettings glSettings = createGLSettings(settings);
    // Only the full-screen form stores the quality hint; it is 0 when the settings name none.
    state.FSAAQualityHint = unsigned(glSettings.qualityHint);
    logGLSettings(settings);
    if (appServices().isGLSLEnabled())
        checkShaderExtensions();
    // Unlike the framed form there is no fallback to blue-line stereo: if quad-buffered stereo
    // cannot be had, opening fails.
    const bool stereo = state.RenderingMode == kRenderingModeQuadBuffered;
    const QSurfaceFormat format = windowFormat(glSettings, colourSizesForBitsPerPixel(bitsPerPixel), 16, stereo);
    if (!window->createContext(format)) {
        appLog("Error in initWithFullScreenAtResolution: Cannot create NSOpenGLPixelFormat");
        // Nothing may stay switched or captured after a failed open.
        window.reset();
        displays.Release(display);
        displays.RestorePermanentConfiguration();
        displays.RestoreColorSettings();
        // The main display may have changed size with the restored mode, so its bounds are read
        // again after the restoring calls.
        x11input::updateMainDisplayBounds();
        return nullptr;
    }
    window->show();
    waitUntilExposed(*window);
    window->makeCurrent();
    // Holds the requested size. The framed form does not set it, so getGLSize gives 0 x 0 there.
    window->glSize = size;
    printOpenGLinfo(display);
    window->initData();
    return window;
}

// False until createContext has succeeded, and also when the platform refuses the switch.
bool GLWindow::makeCurrent()
{
    return context && context->makeCurrent(this);
}

void GLWindow::swapBuffers()
{
    if (!context)
        return;
    // swapCurrentBuffers takes no window, so it is used only when this context is current on this
    // very surface. In any other case, or when it reports failure, Qt does the swap.
    const bool currentHere = QOpenGLContext::currentContext() == context.get() && context->surface() == this;
    if (!currentHere || !swapCurrentBuffers())
        context->swapBuffers(this);
}

// The last step of both ways of opening. Clearing the lists voids font and device indices handed
// out before, and the timing and residency preferences are copied from the application into the
// shared state, so a later change of a preference does not reach an open run by itself.
void GLWindow::initData()
{
    fontList.clear();
    ioList.clear();
    FixationMark1.fixmark = 'O';
    DisplayState& state = presentationState.display;
    state.vblsyncing = appServices().getVBLSyncing();
    state.realtimepriority = appServices().getRealtimePriority();
    state.keeptexturesresident = appServices().getKeepTexturesResident();
    // Text that is not a number converts to 0 and negative values are held to 0;
    // getAvailableTextureMemory takes 0 as unknown.
    maxAvailableTextureMemory = std::uint32_t(std::max(0, textureVRAMForDisplay(unsigned(DisplayIndex)).toInt()));
    initFrameStatistics();
}

// This getter and the next two read the shared presentation state, so every window gives the same
// answer, that of the window initialised last unless the state was changed since.
char GLWindow::getVBLSyncing() const
{
    return presentationState.display.vblsyncing;
}

char GLWindow::getRealTimePriority() const
{
    return presentationState.display.realtimepriority;
}

char GLWindow::getKeepTexturesResident() const
{
    return presentationState.display.keeptexturesresident;
}

// The threshold is the nominal frame duration times the tolerance factor: 0.01 s with a factor of
// 1.5 gives 0.015 s. The setters of the two values do not come here, so call this again after
// changing either; initData runs it while FrameDuration is still at its initial 0.
void GLWindow::initFrameStatistics()
{
    initComputerTimer(presentationState.frameLoop.FrameStatistics, double(precisionframe) * double(FrameDuration));
}

std::uint64_t GLWindow::getAvailableTextureMemory() const
{
    // A driver that does not tell its memory (no renderer query) sets no known limit: counting it
    // as none would refuse every texture of a run.
    if (maxAvailableTextureMemory == 0)
        return std::numeric_limits<std::uint64_t>::max();
    // Megabytes to bytes. The widening has to come before the shift: 8192 MB is 8589934592 bytes,
    // which does not fit in 32 bits.
    return std::uint64_t(maxAvailableTextureMemory) << 20;
}

// Takes the new total, not an increment. Bookings of 100, 300 and 200 leave 200 in use with a
// maximum of 300; a booking of 0 then sets both to 0.
void GLWindow::setUsedTextureMemory(std::uint64_t bytes)
{
    if (bytes == 0)
        maxUsedTextureMemory = 0;
    usedTextureMemory = bytes;
    maxUsedTextureMemory = std::max(maxUsedTextureMemory, bytes);
}

void GLWindow::setFixationPosition(float x, float y)
{
    FixationXPos = x;
    FixationYPos = y;
}

namespace {
// Changes only the texture and its size; the mark's character and colour stay as they were. The
// mark does not take over the texture, and nothing in this class deletes it.
void setMarkTexture(FixationMark& mark, unsigned long texture, float width, float height)
{
    mark.textureName = std::uint32_t(texture);
    mark.w = width;
    mark.h = height;
}
}  // namespace

void GLWindow::setFixationTexture(unsigned long texture, float width, float height)
{
    setMarkTexture(FixationMark1, texture, width, height);
}

void GLWindow::setSecondFixationTexture(unsigned long texture, float width, float height)
{
    setMarkTexture(FixationMark2, texture, width, height);
}

void GLWindow::setPreFixationTexture(unsigned long texture, float width, float height)
{
    setMarkTexture(PreFixationMark, texture, width, height);
}

void GLWindow::setPostFixationTexture(unsigned long texture, float width, float height)
{
    setMarkTexture(PostFixationMark, texture, width, height);
}

// Takes four floats and must not be given null. Both fixation marks point into the one array of
// this window, so they always share a colour, and copies got from getFixationMark follow later
// changes and are valid only while the window lives.
void GLWindow::setFixationColor(const float* rgba)
{
    std::copy(rgba, rgba + 4, FixationColor.begin());
    FixationMark1.fixmarkcolor = FixationColor.data();
    FixationMark2.fixmarkcolor = FixationColor.data();
}

// The pre-fixation and post-fixation marks each have an array of their own, so their colours vary
// independently of the main one.
void GLWindow::setPreFixationColor(const float* rgba)
{
    std::copy(rgba, rgba + 4, PreFixationColor.begin());
    PreFixationMark.fixmarkcolor = PreFixationColor.data();
}

void GLWindow::setPostFixationColor(const float* rgba)
{
    std::copy(rgba, rgba + 4, PostFixationColor.begin());
    PostFixationMark.fixmarkcolor = PostFixationColor.data();
}

// At most one mark is drawn, the lowest bit winning: a tag with 2 and 4 both set draws only the
// fixation mark. All three share the one fixation position.
void GLWindow::drawFixationMarkForTag(long tag)
{
    if (tag & ClearTag::FixationMark)
        DrawTextFixationMark(FixationXPos, FixationYPos, FixationMark1);
    else if (tag & ClearTag::PreFixationMark)
        DrawTextFixationMark(FixationXPos, FixationYPos, PreFixationMark);
    else if (tag & ClearTag::PostFixationMark)
        DrawTextFixationMark(FixationXPos, FixationYPos, PostFixationMark);
}

// Keeps the back buffer in a texture of the viewport's size (the texture is made once per size).
void GLWindow::keepFrame()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Saves the texture binding and, with the pixel mode group, the read buffer, both of which are
    // changed below.
    glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
    if (!keptFrameTexture)
        glGenTextures(1, &keptFrameTexture);
    glBindTexture(GL_TEXTURE_2D, keptFrameTexture);
    glReadBuffer(GL_BACK);
    // The first call always comes this way, since the kept size starts at 0 x 0. Later calls at
    // the same size copy into the existing storage, which avoids allocating a texture for each
    // frame.
    if (viewport[2] != keptWidth || viewport[3] != keptHeight) {
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete and could not be drawn. Nearest also suits the one-to-one mapping of texels
        // to pixels in restoreFrame.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, viewport[0], viewport[1], viewport[2], viewport[3], 0);
        keptWidth = viewport[2];
        keptHeight = viewport[3];
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], keptWidth, keptHeight);
    }
    glPopAttrib();
}

// Puts the kept frame back over the whole viewport, unblended, leaving every state as it was.
void GLWindow::restoreFrame()
{
    if (!keptFrameTexture)
        return;
    // The current program is not part of the attribute stack, so it is read and put back by hand.
    // It must be off while drawing, or it would replace the fixed-function texturing used here.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glUseProgram(0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // With both matrices at identity, the corners from -1 to 1 cover exactly the viewport,
    // whatever projection the stimuli have set.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // When both targets are enabled, fixed-function texturing prefers the rectangle one, which
    // would hide the kept frame.
    glDisable(GL_TEXTURE_RECTANGLE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, keptFrameTexture);
    // Replacing ignores the current colour, so the texels come back untinted.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    // The attribute stack does not hold the matrices, so each stack is popped by hand. glPopAttrib
    // comes last and brings back the matrix mode as well.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    glUseProgram(GLuint(program));
}

// The order is clear, keep, mark, swap, clear again, restore. A null rgba skips the first clear
// and leaves the back buffer as drawn. Tag 67 (1 + 2 + 64) on a full-screen window, for example,
// keeps the frame, draws the fixation mark over it, swaps, and puts the frame without the mark
// into the new back buffer.
double GLWindow::ClearStimuluswithBackColor(const float* rgba, long tag)
{
    glDrawBuffer(GL_BACK);
    if (rgba) {
        // Starting from a copy means that a component bitspp_convertPixels does not write keeps
        // the value given.
        float converted[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
        bitspp_convertPixels(rgba, converted);
        glClearColor(converted[0], converted[1], converted[2], converted[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const bool keep = isfullscreen && (tag & ClearTag::KeepFrame);
    if (keep) {
        // Sets the colour for the clear after the swap: opaque black when a frame is kept,
        // otherwise the converted background from above. The frame is taken before the mark is
        // drawn, so the mark is not in it.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        keepFrame();
    }
    drawFixationMarkForTag(tag);
    double swapTime = 0.0;
    if (tag & ClearTag::Swap) {
        bitspp_drawDefaultFFL(1);
        // Swapped and stamped as the frame loop does: the time the swap reached the screen.
        FrameClock* clock = currentFrameClock() ? currentFrameClock() : frameClock.get();
        // With no clock there is no swap either, and the time stays 0.
        if (clock) {
            GetSecsSinceStartTime();  // the start time is set by the first reading
            clock->swapBuffers();
            swapTime = GetSecsSinceStartTimeForDate(clock->waitForRefresh());
        }
    }
    // After a swap the content of the back buffer is undefined, so a caller that does not repaint
    // all of it needs this clear. It has to precede restoreFrame, or it would wipe the restored
    // frame.
    if (tag & ClearTag::ClearAfterSwap)
        glClear(GL_COLOR_BUFFER_BIT);
    if (keep)
        restoreFrame();
    Effect_ShowGLErrors(16);
    return swapTime;
}

// Devices are matched by name alone: for one already listed, make is not called, so the
// description, controller and index of the new request have no effect. Devices are only ever
// appended during a run, which keeps the indices valid.
int GLWindow::listedOrAdded(const QString& deviceName, const std::function<std::unique_ptr<InputOutput>()>& make)
{
    for (std::size_t i = 0; i < ioList.size(); ++i) {
        appLog(QStringLiteral("Device #%1: %2").arg(i).arg(ioList[i]->getDeviceName()));
        if (ioList[i]->getDeviceName() == deviceName)
            return int(i);
    }
    auto device = make();
    if (!device)
        return -1;
    ioList.push_back(std::move(device));
    return int(ioList.size()) - 1;
}

int GLWindow::AddIO(const QString& deviceName, const QString& description, int index)
{
    appLog(QStringLiteral("AddIO (%1 / %2) with ioList = %3").arg(deviceName, description).arg(ioList.size()));
    return listedOrAdded(deviceName, [&] { return InputOutput::initWith(deviceName, description, index); });
}

int GLWindow::AddNonHIDIO(const QString& deviceName, IODeviceController* controller, int index)
{
    return listedOrAdded(deviceName, [&] { return InputOutput::initDevice(deviceName, controller, index); });
}

// The window keeps ownership of the device. The -1 of a failed AddIO becomes the largest unsigned
// value here, falls outside the list and gives null.
InputOutput* GLWindow::GetIOAtIndex(unsigned index) const
{
    return index < ioList.size() ? ioList[index].get() : nullptr;
}

QString GLWindow::GetIONameAtIndex(unsigned index) const
{
    const InputOutput* device = GetIOAtIndex(index);
    return device ? device->getDeviceName() : QString();
}

QString GLWindow::GetIOProductAtIndex(unsigned index) const
{
    const InputOutput* device = GetIOAtIndex(index);
    return device ? device->getDeviceProduct() : QString();
}

// Only looks, never adds. A null name means that no device was asked for and is answered without a
// log line; an empty but non-null name is searched for like any other.
int GLWindow::getIOIndexForDeviceType(const QString& deviceName) const
{
    if (deviceName.isNull())
        return -1;
    QStringList names;
    for (std::size_t i = 0; i < ioList.size(); ++i) {
        if (ioList[i]->getDeviceName() == deviceName)
            return int(i);
        names << ioList[i]->getDeviceName();
    }
    // A window's first lookup (a calibration run's keyboard) finds no device at all.
    appLog(QStringLiteral("Error: was looking for '%1' in: (%2)")
               .arg(deviceName, names.isEmpty() ? QStringLiteral("none") : names.join(", ")));
    return -1;
}

// A font is reused when both name and size agree. The stored size is cut to a whole number for the
// comparison, so 12.5 would match a request for 12.
int GLWindow::AddFont(const QString& fontName, int size)
{
    for (std::size_t i = 0; i < fontList.size(); ++i)
        if (fontList[i]->getFontName() == fontName && int(fontList[i]->getFontSize()) == size)
            return int(i);
    auto font = NSGLFont::initFont(fontName, size);
    if (!font)
        return -1;
    fontList.push_back(std::move(font));
    return int(fontList.size()) - 1;
}

// The pool keeps ownership; an index outside it, such as a -1 from AddFont, gives null.
NSGLFont* GLWindow::getFontAtIndex(unsigned index) const
{
    return index < fontList.size() ? fontList[index].get() : nullptr;
}

QString GLWindow::getFontNameAtIndex(unsigned index) const
{
    const NSGLFont* font = getFontAtIndex(index);
    return font ? font->getFontName() : QString();
}

float GLWindow::getFontSizeAtIndex(unsigned index) const
{
    const NSGLFont* font = getFontAtIndex(index);
    return font ? font->getFontSize() : 0.0f;
}

// The gamma values are stored in any case; doReset only decides whether the display's table is
// loaded as well. The result is 1 without a reset and otherwise tells whether the reset succeeded.
char GLWindow::setDisplayTransfer(const double* red, const double* green, const double* blue, char doReset)
{
    appLog("resetDisplayTransfer");
    DisplayState& state = presentationState.display;
    // Pairs each input with its two targets, so the loop handles all guns alike. Element 0 is the
    // gamma and element 1 the gain, while the log lines print the gain first: (2.2, 0.9) is logged
    // as (0.900000,2.200000).
    const struct {
        const double* pair;
        float* gamma;
        float* gain;
    } guns[] = {{red, &state.redCorrectedGammaValue, &state.redCorrectedGainValue},
                {green, &state.greenCorrectedGammaValue, &state.greenCorrectedGainValue},
                {blue, &state.blueCorrectedGammaValue, &state.blueCorrectedGainValue}};
    for (const auto& gun : guns) {
        *gun.gamma = gun.pair ? float(gun.pair[0]) : 1.0f;
        *gun.gain = gun.pair ? float(gun.pair[1]) : 1.0f;
    }
    appLog("setDisplayTransfer for Bits#:");
    appLog(QString::asprintf("Red Gamma = (%f,%f)", state.redCorrectedGainValue, state.redCorrectedGammaValue));
    appLog(QString::asprintf("Green Gamma = (%f,%f)", state.greenCorrectedGainValue,
                             state.greenCorrectedGammaValue));
    appLog(QString::asprintf("Blue Gamma = (%f,%f)", state.blueCorrectedGainValue, state.blueCorrectedGammaValue));
    if (!doReset)
        return 1;
    // Uses the vendor code that printOpenGLinfo stored when a window opened; the second argument
    // of the reset is false for vendor 1 and true for the rest.
    const bool nvidia = presentationState.caps.GraphicsVendor == 1;
    const bool reset = list.SetDisplayTransferToLinearGamma(DisplayIndex, !nvidia);
    if (!reset)
        appLog("resetDisplayTransfer failed");
    return reset ? 1 : 0;
}

// Gives back the display only; the window and its context live on until the object is destroyed.
// The bounds are read again last, once the display has been released.
void GLWindow::closeFullScreen()
{
    releaseFullScreenDisplay(DisplayIndex);
    list.RestoreColorSettings();
    x11input::updateMainDisplayBounds();
}

// Needs a current context, which both ways of opening ensure just before the call. What the
// display does not report is logged and left out of the dictionary, so the panel receives only
// entries that have a value.
void printOpenGLinfo(int display)
{
    int& vendor = presentationState.caps.GraphicsVendor;
    vendor = graphicsVendorForString(reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    appLog(QStringLiteral("Graphics Vendor: %1").arg(vendor));
    Dictionary info;
    const QString memory = availableTextureRAMForDisplay(unsigned(display));
    if (memory.isEmpty())
        appLog("Warning: could not query available VRAM!");
    else
        info.setValue("AvailRAM", memory);
    const QString edid = readEDID(displayList().displayID(display));
    if (edid.isNull())
        appLog("No EDID information available for this display!");
    else
        info.setValue("EDID", edid);
    appServices().initOpenGLSettingsGUI(info);
    // Called for its effect, with the result ignored: the target is decided once per process from
    // the extension string, and here a context is known to be current.
    detectTextureTarget();
}

}  // namespace tp
