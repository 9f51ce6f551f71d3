/*
 * Turns parameter texts into tagged values and evaluates them again for a trial or for each frame.
 * The sign of the tag carries the design: zero or more is an index into variablesList and
 * variableFormats, while constants have negative tags and keep their number in the value itself.
 * storeValue fills these two lists, and both forms of getValue read the formats back through
 * formatAt. Parameters kept under a property key take a second path, through sampleFrames and the
 * reportedValue that accepts a format. The code also makes the textures of contrast children over
 * the right background.
 */
#include "runner/elements/MEInterval.h"

#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/FirstErrorGuard.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>

namespace tp {
namespace {

// tp::storeValue looks its text up by key, so a bare text is wrapped in a dictionary with this
// single entry.
const QString kDummyKey = QStringLiteral("Dummy");

// Both of these types keep their number in the FLOAT member, so storing and reading must use the
// same test.
bool isFloatType(int type)
{
    return type == TaggedValueTag::FloatConstant || type == TaggedValueTag::ElementConstant;
}

// A kept format that could not be made.
const std::optional<Dictionary> kNoFormat;

}  // namespace

MEInterval::MEInterval(long eventType, EventCreation& creation) : IntervalEvent(eventType, creation) {}

bool MEInterval::storeValue(TaggedValue* tagged, const QString& fromString, int ofType, float withDefault)
{
    RunContext* run = runContext();
    // With a run, the text is classified and parsed by the run; otherwise the free functions do
    // it.
    const int code = run ? run->whatVariableTag(fromString) : whatIsParameter(fromString);
    if (code == SingleNumber) {
        tagged->TAG = ofType;
        if (isFloatType(ofType))
            tagged->value.FLOAT = float(doubleValueOf(fromString));
        else if (ofType == TaggedValueTag::UnsignedConstant)
            tagged->value.UINT = std::uint32_t(intValueOf(fromString));
        return false;
    }
    const std::optional<Dictionary> format = run ? run->getVariableFormat(fromString) : getVariableFormat(fromString);
    // The format made here only shows that the text can be parsed. Returning now leaves both the
    // tagged value and the lists untouched.
    if (!format) {
        logRunError(QStringLiteral("Error in MEInterval storeValue: %1 has an unsupported tag (%2)!")
                        .arg(fromString)
                        .arg(code));
        return false;
    }

    // Evaluated once now: its variables join the interval's, and a value known for the whole run
    // becomes the default.
    const QString text = ofType == TaggedValueTag::ElementConstant ? kElementVariablesAtZero + fromString : fromString;
    std::optional<Dictionary> evaluated;
    float value = withDefault;
    bool precomputable = true;
    // The value starts at the default given by the caller and is trusted as the new default only
    // if precomputable is still true afterwards.
    const bool timeVarying =
        tp::storeValue(this, kDummyKey, Dictionary{{kDummyKey, text}}, &evaluated, &value, &precomputable);
    const float defaultValue = precomputable ? value : withDefault;

    // Equal texts share one index, whatever their types. The kept format therefore always has the
    // element variables ahead of it, although the evaluation above adds them only for an element
    // constant.
    qsizetype index = variablesList.indexOf(fromString);
    if (index < 0) {
        variablesList.append(fromString);
        const QString prefixed = kElementVariablesAtZero + fromString;
        // An entry is added even when no format could be made; skipping it would shift each later
        // index away from its text.
        variableFormats.push_back(run ? run->getVariableFormat(prefixed) : getVariableFormat(prefixed));
        index = variablesList.size() - 1;
    }
    // An unsigned default is cut to a whole number, so 2.7 is stored as 2. Zero and below become
    // 0, because converting a negative float to unsigned is undefined.
    tagged->TAG = int(index);
    if (isFloatType(ofType))
        tagged->value.FLOAT = defaultValue;
    else if (ofType == TaggedValueTag::UnsignedConstant)
        tagged->value.UINT = defaultValue > 0.0f ? std::uint32_t(defaultValue) : 0u;
    return timeVarying;
}

// The result refers to an entry of the vector, so it must not be held across a call of storeValue,
// which may add an entry and move the storage.
const std::optional<Dictionary>& MEInterval::formatAt(int tag) const
{
    return tag >= 0 && std::size_t(tag) < variableFormats.size() ? variableFormats[std::size_t(tag)] : kNoFormat;
}

float MEInterval::getValue(const TaggedValue* tagged, const stimulusTrial* withTrial)
{
    FirstErrorGuard guard(*this);
    // A text is evaluated with 0 as its fallback; the default that storeValue left in the tagged
    // value is not used here.
    if (tagged->TAG >= 0)
        return getVariableValue(this, formatAt(tagged->TAG), 0.0f, withTrial ? withTrial->getPedestalName() : QString(),
                                withTrial);
    if (tagged->TAG == TaggedValueTag::UnsignedConstant)
        return float(tagged->value.UINT);
    if (isFloatType(tagged->TAG))
        return tagged->value.FLOAT;
    logRunError(QStringLiteral("Error in MEInterval getValue: %1 is not a valid Parameter type!").arg(tagged->TAG));
    return 0.0f;
}

float MEInterval::getValue(const TaggedValue* tagged, const stimulusTrial* withTrial,
                           std::vector<float>& toTimeVaryingArray)
{
    FirstErrorGuard guard(*this);
    if (tagged->TAG < 0) {
        logRunError(QStringLiteral("Error in MEInterval getValue:toTimeVaryingArray: %1 is not a valid Parameter type!")
                        .arg(tagged->TAG));
        return 0.0f;
    }
    // The array is zeroed at full length first, so a text without a format reads as 0 in every
    // frame. With no frames the array is empty and 0 is returned.
    toTimeVaryingArray.assign(nbframes, 0.0f);
    const std::optional<Dictionary>& format = formatAt(tagged->TAG);
    if (format && nbframes > 0)
        TimeVaryingSamples(toTimeVaryingArray.data(), *format, FrameDuration, nbframes, this, withTrial);
    return toTimeVaryingArray.empty() ? 0.0f : toTimeVaryingArray.front();
}

bool MEInterval::sampleFrames(const QString& key, std::vector<float>& samples, const stimulusTrial* trial)
{
    const Value format = timevaryingparameters.value(key);
    // A key that is not registered gives no dictionary, which is how it is recognised.
    if (!format.isDictionary())
        return false;
    // The samples of an earlier trial are dropped even when there are no frames, so a true result
    // can come with an empty array.
    samples.assign(nbframes, 0.0f);
    if (nbframes > 0)
        TimeVaryingSamples(samples.data(), format.toDictionary(), FrameDuration, nbframes, this, trial);
    return true;
}

float MEInterval::reportedValue(const TaggedValue& tagged, const stimulusTrial* trial, const char* key)
{
    const float result = getValue(&tagged, trial);
    // The value is written only while a report is open, and is returned in either case.
    if (currentreport)
        currentreport->setValue(QLatin1String(key), double(result));
    return result;
}

float MEInterval::reportedValue(const std::optional<Dictionary>& format, float value, const stimulusTrial* trial,
                                const QString& key)
{
    const float result = getVariableValue(this, format, value, trial ? trial->getPedestalName() : QString(), trial);
    if (currentreport)
        currentreport->setValue(key, double(result));
    return result;
}

ElementTextureCount MEInterval::makeContrastElement(ContrastStimulus& child, stimulusTrial* trial, const char* kind,
                                                    ElementDefinition& element, std::vector<unsigned>& made)
{
    // The background is opaque black unless something better is known: first the interval's own
    // clear colour, if it clears the screen and has one, then the run's background.
    float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (controlsettings.ClearScreen && controlsettings.ClearColor) {
        const GLColor& colour = *controlsettings.ClearColor;
        // The copy writes as many components as the colour holds, so it must hold no more than the
        // four that fit here.
        std::copy(colour.begin(), colour.end(), background);
    } else if (RunContext* run = runContext()) {
        run->getBackColor(background);
    }
    const ElementTextureRules rules = elementTextureRules(kind, controlsettings.SrcMode, controlsettings.TextMode);
    const ElementTextureCount count = makeElementTextures(child, trial, background, rules, element, made);
    // The error is recorded on the interval and the count is still returned, so a caller can also
    // test missingImage itself.
    if (count.missingImage) {
        setFatalError(0x201);
        logRunError(QStringLiteral("Error in stimulus generation while processing event '%1': float representation "
                                   "missing or time-vaying stimuli not supported")
                        .arg(getEventName()));
    }
    return count;
}

int MEInterval::getNbEvents(stimulusTrial*)
{
    return 1;
}

GenericEvent MEInterval::ComputeStimulus(stimulusTrial*)
{
    // Reaching this only leaves a log line and an empty record; no run error is set.
    appLog(QStringLiteral("Dummy ComputeStimulus Called in MEInterval: this is unexpected!!!"));
    return {};
}

}  // namespace tp
