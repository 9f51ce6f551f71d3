// The expression stimulus's set-up from its program and parameter list, the lists its program is
// evaluated over, the reduced program of the later frames, and its description.

#include "stimuli/contrast/customStimulus.h"

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "stimuli/expression/CustomElement.h"
#include "stimuli/expression/ExpressionChecks.h"
#include "stimuli/expression/ImageParameter_p.h"
#include "stimuli/expression/ProgramReduction.h"
#include "stimuli/expression/ProgramText_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

constexpr long kResourceFileMissing = 0x302;

const QString kSize = QStringLiteral("size");

// By unit code: the unit's name in the lists the program is evaluated over, and in the description.
struct UnitNames {
    const char* listed;
    const char* described;
};
// The place in the table is the unit code, so the rows must stay in the order of those codes, and
// the first row also serves as the fallback in unitNames.
constexpr UnitNames kUnitNames[] = {
    {"Undefined", "unitless"},          {"Spatial (deg)", "spatial deg"}, {"1/Spatial (cpd)", "spatial 1/deg"},
    {"Angle (deg)", "angle (deg)"},     {"Fourier", "Fourier (cpd)"},     {"Spatial (arcmin)", "spatial arcmin"},
    {"Integer", "Integer"},             {"Image File", "unitless"},
};

const UnitNames& unitNames(std::int32_t unit)
{
    // A code outside the table, negative or too large, gets the first row, so the index stays
    // within bounds.
    return unit >= 0 && unit < std::int32_t(std::size(kUnitNames)) ? kUnitNames[unit] : kUnitNames[0];
}

// The units an expression parameter can have: the shader units of the other kinds are none here.
std::int32_t expressionUnitCode(const QString& unitName)
{
    // The comparison relies on ImageFileUnit being the highest code an expression may use. A code
    // above it becomes unitless, and a negative one passes through and is caught by unitNames.
    const std::int32_t code = parameterUnitCode(unitName);
    return code <= ImageFileUnit ? code : std::int32_t(UnitlessUnit);
}

// Random functions make a new value on every frame.
constexpr const char* kRandomFunctions[] = {"irand", "rnd", "randg"};

}  // namespace

std::unique_ptr<customStimulus> customStimulus::createEvent(EventCreation& creation)
{
    return createInitialised<customStimulus>(creation);
}

