// The designer's GLSL preview window, as the shader editors ask for it: showing it starts its
// view's animation timer, hiding it stops the timer and empties the view.
#include "app/designer/AppController.h"
#include "app/designer/ControllerServices_p.h"
#include "editors/glsl/GLSLView.h"
#include "model/files/Log.h"
#include "stimuli/shader/Shader.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace tp;

// The steps build on one another in a single window: shown, stopped and restarted by hand, then
// hidden. The order matters, because each check reads the state the step before it left.
TEST(GLSLPreviewWindow, ShowingAndHidingStartsAndStopsTheViewsTimer)
{
    test::TemporaryHome home;
    LogCapture log;
    test::ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
    ControllerServices& services = designer.controllerServices();
    EXPECT_FALSE(services.isGLSLPreviewWindowShown());

    services.showGLSLPreviewWindow(true, nullptr);
    EXPECT_TRUE(services.isGLSLPreviewWindowShown());
    EXPECT_TRUE(services.glslWindowedView()->isTimerRunning());
    EXPECT_TRUE(log.contains("Start GLSL Preview"));

    // The timer is stopped and started without showing or hiding the window. The restart also
    // gives the hide below a running timer to stop; without it, the check after the hide would
    // pass on a timer that was already still.
    services.stopGLSLPreview();
    EXPECT_FALSE(services.glslWindowedView()->isTimerRunning());
    services.startGLSLPreview();
    EXPECT_TRUE(services.glslWindowedView()->isTimerRunning());

    services.showGLSLPreviewWindow(false, nullptr);
    EXPECT_FALSE(services.isGLSLPreviewWindowShown());
    EXPECT_FALSE(services.glslWindowedView()->isTimerRunning());
    EXPECT_EQ(services.glslWindowedView()->getShader(), nullptr);
    EXPECT_TRUE(log.contains("stop showGLSLPreviewWindow called!"));
    EXPECT_TRUE(log.contains("Stop GLSL Preview"));

    services.hideGLSLPreviewWindow();
    EXPECT_TRUE(log.contains("should hide GLSL window"));
}

// The attached window exists only between the two toggles: the same call with the same control and
// view opens it first and closes it next.
TEST(AttachedPopUp, ASecondToggleClosesThePopUpShownByTheFirst)
{
    test::TemporaryHome home;
    test::ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
    ControllerServices& services = designer.controllerServices();
    QWidget sheet;
    auto* control = new QWidget(&sheet);
    control->setGeometry(10, 10, 80, 20);
    sheet.show();
    // The view starts as a child of this pane. The first toggle moves it into the pop-up's window
    // and the second must give it back, so that the pane owns it again.
    QWidget pane;
    auto* view = new QWidget(&pane);
    view->resize(120, 60);

    services.toggleAttachedProperties(control, view);
    ASSERT_NE(services.attachedWindow(), nullptr);
    EXPECT_TRUE(services.attachedWindow()->isVisible());
    EXPECT_EQ(view->window(), services.attachedWindow());

    services.toggleAttachedProperties(control, view);
    EXPECT_EQ(services.attachedWindow(), nullptr);
    EXPECT_EQ(view->parentWidget(), &pane) << "the view goes back to its pane";
    services.toggleAttachedProperties(nullptr, nullptr);
    EXPECT_EQ(services.attachedWindow(), nullptr);
}
