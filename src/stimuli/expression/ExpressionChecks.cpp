/*
 * Joins an expression program, its parameters and the pixel coordinates into one text and tries it
 * on an evaluator, so that errors show before an image is computed. The scalar checks put the
 * coordinates first, then the parameters, then the statements, which so find these names assigned.
 * One check looks at the syntax alone, one evaluates at a random point, and one runs the per-pixel
 * evaluator on zero pixels.
 */
#include "stimuli/expression/ExpressionChecks.h"

#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "model/files/Log.h"
#include "stimuli/expression/ExpressionPlanes_p.h"
#include "stimuli/expression/ProgramText_p.h"

#include <algorithm>
#include <array>

namespace tp {

namespace {

constexpr std::array<const char*, 3> kColourProgramOutputs = {"zr", "zg", "zb"};
// Suffixes of the planes an image file can give, in the order the check assigns them.
constexpr std::array<const char*, 5> kImagePlaneSuffixes = {"", "a", "r", "g", "b"};

// Every statement of the program (an empty one for a comment-only line), and the names that its
// statements assign.
struct Statements {
    QStringList list;
    QStringList assigned;
};

Statements statementsAndAssignedNames(const QString& text)
{
    Statements statements;
    for (const QString& line : text.split(u'\n')) {
        if (line.isEmpty())
            continue;
        for (const QString& statement : withoutComment(line).split(u';')) {
            statements.list << statement;
            // One equals sign makes an assignment: "z = x*2" splits into two sides and adds "z",
            // its blanks trimmed.
            const QStringList sides = statement.split(u'=');
            if (sides.size() == 2)
                statements.assigned << sides[0].trimmed();
        }
    }
    return statements;
}

// In colour kind 5 a single colour plane is enough, but z must not be assigned. The other kinds
// refuse all three colour planes and accept za alone.
bool hasOutputsOfKind(const QStringList& assigned, long mode)
{
    const bool colour = std::any_of(kColourProgramOutputs.begin(), kColourProgramOutputs.end(),
                                    [&](const char* name) { return assigned.contains(QLatin1String(name)); });
    if (mode == CustomType)
        return colour && !assigned.contains(QStringLiteral("z"));
    return !colour && (assigned.contains(QStringLiteral("z")) || assigned.contains(QStringLiteral("za")));
}

// The check's parameter assignments, from the last parameter to the first.
QString checkAssignments(const Array& params, bool withValues)
{
    QString prefix;
    // Going backwards lets the first of two parameters with the same name win, because its
    // assignment runs last.
    for (qsizetype i = params.count() - 1; i >= 0; --i) {
        const Dictionary parameter = params.at(i).toDictionary();
        const QString name = parameter.stringValue(kParameterNameKey);
        if (isImageFileParameter(parameter)) {
            // The file is not opened here, so all five names are assigned whatever planes it
            // holds.
            for (const char* suffix : kImagePlaneSuffixes)
                prefix += randomAssignment(name + QLatin1String(suffix));
        } else {
            prefix += withValues ? parameterAssignment(parameter) : randomAssignment(name);
        }
    }
    return prefix;
}

}  // namespace

QString createExpression(const QString& text, const Array& params, bool withValues)
{
    QString prefix;
    for (qsizetype i = params.count() - 1; i >= 0; --i) {
        const Dictionary parameter = params.at(i).toDictionary();
        prefix +=
            withValues ? parameterAssignment(parameter) : randomAssignment(parameter.stringValue(kParameterNameKey));
    }
    QStringList lines = programLines(text, prefix);
    lines.prepend(QStringLiteral("x=0;y=0;r=0;theta=0"));
    // With a parameter a whose text is 0.5, the program "z=x*a" becomes "x=0;y=0;r=0;theta=0;a =
    // 0.5;;z=x*a"; the empty statement comes from the semicolon that ends the assignment.
    return lines.join(u';');
}

int checkSyntax(const QString& text, const Array& params, bool withValues)
{
    if (text.isEmpty())
        return 0;
    return checkExpressionSyntax(createExpression(text, params, withValues));
}

bool checkExpression(const QString& text, const Array& params, float* valueOut, long mode)
{
    if (text.isEmpty())
        return false;
    Statements statements = statementsAndAssignedNames(text);
    // A program of comments only still has an empty statement in the list, so its outputs are
    // checked too.
    const bool checksOutputs = mode != UndefinedContrastLuminance && !statements.list.isEmpty();
    if (checksOutputs && !hasOutputsOfKind(statements.assigned, mode)) {
        setEvaluationError(15);
        return false;
    }
    statements.list.prepend(checkAssignments(params, valueOut != nullptr));
    statements.list.removeAll(QString());
    // Each prepend goes in front of the one before, so the coordinates, added last, are assigned
    // first.
    statements.list.prepend(QStringLiteral("x=%1;y=%2;r=%3;theta=%4")
                                .arg(randomFraction(), randomFraction(), randomFraction(), randomFraction()));
    QByteArray program = statements.list.join(u';').toUtf8();
    float value = 0.0f;
    const int result = EvaluateExpression(program.data(), &value, 1);
    switch (result) {
    case 0:
        if (valueOut)
            *valueOut = value;
        return true;
    // The last statement was an assignment, so there is no value and valueOut stays as the caller
    // left it.
    case -1:
        return true;
    // Passes as well without writing valueOut.
    case 3:
        appLog(QStringLiteral("Warning: possible divide by zero..."));
        return true;
    default:
        appLog(QStringLiteral("Error in Expression '%1': checkExpression returned code #%2").arg(text).arg(result));
        return false;
    }
}

int checkExpressionVect(const QString& text, const Array& params)
{
    QString prefix;
    for (const Value& entry : params)
        prefix += parameterAssignment(entry.toDictionary());
    QByteArray program = programLines(text, prefix).join(u';').toUtf8();
    // The per-pixel language reserves x, y, r and theta for the pixel planes and refuses their
    // assignment: on the empty grid they are empty planes.
    for (const char* name : ExpressionPlanes::names)
        vectSetVariablesExpression(name, nullptr, 0);
    const int result = vectEvaluateExpression(program.data(), nullptr, 0, 0, 1, {});
    // The language's store outlives this call, so the empty planes must not stay in it.
    for (const char* name : ExpressionPlanes::names)
        vectClearVar(name);
    // Stricter than checkExpression: any other code fails, including the 3 that passes there with
    // a warning.
    return result == 0 || result == -1 ? 1 : 0;
}

}  // namespace tp
