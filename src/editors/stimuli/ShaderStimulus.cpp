// epoxy must come before Qt's OpenGL headers.
#include <epoxy/gl.h>

#include "editors/stimuli/ShaderStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/glsl/GLSLView.h"
#include "editors/visual/VisualProperties.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "stimuli/shader/GLSLShaderGenerator.h"
#include "stimuli/shader/Shader.h"
#include "widgets/views/PreviewImageView.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

constexpr const char* kSpectrumModes[] = {"Fourier", "Magnitude", "Phase"};

// Matches the tab's text exactly, case included, so a renamed tab would no longer count as a
// spectrum and its zoom slider would stay enabled.
bool isSpectrumMode(const QString& label)
{
    return std::any_of(std::begin(kSpectrumModes), std::end(kSpectrumModes),
                       [&](const char* mode) { return label == QLatin1String(mode); });
}

struct StatusLine {
    long bit;
    const char* text;
};
// Each bit stands alone, so a status can carry several: 5 is 1 + 4 and gives the first and the
// third line.
constexpr StatusLine kScalingStatusLines[] = {
    {1, "Overflow occurred"},
    {2, "Nyquist Error occurred"},
    {4, "Miscellaneous Error occurred"},
};

}  // namespace

int ShaderStimulus::screensOfTheDisplay()
{
    return int(QGuiApplication::screens().size());
}

// The column is built here, while the subclass does not exist yet, so nothing in the building may
// trigger a preview: createStimulusPreview is the subclass's work.
ShaderStimulus::ShaderStimulus(DesignerServices& designer, const QStringList& previewModes, ScreenCount screens,
                               QWidget* parent)
    : StimulusEditor(designer, parent), screenCount(std::move(screens))
{
    buildPreviewColumn(previewModes);
    allowPreviewCutCopyPaste();
}

ShaderStimulus::~ShaderStimulus() = default;

QHBoxLayout* ShaderStimulus::buildZoomRow()
{
    auto* scaleRow = new QHBoxLayout;
    auto* zoom = new QLabel(QStringLiteral("Zoom:"), column);
    stimPreviewScale = zoomSlider(column);
    // The scope is the connection's context object: once it is destroyed, the lambda can no longer
    // run on a half-destroyed editor.
    connect(stimPreviewScale, &QSlider::valueChanged, &lambdaScope,
            [this] { updateStimulusPreview(stimPreviewScale); });
    stimNyquistError = new QLabel(column);
    // Said in words beside the slider: a bare sign would leave the user guessing.
    stimNyquistError->setText(QStringLiteral("\u26A0 Too fine for the screen"));
    stimNyquistError->setToolTip(QStringLiteral("The carrier is finer than 2 pixels per cycle at this zoom: the "
                                                "preview shows aliasing instead of the carrier. Zoom in to see it, "
                                                "or lower its spatial frequency."));
    stimNyquistError->setVisible(false);
    scaleRow->addWidget(zoom);
    scaleRow->addWidget(stimPreviewScale, 1);
    scaleRow->addWidget(stimNyquistError);
    return scaleRow;
}

void ShaderStimulus::buildPreviewColumn(const QStringList& previewModes)
{
    column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    stimPreview = previewView(column, QStringLiteral("stimPreview"), kPreviewSize);
    layout->addWidget(stimPreview, 0, Qt::AlignHCenter);

    stimPreviewMode = new QTabBar(column);
    stimPreviewMode->setDrawBase(false);
    stimPreviewMode->setExpanding(false);
    stimPreviewMode->setUsesScrollButtons(false);
    for (const QString& mode : previewModes)
        stimPreviewMode->addTab(mode);
    stimPreviewMode->setCurrentIndex(0);
    stimPreviewMode->setVisible(previewModes.size() > 1);
    layout->addWidget(stimPreviewMode, 0, Qt::AlignHCenter);
    // Connected only after the tabs are in, because adding the first tab to an empty bar emits
    // currentChanged. That would ask for a preview while glslButton is not made yet and the
    // subclass not constructed.
    connect(stimPreviewMode, &QTabBar::currentChanged, &lambdaScope,
            [this] { updateStimulusPreview(stimPreviewMode); });

    layout->addLayout(buildZoomRow());
    layout->addWidget(runTimeNote(column));

    glslButton = new QPushButton(QStringLiteral("GLSL Preview"), column);
    glslButton->setCheckable(true);
    glslButton->setVisible(false);
    // Listens to clicked, which setChecked does not emit, so selectPreviewMode can uncheck the
    // button itself without being called a second time.
    connect(glslButton, &QPushButton::clicked, &lambdaScope, [this] { selectPreviewMode(glslButton); });
    layout->addWidget(glslButton, 0, Qt::AlignHCenter);

    layout->addStretch(1);
}