customStimulus::customStimulus(EventCreation& creation) : contrastStimulus(creation)
{
    const Dictionary& properties = creation.properties;
    // The common properties failed (a colour that cannot be shown): the error is logged and kept.
    if (!initialised() || getFatalError() != 0)
        return;
    const Array entries = properties.arrayValue(QStringLiteral("ParamsList"));
    // Every entry goes in by name, the size included, because storeValue looks a parameter up by
    // name in this dictionary and not in the entry itself.
    Dictionary values;
    for (const Value& entry : entries) {
        const Dictionary parameter = entry.toDictionary();
        values.setValue(parameter.stringValue(kParameterNameKey), parameter.value(kParameterValueKey));
    }
    Expression = properties.stringValue(QStringLiteral("Expression"));
    // Without entries sizeExpression stays unset, and setUpSize then ends the set-up with
    // ParameterEvaluationError.
    if (!entries.isEmpty())
        sizeExpression = parameterValueText(entries.first().toDictionary().value(kParameterValueKey));
    // readParameters and the check on Expression can both change precomputedFLOAT, so they come
    // before LogPrecomputedStatus and Precompute, which depend on its final value.
    readParameters(entries, values);
    if (containsNonPrecomputableFunctions(Expression))
        precomputedFLOAT = false;
    if (getFatalError() != 0)
        return;

    LogPrecomputedStatus();
    // The converted values must exist before setUpSize, which hands them to a size expression that
    // reads other parameters.
    for (StimulusParameter& parameter : paramsList)
        parameter.pixelValue = convertParameterValue(parameter.unit, parameter.value);
    const std::optional<float> size = setUpSize();
    if (!size)
        return;
    {
        Array list;
        QStringList locals;
        const float estimated = updatedParametersList(list);
        optimizeExpressionThroughLocalvariables(locals);
        CompileShaderWithParamsList(list, locals, estimated);
    }

    // The count stays 0 for a stimulus with nothing time-varying. Otherwise
    // initTimeVaryingParameters has to run before initCustomTimeVarying, which takes tvt.nbframes
    // samples of each parameter.
    tvt.nbframes = 0;
    unsigned changed = 0;
    if (!timevaryingparameters.isEmpty()) {
        if (const long error = initTimeVaryingParameters()) {
            setFatalError(error);
            return;
        }
        initCustomTimeVarying(changed);
    }
    // changed counts the expression's own varying parameters only. When just a common property
    // such as a colour varies it is 0, and PreAlloc treats the image as static. Sizes per frame
    // are reserved as soon as one parameter varies and the size reads parameters, whether or not
    // it reads that one.
    PreAlloc(changed > 0, tvt.nbframes, changed > 0 && sizeFromParameters);

    // A size of exactly 0 stands for the longer side of the display: on 1920 x 1080 it becomes
    // 1920, and NewStimulusSize makes the image side 2048. Without a run it stays 0 and the side
    // is 1.
    float pixels = *size;
    if (pixels == 0.0f)
        if (const RunContext* run = runContext())
            pixels = float(std::max(run->getDisplayWidth(), run->getDisplayHeight()));
    // The sides must be set before Precompute, which may already generate the image.
    wpix = hpix = NewStimulusSize(pixels, 0);
    Precompute();
    if (const long error = getFatalError())
        appLog(QString::asprintf("Fatal Error Occurred (code: %lx)", error));
}

customStimulus::~customStimulus()
{
    CleanUp();
}

// Entry i fills paramsList[i - 1], since the size has no record of its own. The lower limit of 0
// keeps an empty list from giving a negative count.
void customStimulus::readParameters(const Array& entries, const Dictionary& values)
{
    // The first entry is the size.
    paramsList.assign(std::size_t(std::max<qsizetype>(entries.count() - 1, 0)), StimulusParameter{});
    for (qsizetype i = 1; i < entries.count(); ++i) {
        const Dictionary entry = entries.at(i).toDictionary();
        StimulusParameter& parameter = paramsList[std::size_t(i - 1)];
        parameter.name = entry.stringValue(kParameterNameKey);
        parameter.unit = expressionUnitCode(entry.stringValue(kParameterUnitKey));
        // -1 means that the parameter does not vary within the presentation; initCustomTimeVarying
        // replaces it with the index of the parameter's samples.
        parameter.timeVaryingIndex = -1;
        if (parameter.unit != ImageFileUnit) {
            // precomputedFLOAT is passed along as the fixed-value flag, so one parameter that is
            // not fixed can stop the image from being computed once for the run.
            storeValue(this, parameter.name, values, &parameter.tag, &parameter.value, &precomputedFLOAT);
            continue;
        }
        // An image file is found once, at set-up.
        const Value text = entry.value(kParameterValueKey);
        const QString path = resolvedImageParameterPath(text.toString());
        // The record of a missing file keeps no tag, and updatedParametersList then lists an empty
        // value for it. The loop goes on, so each missing file is logged.
        if (path.isEmpty()) {
            LogError(kResourceFileMissing, text);
            continue;
        }
        // The resolved path is stored in the same form as other tags, so that
        // updatedParametersList and NSLog can both read it under Value.
        parameter.tag = Dictionary{{"FormatType", "String"}, {"Value", path}};
    }
}

