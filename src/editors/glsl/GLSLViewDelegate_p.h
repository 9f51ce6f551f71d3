#pragma once
// What a GLSL preview view asks of the stimulus editor that drives it: the preview switched off when
// the user cancels it, and the actions of the view's context menu. The menu's actions come as
// senders, so the editor can read the chosen model's name and show or hide the menu's items.

class QAction;
class QObject;

namespace tp {

class GLSLViewDelegate {
public:
    virtual ~GLSLViewDelegate() = default;

    // The preview mode follows the sender (the editor's preview button); a null sender switches the
    // GLSL preview off.
    virtual void selectPreviewMode(QObject* sender) = 0;
    virtual void switchToWindowGLSLPreview(QAction* sender) = 0;
    virtual void switchToFullScreenGLSLPreview(QAction* sender) = 0;
    virtual void switchTo2DPreview(QAction* sender) = 0;
    // The sender's text names the model.
    virtual void switchTo3DPreview(QAction* sender) = 0;
};

}  // namespace tp
