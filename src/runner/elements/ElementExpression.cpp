/*
 * Computes a parameter's value for one stimulus element from its position, k and i. The
 * constructor compiles an expression once into a program, and value() then runs it for each
 * element with fresh inputs. Formats that are not expressions, and runs the program cannot finish,
 * go through valueAsText, which parses the whole text again on each call.
 */
#include "runner/elements/ElementExpression.h"

#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/values/StringExtensions.h"
#include "runner/elements/MEInterval.h"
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
    ElementVariables variables;
    variables.x = xDeg;
    variables.y = yDeg;
    variables.r = std::sqrt(xDeg * xDeg + yDeg * yDeg);
    // Degrees from -180 to 180, counterclockwise from the positive x axis: (3, 4) gives r 5 and
    // theta about 53.13.
    variables.theta = float(std::atan2(double(yDeg), double(xDeg)) * kDegreesPerRadian);
    return variables;
}

ElementExpression::ElementExpression(MEInterval& owner, const TaggedValue& tagged, const stimulusTrial* forTrial)
    : interval(&owner), trial(forTrial), levelName(forTrial ? forTrial->getPedestalName() : QString())
{
    // Leaving here keeps format empty, which makes value() answer whenRefused for every element.
    if (tagged.TAG < 0 || tagged.TAG >= owner.getVariablesList().size() || !owner.formatAt(tagged.TAG))
        return;
    text = owner.getVariablesList().at(tagged.TAG);
    format = owner.formatAt(tagged.TAG);
    if (format->stringValue(format::kFormatType) != format::kExpression)
        return;
    // The kept format is the text with every element variable at 0 ahead of it: the program takes
    // the element's values in their place.
    QString body = format->stringValue(format::kValue);
    // Left in place, these assignments would overwrite the element's inputs with 0.
    if (body.startsWith(kElementVariablesAtZero))
        body.remove(0, kElementVariablesAtZero.size());
    // The assignments go ahead of the body that reads them, and their text stays fixed for the
    // life of this object.
    std::string source = runVariableAssignments(interval, *format, levelName, trial);
    source += stringWithoutAccents(body).toStdString();
    program.emplace(source, kElementNames);
}

// The empty Dictionary only marks the format as present, so value() does not refuse; with no
// interval, the fallback evaluates without a run.
ElementExpression::ElementExpression(const QString& rewrittenText) : text(rewrittenText), format(Dictionary())
{
    program.emplace(stringWithoutAccents(text).toStdString(), kElementNames);
}

float ElementExpression::value(const ElementVariables& element, float whenRefused)
{
    if (!format)
        return whenRefused;
    if (!program)
        return valueAsText(element, whenRefused);
    const float inputs[] = {element.x, element.y, element.r, element.theta, element.k, float(element.i)};
    float result = 0.0f;
    const int code = program->run(inputs, &result);
    if (code == 0)
        return result;
    if (code == -1)
        return 0.0f;  // the text ends with an assignment: no value
    return valueAsText(element, whenRefused);
}

float ElementExpression::valueAsText(const ElementVariables& element, float whenRefused)
{
    // The element's values become leading assignments, such as x=1.500000; for 1.5. %f keeps six
    // decimals, so this path can differ slightly from the program, which takes the floats
    // themselves.
    const QString filled = QString::asprintf("x=%f;y=%f;r=%f;theta=%f;k=%f;i=%d;", double(element.x), double(element.y),
                                             double(element.r), double(element.theta), double(element.k), element.i)
                           + text;
    if (!interval)
        return defaultFloatValue(filled, 0.0f, nullptr);
    RunContext* run = interval->runContext();
    const std::optional<Dictionary> perElement = run ? run->getVariableFormat(filled) : getVariableFormat(filled);
    if (!perElement)
        return whenRefused;
    return getVariableValue(interval, perElement, 0.0f, levelName, trial);
}

}  // namespace tp
