#pragma once
// The stimulus editors whose stimulus has a GLSL form (grating, checkerboard, expression): beside
// the software preview image they can run a live GLSL preview, either in their own view (only with
// more than one screen) or in the designer's GLSL preview window, in 2-D or on a 3-D model.
//
// A subclass supplies the stimulus: createStimulusPreview (the software image) and
// updateGLSLPreview (the expression and its scaled parameters, handed to
// updateGLSLPreviewWithExpression); it calls initGLSLPreviewWithFunctions once with its function
// library and places previewColumn() in its pane.

#include "editors/glsl/GLSLViewDelegate_p.h"
#include "editors/stimuli/StimulusEditor.h"
#include "model/services/ConnectionScope.h"
#include "stimuli/generators/ElementBuffer.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QDial;
class QHBoxLayout;
class QPushButton;
class QSlider;
class QTabBar;

namespace tp {

class GLSLView;

class ShaderStimulus : public StimulusEditor, public GLSLViewDelegate {
    Q_OBJECT

public:
    // The number of screens, asked each time a preview target is chosen.
    using ScreenCount = std::function<int()>;
    static int screensOfTheDisplay();

    // previewModes: the labels of the preview kinds (the first selected); a single kind hides the
    // control.
    ShaderStimulus(DesignerServices& designer, const QStringList& previewModes, ScreenCount screenCount,
                   QWidget* parent = nullptr);
    ~ShaderStimulus() override;

    using StimulusEditor::updateStimulusPreview;
    // With the GLSL preview on, first updateGLSLPreview(128, 10^scale, false); with it off, a sender
    // that is the preview-kind control disables the scale slider for "Fourier", "Magnitude" and
    // "Phase" and enables it otherwise. Then always createStimulusPreview(128, no file).
    void updateStimulusPreview(QObject* sender) override;

    // ---- What the subclass supplies ----
    virtual void updateGLSLPreview(float size, float scaling, bool fullScreen) = 0;
    // Continuous (true) or end-of-drag (false) actions of the pane's sliders.
    virtual void enableContinuousPreview(bool continuous) = 0;
    // Colours the expression text again; only the expression editor has one (logged here).
    virtual void textStorageDidProcessEditing();

    // ---- GLSLViewDelegate ----
    // The preview button's state decides; null switches the GLSL preview off.
    void selectPreviewMode(QObject* sender) override;
    void switchToWindowGLSLPreview(QAction* sender) override;
    void switchToFullScreenGLSLPreview(QAction* sender) override;
    void switchTo2DPreview(QAction* sender) override;
    void switchTo3DPreview(QAction* sender) override;

    // Builds the program of the expression with the scaled parameters and installs it in the current
    // target with the designer's background; then sets "_cnt" to 100 and each parameter's uniform
    // but "size", last first. Answers GLSLError: null when the program was made.
    QString updateGLSLPreviewWithExpression(const QString& expression, const Array& paramsList,
                                            const QStringList& localVariables, long lightingMode,
                                            long chromaticMode);
    // Leaves the GLSL preview and hides the designer's window: the designer calls it when it leaves
    // the editor.
    void cleanUp();
    // Reads the library "Shaders/<name>.frag" and offers the GLSL preview when the user default
    // "GLSL" is on; answers whether it is.
    bool initGLSLPreviewWithFunctions(const QString& name);

    // ---- State and controls, for the designer and the tests ----
    QLabel* previewImageView() const override { return stimPreview; }
    QSlider* previewScale() const { return stimPreviewScale; }
    QLabel* nyquistWarning() const { return stimNyquistError; }
    QTabBar* previewModeControl() const { return stimPreviewMode; }
    QPushButton* previewModeButton() const { return glslButton; }
    // The editor's own view, made when it first becomes the target (null until then).
    GLSLView* ownGLSLView() const { return glslPreview; }
    // The current target: null while no GLSL preview runs.
    GLSLView* currentGLSLView() const { return glslView; }
    bool isFullScreenTarget() const { return glslFullScreen; }
    const QString& functionLibrary() const { return glslFunctions; }
    QString selectedPreviewMode() const;

protected:
    double previewScaleValue() const override;
    void finishEditing() override { cleanUp(); }
    // The preview image, its kind, scale, warning and GLSL controls, for the subclass's layout.
    QWidget* previewColumn() const { return column; }

    // ---- Steps shared by the subclasses' previews ----
    // Bit 1 the overflow indicator, bit 2 the Nyquist warning, bit 4 the "Caution" image.
    void showPreviewFlags(long flags);
    // The same for a frame of a movie: the overflow indicator is only ever lit, never put out.
    void showMovieFrameFlags(long flags);
    // A preview movie drawn frame by frame by one of the chromatic preview generators (the grating's,
    // the checkerboard's), at the event's properties, one frame per display refresh over its duration.
    using ChromaticFrames = ElementBuffer (*)(int size, float scale, const Dictionary& properties, long* flags,
                                              float* lightColour, float* darkColour, long* colourKind, float time);
    bool writeChromaticPreviewMovie(int size, float frameRate, const QString& codec, std::optional<long> quality,
                                    const QString& fileName, ChromaticFrames generate);
    // The still preview of the same generators at time 0 and magnification, written to fileName
    // when one is given, and the current view's shader set to its colours. The picture is made for
    // colour kinds 1 to highestKind only.
    void drawChromaticPreview(int size, float magnification, const QString& fileName, ChromaticFrames generate,
                              long highestKind);
    // The current view's shader draws with the preview's colours; nothing for colour kind 5.
    void setShaderColours(long colourKind, const float* rgb1, const float* rgb2, const std::array<float, 4>& background);
    // Logs "Overflow occurred", "Nyquist Error occurred", "Miscellaneous Error occurred" for bits
    // 1, 2, 4 of a parameter scaling.
    static void logScalingStatus(long status);
    // Logs a returned error text as "GLSL Error: <text>".
    static void logGLSLError(const QString& error);

private:
    void buildPreviewColumn(const QStringList& previewModes);
    // The zoom slider with its label, and the warning shown when the carrier is too fine for the screen.
    QHBoxLayout* buildZoomRow();
    // Bits 2 and 4 of showPreviewFlags.
    void showFrameWarnings(long flags);
    GLSLView* makeOwnGLSLView();
    QAction* contextMenuAction(const QString& text) const;

    ScreenCount screenCount;
    QWidget* column;
    QLabel* stimPreview;
    QSlider* stimPreviewScale;
    QLabel* stimNyquistError;
    QTabBar* stimPreviewMode;
    QPushButton* glslButton;
    GLSLView* glslPreview = nullptr;
    QString glslFunctions;
    bool glslFullScreen = false;
    GLSLView* glslView = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
