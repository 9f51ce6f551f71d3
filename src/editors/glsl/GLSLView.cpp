/*
 * Draws a shader's output in an OpenGL widget, on a flat quad in 2-D or on a lit, turning model in
 * 3-D. A shader, mode or model set before the view has a context is only stored, and initializeGL
 * installs it; later changes borrow the context through ViewContext. The timer and the mouse
 * handlers change plain state, and paintGL turns that state into a frame: viewport and projection
 * first, then rotation, uniforms, geometry and the overlay. The projectionChanged flag carries a
 * new mode, size or zoom to the next frame. The shader clock and the hidden-pointer flag belong to
 * the process, so several views share them.
 */
#include "editors/glsl/GLSLView.h"

#include "editors/glsl/GLSLViewDelegate_p.h"
#include "editors/glsl/PreviewFrameRate_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "stimuli/meshes/GLSLGeometry.h"
#include "stimuli/meshes/PreviewMeshes.h"
#include "stimuli/shader/GLSLHardwareSupport.h"
#include "stimuli/shader/GLUTString.h"
#include "stimuli/shader/Shader.h"
#include "stimuli/shader/ShaderTextures.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace tp {

namespace {

constexpr float kFrameTime = 0.0166666675f;  // the shader time of one frame: 1/60 s
constexpr std::chrono::milliseconds kTimerInterval(8);  // 1/120 s in the timer's whole milliseconds
constexpr int kPaletteSize = 256;
constexpr int kPatternSide = 128;
constexpr int kSurfaceResolution = 128;
// Shrinks the compiled models to the scale of the 3-D view: a coordinate of 1000 becomes 0.5.
constexpr float kSurfaceScale = 0.0005f;
constexpr float kCortexShift = 0.22f;
// The "center" uniform: the view's origin sits on a pixel corner, so a fragment's centre would read
// half a pixel off the grid of the processor's images, where pixel (i, j) is at (i - side/2,
// j - side/2). Subtracting half a pixel puts the live preview on that grid.
constexpr float kPixelGridCentre = 0.5f;

// How a name of the menu is drawn: a model compiled from its shape code, or a built-in mesh.
struct PreviewModel {
    const char* name;
    int shape;      // GLSLShape, for prebuilt 0
    int prebuilt;   // 1 cube, 2 banana, 3 cortex; 0 for a compiled model
};

// chooseModel compares these names exactly, so they must stay equal to those of
// GLSLView::kModelNames. A name offered there without a row here would leave the view with no
// model.
constexpr std::array<PreviewModel, 11> kPreviewModels = {{
    {"Cube", 0, 1},
    {"Sphere", GLSLSphereSurface, 0},
    {"Torus", GLSLTorus, 0},
    {"Cylinder", GLSLCylinder, 0},
    {"Cone", GLSLCone, 0},
    {"Teapot", GLSLTeapot, 0},
    {"Apple", GLSLAppleSurface, 0},
    {"Bow Curve", GLSLBowCurveSurface, 0},
    {"Trefoil", GLSLTrefoilSurface, 0},
    {"Banana", 0, 2},
    {"Cortex", 0, 3},
}};

// The shader clock of every preview of the process.
float& shaderTime()
{
    // Installing a shader does not restart this clock. initShaderUniforms writes 0 to the new
    // program, but the next applyShader overwrites it with the running time.
    static float time = 0.0f;
    return time;
}

bool& cursorHidden()
{
    // Qt keeps override cursors on a stack. One flag for the whole process keeps a single push
    // matched by a single pop, however many views ask.
    static bool hidden = false;
    return hidden;
}

// Makes the view's context current for a change made outside a paint, and whatever was current
// before current again afterwards. Nothing happens before the view has a context.
class ViewContext {
public:
    explicit ViewContext(QOpenGLWidget& view) : widget(view)
    {
        // Read before makeCurrent() below replaces it. The surface is kept too, because a context
        // can only be made current again together with a surface.
        previous = QOpenGLContext::currentContext();
        previousSurface = previous ? previous->surface() : nullptr;
        if (!view.context())
            return;
        view.makeCurrent();
        current = true;
    }
    ~ViewContext()
    {
        // If the view's own context was already current, it stays so: releasing it here would take
        // it away from the caller in the middle of its OpenGL work.
        if (!current || previous == widget.context())
            return;
        if (previous && previousSurface)
            previous->makeCurrent(previousSurface);
        else
            widget.doneCurrent();
    }
    ViewContext(const ViewContext&) = delete;
    ViewContext& operator=(const ViewContext&) = delete;

