/*
 * Turns the data texts of a device's settings into what is sent for one presentation.
 * getEvaluatedTriggerInfo looks up the device's controller and lets it evaluate the settings,
 * while evaluateVariableFormat resolves a single text into a stored object, a formatted number or
 * the text unchanged. The variables and the log are held by reference, so both must outlive this
 * object.
 */
#include "runner/experiment/ExperimentTriggers_p.h"

#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/AppServices.h"
#include "model/services/EventContext.h"
#include "model/services/FirstErrorGuard.h"
#include "model/services/IODeviceController.h"
#include "model/services/TrialContext.h"
#include "model/values/StringExtensions.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunVariables_p.h"

#include <array>

namespace tp {
namespace {

// Reserved variables sent as the object they hold (a number or a text), as the run stored it.
constexpr std::array<const char*, 15> kStoredValueVariables = {
    "[SELECTION]", "[TRIAL]",    "[NYQ]",      "[FRATE]",     "[WFOV]",
    "[HFOV]",      "[XFIXPOS]",  "[YFIXPOS]",  "[FIXMARK]",   "[TAPERIOD]",
    "[XMOUSEPIX]", "[YMOUSEPIX]", "[XMOUSEDEG]", "[YMOUSEDEG]", "[NFCINDEX]"};

bool isStoredValueVariable(const QString& key)
{
    for (const char* name : kStoredValueVariables)
        if (key == QLatin1String(name))
            return true;
    return false;
}

QString numberText(double value)
{
    // Six digits always follow the point, so 0.25 is sent as "0.250000".
    return QString::asprintf("%f", value);
}

}  // namespace

ExperimentTriggers::ExperimentTriggers(RunVariables& variables, ExperimentLog& log) : variables(variables), log(log) {}

std::optional<Dictionary> ExperimentTriggers::getEvaluatedTriggerInfo(const std::optional<Dictionary>& settings,
                                                                      RunServices& run, TrialContext* trial,
                                                                      float duration, EventContext* event)
{
    if (!settings)
        return std::nullopt;
    const QString device = settings->stringValue(QStringLiteral("Device"));
    IODeviceController* controller = appServices().getControllerForDevice(device);
    if (!controller || controller->getDeviceStatus() != 1) {
        // The controller's own name is preferred in the warning; the name from the settings stands
        // in when there is no controller or its name is empty.
        const QString name = controller && !controller->nameDevice().isEmpty() ? controller->nameDevice() : device;
        log.LogWarning(
            QStringLiteral("Data not sent to device '%1' because this device is not available or ready!").arg(name));
        return std::nullopt;
    }
    std::optional<Dictionary> info = controller->evaluateData(*settings, run, trial, duration, event);
    if (info)
        info->setValue(QStringLiteral("Device"), device);
    return info;
}

Value ExperimentTriggers::evaluateVariableFormat(const QString& text, TrialContext* trial, float duration,
                                                 EventContext* event)
{
    const QString trimmed = trimmingCharactersInSet(text, u" \t");
    if (whatIsParameter(trimmed) == SingleVariable) {
        // Tested before the numeric path, because these values go out with their stored type and a
        // text such as a fix mark would not survive the conversion to float.
        if (isStoredValueVariable(trimmed))
            return variables.getTag(trimmed);
        if (trimmed == QLatin1String("[DURATION]"))
            return numberText(duration);
        float value = variables.getCopyVariable(text);
        // On the level variable the trial's pedestal replaces the current value, or is added to it
        // when getIsTarget() is 2. With a value of 0.2 and a pedestal of 0.5, that interval sends
        // "0.700000" and the others "0.500000".
        if (trial && trial->getPedestalName() == trimmed)
            value = trial->getIsTarget() == 2 ? value + trial->getPedestal() : trial->getPedestal();
        return numberText(value);
    }
    // Remembered before the lookup, so that the node is marked only when this very text raised the
    // error, not when the run had already failed.
    const bool hadError = log.IsError();
    const std::optional<Dictionary> format = variables.getVariableFormat(text);
    if (event && !hadError && log.IsError())
        markNodeInvalid(*event);
    if (!format || format::typeOf(*format) != format::kExpression)
        return text;
    const QString levelName = trial ? trial->getPedestalName() : QString();
    return numberText(getVariableValue(event, format, 0.0f, levelName, trial));
}

}  // namespace tp
