// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/experiment/LogoAnimation.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/ExperimentDisplay.h"

#include <QImage>
#include <QTimer>

#include <cmath>

namespace tp {
namespace {

// The waiting-screen cube: side 100, 500 units in front of the eye, each face showing the whole
// 100 x 100 logo; it turns by these angles (degrees about x, y and z) at every step.
constexpr float kCubeHalfSide = 50.0f;
// A corner lies at most 50 * sqrt(3), about 86.6, from the centre, so depths stay between about
// 413 and 587, inside the near and far planes at every angle.
constexpr float kCubeDistance = 500.0f;
// Rectangle textures are addressed in texels, not 0 to 1, so this has to match the side of the
// loaded image.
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

LogoAnimation::LogoAnimation(ExperimentDisplay& display) : display(display) {}

// Defined here because deleting the timer needs the complete QTimer type, which the header only
// declares.
LogoAnimation::~LogoAnimation() = default;

void LogoAnimation::start()
{
    GLWindow* window = display.getGLWindow();
    // A non-zero texture means the animation is running; a second start would push the matrices
    // and attributes again, while stop() pops them once.
    if (!window || !window->makeCurrent() || texture)
        return;
    const QImage logo = QImage(paths::resource(QStringLiteral("images/logo100.gif")));
    if (logo.isNull()) {
        appLog(QStringLiteral("Logo Animation Texture = 0"));
        return;
    }
    // Rows bottom-up, as OpenGL reads them.
    const QImage pixels = logo.convertToFormat(QImage::Format_RGBA8888).mirrored();
    GLuint made = 0;
    glGenTextures(1, &made);
    glBindTexture(GL_TEXTURE_RECTANGLE, made);
    // Four-byte pixels make each row a multiple of 4 bytes, so this alignment reads the image's
    // rows without skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, pixels.width(), pixels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.constBits());
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    appLog(QStringLiteral("Logo Animation Texture = %1").arg(made));
    if (!made)
        return;
    // From here on stop() has state to pop, so no early return may come between this line and the
    // pushes below.
    texture = made;

    // Everything the animation changes comes back when it stops.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The attribute stack saves the matrix mode but not the matrices, so each matrix needs its own
    // push.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double width = window->width() * window->devicePixelRatio();
    const double height = window->height() * window->devicePixelRatio();
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    // Half of 45 degrees gives 0.1 * tan(22.5°), about 0.041, at the near plane; at distance 500
    // that is a half height of about 207 units.
    const double top = kNearPlane * std::tan(kFieldOfView * M_PI / 360.0);
    const double aspect = height > 0.0 ? width / height : 1.0;
    glFrustum(-top * aspect, top * aspect, -top, top, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    // Modelview stays the current mode, which update() relies on when it loads the identity.
    glPushMatrix();
    appLog(QString::asprintf("Logo Animation Position = %f,%f", width / 2.0, height / 2.0));
    glEnable(GL_TEXTURE_RECTANGLE);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    // The faces are drawn in a fixed order, so the depth test is what hides the far ones.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    timer = std::make_unique<QTimer>();
    timer->setInterval(kAnimationIntervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, [this] { update(); });
    timer->start();
}

void LogoAnimation::update()
{
    GLWindow* window = display.getGLWindow();
    if (!texture || !window || !window->makeCurrent())
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -kCubeDistance);
    // The calls act on a vertex in reverse: it turns about z, then y, then x, and is moved away
    // last.
    glRotatef(angles[0], 1.0f, 0.0f, 0.0f);
    glRotatef(angles[1], 0.0f, 1.0f, 0.0f);
    glRotatef(angles[2], 0.0f, 0.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Modulating with the white set above leaves the logo's colours as they are.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glBegin(GL_QUADS);
    for (const auto& face : kCubeFaces)
        for (int corner = 0; corner < 4; ++corner) {
            glTexCoord2fv(kFaceTexels[corner]);
            glVertex3f(face[corner][0] * kCubeHalfSide, face[corner][1] * kCubeHalfSide,
                       face[corner][2] * kCubeHalfSide);
        }
    glEnd();
    // Nothing resets the angles, so a later start() continues from the last position.
    for (int axis = 0; axis < 3; ++axis)
        angles[axis] += kTurn[axis];
    window->swapBuffers();
}

void LogoAnimation::stop()
{
    // The timer goes first, even without a texture, so that it fires no further step.
    timer.reset();
    if (!texture)
        return;
    GLWindow* window = display.getGLWindow();
    if (window && window->makeCurrent()) {
        const GLuint deleted = texture;
        glDeleteTextures(1, &deleted);
        // Undoes start() in reverse; the attributes come last and bring back the earlier matrix
        // mode.
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    }
    texture = 0;
}

}  // namespace tp