    explicit operator bool() const { return current; }

private:
    QOpenGLWidget& widget;
    QOpenGLContext* previous = nullptr;
    QSurface* previousSurface = nullptr;
    bool current = false;
};

void setVector(GLuint program, const char* name, float x, float y, float z)
{
    // glUniform3f writes to the program in use, so the caller must have selected this program with
    // glUseProgram. The location is -1 when the program has no active uniform of that name.
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1)
        glUniform3f(location, x, y, z);
}

}  // namespace

GLSLView::GLSLView(QWidget* parent) : GLSLView(initPixelFormat(), parent) {}

GLSLView::GLSLView(const QSurfaceFormat& pixelFormat, QWidget* parent) : QOpenGLWidget(parent)
{
    // The format must be set before Qt creates the context. No OpenGL call is possible in the
    // constructor; that work waits for initializeGL.
    setFormat(pixelFormat);
    initViewAttributes();
    awakeFromNib();
}

GLSLView::~GLSLView()
{
    appLog(QStringLiteral("Deallocating GLSL Preview"));
    deallocTimer();
    if (context()) {
        // The base class destroys the context after this destructor: this object must not hear of it.
        disconnect(context(), &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
        makeCurrent();
        deallocOpenGLResources();
        doneCurrent();
    }
    // The override cursor belongs to the application, so a view destroyed under a hidden pointer
    // would otherwise leave it blank everywhere.
    showCursor();
}

// ---- Creation ----

QSurfaceFormat GLSLView::initPixelFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // The drawing code relies on glBegin, the matrix stacks, display lists and fixed-function
    // lighting, none of which a core profile offers.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    // Buffer swaps wait for the vertical blank.
    format.setSwapInterval(1);
    CheckForGLSLHardwareSupport(format);
    return format;
}

void GLSLView::awakeFromNib()
{
    mode = 0;
    prebuiltobject = 0;
    setBackground(std::nullopt);
    // The view takes the keyboard (Escape cancels the preview) and hears the pointer's moves.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    setMouseTracking(true);
}

void GLSLView::initViewAttributes()
{
    leftMouseIsDown = false;
    rightMouseIsDown = false;
    motion.reset();
    // updateTimeDelta measures from this moment until updateAngle first moves the time on.
    lastFrameReferenceTime = MonotonicClock::now();
    // An empty rectangle differs from any real frame size, so the first resizeView sets the
    // viewport and asks for a new projection.
    bounds = QRect();
}

void GLSLView::initializeGL()
{
    // Qt calls initializeGL again for each new context, so the connection is made per context and
    // not once in the constructor.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &GLSLView::contextAboutToBeDestroyed);
    initOpenGL(framePixels());
    // Comes after initOpenGL, which builds the Apple surface and the computed pattern; the stored
    // model and its image then replace them.
    if (!modelName.isNull())
        applyRenderingMode(modelName);
}

void GLSLView::initOpenGL(QSize frame)
{
    initOpenGLStates();
    initTexturesForShader();
    // A shader handed over before the context existed waits in currentShader without uniforms.
    // After a context is lost the pointer is null, and the default shader is loaded instead.
    if (!currentShader)
        initGLSLShader();
    else
        installShader(std::move(currentShader));
    initOpenGLDisplayList(GLSLAppleSurface);
    initGLUTString(frame);
}

