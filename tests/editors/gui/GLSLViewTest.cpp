// epoxy before Qt's OpenGL headers.
#include <epoxy/gl.h>

#include "editors/glsl/GLSLView.h"
#include "editors/glsl/GLSLViewDelegate_p.h"
#include "editors/glsl/GLSLWindow.h"
#include "editors/glsl/PreviewFrameRate_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "stimuli/shader/Shader.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <thread>

namespace tp {
namespace {

// The expected boxes and counts are worked out from these two sizes. The area above the overlay is
// 400 x 270, or 108000 pixels.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The overlay's text sits in the bottom rows; pixel counts leave them out.
constexpr int kViewOverlayRows = 30;
// A frame asked for is drawn within this, however loaded the machine.
constexpr int kViewDrawnWithinMs = 10000;

const QString kVertex = QStringLiteral("void main() { gl_Position = ftransform(); }");
// main does not use size, so the colour is the same everywhere and the red pixels measure exactly
// what the quad covers.
const QString kRed = QStringLiteral("uniform float size; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }");

// Notes each call as a string, in order of arrival. The action's text is part of the string, so a
// test can tell which menu item sent it.
class RecordingDelegate : public GLSLViewDelegate {
public:
    // A null sender gets its own text, which is how the Escape test recognises a call that came
    // from no control.
    void selectPreviewMode(QObject* sender) override { calls << (sender ? "selectPreviewMode" : "selectPreviewMode nil"); }
    void switchToWindowGLSLPreview(QAction* sender) override { calls << "window " + sender->text(); }
    void switchToFullScreenGLSLPreview(QAction* sender) override { calls << "full screen " + sender->text(); }
    void switchTo2DPreview(QAction* sender) override { calls << "2D " + sender->text(); }
    void switchTo3DPreview(QAction* sender) override { calls << "3D " + sender->text(); }

    QStringList calls;
};

// A view that counts the frames it draws.
class CountingView : public GLSLView {
public:
    int painted = 0;

    // Asks for a frame and waits until it is drawn. Frames asked for before fold into it, so none is
    // left to come afterwards.
    void drawPendingFrames()
    {
        // Read before update(), so that only a frame drawn after the request ends the wait.
        const int before = painted;
        update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return painted > before; }, kViewDrawnWithinMs));
    }

protected:
    void paintGL() override
    {
        // The count goes up only after the base class has drawn, so a waiting test finds the state
        // that the frame left behind. grabFramebuffer() also draws through here and is counted.
        GLSLView::paintGL();
        ++painted;
    }
};

// A shown view of kWidth x kHeight on a black background.
class GLSLViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto made = std::make_unique<CountingView>();
        // view is typed as GLSLView, so the frame counter is reached through this second pointer.
        // It is taken before the ownership moves.
        counting = made.get();
        view = std::move(made);
        view->resize(kWidth, kHeight);
        view->setBackground(std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f});
        view->show();
        // The widget gets its OpenGL context once it is really shown, so the context is checked
        // only after this wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(view->context());
    }

    void TearDown() override { view.reset(); }

    // Format_RGB32 sets the alpha byte of each pixel to 0xFF, which is why drawn() masks that byte
    // before it compares.
    QImage grab() const { return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    // Pixels other than black above the overlay's rows, and their bounding box.
    struct Drawn {
        int count = 0;
        QRect box;
    };
    // With colour 0 each pixel other than black counts; with another value only exact matches do.
    // Alpha is left out on both sides: qRgb(255, 0, 0) is 0xFFFF0000 and is compared as 0xFF0000.
    static Drawn drawn(const QImage& image, QRgb colour = 0)
    {
        Drawn result;
        for (int y = 0; y < image.height() - kViewOverlayRows; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                if (colour ? pixel == (colour & 0xFFFFFF) : pixel != 0) {
                    ++result.count;
                    // The box starts as a null rectangle, and uniting that with the first pixel
                    // gives just the pixel. With no match the box stays null and the count 0.
                    result.box |= QRect(x, y, 1, 1);
                }
            }
        return result;
    }

    void installRed(float size)
    {
        // Compiling a shader needs a current context, and outside paintGL() a QOpenGLWidget does
        // not make its own current.
        view->makeCurrent();
        std::unique_ptr<Shader> shader = Shader::initWithVertexShader(kVertex, kRed, size);
        // A failure here leaves only this helper; the calling test runs on with the program it
        // had.
        ASSERT_TRUE(shader);
        view->initGLSLWithShader(std::move(shader));
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, modifiers);
        // sendEvent delivers at once, so the view has handled the event when this returns and no
        // event loop has to run.
        QApplication::sendEvent(view.get(), &event);
    }
    // A drag in steps of 10 pixels.
    void drag(Qt::MouseButton button, QPointF from, QPointF by, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from, button, button, modifiers);
        // The longer axis sets the number of steps, rounded down: 355 pixels give 35 moves of
        // about 10.1 pixels, the last one exactly at the end point. A drag shorter than 10 pixels
        // sends no move at all.
        const int steps = int(std::max(std::fabs(by.x()), std::fabs(by.y())) / 10.0);
        for (int k = 1; k <= steps; ++k)
            mouse(QEvent::MouseMove, from + by * (double(k) / steps), Qt::NoButton, button, modifiers);
        mouse(QEvent::MouseButtonRelease, from + by, button, Qt::NoButton, modifiers);
    }

    std::unique_ptr<GLSLView> view;
    // Valid only as long as view holds the object made by SetUp. A test that puts another view in
    // its place must not use it afterwards.
    CountingView* counting = nullptr;  // the view made by SetUp
};