// Returns the same view on every call. The column is its parent and deletes it, so glslView may be
// set to null or to another view without losing it.
GLSLView* ShaderStimulus::makeOwnGLSLView()
{
    if (glslPreview)
        return glslPreview;
    // Made on first use only: with one screen the editor never shows a view of its own, and an
    // OpenGL view costs a context even while hidden.
    glslPreview = new GLSLView(column);
    glslPreview->setFixedSize(kPreviewSize, kPreviewSize);
    glslPreview->setVisible(false);
    glslPreview->setMenuWithTarget(this, true);
    glslPreview->setDelegate(this);
    auto* layout = static_cast<QVBoxLayout*>(column->layout());
    // The stretch is the column's last item; inserting at count() - 1 puts the view just above it,
    // under the GLSL button. A later item added below the stretch would break this.
    layout->insertWidget(layout->count() - 1, glslPreview, 0, Qt::AlignHCenter);
    return glslPreview;
}

QString ShaderStimulus::selectedPreviewMode() const
{
    return stimPreviewMode->tabText(stimPreviewMode->currentIndex());
}

// The slider's position as a power of ten. The cast keeps the fraction: halfway to kScaleSteps
// gives 0.5, a zoom of about 3.16, while 0 gives a zoom of 1.
double ShaderStimulus::previewScaleValue() const
{
    return double(stimPreviewScale->value()) / kScaleSteps;
}

// Redraws whatever the editor is showing. The sender matters only when it is the tab bar: then the
// zoom slider is switched off for the spectrum modes and on for the others. Null asks for a plain
// redraw.
void ShaderStimulus::updateStimulusPreview(QObject* sender)
{
    if (glslButton->isChecked())
        updateGLSLPreview(float(kPreviewSize), float(std::pow(10.0, previewScaleValue())), false);
    else if (sender == stimPreviewMode)
        stimPreviewScale->setEnabled(!isSpectrumMode(selectedPreviewMode()));
    // Runs in GLSL mode too: for editors that draw through drawChromaticPreview, it is this still
    // picture's computation that yields the colours which setShaderColours puts into the running
    // shader.
    createStimulusPreview(kPreviewSize, QString());
}

void ShaderStimulus::textStorageDidProcessEditing()
{
    appLog(QStringLiteral("Dummy function textStorageDidProcessEditing called"));
}

// Enters or leaves the GLSL preview according to the button's state, which a click has already
// changed. A null sender forces the way back to the still preview by unchecking the button first.
void ShaderStimulus::selectPreviewMode(QObject* sender)
{
    if (!sender)
        glslButton->setChecked(false);
    if (glslButton->isChecked()) {
        stimPreviewMode->setVisible(false);
        stimPreview->setEnabled(false);
        setPreviewMenu(false);
        enableContinuousPreview(true);
        stimPreviewScale->setTracking(true);
        switchToFullScreenGLSLPreview(nullptr);
    } else {
        // Full screen is ended before the view is hidden and forgotten below; afterwards glslView
        // no longer leads to it.
        if (glslView && glslView->isFullScreen())
            glslView->fullScreenOff();
        showCursor();
        stimPreview->setEnabled(true);
        stimPreviewMode->setVisible(stimPreviewMode->count() > 1);
        stimPreviewScale->setTracking(false);
        setPreviewMenu(true);
        enableContinuousPreview(false);
        if (glslView) {
            glslView->startGLSLTimer(false);
            glslView->setVisible(false);
        }
        // A null glslView marks the still mode: setShaderColours and
        // updateGLSLPreviewWithExpression then return without touching OpenGL. It has to be
        // cleared before the redraw at the end.
        glslView = nullptr;
        textStorageDidProcessEditing();
    }
    updateStimulusPreview(nullptr);
}