void GLSLView::initOpenGLStates()
{
    const QSize frame = framePixels();
    if (mode == 1) {
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.3, 0.3, 0.0, 0.6, 1.0, 8.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Puts the model 2 units before the eye, between the near plane at 1 and the far plane at
        // 8. This matrix stays as the base of every 3-D frame: drawBegin pushes it and drawEnd
        // pops back to it.
        glTranslatef(0.0f, 0.0f, -2.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        initIllumination();
    } else {
        glViewport(0, 0, frame.width(), frame.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-frame.width() / 2.0, frame.width() / 2.0, -frame.height() / 2.0, frame.height() / 2.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // OpenGL state persists, so what the 3-D branch switched on, such as the depth test and
        // lighting, has to be switched off here when the view returns to 2-D.
        for (const GLenum capability : {GL_DITHER, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_FOG, GL_TEXTURE_2D,
                                        GL_DEPTH_TEST, GL_LIGHTING})
            glDisable(capability);
        // A stimulus's transparency (its envelope) lays it over the background, as a run draws it;
        // the view itself stays opaque.
        glEnable(GL_BLEND);
        // Colours mix by the source alpha: white at alpha 0.25 over grey 0.5 gives 0.25 + 0.75 *
        // 0.5 = 0.625. The alpha factors zero and one keep the alpha that the clear wrote.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glPixelZoom(1.0f, 1.0f);
    }
    // Makes the next drawBegin replace the projection set above with one that follows the current
    // size and zoom.
    projectionChanged = true;
}

void GLSLView::initIllumination()
{
    // The fourth component 0 makes this a direction and not a position. OpenGL transforms it by
    // the modelview matrix of this moment, which holds only a translation, so the light stays
    // fixed to the eye while the model turns.
    const GLfloat direction[] = {1.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat lightAmbient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    const GLfloat diffuse[] = {0.43f, 0.47f, 0.54f, 1.0f};
    const GLfloat specular[] = {0.33f, 0.33f, 0.52f, 1.0f};
    const GLfloat emission[] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Normals are transformed by the inverse of the scale, so scaleModel's 0.0005 would make them
    // 2000 times too long for fixed-function lighting. This brings them back to their length,
    // which works because the scale is the same on all three axes.
    glEnable(GL_RESCALE_NORMAL);
}

// ---- Textures ----

void GLSLView::initTexturesForShader()
{
    initPalette();
    initPattern();
}

void GLSLView::initPalettePixels(float* pixels, int count)
{
    // The buffer must hold 3 * count floats. For count 256, entry 0 is (1, 0.333, 0), entry 64 is
    // about (0.293, 0.667, 0.707) and entry 128 is about (0, 0.333, 1).
    const double n = count;
    for (int i = 0; i < count; ++i) {
        const double s = std::sin(std::numbers::pi * i / n);
        pixels[3 * i] = static_cast<float>(1.0 - s);
        pixels[3 * i + 1] = static_cast<float>((1.0 + std::sin(2.0 * std::numbers::pi * i / n)) / 3.0);
        pixels[3 * i + 2] = static_cast<float>(s);
    }
}

void GLSLView::initPatternPixels(float* pixels, int width, int height)
{
    const double w = width;
    // Only whole quadrants are written, so both sides must be even for the whole buffer to be
    // filled.
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    for (int i = 0; i < halfHeight; ++i)
        for (int j = 0; j < halfWidth; ++j) {
            // Both indices are divided by the width. For a side of 128, i = 0 and j = 32 give (sin
            // 1 + 0 + sin 1 + sin 2) / 4, about 0.648, stored in rows 64 and 63 at columns 96 and
            // 31.
            const double v = (std::sin(4.0 * j / w) + std::sin(4.0 * i / w) + std::sin(4.0 * (i + j) / w) +
                              std::sin(8.0 * std::sqrt(double(i * i + j * j)) / w)) /
                             4.0;
            // The quadrant mirrored about the centre row and column.
            for (const int row : {halfHeight + i, halfHeight - 1 - i})
                for (const int column : {halfWidth + j, halfWidth - 1 - j})
                    pixels[row * width + column] = static_cast<float>(v);
        }
}

void GLSLView::initPalette()
{
    std::vector<float> pixels(3 * kPaletteSize);
    initPalettePixels(pixels.data(), kPaletteSize);
    initTexture1D(pixels.data(), kPaletteSize);
}

void GLSLView::initPattern()
{
    std::vector<float> pixels(kPatternSide * kPatternSide);
    initPatternPixels(pixels.data(), kPatternSide, kPatternSide);
    initTexture2D(pixels.data(), kPatternSide, kPatternSide);
}

void GLSLView::initTexture1D(const float* pixels, int count)
{
    glActiveTexture(GL_TEXTURE1);
    glGenTextures(1, &paletteID);
    glBindTexture(GL_TEXTURE_1D, paletteID);
    // Only level 0 is uploaded, and the default minifying filter needs mipmaps, without which the
    // texture would be incomplete. Nearest also keeps neighbouring palette entries from blending.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, count, 0, GL_RGB, GL_FLOAT, pixels);
    // Leaves unit 0 active, the unit on which the 2-D texture calls of this class work.
    glActiveTexture(GL_TEXTURE0);
}

void GLSLView::initTexture2D(const float* pixels, int width, int height)
{
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &patternID);
    glBindTexture(GL_TEXTURE_2D, patternID);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_LUMINANCE, GL_FLOAT, pixels);
}

void GLSLView::loadTexture(GLuint& texture, const QString& imageName)
{
    // Flipped, so that the first row in memory is the image's bottom row, as OpenGL counts rows.
    const QImage image = LoadImage(paths::resource(QStringLiteral("images/") + imageName), true)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // An image that cannot be loaded leaves the present texture in place.
    if (image.isNull())
        return;
    // The texture it replaces is deleted, not left behind at every change of model.
    if (texture != 0)
        glDeleteTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The row length counts pixels, and each pixel takes 4 bytes: a line of 400 bytes is 100
    // pixels. It is set back to 0 below, since it would otherwise apply to every later upload in
    // this context.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image.bytesPerLine() / 4));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The pixels are premultiplied by their alpha, so the source colour is taken whole. This
    // replaces the blend function that initOpenGLStates may have set just before, so the order of
    // the two in applyRenderingMode matters.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLSLView::bindPattern()
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, patternID);
}

