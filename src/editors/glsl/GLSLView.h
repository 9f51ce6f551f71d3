#pragma once
// The live preview of a stimulus shader: in 2-D a flat square the size of the stimulus (the whole
// view for size 0), in 3-D a lit model that turns slowly and is tilted, turned and zoomed with the
// mouse. A repeating timer of 1/120 s redraws it; the shader's "time" advances by 1/60 s per frame
// drawn, whatever the real frame time, so a slow renderer slows the stimulus down rather than
// skipping it. An overlay shows the view's size and then, every 101 frames, the frame rate.
//
// The view draws in its own compatibility-profile context. A shader handed to it must have been
// made with that context current (makeCurrent()); the view owns it from then on and deletes it with
// the context current. Every OpenGL object of the view is released in its own context, whether the
// widget or the context goes first (a view moved to another window gets a new context and starts
// again with the default shader).

// epoxy must come before Qt's OpenGL headers.
#include <epoxy/gl.h>

#include "editors/glsl/PreviewMotion_p.h"
#include "model/services/ConnectionScope.h"
#include "model/timing/Timing.h"
#include "stimuli/meshes/MeshBuffer.h"

#include <QByteArray>
#include <QOpenGLWidget>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QMenu;
class QTimer;

namespace tp {

class GLSLGeometry;
class GLSLViewDelegate;
class GLUTString;
class Shader;

class GLSLView : public QOpenGLWidget {
    Q_OBJECT

public:
    // The 3-D models of the context menu, in its order.
    static constexpr std::array<const char*, 11> kModelNames = {
        "Cube", "Sphere", "Torus", "Cylinder", "Cone", "Teapot", "Apple", "Bow Curve", "Trefoil", "Banana", "Cortex"};
    // The image laid on the banana (and bound as the pattern once a model is chosen).
    static constexpr const char* kPatternImage = "banana.jpg";

    // A still view (timer stopped) of the default "Plasma" shader in 2-D, the "Apple" surface ready,
    // in a double-buffered context with depth and stencil buffers.
    explicit GLSLView(QWidget* parent = nullptr);
    // The same in a context of the given format.
    explicit GLSLView(const QSurfaceFormat& pixelFormat, QWidget* parent = nullptr);
    ~GLSLView() override;

    // The Escape key: the delegate switches the GLSL preview off.
    void cancelOperation();

    // Starts the animation timer (and clears the scroll-wheel sums), or stops and forgets it.
    void startGLSLTimer(bool start);
    bool isTimerRunning() const { return timer != nullptr; }
    // One tick of the timer: asks for the next frame (drawn when the window composes, with the
    // frame-rate counting of paintGL).
    void heartbeat();

    // Shows the shader (its uniforms set to their start values), or, with null, draws without a
    // program. The previous shader is deleted.
    void initGLSLWithShader(std::unique_ptr<Shader> shader);
    Shader* getShader() const { return currentShader.get(); }
    void setDelegate(GLSLViewDelegate* viewDelegate) { delegate = viewDelegate; }
    // The clear colour, RGBA; mid grey without one.
    void setBackground(const std::optional<std::array<float, 4>>& rgba);
    // 0 for 2-D, 1 for 3-D with lighting. With a model name (kModelNames) the model is replaced (a
    // name that matches none leaves no model) and the pattern texture becomes kPatternImage. A
    // change made before the view has its context takes effect when it gets one.
    void setRenderingMode(int mode, const QString& objectName = QString());
    int renderingMode() const { return mode; }
    // The context menu "My Context Menu", its actions sent to the target: "Enter Fullscreen", or
    // "Exit Fullscreen" with full-screen support; "Switch to 2D", hidden; "Switch to 3D with..." and
    // its models.
    void setMenuWithTarget(GLSLViewDelegate* target, bool withFullScreenSupport);
    QMenu* contextMenu() const { return menu; }
    void fullScreenOn();
    void fullScreenOff();