// Clears the wish for full screen first, then passes null so that the shared switch below does not
// set it again.
void ShaderStimulus::switchToWindowGLSLPreview(QAction* sender)
{
    (void)sender;
    glslFullScreen = false;
    switchToFullScreenGLSLPreview(nullptr);
}

// Chooses the view that shows the shader. A menu action as sender asks for full screen; null keeps
// the choice made before, which is how selectPreviewMode returns to the last one used.
void ShaderStimulus::switchToFullScreenGLSLPreview(QAction* sender)
{
    if (sender)
        glslFullScreen = true;
    // Screens are counted at each switch, so one plugged in meanwhile is taken into account. With
    // a single screen the wish is dropped and the designer's windowed view is used, even if full
    // screen was asked for.
    if (glslFullScreen && screenCount() > 1) {
        if (glslView) {
            glslView->startGLSLTimer(false);
            glslView->setVisible(false);
        }
        designer.showGLSLPreviewWindow(false, nullptr);
        glslView = makeOwnGLSLView();
        glslView->setVisible(true);
    } else {
        if (glslView && glslView->isFullScreen()) {
            // The timer is stopped and the shader released while glslView still points to the
            // full-screen view, as the pointer is about to move to the windowed one.
            glslView->startGLSLTimer(false);
            glslView->setVisible(false);
            glslView->initGLSLWithShader(nullptr);
            glslView->fullScreenOff();
        }
        glslFullScreen = false;
        glslView = designer.glslWindowedView();
        if (glslView)
            glslView->setVisible(true);
        designer.showGLSLPreviewWindow(true, nullptr);
    }
    updateStimulusPreview(nullptr);
}