void GLSLView::bindPalette()
{
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, paletteID);
}

// ---- Shaders ----

void GLSLView::initGLSLShader()
{
    std::unique_ptr<Shader> shader = Shader::initWithShadersInAppBundle(QStringLiteral("Plasma"));
    // On failure the view keeps no program, and applyShader draws with the fixed-function
    // pipeline.
    if (!shader || shader->programObject() == 0) {
        appLog(QStringLiteral("Failed to set default shader..."));
        return;
    }
    installShader(std::move(shader));
}

void GLSLView::initGLSLWithShader(std::unique_ptr<Shader> shader)
{
    const ViewContext current(*this);
    if (!current) {
        // Installed with its uniforms when the view gets its context.
        currentShader = std::move(shader);
        programObject = 0;
        return;
    }
    installShader(std::move(shader));
}

void GLSLView::installShader(std::unique_ptr<Shader> shader)
{
    // This assignment destroys the previous shader, so the view's context must be current here.
    currentShader = std::move(shader);
    programObject = currentShader ? currentShader->programObject() : 0;
    // Back to -1 everywhere: locations belong to one program and mean nothing in the next. With no
    // program they stay -1, and the drawing code then sets no uniform.
    uniforms = FrameUniforms();
    if (programObject != 0)
        initShaderUniforms();
}

void GLSLView::initShaderUniforms()
{
    // Uniform writes go to the program in use. The four locations are looked up once here so that
    // a frame needs no lookup by name. Time, center and scrollwheel are written again in each
    // frame and size in each 2-D frame; the view sets the other values only here.
    glUseProgram(programObject);
    uniforms.time = glGetUniformLocation(programObject, "time");
    uniforms.center = glGetUniformLocation(programObject, "center");
    uniforms.scrollwheel = glGetUniformLocation(programObject, "scrollwheel");
    uniforms.size = glGetUniformLocation(programObject, "size");
    currentShader->setUniform("size", 0.0f);
    currentShader->setUniform("time", 0.0f);
    if (uniforms.center != -1)
        glUniform2f(uniforms.center, kPixelGridCentre, kPixelGridCentre);
    currentShader->setUniform("scrollwheel", 0.0f);
    currentShader->setUniform("_cnt", 100.0f);
    setVector(programObject, "_rgbInvGamma", 1.0f, 1.0f, 1.0f);
    setVector(programObject, "_rgbGainGamma", 1.0f, 1.0f, 1.0f);
    setVector(programObject, "_rgb0", 0.5f, 0.5f, 0.5f);
    setVector(programObject, "_rgb1", 1.0f, 1.0f, 1.0f);
    setVector(programObject, "_rgb2", 0.0f, 0.0f, 0.0f);
    setVector(programObject, "LightPosition", 20.0f, 20.0f, 20.0f);
    glUseProgram(0);
}

// ---- Models ----