// A centred square of 200 starts at column (400 - 200) / 2 = 100 and row (300 - 200) / 2 = 50. It
// ends above row 270, where the overlay's rows begin, so it is counted whole.
TEST_F(GLSLViewTest, FlatShaderOfSizeZeroFillsTheViewAndOfSize200DrawsACentredSquare)
{
    struct Case {
        float size;
        QRect square;  // in image rows from the top
    };
    const Case cases[] = {
        {200.0f, QRect(100, 50, 200, 200)},
        {0.0f, QRect(0, 0, kWidth, kHeight - kViewOverlayRows)},
    };
    for (const Case& c : cases) {
        installRed(c.size);
        const Drawn red = drawn(grab(), qRgb(255, 0, 0));
        EXPECT_EQ(red.box, c.square) << c.size;
        // The box alone would also fit an outline or scattered pixels. A count equal to its area
        // shows that the square is solid.
        EXPECT_EQ(red.count, c.square.width() * c.square.height()) << c.size;
    }
    // Without a program the quad still fills the frame.
    view->initGLSLWithShader(nullptr);
    // Passing null takes the program away; the view does not fall back to its default one.
    EXPECT_EQ(view->getShader(), nullptr);
    EXPECT_EQ(drawn(grab()).count, kWidth * (kHeight - kViewOverlayRows));
}

TEST_F(GLSLViewTest, DefaultPlasmaShaderDrawsOverTheBackground)
{
    // SetUp installs no shader, so the one found here is the view's own, made by the time it is
    // first shown.
    ASSERT_NE(view->getShader(), nullptr);
    EXPECT_NE(view->getShader()->programObject(), 0u);
    // Size 0 makes the quad fill the view, as the flat shader's test shows, hence the full pixel
    // count below.
    EXPECT_EQ(view->getShader()->shaderSize(), 0.0f);
    const QImage image = grab();
    EXPECT_EQ(drawn(image).count, kWidth * (kHeight - kViewOverlayRows));
    // A pattern, not a flat fill.
    EXPECT_NE(image.pixel(20, 20), image.pixel(200, 150));
}