// Tries the size alone first and then with the other parameters; the order decides the unit,
// degrees for the first and pixels for the second. Answers the size in pixels, or nothing after
// keeping the error, and the constructor then stops before any image is made.
std::optional<float> customStimulus::setUpSize()
{
    if (sizeExpression) {
        const Dictionary sizeEntry{{kParameterNameKey, kSize}, {kParameterValueKey, *sizeExpression}};
        float size = 0.0f;
        // A size that needs nothing else is a visual angle, kept from now on in pixels.
        if (checkExpression(kSize, Array{sizeEntry}, &size, UndefinedContrastLuminance)) {
            const float pixels = DegToPix(size, thePsychDisplay.load().get());
            // The text is replaced by the pixel value so that later evaluations need no
            // conversion. If 5 degrees come to 200 pixels, the expression becomes "200.000000" and
            // updatedParametersList gets 200 from it.
            sizeExpression = QString::asprintf("%f", double(pixels));
            return pixels;
        }
        // One that reads the other parameters is in pixels, as they are.
        Array withParameters{sizeEntry};
        // Parameters with a unit go in converted, unitless ones as stored. Image files have no
        // number to offer, so a size cannot be computed from them.
        for (const StimulusParameter& parameter : paramsList)
            if (parameter.unit != ImageFileUnit)
                withParameters.append(Dictionary{
                    {kParameterNameKey, parameter.name},
                    {kParameterValueKey,
                     double(parameter.unit != UnitlessUnit ? parameter.pixelValue : parameter.value)}});
        if (checkExpression(kSize, withParameters, &size, UndefinedContrastLuminance)) {
            sizeFromParameters = true;
            return size;
        }
    }
    // Reached when there is no size entry and when both evaluations failed.
    setFatalError(ParameterEvaluationError);
    logRunError(QStringLiteral("Invalid expression for 'Size' parameter in Custom Stimulus '%1': make sure to use "
                               "other custom parameters only.")
                    .arg(getEventName()));
    return std::nullopt;
}

bool customStimulus::initCustomTimeVarying(unsigned& changedCount)
{
    const unsigned n = tvt.nbframes;
    const std::size_t slots = std::size_t(timevaryingparameters.count());
    // There is one slot per time-varying name, which may be more than the expression's parameters
    // use; the slots left over stay empty. The uniform list is one longer and ends with -1.
    tvs.timevaryingparams.assign(slots, {});
    tvs.timevaryingparamuniforms.assign(slots + 1, 0);
    tvs.timevaryingparamuniforms.back() = -1;
    std::size_t next = 0;
    for (StimulusParameter& parameter : paramsList) {
        // The test on next keeps the slot index in range when two parameters have the same name:
        // both match one key, but there may be only one slot.
        if (next == slots || !timevaryingparameters.contains(parameter.name))
            continue;
        parameter.timeVaryingIndex = int(next);
        std::vector<float>& samples = tvs.timevaryingparams[next++];
        // The samples are converted in place, so a frame's value has the same unit as pixelValue
        // and needs no further conversion.
        sampleKey(samples, parameter.name, n, nullptr);
        for (float& v : samples)
            v = convertParameterValue(parameter.unit, v);
        removeIfFinal(parameter.name);
        ++changedCount;
    }
    return changedCount > 0;
}

// Lists the parameters in the order of paramsList, with the size put in front when there is one,
// and evaluates the size over that list. The answer is -1 both without a size and when its
// expression fails.
float customStimulus::updatedParametersList(Array& list) const
{
    for (const StimulusParameter& parameter : paramsList) {
        const Value value = parameter.unit == ImageFileUnit
                                ? (parameter.tag ? parameter.tag->value(QStringLiteral("Value")) : Value())
                                : Value(double(parameter.trialValue));
        list.append(Dictionary{{kParameterNameKey, parameter.name},
                               {kParameterValueKey, value},
                               {kParameterUnitKey, QString::fromLatin1(unitNames(parameter.unit).listed)}});
    }
    if (!sizeExpression)
        return -1.0f;
    list.insert(0, Dictionary{{kParameterValueKey, *sizeExpression}, {kParameterNameKey, kSize}});
    float size = -1.0f;
    return checkExpression(kSize, list, &size, UndefinedContrastLuminance) ? size : -1.0f;
}