void GLSLView::initOpenGLDisplayList(int shape)
{
    tranguloidGeometry = GLSLGeometry::initGeometryWithAttribbutes(kSurfaceResolution, 1, shape);
    // 0 is never the name of a display list, so drawPrebuiltObject reads it as nothing to draw.
    geometryDL = tranguloidGeometry ? tranguloidGeometry->displayList() : 0;
}

void GLSLView::setRenderingMode(int renderingMode, const QString& objectName)
{
    // Mode and name are stored before the context is tried, so that initializeGL finds them if
    // there is none yet. A null name keeps the present model and changes only the mode.
    mode = renderingMode;
    if (!objectName.isNull())
        modelName = objectName;
    const ViewContext current(*this);
    if (current)
        applyRenderingMode(objectName);
    update();
}

void GLSLView::applyRenderingMode(const QString& objectName)
{
    initOpenGLStates();
    if (objectName.isNull())
        return;
    chooseModel(objectName);
    loadTexture(patternID, QLatin1String(kPatternImage));
    appLog(QStringLiteral("setRenderingMode patternID: %1").arg(patternID));
}

void GLSLView::chooseModel(const QString& objectName)
{
    // Cleared before the search, so a name that matches no row ends with prebuilt 0 and list 0,
    // for which drawPrebuiltObject draws nothing.
    tranguloidGeometry.reset();
    geometryDL = 0;
    prebuiltobject = 0;
    for (const PreviewModel& model : kPreviewModels) {
        if (objectName != QLatin1String(model.name))
            continue;
        prebuiltobject = model.prebuilt;
        switch (model.prebuilt) {
        case 1: cube.upload(cubeMesh()); break;
        case 2: banana.upload(bananaMesh()); break;
        case 3: cortex.upload(cortexMesh()); break;
        default: initOpenGLDisplayList(model.shape); break;
        }
        return;
    }
}

// ---- Drawing ----

void GLSLView::paintGL()
{
    drawRect();
}

void GLSLView::heartbeat()
{
    // The frame is drawn when the window composes next; ticks that come faster than the display
    // shows frames fold into one, so the timer never holds the event loop for more than a frame.
    update();
}

void GLSLView::drawRect()
{
    drawBegin();
    updateModel();
    drawEnd();
}