TEST_F(GLSLViewTest, EveryModelOfTheMenuDrawsIn3D)
{
    struct Case {
        const char* name;
        int prebuilt;
    };
    // The number is what prebuiltObject() must report once the name is chosen. Cube, Banana and
    // Cortex each have their own; the other models give 0.
    const Case cases[] = {
        {"Cube", 1},     {"Sphere", 0},    {"Torus", 0},   {"Cylinder", 0}, {"Cone", 0},   {"Teapot", 0},
        {"Apple", 0},    {"Bow Curve", 0}, {"Trefoil", 0}, {"Banana", 2},   {"Cortex", 3},
    };
    // Keeps the table in step with the view's list: a model added there fails here until it has a
    // row of its own.
    ASSERT_EQ(std::size(cases), GLSLView::kModelNames.size());
    for (const Case& c : cases) {
        // A new capture for each model, so the message found below was logged by this call and not
        // by an earlier one.
        LogCapture log;
        view->setRenderingMode(1, QLatin1String(c.name));
        EXPECT_EQ(view->renderingMode(), 1);
        EXPECT_EQ(view->prebuiltObject(), c.prebuilt) << c.name;
        EXPECT_TRUE(log.contains(QStringLiteral("setRenderingMode patternID: "))) << c.name;
        const Drawn model = drawn(grab());
        // Something of the model's size, around the middle of the view.
        EXPECT_GT(model.count, 2000) << c.name;
        // The middle of the box has to lie within 100 pixels of column 200. That leaves room for
        // lopsided models such as the teapot.
        EXPECT_LT(std::abs(model.box.center().x() - kWidth / 2), kWidth / 4) << c.name;
    }
    // Back to 2-D: the plasma fills the view again.
    view->setRenderingMode(0);
    EXPECT_EQ(drawn(grab()).count, kWidth * (kHeight - kViewOverlayRows));
    // A name that matches no model leaves none.
    view->setRenderingMode(1, QStringLiteral("Dodo"));
    EXPECT_EQ(drawn(grab()).count, 0);
}

TEST_F(GLSLViewTest, RightDragZoomsWithinItsRange)
{
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        double down;
        float zoom;
    };
    // Both drags go far past the limits, so the zoom must stop at 2 on the way down and at 0.005
    // on the way up.
    const Case cases[] = {
        {Qt::RightButton, Qt::NoModifier, 1000.0, 2.0f},
        {Qt::RightButton, Qt::NoModifier, -1000.0, 0.005f},
        {Qt::LeftButton, Qt::ControlModifier, 1000.0, 2.0f},  // Control or Shift make a left drag zoom
        {Qt::LeftButton, Qt::ShiftModifier, -1000.0, 0.005f},
    };
    for (const Case& c : cases) {
        // A new view starts again at zoom 1. It is never shown, as the mouse handling needs no
        // drawn frame.
        view = std::make_unique<GLSLView>();
        ASSERT_FLOAT_EQ(view->zoom(), 1.0f);
        drag(c.button, QPointF(200, 150), QPointF(0, c.down), c.modifiers);
        EXPECT_FLOAT_EQ(view->zoom(), c.zoom) << c.down;
        // The untouched pitch shows that the drag was taken as a zoom and not also as a rotation.
        EXPECT_FLOAT_EQ(view->pitch(), 25.0f);
    }
    view = std::make_unique<GLSLView>();
    drag(Qt::RightButton, QPointF(200, 150), QPointF(0, 30));
    // 30 pixels add 0.3, so one pixel is worth 0.01. At that rate the 1000 pixels above would
    // reach 11 without the limit.
    EXPECT_FLOAT_EQ(view->zoom(), 1.3f);
}

TEST_F(GLSLViewTest, PitchStaysWithinItsRangeHoweverFarItIsDragged)
{
    view->setRenderingMode(1, QStringLiteral("Sphere"));
    EXPECT_FLOAT_EQ(view->pitch(), 25.0f);
    drag(Qt::LeftButton, QPointF(200, 150), QPointF(0, 1000));
    // One pixel is one degree, so 25 + 1000 is cut to 90.
    EXPECT_FLOAT_EQ(view->pitch(), 90.0f);
    drag(Qt::LeftButton, QPointF(200, 150), QPointF(0, -50));
    // 90 - 50 = 40 shows that the limited value is what gets stored. Had the view kept 1025, going
    // back 50 would still read 90.
    EXPECT_FLOAT_EQ(view->pitch(), 40.0f);
    drag(Qt::LeftButton, QPointF(200, 150), QPointF(0, -5000));
    EXPECT_FLOAT_EQ(view->pitch(), -45.0f);
    // Drawing applies the angles, and must not move the pitch off its limit.
    grab();
    EXPECT_FLOAT_EQ(view->pitch(), -45.0f);
}

