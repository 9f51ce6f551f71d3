/*
 * Reads at construction what a stimulus shares with others of its class: position, lighting,
 * colours and composing operation. storeValue files each value with a tag; a colour whose values
 * and intensity carry no tag is converted to RGB at once, while a tagged one is left for each
 * trial. A conversion that fails sets a fatal error and ends construction early. The kind and
 * design of the parent node decide whether the stimulus may use the graphics processor, and the
 * destructor frees the textures if an OpenGL context is current.
 */
#include "stimuli/runtime/StimulusEvent.h"

#include <epoxy/gl.h>

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/services/AppServices.h"
#include "model/tree/ParentExperimentNode.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/ValueStrings.h"
#include "stimuli/shader/Shader.h"
#include "presentation/loop/PresentationInfo.h"

#include <QOpenGLContext>

namespace tp {
namespace {

// What a lighting mode reads: the property of its first intensity (luminance or contrast), the
// dictionary of its first colour, and for the light/dark modes the second intensity and colour.
struct LightingRow {
    long mode;
    const char* intensityKey;
    const char* colourKey;  // null: the fixed custom colour
    const char* darkIntensityKey;
    const char* darkColourKey;
};

// readLighting finds the row by its mode. A null darkIntensityKey means a single colour, so a row
// must give both dark keys or neither.
constexpr LightingRow kLightingModes[] = {
    {ContrastType, "Contrast", "ContrastColorSpace", nullptr, nullptr},
    {LuminanceType, "Luminance", "LuminanceColorSpace", nullptr, nullptr},
    {LightDarkLuminanceType, "LightLuminance", "LightLuminanceColorSpace", "DarkLuminance", "DarkLuminanceColorSpace"},
    {LightDarkContrastType, "LightContrast", "LightContrastColorSpace", "DarkContrast", "DarkContrastColorSpace"},
    {CustomType, "Contrast", nullptr, nullptr, nullptr},
};

// Without a lighting type the stimulus is luminance- or contrast-defined by which value it has,
// its colour under "ColorSpace".
constexpr LightingRow kUntypedLuminance{LuminanceType, "Luminance", "ColorSpace", nullptr, nullptr};
// Also the choice when neither "Luminance" nor a known lighting type is present.
constexpr LightingRow kUntypedContrast{ContrastType, "Contrast", "ColorSpace", nullptr, nullptr};

struct NamedOperation {
    const char* name;
    long operation;
};

constexpr NamedOperation kOperations[] = {
    {"Add", ComposingOperation::Add},
    {"Multiply", ComposingOperation::Multiply},
    {"Multiply-Add", ComposingOperation::MultiplyAdd},
    {"Multiply-Blend", ComposingOperation::MultiplyBlend},
};

// The keys a colour's three values register their time courses under.
constexpr const char* kColourValueKeys[2][3] = {{"Val1", "Val2", "Val3"}, {"Val21", "Val22", "Val23"}};

// The custom lighting mode's colour: white in RGB, scaled by the contrast.
Dictionary customColour()
{
    // Shaped like a colour dictionary in the properties, with the numbers as text, so readColour
    // handles it as it does the others.
    return Dictionary{{"Name", "RGB"}, {"Val1", "1.000000"}, {"Val2", "1.000000"}, {"Val3", "1.000000"}};
}

bool isLuminanceDefined(long mode)
{
    return mode == LuminanceType || mode == LightDarkLuminanceType;
}

// The format must take exactly one double.
QString numberLine(const char* format, double value)
{
    return QString::asprintf(format, value);
}

}  // namespace

QString StimulusEvent::colourLine(const char* format, const StimulusColour& colour)
{
    // Kept in a variable because the format reads the characters through a bare pointer, which has
    // to stay valid until asprintf returns. The format must take a string followed by three
    // doubles.
    const QByteArray name = ColorSpaceName(int(colour.ColorSpace)).toUtf8();
    return QString::asprintf(format, name.constData(), double(colour.CS_Val[0]), double(colour.CS_Val[1]),
                             double(colour.CS_Val[2]));
}

// tvs refers to the object emplaced in tvt, so emplacing there again would leave this reference
// dangling.
StimulusEvent::StimulusEvent(long type, EventCreation& creation)
    : GenericStimulus(type, creation), tvs(tvt.tvs.emplace())
{
    const Dictionary& properties = creation.properties;
    // When the base class could not initialise, nothing further is read and the members keep their
    // defaults.
    if (!initialised())
        return;
    // Both are set before readLighting, which passes the address of precomputedTEXTURE to
    // storeValue with each intensity and colour value. Assigning them later would overwrite the
    // result.
    precomputedFLOAT = canbeprecomputed;
    precomputedTEXTURE = canbeprecomputed;
    shaderEnabled = readGPUDecision(properties);

    // 0 is neither of the two systems NSLog prints (1 for x and y, 2 for r and theta), so a
    // position left at 0 shows no coordinates there.
    position.PositionCoordinates = 0;
    if (properties.stringValue(QStringLiteral("PositionCoordinates")) == QLatin1String("Mouse-Driven"))
        isMouseDriven = true;
    initPositionWithStereoSupport(*this, properties, position);

    // A fixed colour could not be converted: the fatal error is already set, and the operation and
    // its strength keep their defaults.
    if (!readLighting(properties))
        return;
    // The null last argument means that the strength, unlike the intensities and colours, has no
    // say in precomputedTEXTURE.
    if (properties.contains(QStringLiteral("OpStrength")))
        storeValue(this, QStringLiteral("OpStrength"), properties, &tagOpStrength, &OpStrength, nullptr);
    readOperation(properties);
}

StimulusEvent::~StimulusEvent()
{
    image.reset();
    // Textures are deleted in the context they were made in; without one current, the window
    // that held them is gone with them.
    if (QOpenGLContext::currentContext()) {
        // A name of 0 means that no texture was made.
        for (GLuint name : {textureName, textureNameNeg})
            if (name != 0)
                glDeleteTextures(1, &name);
        FreeTimeVaryingTextures(tvt.nbframes, &tvt);
    }
    textureName = textureNameNeg = 0;
}

bool StimulusEvent::readGPUDecision(const Dictionary& properties) const
{
    // The application, the experiment or the stimulus itself can ask for the graphics processor,
    // and one request is enough. Two conditions override all three: shaders disabled in the
    // application, and a parent that combines its stimuli into one image.
    const AppServices& app = appServices();
    if (!app.isGLSLEnabled())
        return false;
    const auto experimentNode = findParentExperimentNode(getEventNode());
    // Null outside an experiment; the experiment's own setting then counts as not asked.
    const SimpleNodeData* experimentData = experimentNode ? simpleNodeData(experimentNode) : nullptr;
    const bool asked = app.getUseGPU()
                       || (experimentData && experimentData->properties().boolValue(QStringLiteral("UseGPU")))
                       || properties.boolValue(QStringLiteral("UseGPU"));
    // Stimuli combined into one image by their parent never use the graphics processor.
    return asked && !isCombinedByParent();
}

// The kind of the parent node and its design name. Both are empty without a node, a parent or
// parent data, so the two queries below then answer false.
std::pair<QString, QString> StimulusEvent::parentDesign() const
{
    const auto node = getEventNode();
    const auto parent = node ? node->nodeParent() : nullptr;
    const SimpleNodeData* parentData = parent ? simpleNodeData(parent) : nullptr;
    if (!parentData)
        return {};
    const QString kind = parentData->kind();
    return {kind, designNameForKind(kind, parentData->properties())};
}

bool StimulusEvent::isCombinedByParent() const
{
    const auto [kind, design] = parentDesign();
    // Multi-Elements counts whatever its design, Composed Stimuli only when Static. A Dynamic
    // composition is thus free to use the graphics processor.
    return kind == QLatin1String("Multi-Elements")
           || (kind == QLatin1String("Composed Stimuli") && design == QLatin1String("Static"));
}

bool StimulusEvent::isInDynamicComposition() const
{
    const auto [kind, design] = parentDesign();
    return kind == QLatin1String("Composed Stimuli") && design == QLatin1String("Dynamic");
}

// Picks the row of keys for the lighting type, then stores the intensity and reads the colour,
// first for the light side and then for the dark one if the row has it. Answers false as soon as a
// colour fails to convert, leaving a dark colour unread.
bool StimulusEvent::readLighting(const Dictionary& properties)
{
    LightingMode = ContrastLuminanceType(properties.stringValue(QStringLiteral("ContrastLuminanceType")));
    // The fallback for a type that matches no row. Without a type, a stimulus with a "Luminance"
    // property becomes LuminanceType and takes its colour from "ColorSpace".
    const LightingRow* row =
        properties.contains(QStringLiteral("Luminance")) ? &kUntypedLuminance : &kUntypedContrast;
    for (const LightingRow& entry : kLightingModes)
        if (entry.mode == LightingMode)
            row = &entry;
    // Written back because the fallback may have changed the mode, and the tests below,
    // fixedIntensity and convertToRGB all depend on it.
    LightingMode = row->mode;

    const QString intensityKey = QString::fromLatin1(row->intensityKey);
    // The intensity must be stored before the colour is read: readColour looks at its tag, and
    // fixedIntensity at its value.
    if (isLuminanceDefined(LightingMode))
        storeValue(this, intensityKey, properties, &tagLuminance, &Luminance, &precomputedTEXTURE);
    else
        storeValue(this, intensityKey, properties, &tagContrast, &Contrast, &precomputedTEXTURE);
    const Value first = row->colourKey ? properties.value(QString::fromLatin1(row->colourKey)) : Value(customColour());
    // The custom mode has no colour key. readColour needs the key only to warn about a value that
    // is not a dictionary, which customColour() is.
    if (!readColour(first, QString::fromLatin1(row->colourKey), 1, fixedIntensity(1)))
        return false;
    if (!row->darkIntensityKey)
        return true;

    const QString darkKey = QString::fromLatin1(row->darkIntensityKey);
    if (LightingMode == LightDarkLuminanceType)
        storeValue(this, darkKey, properties, &tagLuminance2, &Luminance2, &precomputedTEXTURE);
    else
        storeValue(this, darkKey, properties, &tagContrast2, &Contrast2, &precomputedTEXTURE);
    const QString darkColourKey = QString::fromLatin1(row->darkColourKey);
    return readColour(properties.value(darkColourKey), darkColourKey, 2, fixedIntensity(2));
}

// The intensity as a fraction: 50 percent gives 0.5. It counts only when the intensity has no tag,
// as readColour otherwise leaves the conversion to the trial.
float StimulusEvent::fixedIntensity(int which) const
{
    if (which == 2)
        return (LightingMode == LightDarkLuminanceType ? Luminance2 : Contrast2) / 100.0f;
    return (isLuminanceDefined(LightingMode) ? Luminance : Contrast) / 100.0f;
}

// Reads the colour numbered which, 1 for the single or light colour and 2 for the dark one; other
// numbers would index outside kColourValueKeys. Answers false only when a fixed colour fails to
// convert.
bool StimulusEvent::readColour(const Value& dictionary, const QString& dictionaryKey, int which, float intensity)
{
    StimulusColour& colour = which == 2 ? colour2 : colour1;
    const Dictionary given = dictionary.toDictionary();
    const QString spaceName = given.stringValue(QStringLiteral("Name"));
    colour.ColorSpace = ColorSpaceCode(spaceName);
    // A colour the conversion cannot define stays black; the run is told which.
    if (!dictionary.isDictionary())
        logRunWarning(QStringLiteral("Warning in event '%1': no color defined under '%2', the color is left black")
                          .arg(getEventName(), dictionaryKey));
    else if (colour.ColorSpace == UndefinedColorSpace)
        logRunWarning(QStringLiteral("Warning in event '%1': color space '%2' is undefined, the color is left black")
                          .arg(getEventName(), spaceName));

    // The values register their time courses under the colour's own keys.
    Dictionary values;
    // Both colours name their values Val1 to Val3, so they are copied under separate keys before
    // being stored: the third value of colour 2 goes from Val3 to Val23. Otherwise the two colours
    // would register time courses under the same names.
    for (int k = 0; k < 3; ++k) {
        const Value text = given.value(QStringLiteral("Val%1").arg(k + 1));
        if (!text.isNull())
            values.setValue(QString::fromLatin1(kColourValueKeys[which - 1][k]), text);
    }
    for (int k = 0; k < 3; ++k) {
        const QString key = QString::fromLatin1(kColourValueKeys[which - 1][k]);
        if (values.contains(key))
            storeValue(this, key, values, &colour.tagCS_Val[std::size_t(k)], &colour.CS_Val[std::size_t(k)],
                       &precomputedTEXTURE);
    }

    // Each colour looks at its own intensity only. A dark colour with a per-trial contrast waits
    // for the trial, while the light colour beside it may already have been converted here.
    const bool perTrialIntensity = which == 2 ? (tagLuminance2 || tagContrast2) : (tagLuminance || tagContrast);
    if (colour.hasPerTrialValue() || perTrialIntensity)
        return true;  // converted for each trial
    // The conversion works on a copy in double, so CS_Val keeps the values in their own colour
    // space, as NSLog prints them; the RGB result goes to CCSrgb.
    double converted[3] = {colour.CS_Val[0], colour.CS_Val[1], colour.CS_Val[2]};
    const int status = convertToRGB(converted, int(colour.ColorSpace), colour.CCSrgb.data(), intensity,
                                    int(LightingMode));
    // colourError runs only after a failed conversion. It gives back the code it received, so a
    // nonzero one makes this false and stops the constructor.
    return status == ColourOK || colourError(status) == 0;
}

// Marks the stimulus as failed and logs the message under the event's name; the code is returned
// so that the caller can test it in the same expression.
long StimulusEvent::colourError(long code)
{
    setFatalError(code);
    logRunError(ConversionErrorMsg(code, getEventName()));
    return code;
}

// Operation keeps its default both when the property is missing and when its name is unknown, but
// only the unknown name is logged. Names must match in full, so "Multiply-Add" is not taken for
// "Multiply".
void StimulusEvent::readOperation(const Dictionary& properties)
{
    const Value text = properties.value(QStringLiteral("Operation"));
    if (text.isNull())
        return;
    const QString name = text.toString();
    for (const NamedOperation& entry : kOperations)
        if (name == QLatin1String(entry.name)) {
            Operation = entry.operation;
            return;
        }
    appLog(QStringLiteral("Composing Operation %1 undefined").arg(name));
}

int StimulusEvent::getNbEvents(stimulusTrial*)
{
    return 1;
}

void StimulusEvent::LogPrecomputedStatus() const
{
    // The float state is printed as a literal 0 because this branch is reached only when it is
    // false. The texture state is then shown for information: without the float form the stimulus
    // is reported as not precomputable.
    if (!precomputedFLOAT)
        appLog(QString::asprintf("\tStimulus cannot be precomputed (FLOAT: %d TEXTURE: %d)", 0,
                                 int(precomputedTEXTURE)));
    else if (precomputedTEXTURE)
        appLog(QStringLiteral("\tStimulus can be precomputed and store either as float array and texture."));
    else
        appLog(QStringLiteral("\tStimulus can be precomputed and store as float array."));
}

void StimulusEvent::NSLog() const
{
    appLog(QString::asprintf("\tSize:\t\t%d x %d pixels", int(wpix), int(hpix)));
    appLog(QString::asprintf("\tNb Frames:\t\t%d", int(tvt.nbframes)));
    // A shader takes precedence in the report, even when texture names exist too. With neither,
    // the stimulus has not been generated yet.
    if (shader)
        appLog(QStringLiteral("\tGeneration:\t\tShader"));
    else if (textureName != 0 || textureNameNeg != 0)
        appLog(QStringLiteral("\tGeneration:\t\tTexture"));
    else
        appLog(QStringLiteral("\tGeneration:\t\tnot defined yet"));
    appLog(QString::asprintf("\tPrecomputation:\t\t%f secs", precomptime));
    appLog(QString::asprintf("\tTexture Storing:\t%f secs", storetime));

    // The same two fields hold x and y or r and theta, depending on the coordinate system, so the
    // labels must follow it.
    if (position.PositionCoordinates == 1) {
        appLog(numberLine("\txpos:\t\t%0.1f deg", double(position.PositionXR_DEG)));
        appLog(numberLine("\typos:\t\t%0.1f deg", double(position.PositionYTheta_DEG)));
    } else if (position.PositionCoordinates == 2) {
        appLog(numberLine("\tr:\t\t%0.1f deg", double(position.PositionXR_DEG)));
        appLog(numberLine("\ttheta:\t\t%0.1f deg", double(position.PositionYTheta_DEG)));
    }
    appLog(numberLine("\tDisparity:\t\t%0.1f arcmin", double(position.DisparityPositionXR_ARCMIN)));

    // Has the layout colourLine requires, the name first and then three numbers, as do the light
    // and dark formats below.
    const char* spaceLine = "\tColor Space:\t\t%s with Tri-Stimulus Values [%0.2f,%0.2f,%0.2f]";
    switch (LightingMode) {
    case ContrastType:
        appLog(numberLine("\tContrast-defined:\t%0.1f %%", double(Contrast)));
        appLog(colourLine(spaceLine, colour1));
        break;
    case LuminanceType:
        appLog(numberLine("\tLuminance-defined:\t\t%0.1f %%", double(Luminance)));
        appLog(colourLine(spaceLine, colour1));
        break;
    case LightDarkContrastType:
    case LightDarkLuminanceType: {
        const bool luminance = LightingMode == LightDarkLuminanceType;
        // One format serves both the light and the dark amount, and the doubled percent sign
        // prints a single one. The light amount is in Luminance or Contrast, the dark one in
        // Luminance2 or Contrast2.
        const char* amountLine = luminance ? "\t\twith Luminance:\t%0.1f %%" : "\t\twith Contrast:\t%0.1f %%";
        appLog(luminance ? QStringLiteral("\tLuminance-defined with 2 chromatic axes")
                         : QStringLiteral("\tContrast-defined with 2 chromatic axes"));
        appLog(colourLine("\t\t'Light' Color Space: %s with Tri-Stimulus Values [%0.2f,%0.2f,%0.2f]", colour1));
        appLog(numberLine(amountLine, double(luminance ? Luminance : Contrast)));
        appLog(colourLine("\t\t'Dark' Color Space: %s with Tri-Stimulus Values [%0.2f,%0.2f,%0.2f]", colour2));
        appLog(numberLine(amountLine, double(luminance ? Luminance2 : Contrast2)));
        break;
    }
    case CustomType:
        appLog(QStringLiteral("\tCustom-defined with Color Space: %1 (Unused!)")
                   .arg(ColorSpaceName(int(colour1.ColorSpace))));
        break;
    default:
        break;
    }

    appLog(QString::asprintf("\tDuration:\t\t%f seconds", double(StimDuration)));
    if (textureName != 0)
        appLog(QString::asprintf("\tTexture:\t\t#%d", int(textureName)));
    if (textureNameNeg != 0)
        appLog(QString::asprintf("\tNegative Texture:\t\t#%d", int(textureNameNeg)));
    // Without a window there is nothing to describe the control settings against, so they are left
    // out of the log.
    if (theWindow)
        logControlSettingsInfo(controlsettings, *theWindow, StimDuration);
}

}  // namespace tp