void GLSLView::drawBegin()
{
    // Must come before the test of projectionChanged, because a new size sets that flag and the
    // same frame should already use the new projection.
    resizeView();
    if (projectionChanged)
        updatePerspectiveMatrix();
    glClearColor(backrgb[0], backrgb[1], backrgb[2], backrgb[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void GLSLView::updateModel()
{
    if (mode == 1) {
        // OpenGL applies the last matrix call to the vertices first. The model therefore turns
        // about its own upright axis, and the pitch then tilts that axis; the other order would
        // make a tilted model wobble as it turns.
        updatePitch();
        updateAngle();
    }
    drawModel();
}

void GLSLView::drawModel()
{
    if (mode == 1) {
        // The palette goes first, because bindPalette leaves unit 1 active and bindPattern returns
        // to unit 0, where drawPrebuiltObject enables and binds the banana's texture.
        bindPalette();
        bindPattern();
    }
    applyShader();
}

void GLSLView::applyShader()
{
    // Program 0 selects the fixed-function pipeline, so a view without a shader still draws its
    // quad or model.
    glUseProgram(programObject);
    if (programObject != 0) {
        if (uniforms.time != -1)
            glUniform1f(uniforms.time, shaderTime());
        if (uniforms.center != -1)
            glUniform2f(uniforms.center, kPixelGridCentre, kPixelGridCentre);
        if (uniforms.scrollwheel != -1)
            glUniform1f(uniforms.scrollwheel, scrollWheelY);
    }
    if (mode == 1)
        drawPrebuiltObject();
    else
        drawQuad();
    // Any repaint counts: one caused by a drag or a resize moves the clock on even while the timer
    // is stopped.
    shaderTime() += kFrameTime;
    glUseProgram(0);
}

void GLSLView::drawQuad()
{
    const float size = currentShader ? currentShader->shaderSize() : 0.0f;
    if (uniforms.size != -1)
        glUniform1f(uniforms.size, size);
    // One unit of the 2-D projection is one device pixel. Size 200 gives a square from -100 to 100
    // on both axes; size 0 in a frame of 800 x 600 gives half sides of 400 and 300.
    const float halfWidth = size == 0.0f ? bounds.width() / 2.0f : size / 2.0f;
    const float halfHeight = size == 0.0f ? bounds.height() / 2.0f : size / 2.0f;
    // The corners run counter-clockwise, which OpenGL counts as front-facing by default. The quad
    // must stay so, because the 2-D states do not switch off the face culling that 3-D mode
    // enables.
    glBegin(GL_QUADS);
    glVertex2f(-halfWidth, -halfHeight);
    glVertex2f(halfWidth, -halfHeight);
    glVertex2f(halfWidth, halfHeight);
    glVertex2f(-halfWidth, halfHeight);
    glEnd();
}

void GLSLView::drawPrebuiltObject()
{
    switch (prebuiltobject) {
    case 1: cube.draw(); break;
    case 2:
        // Needed for fixed-function texturing when no program is in use. Unbinding afterwards does
        // no harm to the next frame, as drawModel binds the pattern again.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, patternID);
        banana.draw();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        break;
    case 3:
        // The hemisphere, then its mirror image, whose triangles turn the other way.
        glTranslatef(kCortexShift, 0.0f, 0.0f);
        cortex.draw();
        // Back faces are culled, so without this change the mirrored half would show its inside.
        // The default is restored below because the setting outlasts the frame.
        glFrontFace(GL_CW);
        glScalef(-1.0f, 1.0f, 1.0f);
        // The combined transforms take x to -(x + 0.22), the exact mirror of the first half's x +
        // 0.22: a vertex at 0.1 is drawn at 0.32 and at -0.32.
        glTranslatef(2.0f * kCortexShift, 0.0f, 0.0f);
        cortex.draw();
        glFrontFace(GL_CCW);
        break;
    default:
        scaleModel();
        if (geometryDL != 0)
            glCallList(geometryDL);
        break;
    }
}

void GLSLView::scaleModel()
{
    glScalef(kSurfaceScale, kSurfaceScale, kSurfaceScale);
}

void GLSLView::drawEnd()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // frameDrawn returns a rate only on some frames; on the others the overlay keeps its last
    // text.
    if (const std::optional<double> rate = previewFrameRate().frameDrawn(MonotonicClock::now()))
        setOverlayText(QString::asprintf("Frame Rate: %4.2f", *rate));
    if (info)
        info->drawUTF8StringUsingGLUT(infoBytes.constData());
}

void GLSLView::resizeView()
{
    const QSize frame = framePixels();
    const QRect now(QPoint(0, 0), frame);
    // Runs in every frame but acts only on a change. The size is in device pixels, so a move to a
    // screen with another pixel ratio counts as a change too.
    if (now == bounds)
        return;
    setOverlayText(QStringLiteral("Bounds: %1 x %2").arg(frame.width()).arg(frame.height()));
    if (info)
        info->setViewSize(QSizeF(frame));
    bounds = now;
    projectionChanged = true;
    glViewport(0, 0, frame.width(), frame.height());
}

void GLSLView::updatePerspectiveMatrix()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double width = bounds.width();
    const double height = bounds.height();
    if (mode == 1) {
        // A frame without height would divide by zero, so it is treated as square.
        const double aspect = height > 0.0 ? width / height : 1.0;
        // Half the frustum's height at the near plane. At zoom 1 in a frame of 800 x 400 the
        // aspect is 2 and the frustum spans -0.3 to 0.3 by -0.15 to 0.15. A larger zoom value
        // widens it and so makes the model look smaller.
        const double half = 0.15 * motion.zoom();
        glFrustum(-aspect * half, aspect * half, -half, half, 1.0, 8.0);
    } else {
        glOrtho(-width / 2.0, width / 2.0, -height / 2.0, height / 2.0, -1.0, 1.0);
    }
    glMatrixMode(GL_MODELVIEW);
    projectionChanged = false;
}

void GLSLView::updatePitch()
{
    motion.clampPitch();
    glRotatef(motion.pitch(), 1.0f, 0.0f, 0.0f);
}

void GLSLView::updateAngle()
{
    // A held button stops the model's own turning, so that it does not work against the drag.
    if (!leftMouseIsDown && !rightMouseIsDown)
        motion.turn(updateTimeDelta());
    glRotatef(motion.angle(), 0.0f, 1.0f, 0.0f);
    // Taken even while a button is held. After a drag of 5 seconds, the first free frame then
    // turns the model by the time since the last frame and not by 5 seconds.
    lastFrameReferenceTime = MonotonicClock::now();
}

double GLSLView::updateTimeDelta() const
{
    return GetSecsSince(lastFrameReferenceTime);
}

QSize GLSLView::framePixels() const
{
    // Widget sizes are in logical pixels and OpenGL works in device pixels: 400 x 300 at a ratio
    // of 1.5 is a frame of 600 x 450.
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

void GLSLView::initGLUTString(QSize frame)
{
    info = std::make_unique<GLUTString>(QSizeF(frame), QPointF(10.0, 10.0));
    setOverlayText(QStringLiteral("Bounds: %1 x %2").arg(frame.width()).arg(frame.height()));
}

void GLSLView::setOverlayText(const QString& text)
{
    infoString = text;
    infoBytes = text.toUtf8();
}

void GLSLView::setBackground(const std::optional<std::array<float, 4>>& rgba)
{
    backrgb = rgba.value_or(std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f});
}

// ---- Timer ----

void GLSLView::startGLSLTimer(bool start)
{
    if (!start) {
        deallocTimer();
        return;
    }
    // Starting a running animation keeps its timer and only clears the wheel sums below.
    if (!timer)
        initUpdateTimer();
    scrollWheelX = 0.0f;
    scrollWheelY = 0.0f;
}

void GLSLView::initUpdateTimer()
{
    // A QTimer keeps firing in the nested event loops of open menus and drags.
    timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kTimerInterval);
    connect(timer, &QTimer::timeout, this, &GLSLView::heartbeat);
    timer->start();
}