TEST_F(GLSLViewTest, AngleWrapsBelow360WhileTheModelTurns)
{
    view->setRenderingMode(1, QStringLiteral("Sphere"));
    // One degree per pixel from angle 0. The drag ends at x = 365, still inside the view's 400
    // columns.
    drag(Qt::LeftButton, QPointF(10, 150), QPointF(355, 0));
    EXPECT_FLOAT_EQ(view->angle(), 355.0f);
    // 20 degrees a second: a quarter of a second takes it past 360.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The angle advances when a frame is drawn, by the time passed since the last one. The sleep
    // runs no event loop, so this grab is what applies the turn: 0.3 s x 20 = 6 degrees, and 361
    // wraps to 1.
    grab();
    EXPECT_GE(view->angle(), 0.0f);
    // Less than 355 means that the angle wrapped. One that had stopped or grown would fail here or
    // at the limit of 360.
    EXPECT_LT(view->angle(), 355.0f);
    // While a button is down the model does not turn by itself.
    mouse(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    const float held = view->angle();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    grab();
    // An exact comparison, since a held model must not turn by even a fraction of a degree.
    EXPECT_EQ(view->angle(), held);
    mouse(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton);
}

TEST_F(GLSLViewTest, EscapeReachesTheDelegate)
{
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    LogCapture log;
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // The view passes null as the sender, because no control was pressed.
    EXPECT_EQ(delegate.calls, QStringList{"selectPreviewMode nil"});
    EXPECT_TRUE(log.contains(QStringLiteral("Cancel GLSL View")));
    // Without a delegate Escape only logs.
    view->setDelegate(nullptr);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(delegate.calls.size(), 1);
}

TEST_F(GLSLViewTest, ContextMenuSendsItsItemsToTheTarget)
{
    // The same view is given a menu twice, so the second pass also shows that a new menu replaces
    // the first.
    for (const bool fullScreen : {false, true}) {
        RecordingDelegate target;
        view->setMenuWithTarget(&target, fullScreen);
        QMenu* menu = view->contextMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), QStringLiteral("My Context Menu"));
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0]->text(), fullScreen ? QStringLiteral("Exit Fullscreen") : QStringLiteral("Enter Fullscreen"));
        EXPECT_EQ(items[1]->text(), QStringLiteral("Switch to 2D"));
        // The item for 2D is hidden at first, in both kinds of menu.
        EXPECT_FALSE(items[1]->isVisible());
        EXPECT_EQ(items[2]->text(), QStringLiteral("Switch to 3D with..."));
        ASSERT_TRUE(items[2]->menu());
        QStringList models;
        for (QAction* model : items[2]->menu()->actions()) {
            models << model->text();
            EXPECT_TRUE(model->shortcut().isEmpty());
            // Triggered while the list is walked, so the calls arrive in menu order, before those
            // of the two outer items.
            model->trigger();
        }
        EXPECT_EQ(models, QStringList({"Cube", "Sphere", "Torus", "Cylinder", "Cone", "Teapot", "Apple", "Bow Curve",
                                       "Trefoil", "Banana", "Cortex"}));
        items[0]->trigger();
        // A hidden action can still be triggered from code, so its connection is tested although
        // the user cannot see it here.
        items[1]->trigger();
        // 11 models at indexes 0 to 10, then the full-screen item at 11 and the 2D item at 12.
        ASSERT_EQ(target.calls.size(), 13);
        EXPECT_EQ(target.calls[0], QStringLiteral("3D Cube"));
        EXPECT_EQ(target.calls[10], QStringLiteral("3D Cortex"));
        // The item asks for the opposite of the present state: a full-screen menu leads to the
        // window, a window's menu to full screen.
        EXPECT_EQ(target.calls[11], fullScreen ? QStringLiteral("window Exit Fullscreen")
                                               : QStringLiteral("full screen Enter Fullscreen"));
        EXPECT_EQ(target.calls[12], QStringLiteral("2D Switch to 2D"));
    }
}