// Finds a menu entry by its exact text, so the texts used by the two switches below must match the
// menu's. Null when there is no view, no menu or no such entry.
QAction* ShaderStimulus::contextMenuAction(const QString& text) const
{
    if (!glslView || !glslView->contextMenu())
        return nullptr;
    for (QAction* action : glslView->contextMenu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

void ShaderStimulus::switchTo3DPreview(QAction* sender)
{
    if (!glslView || !sender)
        return;
    if (QAction* twoD = contextMenuAction(QStringLiteral("Switch to 2D")))
        twoD->setVisible(true);
    // The text of the chosen entry goes along as the second argument, so renaming a menu entry
    // changes what the view is told.
    glslView->setRenderingMode(1, sender->text());
    glslView->update();
}

// Works from the menu and from code: the sender is the "Switch to 2D" entry itself and hides,
// while with null that entry is looked up by its text.
void ShaderStimulus::switchTo2DPreview(QAction* sender)
{
    if (!glslView)
        return;
    if (sender)
        sender->setVisible(false);
    else if (QAction* twoD = contextMenuAction(QStringLiteral("Switch to 2D")))
        twoD->setVisible(false);
    if (QAction* threeD = contextMenuAction(QStringLiteral("Switch to 3D with...")))
        threeD->setVisible(true);
    glslView->setRenderingMode(0);
    glslView->update();
}

// Builds a shader from the expression, gives it to the view on show and then writes the
// parameters' values into its uniforms. Returns the text of GLSLError for the caller to log, or an
// empty string when the work is put off until the view has a context.
QString ShaderStimulus::updateGLSLPreviewWithExpression(const QString& expression, const Array& paramsList,
                                                        const QStringList& localVariables, long lightingMode,
                                                        long chromaticMode)
{
    if (!glslView)
        return GLSLError();
    if (!glslView->isValid()) {
        // A view just shown has no context until it is first drawn: the program is built then.
        connect(glslView, &QOpenGLWidget::frameSwapped, &lambdaScope, [this] {
            // The user may have left the GLSL preview before the first frame came, so the button
            // is asked again.
            if (glslButton->isChecked())
                updateStimulusPreview(nullptr);
        }, Qt::SingleShotConnection);
        return QString();
    }
    glslView->makeCurrent();
    std::unique_ptr<Shader> shader = createGLSLShader(expression, paramsList, localVariables, glslFunctions,
                                                      glslView->renderingMode(), lightingMode, chromaticMode);
    if (shader) {
        const std::array<float, 4> background = previewBackground();
        glslView->setBackground(background);
        // glslFullScreen says who takes ownership of the shader: the editor's own view, whose
        // timer is started here, or the designer's window.
        if (glslFullScreen) {
            glslView->initGLSLWithShader(std::move(shader));
            glslView->startGLSLTimer(true);
        } else {
            designer.showGLSLPreviewWindow(true, std::move(shader));
        }
    }
    // The calls above may have left another context current, or none. The shader is fetched from
    // the view because the local pointer has been moved from; if no new one was built, the view's
    // present program gets the values.
    glslView->makeCurrent();
    if (const Shader* current = glslView->getShader(); current && current->programObject() != 0) {
        glUseProgram(current->programObject());
        current->setUniform("_cnt", 100.0f);
        // Runs backwards, so of two entries with the same varName the earlier one is written last
        // and holds: with 2 at index 0 and 5 at index 3, the uniform ends as 2.
        for (qsizetype k = paramsList.count() - 1; k >= 0; --k) {
            const Dictionary entry = paramsList.at(k).toDictionary();
            const QString name = entry.stringValue(QStringLiteral("varName"));
            if (name == QLatin1String("size"))
                continue;
            current->setUniform(name.toLatin1().constData(), float(entry.doubleValue(QStringLiteral("valueName"))));
        }
        glUseProgram(0);
    }
    glslView->doneCurrent();
    return GLSLError();
}

// Passing null returns the editor to its still preview, which stops the view's timer and hides it,
// before the designer's window is told to close.
void ShaderStimulus::cleanUp()
{
    selectPreviewMode(nullptr);
    if (glslView) {
        glslView->makeCurrent();
        glslView->initGLSLWithShader(nullptr);
        glslView->doneCurrent();
    }
    designer.showGLSLPreviewWindow(false, nullptr);
}

// Returns false when GLSL is disabled, and the button then stays hidden as it was built. A library
// that cannot be found is only logged: the button is shown and the result is still true.
bool ShaderStimulus::initGLSLPreviewWithFunctions(const QString& name)
{
    const bool enabled = appServices().isGLSLEnabled();
    // Full screen is the first choice, so the first click uses the editor's own view when there is
    // a second screen.
    glslFullScreen = enabled;
    glslView = nullptr;
    if (!enabled)
        return false;
    if (GLSLView* windowed = designer.glslWindowedView())
        windowed->setMenuWithTarget(this, false);
    glslButton->setVisible(true);
    if (const std::optional<QString> library = shaderLibrary(name))
        glslFunctions = *library;
    else
        appLog(QStringLiteral("Can't find %1.frag in Shaders folder!").arg(name));
    return true;
}

// For a still picture the overflow indicator follows the flags both ways. Bit 1 is overflow and
// bit 2 a carrier too fine for the screen, so 3 shows both and 0 clears both.
void ShaderStimulus::showPreviewFlags(long flags)
{
    flags = shownPreviewFlags(flags);
    visualProperties()->setOverflowIndicator((flags & 1) != 0);
    showFrameWarnings(flags);
}

// Unlike the still's version, this only ever raises the overflow indicator, so one overflowing
// frame stays marked when later frames are fine. The other warnings follow the latest frame.
void ShaderStimulus::showMovieFrameFlags(long flags)
{
    flags = shownPreviewFlags(flags);
    if (flags & 1)
        visualProperties()->setOverflowIndicator(true);
    showFrameWarnings(flags);
}

void ShaderStimulus::showFrameWarnings(long flags)
{
    stimNyquistError->setVisible((flags & 2) != 0);
    showCaution(flags);
}

// Writes the computed colours into the running shader, so that the GLSL preview agrees with the
// still one. Does nothing for kind 5, without a view or without a linked program.
void ShaderStimulus::setShaderColours(long colourKind, const float* rgb1, const float* rgb2,
                                      const std::array<float, 4>& background)
{
    if (!glslView || colourKind == 5)
        return;
    const Shader* shader = glslView->getShader();
    if (!shader || shader->programObject() == 0)
        return;
    glslView->makeCurrent();
    glUseProgram(shader->programObject());
    const auto setVector = [shader](const char* name, float r, float g, float b) {
        const long location = shader->getUniformLocation(name);
        // A uniform that the program lacks, or that was optimised away because nothing reads it,
        // has location -1 and is skipped.
        if (location != -1)
            glUniform3f(GLint(location), r, g, b);
    };
    setVector("_rgbInvGamma", 1.0f, 1.0f, 1.0f);
    setVector("_rgbGainGamma", 1.0f, 1.0f, 1.0f);
    setVector("_rgb0", background[0], background[1], background[2]);
    setVector("_rgb1", rgb1[0], rgb1[1], rgb1[2]);
    // Only kinds 3 and 4 have a second colour; for the others _rgb2 keeps its value.
    if (colourKind == 3 || colourKind == 4)
        setVector("_rgb2", rgb2[0], rgb2[1], rgb2[2]);
    glUseProgram(0);
    glslView->doneCurrent();
}

void ShaderStimulus::logScalingStatus(long status)
{
    for (const StatusLine& line : kScalingStatusLines)
        if (status & line.bit)
            appLog(QString::fromLatin1(line.text));
}

void ShaderStimulus::logGLSLError(const QString& error)
{
    if (!error.isEmpty())
        appLog(QStringLiteral("GLSL Error: %1").arg(error));
}

// Computes the picture at time 0 and paints it if its kind lies between 1 and highestKind. With a
// highestKind of 4, a picture of kind 5 leaves the view as it was.
void ShaderStimulus::drawChromaticPreview(int size, float magnification, const QString& fileName,
                                          ChromaticFrames generate, long highestKind)
{
    const std::array<float, 4> background = previewBackground();
    const Dictionary properties = previewProperties();
    long flags = 0;
    long kind = 0;
    float rgb1[4] = {};
    float rgb2[4] = {};
    const ElementBuffer image = generate(size, magnification, properties, &flags, rgb1, rgb2, &kind, 0.0f);
    // Must come before showsCaution is asked, so that the answer concerns this picture's flags and
    // not the previous one's.
    showPreviewFlags(flags);
    if (!image && !showsCaution()) {
        // A view left as it was would read as a black stimulus: it says that there is none.
        previewImageView()->setText(QStringLiteral("No preview can be made from these values"));
        previewImageView()->setToolTip(QStringLiteral("The stimulus could not be computed from the values of its "
                                                      "sheet; the designer's log may say which."));
    } else if (image && kind >= 1 && kind <= highestKind) {
        previewImageView()->setToolTip(QString());
        createChromaticPreview(image.data(), int(kind), rgb1, kind == 3 || kind == 4 ? rgb2 : nullptr,
                               background.data(), size, size, previewImageView(), fileName, false);
    }
    setShaderColours(kind, rgb1, rgb2, background);
}

// Background, magnification and properties are read once, before the first frame, so that a change
// of the controls cannot make the frames of one movie differ.
bool ShaderStimulus::writeChromaticPreviewMovie(int size, float frameRate, const QString& codec,
                                                std::optional<long> quality, const QString& fileName,
                                                ChromaticFrames generate)
{
    const std::array<float, 4> background = previewBackground();
    const float magnification = previewMagnification(size, fileName);
    const Dictionary properties = previewProperties();
    // Captures by reference, so it may be called only while writePreviewMovie runs. The flags are
    // shown before the image is tested, so a frame that could not be made still gives its
    // warnings.
    const auto frameAt = [&](float time, QImage& picture) {
        long flags = 0;
        long kind = 0;
        float rgb1[4] = {};
        float rgb2[4] = {};
        const ElementBuffer image = generate(size, magnification, properties, &flags, rgb1, rgb2, &kind, time);
        showMovieFrameFlags(flags);
        if (!image)
            return MovieFrame::NotMade;
        picture = createChromaticPreview(image.data(), int(kind), rgb1, kind == 3 || kind == 4 ? rgb2 : nullptr,
                                         background.data(), size, size, previewImageView(), QString(), true);
        return MovieFrame::Made;
    };
    return writePreviewMovie(size, frameRate, codec, quality, fileName,
                             properties.doubleValue(QStringLiteral("Duration")), frameAt);
}

}  // namespace tp