void GLSLView::deallocTimer()
{
    // Deleting the timer also ends its connection to heartbeat. The null pointer is what
    // isTimerRunning reads, and it makes a second call harmless.
    delete timer;
    timer = nullptr;
}

// ---- Release ----

void GLSLView::deallocOpenGLResources()
{
    // The view's context must be current. Every handle is reset as it is released, so the
    // destructor can call this after contextAboutToBeDestroyed already has. The modelName stays,
    // so the next context can build the same model.
    tranguloidGeometry.reset();
    geometryDL = 0;
    for (MeshBuffer* mesh : {&cube, &banana, &cortex})
        mesh->release();
    for (GLuint* texture : {&paletteID, &patternID}) {
        if (*texture != 0)
            glDeleteTextures(1, texture);
        *texture = 0;
    }
    currentShader.reset();
    programObject = 0;
    uniforms = FrameUniforms();
    // A new context starts from an empty frame.
    bounds = QRect();
}

void GLSLView::contextAboutToBeDestroyed()
{
    // Qt sends the signal while the context can still be used, which makes this the last moment to
    // delete the objects that live in it.
    makeCurrent();
    deallocOpenGLResources();
    doneCurrent();
}

// ---- Input ----

void GLSLView::cancelOperation()
{
    appLog(QStringLiteral("Cancel GLSL View"));
    if (delegate)
        delegate->selectPreviewMode(nullptr);
}

void GLSLView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftMouseIsDown = true;
    else if (event->button() == Qt::RightButton)
        rightMouseIsDown = true;
    else
        return QOpenGLWidget::mousePressEvent(event);
    // The first drag step is measured from here.
    lastMousePoint = event->position();
}

void GLSLView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftMouseIsDown = false;
    else if (event->button() == Qt::RightButton)
        rightMouseIsDown = false;
    else
        QOpenGLWidget::mouseReleaseEvent(event);
}

void GLSLView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    // Both the view's flag and the event's own button state must agree, so a flag left over from a
    // release the view never received does not start a drag. With both buttons held, the left one
    // decides.
    if (leftMouseIsDown && (event->buttons() & Qt::LeftButton)) {
        // Control or Shift turn a left drag into a zooming drag.
        if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            rightMouseDragged(point);
        else
            mouseDragged(point);
    } else if (rightMouseIsDown && (event->buttons() & Qt::RightButton)) {
        rightMouseDragged(point);
    } else {
        mouseMoved(point);
    }
}

void GLSLView::mouseDragged(QPointF point)
{
    // Each event adds only its own step, because lastMousePoint follows the pointer: x going 10,
    // 13, 17 turns by 3 and then by 4.
    motion.rotateBy(static_cast<float>(point.x() - lastMousePoint.x()),
                    static_cast<float>(point.y() - lastMousePoint.y()));
    lastMousePoint = point;
    update();
}