TEST(GLSLViewFrameRate, FirstShowsAfter202FramesOfTheTimer)
{
    CountingView view;
    view.resize(kWidth, kHeight);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.drawPendingFrames();  // with the frames still asked for by the set-up
    const QString boundsText = QStringLiteral("Bounds: %1 x %2").arg(kWidth).arg(kHeight);
    EXPECT_EQ(view.overlayText(), boundsText);

    // The counter is reached through a free function and not through the view, so frames drawn
    // earlier could have been counted in it.
    previewFrameRate().reset();
    const int before = view.painted;
    // Each tick waits for its own frame. Several heartbeats in a row could fold into one redraw
    // and the count would fall behind. The test for equality also catches a heartbeat that draws
    // more than one frame.
    const auto tick = [&](int frame) {
        view.heartbeat();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.painted == before + frame; }, kViewDrawnWithinMs));
    };
    for (int frame = 1; frame <= 201; ++frame)
        tick(frame);
    // After 201 frames the overlay still shows the bounds; only the next one brings the rate.
    EXPECT_EQ(view.overlayText(), boundsText);
    tick(202);
    // The rate may be padded with more than one space and has two decimals, as in "Frame Rate:
    // 59.94". Its value depends on the machine and is not checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Frame Rate: +\\d+\\.\\d\\d$")).match(view.overlayText()).hasMatch())
        << view.overlayText().toStdString();
    // A new size shows the bounds again.
    view.resize(kWidth - 100, kHeight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.width() == kWidth - 100; }));
    // The overlay text is brought up to date by drawing, so a frame is forced before it is read.
    view.grabFramebuffer();
    EXPECT_EQ(view.overlayText(), QStringLiteral("Bounds: %1 x %2").arg(kWidth - 100).arg(kHeight));
}

TEST_F(GLSLViewTest, TimerAnimatesTheViewUntilStopped)
{
    view->setRenderingMode(1, QStringLiteral("Sphere"));
    counting->drawPendingFrames();  // with the redraw that the change asked for
    EXPECT_FALSE(view->isTimerRunning());
    const float still = view->angle();
    QTest::qWait(100);
    // The event loop ran for 100 ms, so a frame drawn without the timer would have turned the
    // model.
    EXPECT_EQ(view->angle(), still);

    view->startGLSLTimer(true);
    EXPECT_TRUE(view->isTimerRunning());
    const int painted = counting->painted;
    // Nothing here asks for a frame, so the three new ones can come only from the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting->painted >= painted + 3; }, kViewDrawnWithinMs))
        << "the timer draws frame after frame";
    EXPECT_GT(view->angle(), still);

    view->startGLSLTimer(false);
    EXPECT_FALSE(view->isTimerRunning());
    counting->drawPendingFrames();  // with the frame the last tick asked for
    const float stopped = view->angle();
    QTest::qWait(100);
    // With the last frame already drawn, a change of the angle would mean that the timer still
    // runs.
    EXPECT_EQ(view->angle(), stopped);
}

