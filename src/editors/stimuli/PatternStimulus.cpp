/*
 * Moves a contrast pattern's settings between its event and the pane of controls, and feeds them
 * to the still, movie and GLSL previews. What differs between patterns arrives as a Pattern, which
 * is held by reference and so must outlive the editor. A subclass builds its pane first and then
 * calls finishPane, which binds the controls and offers the previews. The GLSL path builds a
 * parameter list, scales it to the picture size and hands it to ShaderStimulus, logging scaling
 * and shader errors on the way.
 */
#include "editors/stimuli/PatternStimulus.h"

#include "editors/base/DesignerServices.h"
#include "model/colour/ColourSpaces.h"
#include "stimuli/previews/ScaledParameters.h"

#include <QDial>

namespace tp {

namespace {

const QStringList kPatternModulationTypes{"Contrast", "Light Contrast", "Dark Contrast", "Light Luminance",
                                          "Dark Luminance"};

}  // namespace

PatternStimulus::PatternStimulus(DesignerServices& designer, ScreenCount screenCount, const Pattern& pattern,
                                 QWidget* parent)
    : ShaderStimulus(designer, {QStringLiteral("Image")}, std::move(screenCount), parent), pattern(pattern)
{
    pane.keys = pattern.defaults;
}

void PatternStimulus::finishPane(ChoiceRules rules)
{
    bindPane(pane, rules);
    setPreviewMenu(true);
    initGLSLPreviewWithFunctions(QString::fromLatin1(pattern.functions));
}

// With all false the pane's controls keep their contents and only the visual properties are reset.
void PatternStimulus::setDefaultGUI(bool all)
{
    if (all) {
        pane.showDefaults();
        // The preview waits for the event, whose common part the pane does not hold yet.
        applyDefaultRules();
    }
    resetVisualProperties();
}

void PatternStimulus::setDefault(Dictionary& event)
{
    addMissingKeys(event, pattern.defaults);
    completeVisualProperties(event);
    addTextureMode(event);
}

void PatternStimulus::setProperties(Dictionary& event)
{
    pane.show(event);
    showRules(event);
    showVisualProperties(event);
}

void PatternStimulus::getProperties(Dictionary& event)
{
    // Comes before the controls are read, so that an edit still open in a field reaches the event.
    commitEditing();
    pane.write(event);
    writeVisualProperties(event);
}

QStringList PatternStimulus::modulationTypes() const
{
    return kPatternModulationTypes;
}

void PatternStimulus::enableContinuousPreview(bool continuous)
{
    for (const QString& dial : pane.partners.dials())
        pane.widget<QDial>(dial)->setTracking(continuous);
}

void PatternStimulus::createStimulusPreview(int size, const QString& fileName)
{
    float magnification = previewMagnification(size, fileName);
    // For a pattern that asks for it, exactly 1 becomes 1.01; 0.99 or 2 passes unchanged.
    if (pattern.avoidsUnitMagnification && magnification == 1.0f)
        magnification = 1.01f;
    drawChromaticPreview(size, magnification, fileName, pattern.frames, pattern.highestColourKind);
}

bool PatternStimulus::createMoviePreview(int size, float frameRate, const QString& codec,
                                         std::optional<long> quality, const QString& fileName)
{
    return writeChromaticPreviewMovie(size, frameRate, codec, quality, fileName, pattern.frames);
}

void PatternStimulus::updateGLSLPreview(float size, float scaling, bool fullScreen)
{
    (void)fullScreen;
    const Dictionary properties = previewProperties();
    Array params;
    // Fills params as well as returning the expression that reads them, so it must run before the
    // list is scaled.
    const QString expression = pattern.glslParameters(params, properties);
    long status = 0;
    const Dictionary variables{{QStringLiteral("DURATION"), properties.value(QStringLiteral("Duration"))}};
    const Array scaled = CreateScaledParamsList(int(size), scaling, &status, params, variables);
    logScalingStatus(status);
    logGLSLError(updateGLSLPreviewWithExpression(
        expression, scaled, {}, ContrastLuminanceType(properties.stringValue(QStringLiteral("ContrastLuminanceType"))),
        designer.getChromaticMode()));
}

}  // namespace tp
