// What a run shows outside its presentations: the OpenGL state of its window, the background in
// both buffers, the messages to the experimenter and the waiting-screen animation (a turning cube
// showing the logo).

// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "presentation/display/GLXServices.h"
#include "presentation/display/PresentationState.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/input/X11Input.h"
#include "presentation/textures/HighPrecisionDrawing.h"
#include "presentation/textures/TextureMaking.h"
#include "presentation/window/GLWindow.h"

#include <QImage>
#include <QTimer>

#include <cmath>

namespace tp {
namespace {

constexpr float kMessageTimeout = 30.0f;

// The waiting-screen cube: side 100, 500 units in front of the eye, each face showing the whole
// 100 x 100 logo; it turns by these angles (degrees about x, y and z) at every step.
constexpr float kCubeHalfSide = 50.0f;
constexpr float kCubeDistance = 500.0f;
constexpr float kLogoSide = 100.0f;
constexpr float kTurn[3] = {0.3f, 0.2f, 0.4f};
constexpr double kFieldOfView = 45.0;
constexpr double kNearPlane = 0.1;
// Far enough to hold the whole cube.
constexpr double kFarPlane = 1000.0;
constexpr int kAnimationIntervalMs = 16;

// Corners of the six faces, counter-clockwise seen from outside, in units of the half side; the
// texture corners follow the same order.
constexpr float kCubeFaces[6][4][3] = {
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
};
constexpr float kFaceTexels[4][2] = {{0, 0}, {kLogoSide, 0}, {kLogoSide, kLogoSide}, {0, kLogoSide}};

}  // namespace

void Experiment::initGL()
{
    if (!window || !window->makeCurrent())
        return;
    const qreal ratio = window->devicePixelRatio();
    glViewport(0, 0, GLsizei(window->width() * ratio), GLsizei(window->height() * ratio));
    glShadeModel(GL_FLAT);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    preLoadTextureReport(0, nullptr, nullptr);
    preFetchSuccess = 0;
    preFetchFailure = 0;
    // A run paced by a clock of its own (a display without a vertical blank) has no retrace to
    // synchronise the window's swaps with.
    if (!windowFrameClock && !setSwapInterval(window->getVBLSyncing() ? 1 : 0))
        LogError(QStringLiteral("Error in initGL: synchronization problem with vertical retrace!"));
    initDefaultGL();
    if (!state.preview && !IsCursorShown)
        window->setCursor(Qt::BlankCursor);
    init2DOpenGL(0);
}

void Experiment::initDefaultGL()
{
    if (!window || !window->makeCurrent())
        return;
    for (const signed char identity : {1, 0}) {
        glClearColor(R, G, B, A);
        glClear(GL_COLOR_BUFFER_BIT);
        bitspp_drawDefaultFFL(identity);
        window->swapBuffers();
    }
}

void Experiment::ShowMessage(const char* message)
{
    if (!window || !window->makeCurrent())
        return;
    const float colour[4] = {1.0f - 0.5f * R, 1.0f - 0.5f * G, 1.0f - 0.5f * B, 1.0f};
    DrawInfoText(message, colour, InfoTextPlacement::TopLeft);
    bitspp_drawDefaultFFL(1);
    window->swapBuffers();
}

bool Experiment::InitWithMessage(const char* message)
{
    ShowMessage(message);
    x11input::ringBell();
    return WaitEscape(kMessageTimeout);
}

bool Experiment::CloseWithMessage(const char* message)
{
    WaitEscapeRelease();
    return InitWithMessage(message);
}

void Experiment::setupLogoAnimationRenderTimer()
{
    if (!window || !window->makeCurrent() || logoAnimationTexture)
        return;
    const QImage logo = QImage(paths::resource(QStringLiteral("images/logo100.gif")));
    if (logo.isNull()) {
        appLog(QStringLiteral("Logo Animation Texture = 0"));
        return;
    }
    // Rows bottom-up, as OpenGL reads them.
    const QImage pixels = logo.convertToFormat(QImage::Format_RGBA8888).mirrored();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, pixels.width(), pixels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.constBits());
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    appLog(QStringLiteral("Logo Animation Texture = %1").arg(texture));
    if (!texture)
        return;
    logoAnimationTexture = texture;

    // Everything the animation changes comes back when it stops.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double width = window->width() * window->devicePixelRatio();
    const double height = window->height() * window->devicePixelRatio();
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    const double top = kNearPlane * std::tan(kFieldOfView * M_PI / 360.0);
    const double aspect = height > 0.0 ? width / height : 1.0;
    glFrustum(-top * aspect, top * aspect, -top, top, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    appLog(QString::asprintf("Logo Animation Position = %f,%f", width / 2.0, height / 2.0));
    glEnable(GL_TEXTURE_RECTANGLE);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    logoAnimationRenderTimer = std::make_unique<QTimer>();
    logoAnimationRenderTimer->setInterval(kAnimationIntervalMs);
    QObject::connect(logoAnimationRenderTimer.get(), &QTimer::timeout, [this] { updateLogoAnimation(); });
    logoAnimationRenderTimer->start();
}

void Experiment::updateLogoAnimation()
{
    if (!logoAnimationTexture || !window || !window->makeCurrent())
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -kCubeDistance);
    glRotatef(logoAngles[0], 1.0f, 0.0f, 0.0f);
    glRotatef(logoAngles[1], 0.0f, 1.0f, 0.0f);
    glRotatef(logoAngles[2], 0.0f, 0.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_RECTANGLE, logoAnimationTexture);
    glBegin(GL_QUADS);
    for (const auto& face : kCubeFaces)
        for (int corner = 0; corner < 4; ++corner) {
            glTexCoord2fv(kFaceTexels[corner]);
            glVertex3f(face[corner][0] * kCubeHalfSide, face[corner][1] * kCubeHalfSide,
                       face[corner][2] * kCubeHalfSide);
        }
    glEnd();
    for (int axis = 0; axis < 3; ++axis)
        logoAngles[axis] += kTurn[axis];
    window->swapBuffers();
}

void Experiment::stopLogoAnimationRenderTimer()
{
    logoAnimationRenderTimer.reset();
    if (!logoAnimationTexture)
        return;
    if (window && window->makeCurrent()) {
        const GLuint texture = logoAnimationTexture;
        glDeleteTextures(1, &texture);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    }
    logoAnimationTexture = 0;
}

}  // namespace tp