TEST_F(GLSLViewTest, ScrollWheelSumsUntilTheTimerStarts)
{
    for (const QPoint delta : {QPoint(0, 120), QPoint(0, 240), QPoint(-120, -120)}) {
        QWheelEvent wheel(QPointF(200, 150), view->mapToGlobal(QPointF(200, 150)), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
    }
    // One notch is 120 units and counts as 1. Across: 0 + 0 - 1 = -1; down the list: 1 + 2 - 1 =
    // 2.
    EXPECT_EQ(view->scrollWheel(), QPointF(-1.0, 2.0));
    view->startGLSLTimer(true);
    // Starting the timer clears the sum, so movement from before does not reach the animation.
    EXPECT_EQ(view->scrollWheel(), QPointF(0.0, 0.0));
    view->startGLSLTimer(false);
}

TEST_F(GLSLViewTest, PointerHiddenOverTheViewAndShownWhenItLeaves)
{
    // The hidden state belongs to the application and not to the view, so a pointer left hidden by
    // another test would show up here.
    ASSERT_FALSE(isCursorHidden());
    mouse(QEvent::MouseMove, QPointF(50, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->mouseLocation(), QPointF(50, 60));
    EXPECT_TRUE(isCursorHidden());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(isCursorHidden());
    // Hiding and showing are counted once.
    hideCursor();
    hideCursor();
    // One show after two hides is enough. Qt stacks its override cursors, so a second hide that
    // pushed another would leave the pointer hidden.
    showCursor();
    EXPECT_FALSE(isCursorHidden());
    // Null means that Qt's stack of override cursors is empty again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(GLSLViewTest, BananaImageBecomesThePatternBottomRowFirst)
{
    view->setRenderingMode(1, QStringLiteral("Banana"));
    const QImage image(paths::resource(QStringLiteral("images/banana.jpg")));
    ASSERT_FALSE(image.isNull());
    // The GL calls below act on whichever context is current, and the texture belongs to the
    // view's.
    view->makeCurrent();
    const GLuint texture = view->patternTexture();
    ASSERT_TRUE(glIsTexture(texture));
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(QSize(width, height), image.size());
    // Four bytes for each texel, whatever format the texture has inside, because it is read back
    // as RGBA.
    std::vector<std::uint8_t> texels(std::size_t(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    view->doneCurrent();
    // Texture positions, counted from the bottom: the two lower corners and one point inside, with
    // unequal coordinates so that swapped axes show up.
    for (const QPoint at : {QPoint(0, 0), QPoint(width - 1, 0), QPoint(7, 5)}) {
        // Texture row 0 is the image's last row, so row 5 is compared with image row height - 6.
        const QRgb pixel = image.pixel(at.x(), height - 1 - at.y());
        const std::uint8_t* texel = &texels[std::size_t((at.y() * width + at.x()) * 4)];
        EXPECT_EQ(texel[0], qRed(pixel));
        EXPECT_EQ(texel[1], qGreen(pixel));
        EXPECT_EQ(texel[2], qBlue(pixel));
        // A JPEG has no alpha, so the texture must be filled in as opaque.
        EXPECT_EQ(texel[3], 255);
    }
}

// The view's context shares its objects with the window's: a context of the window can see whether
// the view's program and textures still exist.
TEST(GLSLViewRelease, GLObjectsAreDeletedInTheViewsContext)
{
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(&window);
    // The layout makes the window its parent, so the window would delete it. Deleting it earlier
    // by hand also removes it from the window.
    auto* view = new GLSLView;
    layout->addWidget(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->setRenderingMode(1, QStringLiteral("Cortex"));
    // Draws a frame first, so that the program and the pattern texture exist before their names
    // are read.
    view->grabFramebuffer();
    QOpenGLContext* shared = view->context()->shareContext();
    if (!shared)
        GTEST_SKIP() << "the window composes without a shared OpenGL context";
    // The names are read now because the view cannot be asked for them once it is deleted.
    const GLuint program = view->getShader()->programObject();
    const GLuint pattern = view->patternTexture();

    // Gives the window's context something to be current on without touching the window. Its
    // format has to suit the context, hence the copy.
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    const auto exists = [&] {
        EXPECT_TRUE(shared->makeCurrent(&surface));
        const bool found = glIsProgram(program) && glIsTexture(pattern);
        shared->doneCurrent();
        return found;
    };
    // Without this check the last expectation would also pass if the shared context had never seen
    // the objects.
    ASSERT_TRUE(exists());
    LogCapture log;
    delete view;
    EXPECT_TRUE(log.contains(QStringLiteral("Deallocating GLSL Preview")));
    EXPECT_FALSE(exists());
}

TEST(GLSLViewWindow, StartsAndStopsItsViewWithTheWindow)
{
    GLSLWindow window;
    window.resize(kWidth, kHeight);
    ASSERT_TRUE(window.glslView());
    // Building the window does not start the animation; showing it does.
    EXPECT_FALSE(window.glslView()->isTimerRunning());

    LogCapture log;
    window.orderFront();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.glslView()->isTimerRunning());
    EXPECT_TRUE(log.contains(QStringLiteral("Start GLSL Preview")));

    window.orderOut();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.glslView()->isTimerRunning());
    EXPECT_TRUE(log.contains(QStringLiteral("Stop GLSL Preview")));

    window.orderFront();
    // Closing has to stop the timer too, without a call to orderOut().
    window.close();
    EXPECT_FALSE(window.glslView()->isTimerRunning());
}

}  // namespace
}  // namespace tp