void customStimulus::writeTrialValues(Array& list) const
{
    // Expects a list laid out by updatedParametersList: with a size, paramsList[2] is at place 3,
    // without one at place 2. Image files are passed over because their paths are settled at
    // set-up.
    const qsizetype first = sizeExpression ? 1 : 0;
    for (std::size_t i = 0; i < paramsList.size(); ++i)
        if (paramsList[i].unit != ImageFileUnit)
            list.at(first + qsizetype(i)).toDictionary().setValue(kParameterValueKey, double(paramsList[i].trialValue));
}

QString customStimulus::optimizeExpressionThroughLocalvariables(QStringList& locals) const
{
    // Names come from two sources, the keys still held as time-varying and the records that were
    // given samples; a parameter found in either must be treated as changing. The random functions
    // are added so that statements using them are run again for later frames.
    QStringList changing = timevaryingparameters.keys();
    for (const StimulusParameter& parameter : paramsList)
        if (parameter.timeVaryingIndex != -1)
            changing << parameter.name;
    for (const char* function : kRandomFunctions)
        changing << QString::fromLatin1(function);
    // The reduction is run even when the whole program is answered, so locals is filled in both
    // cases.
    const QString reduced = reduceProgram(Expression, changing, locals);
    // A size that changes from frame to frame gives each frame new planes: they run it all.
    return !tvt.w.empty() && !tvt.h.empty() ? Expression : reduced;
}

unsigned customStimulus::NewStimulusSize(float size, unsigned minimum)
{
    // Dropping the fraction first keeps 256.4 at 256 instead of 512, while 200.7 still gives 256.
    // Sizes below 2, negative ones included, give 1. The minimum is applied last and is not
    // rounded: size 100 with minimum 200 gives 200, not a power of two.
    const double truncated = std::trunc(double(size));
    return std::max(truncated < 2.0 ? 1u : powerOfTwoSide(truncated), minimum);
}

void customStimulus::CompileShaderWithParamsList(const Array&, const QStringList&, float)
{
    // A run builds no program: the stimulus is computed in software whatever was asked for.
    if (shaderEnabled)
        UpdateShaderUniforms();
}

void customStimulus::UpdateShaderUniforms()
{
}

void customStimulus::NSLog() const
{
    appLog(QStringLiteral("\tEvent:\t\tCustom Stimulus"));
    static const QRegularExpression statementEnds(QStringLiteral("[;\n]"));
    // A semicolon followed by a line break counts as two separators, so "a=1;\nb=2" is logged as
    // three rows with an empty one in the middle.
    const QStringList pieces = Expression.split(statementEnds);
    for (qsizetype i = 0; i < pieces.count(); ++i)
        appLog((i == 0 ? QStringLiteral("\tExpression:\t\t%1") : QStringLiteral("\t\t\t%1")).arg(pieces[i]));
    for (std::size_t i = 0; i < paramsList.size(); ++i) {
        const StimulusParameter& parameter = paramsList[i];
        const QString lead = i == 0 ? QStringLiteral("\tParameters:\t\t") : QStringLiteral("\t\t\t");
        // The tag's text comes first, such as the path of an image file. Otherwise the stored
        // number is shown, before conversion by its unit.
        const QString value = parameter.tag ? parameter.tag->stringValue(QStringLiteral("Value"))
                                            : QString::asprintf("%f", double(parameter.value));
        appLog(QStringLiteral("%1%2 = %3 (%4)")
                   .arg(lead, parameter.name, value, QString::fromLatin1(unitNames(parameter.unit).described)));
    }
    StimulusEvent::NSLog();
}

// Clears only what the expression adds, not images or textures. Calling it again does no harm, as
// each step works on empty members too.
void customStimulus::CleanUp()
{
    Expression.clear();
    sizeExpression.reset();
    tvs.timevaryingparams.clear();
    tvs.timevaryingparamuniforms.clear();
    paramsList.clear();
}

void customStimulus::ReleasePerPixelCaches()
{
    (void)CustomElementVect();
}

}  // namespace tp
