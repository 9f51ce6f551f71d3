#include "runner/elements/ElementExpression.h"

#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/values/StringExtensions.h"
#include "runner/experiment/Experiment.h"
#include "runner/intervals/MEInterval.h"
#include "runner/trial/stimulusTrial.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace tp {
namespace {

// The names the element's values take in the program, in the order of ElementVariables.
const std::array<std::string, 6> kElementNames = {"x", "y", "r", "theta", "k", "i"};

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

}  // namespace

ElementVariables elementAt(float xDeg, float yDeg)
{
    ElementVariables v;
    v.x = xDeg;
    v.y = yDeg;
    v.r = std::sqrt(xDeg * xDeg + yDeg * yDeg);
    v.theta = float(std::atan2(double(yDeg), double(xDeg)) * kDegreesPerRadian);
    return v;
}

ElementExpression::ElementExpression(MEInterval& owner, const TaggedValue& v, const stimulusTrial* forTrial)
    : interval(&owner), trial(forTrial), levelName(forTrial ? forTrial->getPedestalName() : QString())
{
    if (v.TAG < 0 || v.TAG >= owner.getVariablesList().size() || !owner.formatAt(v.TAG))
        return;
    text = owner.getVariablesList().at(v.TAG);
    format = owner.formatAt(v.TAG);
    if (format->stringValue(format::kFormatType) != format::kExpression)
        return;
    // The kept format is the text with every element variable at 0 ahead of it: the program takes
    // the element's values in their place.
    QString body = format->stringValue(format::kValue);
    if (body.startsWith(kElementVariablesAtZero))
        body.remove(0, kElementVariablesAtZero.size());
    std::string source = runVariableAssignments(interval, *format, levelName, trial);
    source += stringWithoutAccents(body).toStdString();
    program.emplace(source, kElementNames);
}

float ElementExpression::value(const ElementVariables& e, float whenRefused)
{
    if (!format)
        return whenRefused;
    if (!program)
        return valueAsText(e, whenRefused);
    const float inputs[] = {e.x, e.y, e.r, e.theta, e.k, float(e.i)};
    float result = 0.0f;
    const int code = program->run(inputs, &result);
    if (code == 0)
        return result;
    if (code == -1)
        return 0.0f;  // the text ends with an assignment: no value
    return valueAsText(e, whenRefused);
}

float ElementExpression::valueAsText(const ElementVariables& e, float whenRefused)
{
    const QString filled = QString::asprintf("x=%f;y=%f;r=%f;theta=%f;k=%f;i=%d;", double(e.x), double(e.y),
                                             double(e.r), double(e.theta), double(e.k), e.i)
                           + text;
    Experiment* run = interval->getExperiment();
    const std::optional<Dictionary> perElement = run ? run->getVariableFormat(filled) : getVariableFormat(filled);
    if (!perElement)
        return whenRefused;
    return getVariableValue(interval, perElement, 0.0f, levelName, trial);
}

}  // namespace tp