void GLSLView::rightMouseDragged(QPointF point)
{
    motion.zoomBy(static_cast<float>(point.y() - lastMousePoint.y()));
    lastMousePoint = point;
    // The zoom acts only through the frustum, so without this flag the repaint would show no
    // change.
    projectionChanged = true;
    update();
}

void GLSLView::mouseMoved(QPointF point)
{
    mouseLoc = point;
    // The test is against the whole window and not just this view, with the edges counted as
    // inside.
    const QPointF inWindow = mapTo(window(), point);
    const bool inside = inWindow.x() >= 0.0 && inWindow.y() >= 0.0 && inWindow.x() <= window()->width() &&
                        inWindow.y() <= window()->height();
    if (inside)
        hideCursor();
    else
        showCursor();
}

void GLSLView::leaveEvent(QEvent* event)
{
    // The pointer gives no more moves once it has left, so it is shown again here.
    showCursor();
    QOpenGLWidget::leaveEvent(event);
}

void GLSLView::wheelEvent(QWheelEvent* event)
{
    // One step of a wheel is 120 in Qt's units and 1 in the sums the shaders read.
    scrollWheelX += static_cast<float>(event->angleDelta().x() / 120.0);
    // Steps add up, and a fine one of 30 counts as 0.25. Only this vertical sum reaches the
    // shader, with the next frame drawn; no repaint is requested here.
    scrollWheelY += static_cast<float>(event->angleDelta().y() / 120.0);
    event->accept();
}

void GLSLView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        cancelOperation();
    else
        QOpenGLWidget::keyPressEvent(event);
}

// ---- Context menu ----

void GLSLView::setMenuWithTarget(GLSLViewDelegate* target, bool withFullScreenSupport)
{
    // Deletes the old menu's actions and with them their connections to the former target.
    delete menu;
    menu = new QMenu(QStringLiteral("My Context Menu"), this);
    QAction* screen = menu->addAction(withFullScreenSupport ? QStringLiteral("Exit Fullscreen")
                                                            : QStringLiteral("Enter Fullscreen"));
    // The lambdas hold the target as a plain pointer, so it must outlive the menu or be replaced
    // by another call. With lambdaScope as context the connections end when it is destroyed, which
    // is before the view's other members, as it is declared last.
    connect(screen, &QAction::triggered, &lambdaScope, [target, screen, withFullScreenSupport] {
        if (withFullScreenSupport)
            target->switchToWindowGLSLPreview(screen);
        else
            target->switchToFullScreenGLSLPreview(screen);
    });
    QAction* flat = menu->addAction(QStringLiteral("Switch to 2D"));
    flat->setVisible(false);
    connect(flat, &QAction::triggered, &lambdaScope, [target, flat] { target->switchTo2DPreview(flat); });
    QMenu* models = menu->addMenu(QStringLiteral("Switch to 3D with..."));
    for (const char* name : kModelNames) {
        // Each lambda captures its own action, so the target can tell the chosen model by the
        // action it is given.
        QAction* model = models->addAction(QLatin1String(name));
        connect(model, &QAction::triggered, &lambdaScope, [target, model] { target->switchTo3DPreview(model); });
    }
}

void GLSLView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!menu) {
        // An ignored event goes on to the parent widget, which may have a menu of its own.
        event->ignore();
        return;
    }
    menu->exec(event->globalPos());
    // The menu took the button's release.
    rightMouseIsDown = false;
}

void GLSLView::fullScreenOn()
{
    appLog(QStringLiteral("fullScreenOn"));
}

void GLSLView::fullScreenOff()
{
    appLog(QStringLiteral("fullScreenOff"));
}

// ---- Pointer ----

void hideCursor()
{
    // Without an application object there is no cursor stack to change, and the flag stays as it
    // is.
    if (cursorHidden() || !qGuiApp)
        return;
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    cursorHidden() = true;
}

void showCursor()
{
    if (!cursorHidden() || !qGuiApp)
        return;
    // Takes the top entry off the stack, so it may run only when hideCursor has pushed one; the
    // test above ensures that.
    QGuiApplication::restoreOverrideCursor();
    cursorHidden() = false;
}

bool isCursorHidden()
{
    return cursorHidden();
}

}  // namespace tp
