#pragma once
// The designer as the editors' panes see it (DesignerServices): the edited event and experiment,
// the variables, the designer log, the pop-up attached to a control of the open sheet and the GLSL
// preview window. The panes get it from AppController::designerServices. Main thread only.

#include "editors/base/DesignerServices.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tp {

class AppController;
class GLSLWindow;

class ControllerServices : public DesignerServices {
public:
    explicit ControllerServices(AppController& designer);
    ~ControllerServices() override;

    // The window of the open property sheet, which the attached pop-up belongs to.
    void setOpenedSheetWindow(std::function<QWidget*()> sheet) { openedSheet = std::move(sheet); }

    void runEventPreview(int size, float scaling, float frameRate, const QString& codec, std::optional<long> quality,
                         const QString& fileName) override;
    QString getCurrentBackgroundColor() const override;
    int getChromaticMode() const override;
    void setEventDuration(const QString& duration) override;
    QString getEventDuration() const override;
    bool arePropertiesLocked() const override;
    QStringList getTheVariablesList() const override;
    QStringList getSystemVariablesList() const override;
    std::optional<VariableStart> startOfVariable(const QString& name) const override;
    MathEditorPanel* getMathEditor() override { return nullptr; }
    void toggleAttachedProperties(QWidget* sender, QWidget* view) override;
    CalibrationController* getCalibrationController() override;
    void LogError(const QString& text) override;
    void setProgressShown(bool shown) override;

    // ---- The GLSL preview window ----
    GLSLView* glslWindowedView() override;
    void showGLSLPreviewWindow(bool show, std::unique_ptr<Shader> shader) override;
    bool isGLSLPreviewWindowShown() const override;
    // The window's hide action only says so; showGLSLPreviewWindow hides it.
    void hideGLSLPreviewWindow();
    void startGLSLPreview();
    void stopGLSLPreview();
    // Made on first use.
    GLSLWindow* glslWindow();

    // The pop-up attached to a control, or null.
    QWidget* attachedWindow() const { return attached; }

private:
    AppController& designer;
    std::function<QWidget*()> openedSheet;
    QPointer<QWidget> attached;
    QPointer<QWidget> attachedView;
    QPointer<QWidget> attachedViewParent;
    std::unique_ptr<GLSLWindow> glsl;
};

}  // namespace tp