    float zoom() const { return motion.zoom(); }
    float angle() const { return motion.angle(); }
    float pitch() const { return motion.pitch(); }
    QPointF scrollWheel() const { return {scrollWheelX, scrollWheelY}; }
    QPointF mouseLocation() const { return mouseLoc; }
    // The overlay's text: "Bounds: <width> x <height>" or "Frame Rate: <rate>".
    QString overlayText() const { return infoString; }
    // 0 while a surface or solid is shown; 1, 2, 3 for the built-in cube, banana and cortex.
    int prebuiltObject() const { return prebuiltobject; }
    unsigned int patternTexture() const { return patternID; }

    // The 256-entry RGB palette and the 128 x 128 grey pattern of the view's textures.
    static void initPalettePixels(float* pixels, int count);
    static void initPatternPixels(float* pixels, int width, int height);

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Uniform locations of the current program that every frame sets.
    struct FrameUniforms {
        GLint time = -1;
        GLint center = -1;
        GLint scrollwheel = -1;
        GLint size = -1;
    };

    static QSurfaceFormat initPixelFormat();
    void awakeFromNib();
    void initViewAttributes();
    void initUpdateTimer();
    void deallocTimer();

    // With the view's context current.
    void initOpenGL(QSize frame);
    void initOpenGLStates();
    void initIllumination();
    void initTexturesForShader();
    void initPalette();
    void initPattern();
    void initTexture1D(const float* pixels, int count);
    void initTexture2D(const float* pixels, int width, int height);
    void loadTexture(GLuint& texture, const QString& imageName);
    void initGLSLShader();
    void installShader(std::unique_ptr<Shader> shader);
    void initShaderUniforms();
    void initOpenGLDisplayList(int shape);
    void initGLUTString(QSize frame);
    void applyRenderingMode(const QString& objectName);
    void chooseModel(const QString& objectName);
    void deallocOpenGLResources();
    void contextAboutToBeDestroyed();

    void drawRect();
    void drawBegin();
    void updateModel();
    void drawModel();
    void applyShader();
    void drawQuad();
    void drawPrebuiltObject();
    void scaleModel();
    void drawEnd();
    void resizeView();
    void updatePerspectiveMatrix();
    void updatePitch();
    void updateAngle();
    double updateTimeDelta() const;
    void bindPattern();
    void bindPalette();

    void mouseDragged(QPointF point);
    void rightMouseDragged(QPointF point);
    void mouseMoved(QPointF point);
    void setOverlayText(const QString& text);
    QSize framePixels() const;

    GLSLViewDelegate* delegate = nullptr;
    int mode = 0;
    int prebuiltobject = 0;
    // The model last chosen by name, made again when the view gets a new context.
    QString modelName;
    bool leftMouseIsDown = false;
    bool rightMouseIsDown = false;
    PreviewMotion motion;
    QPointF lastMousePoint;
    QPointF mouseLoc;
    GLuint programObject = 0;
    GLuint geometryDL = 0;
    GLuint paletteID = 0;
    GLuint patternID = 0;
    std::unique_ptr<GLSLGeometry> tranguloidGeometry;
    MeshBuffer cube;
    MeshBuffer banana;
    MeshBuffer cortex;
    std::unique_ptr<Shader> currentShader;
    FrameUniforms uniforms;
    QRect bounds;
    bool projectionChanged = true;
    MonotonicTime lastFrameReferenceTime;
    QTimer* timer = nullptr;
    QString infoString;
    QByteArray infoBytes;  // the overlay's text as drawn, kept so that a frame converts nothing
    std::unique_ptr<GLUTString> info;
    QMenu* menu = nullptr;
    std::array<float, 4> backrgb{0.5f, 0.5f, 0.5f, 1.0f};
    float scrollWheelX = 0.0f;
    float scrollWheelY = 0.0f;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

// Hide or show the pointer over the whole application, once: hiding a hidden pointer or showing a
// shown one does nothing.
void hideCursor();
void showCursor();
bool isCursorHidden();

}  // namespace tp
