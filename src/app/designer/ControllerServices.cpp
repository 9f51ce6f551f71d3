/*
 * Forwards the editors' questions to the designer's own objects, fetching them at each call, and
 * manages two windows itself. The attached pop-up only borrows the view it shows: toggling once
 * moves the view in, toggling again returns it to its earlier parent. The GLSL window is created
 * on first use and then kept, hidden or shown, for the life of this object.
 */
#include "app/designer/ControllerServices_p.h"

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/run/EventPreview_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/structure/ExperimentVariables.h"
#include "app/structure/TreeLookups_p.h"
#include "calibration/manager/CalibrationController.h"
#include "editors/glsl/GLSLView.h"
#include "editors/glsl/GLSLWindow.h"
#include "model/files/Log.h"
#include "stimuli/shader/Shader.h"

#include <QVBoxLayout>

namespace tp {

namespace {

// The pop-up's look: a black, borderless panel with rounded corners.
constexpr int cornerRadius = 8;
constexpr int arrowSide = 20;

}  // namespace

// Only the reference is stored; the designer's parts are first reached when a service is called.
ControllerServices::ControllerServices(AppController& designer) : designer(designer) {}

ControllerServices::~ControllerServices()
{
    // The pop-up is a child of its owner window, so it may already have gone with it; the QPointer
    // is then null and nothing is deleted twice.
    if (attached)
        delete attached.data();
}

void ControllerServices::runEventPreview(int size, float scaling, float frameRate, const QString& codec,
                                         std::optional<long> quality, const QString& fileName)
{
    designer.eventPreview().runEventPreview(size, scaling, frameRate, codec, quality, fileName);
}

QString ControllerServices::getCurrentBackgroundColor() const { return designer.stimulusSheets().stimulusControl().getCurrentBackgroundColor(); }

int ControllerServices::getChromaticMode() const { return designer.getChromaticMode(); }
void ControllerServices::setEventDuration(const QString& duration) { designer.variables().setEventDuration(duration); }
QString ControllerServices::getEventDuration() const { return designer.variables().getEventDuration(); }
bool ControllerServices::arePropertiesLocked() const { return designer.propertySheets().lockingStatus(); }
QStringList ControllerServices::getTheVariablesList() const { return designer.variables().getTheVariablesList(); }
QStringList ControllerServices::getSystemVariablesList() const { return ExperimentVariables::getSystemVariablesList(); }
std::optional<VariableStart> ControllerServices::startOfVariable(const QString& name) const
{
    // The tp:: is needed: inside the class the member of the same name hides the free function.
    return tp::startOfVariable(designer.propertySheets().currentSelectedNode(), name);
}

void ControllerServices::toggleAttachedProperties(QWidget* sender, QWidget* view)
{
    // An open pop-up is closed whatever the arguments are, so a call for another control closes
    // the first, and a second call opens the new one.
    if (attached) {
        // Losing the focus lets a field finish its edit, as a line edit does with editingFinished,
        // while the view is still in place.
        if (QWidget* focused = attached->focusWidget())
            focused->clearFocus();
        // The view goes back to its owner; only the pop-up itself goes.
        if (attachedView) {
            attachedView->hide();
            // Must come before the pop-up is deleted, which would take its child view along. If
            // the former parent has gone, the pointer is null and the view is left without a
            // parent.
            attachedView->setParent(attachedViewParent);
        }
        attached->hide();
        // Deferred to the event loop, since the call may come from a control inside the pop-up;
        // clearing the pointer already lets the next call open a new one.
        attached->deleteLater();
        attached = nullptr;
        attachedView = nullptr;
        return;
    }
    if (!sender || !view)
        return;
    // Calling an unset std::function would throw, so without a provider, or without an open sheet,
    // the control's own window becomes the owner.
    QWidget* sheet = openedSheet ? openedSheet() : nullptr;
    QWidget* owner = sheet ? sheet : sender->window();
    auto* popUp = new QWidget(owner, Qt::Tool | Qt::FramelessWindowHint);
    popUp->setObjectName(QStringLiteral("attachedWindow"));
    popUp->setAttribute(Qt::WA_StyledBackground);
    // The selector names the pop-up alone, so the black background isn't inherited as a rule by
    // the widgets of the view.
    popUp->setStyleSheet(QStringLiteral("#attachedWindow { background: black; border: 0px; border-radius: %1px; }")
                             .arg(cornerRadius));
    attachedView = view;
    // Read before addWidget, which makes the pop-up the view's parent.
    attachedViewParent = view->parentWidget();
    auto* layout = new QVBoxLayout(popUp);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // Reparenting hides a widget, so the view is shown explicitly, and before adjustSize, because
    // layouts leave hidden widgets out of the size.
    view->show();
    popUp->adjustSize();
    // Beside the control's centre on its right, half its width away less 5 points, past the
    // arrow's height.
    const QRect frame = sender->geometry();
    // geometry() is in the parent's coordinates, hence the mapping through the parent; a control
    // without one maps its own rectangle.
    const QPoint centre = sender->parentWidget() ? sender->parentWidget()->mapToGlobal(frame.center())
                                                 : sender->mapToGlobal(sender->rect().center());
    // A control 100 wide gives 50 - 5 + 20 = 65 points from its centre to the pop-up's left edge.
    const int distance = frame.width() / 2 - 5 + arrowSide;
    popUp->move(centre.x() + distance, centre.y() - popUp->height() / 2);
    popUp->show();
    attached = popUp;
}

CalibrationController* ControllerServices::getCalibrationController()
{
    // Null when no calibration source is set or when it is of another class.
    return dynamic_cast<CalibrationController*>(designer.getCalibrationController());
}

void ControllerServices::LogError(const QString& text) { designer.designerLog().LogError(text); }
void ControllerServices::setProgressShown(bool shown) { designer.setProgressShown(shown); }

// ---- The GLSL preview window ----

GLSLWindow* ControllerServices::glslWindow()
{
    if (!glsl)
        glsl = std::make_unique<GLSLWindow>();
    return glsl.get();
}

GLSLView* ControllerServices::glslWindowedView() { return glslWindow()->glslView(); }

void ControllerServices::showGLSLPreviewWindow(bool show, std::unique_ptr<Shader> shader)
{
    GLSLWindow* window = glslWindow();
    if (show) {
        // Without a shader the view keeps what it has and the window just comes to the front.
        if (shader)
            window->glslView()->initGLSLWithShader(std::move(shader));
        window->orderFront();
        return;
    }
    appLog(QStringLiteral("stop showGLSLPreviewWindow called!"));
    window->glslView()->initGLSLWithShader(nullptr);
    window->orderOut();
}

// Tests the pointer directly rather than through glslWindow(), so that asking doesn't create the
// window.
bool ControllerServices::isGLSLPreviewWindowShown() const { return glsl && glsl->isVisible(); }

void ControllerServices::hideGLSLPreviewWindow() { appLog(QStringLiteral("should hide GLSL window")); }

// Both timer calls go through glslWindow(), so they create the window if there is none, but don't
// show it.
void ControllerServices::startGLSLPreview() { glslWindowedView()->startGLSLTimer(true); }
void ControllerServices::stopGLSLPreview() { glslWindowedView()->startGLSLTimer(false); }

}  // namespace tp
