/*
 * Checks how the text of a custom fit function is turned into an evaluable program plus lists of
 * free parameters, fixed assignments, inverse expressions and outputs. The first tests compare the
 * result for one decay formula, with and without the change of variables that replaces a limited
 * parameter a by an unlimited a_, and a table then covers single line forms. The last test runs
 * the generated forward and inverse expressions through the expression evaluator, so that their
 * numbers are checked as well as their text.
 */
#include "methods/fitting/CustomFunctionReduction.h"
#include "model/expression/ExpressionEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tp;

namespace {

// One text with each kind of part: a range with finite limits, a range without limits, a constant
// followed by a comment, the formula on its own line, and an output after the question mark. The
// comment ends at the line break, so the formula behind it still counts.
const QString kDecay = QStringLiteral("a = 0 : 10; b = -inf : inf; c = 0.5 # offset\na*exp(-x/b)+c ? half = a/2");

// Entries written as "name|expression" or "name|min|max", for compact expectations.
QStringList entries(const Dictionary& reduced, const char* key)
{
    QStringList out;
    for (const Value& v : reduced.arrayValue(key)) {
        const Dictionary entry = v.toDictionary();
        QString text = entry.stringValue(kEntryName);
        // The expression key decides the form, so an entry without it is read as a range. Spaces
        // are kept, which is why "c = 0.5" shows up as "c | 0.5".
        if (entry.contains(kEntryExpression))
            text += u'|' + entry.stringValue(kEntryExpression);
        else
            text += u'|' + entry.stringValue(kEntryMinimum) + u'|' + entry.stringValue(kEntryMaximum);
        out.append(text);
    }
    return out;
}

}  // namespace

TEST(CustomFunctionReduction, DecayExampleWithTheChangeOfVariables)
{
    const Dictionary reduced = reduceCustomFunction(kDecay, true);
    EXPECT_EQ(reduced.keys().size(), 5);
    // The order matters: a_ takes its input $1 first, then a is computed from it, and the formula
    // that uses a comes last. With a_ = 0 the line for a gives 10*(0+1)*0.5 = 5, the middle of the
    // range.
    EXPECT_EQ(reduced.stringValue(kReducedFunction),
              "x=$0;a_=$1;a=10*(tanh(a_/1000)+1)*0.5;b=$2;c = 0.5;a*exp(-x/b)+c");
    EXPECT_EQ(entries(reduced, kReducedParams), QStringList({"a_|-inf|inf", "b|-inf|inf"}));
    EXPECT_EQ(entries(reduced, kReducedFixed), QStringList({"a|10*(tanh(a_/1000)+1)*0.5", "c | 0.5"}));
    // Inside the inverse, a_ stands for the value of a: 7.5 gives 7.5/5-1 = 0.5, and
    // 1000*atanh(0.5) is about 549.3.
    EXPECT_EQ(entries(reduced, kReducedInversed), QStringList({"a|1000*atanh(a_/(0.5*10)-1)"}));
    EXPECT_EQ(entries(reduced, kReducedOutputs), QStringList({"half|a/2"}));
}

TEST(CustomFunctionReduction, DecayExampleAsWritten)
{
    const Dictionary reduced = reduceCustomFunction(kDecay, false);
    EXPECT_EQ(reduced.stringValue(kReducedFunction), "x=$0;a=$1;b=$2;c = 0.5;a*exp(-x/b)+c");
    EXPECT_EQ(entries(reduced, kReducedParams), QStringList({"a|0|10", "b|-inf|inf"}));
    EXPECT_EQ(entries(reduced, kReducedFixed), QStringList({"c | 0.5"}));
    EXPECT_TRUE(reduced.arrayValue(kReducedInversed).isEmpty());
    EXPECT_EQ(entries(reduced, kReducedOutputs), QStringList({"half|a/2"}));
}

TEST(CustomFunctionReduction, LineForms)
{
    struct Case {
        const char* text;
        const char* function;
        QStringList params, fixed, outputs;
    };
    // A right-hand side that is neither a range nor one number, such as 0:1:2, [x] or 2 3, passes
    // into the function unchanged and makes no entry. Limits are recognised by spelling: -inf :
    // +inf needs no a_, while Inf goes through the finite form. Of two outputs on one line only
    // the first is kept, and empty pieces between separators vanish.
    const Case cases[] = {
        {"", "x=$0", {}, {}, {}},
        {"a = 0:1:2", "x=$0;a = 0:1:2", {}, {}, {}},
        {"c=2", "x=$0;c=2", {}, {"c|2"}, {}},
        {"c = 2", "x=$0;c = 2", {}, {"c | 2"}, {}},
        {"c = [x]", "x=$0;c = [x]", {}, {}, {}},
        {"c = 2 3", "x=$0;c = 2 3", {}, {}, {}},
        {"  # only a comment ? p = a", "x=$0", {}, {}, {}},
        {"? p = a", "x=$0", {}, {}, {"p|a"}},
        {"? p = a ? q = b", "x=$0", {}, {}, {"p|a"}},
        {"y = 2*x ? r == 1", "x=$0;y = 2*x", {}, {}, {}},
        {"a = 0 : inf;a*x", "x=$0;a_=$1;a=a_^2;a*x", {"a_|-inf|inf"}, {"a|a_^2"}, {}},
        {"a = -inf : +inf;a*x", "x=$0;a=$1;a*x", {"a|-inf|+inf"}, {}, {}},
        {"a = 1 : +inf", "x=$0;a_=$1;a=1+a_^2", {"a_|-inf|inf"}, {"a|1+a_^2"}, {}},
        {"a = -inf : 0", "x=$0;a_=$1;a=-(a_^2)", {"a_|-inf|inf"}, {"a|-(a_^2)"}, {}},
        {"a = -inf : 3", "x=$0;a_=$1;a=3-a_^2", {"a_|-inf|inf"}, {"a|3-a_^2"}, {}},
        {"a = -2 : 0", "x=$0;a_=$1;a=-2*(1-(tanh(a_/1000)+1)*0.5)", {"a_|-inf|inf"},
         {"a|-2*(1-(tanh(a_/1000)+1)*0.5)"}, {}},
        {"a = 0 : 0", "x=$0;a_=$1;a=0*(tanh(a_/1000)+1)*0.5", {"a_|-inf|inf"}, {"a|0*(tanh(a_/1000)+1)*0.5"}, {}},
        {"a = Inf : 1", "x=$0;a_=$1;a=Inf+(1-Inf)*(tanh(a_/1000)+1)*0.5", {"a_|-inf|inf"},
         {"a|Inf+(1-Inf)*(tanh(a_/1000)+1)*0.5"}, {}},
        {"a=-inf:inf\ny=a*x;\r\nb = -inf : inf;;y+b", "x=$0;a=$1;y=a*x;b=$2;y+b", {"a|-inf|inf", "b|-inf|inf"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Dictionary reduced = reduceCustomFunction(QString::fromUtf8(c.text), true);
        EXPECT_EQ(reduced.stringValue(kReducedFunction), c.function);
        EXPECT_EQ(entries(reduced, kReducedParams), c.params);
        EXPECT_EQ(entries(reduced, kReducedFixed), c.fixed);
        EXPECT_EQ(entries(reduced, kReducedOutputs), c.outputs);
    }
}

TEST(CustomFunctionReduction, InverseExpressionsUndoTheForwardOnes)
{
    // For every bounded form: a value inside the range taken to the variable and back, and any
    // variable taken into the range.
    const struct {
        const char* range;
        float value, lower, upper;
    } cases[] = {{"0 : inf", 4.0f, 0, INFINITY},    {"1 : inf", 5.0f, 1, INFINITY},
                 {"-inf : 0", -9.0f, -INFINITY, 0}, {"-inf : 3", -1.0f, -INFINITY, 3},
                 {"0 : 10", 7.5f, 0, 10},           {"-2 : 0", -0.5f, -2, 0},
                 {"-3 : 5", 1.0f, -3, 5}};
    const auto evaluate = [](const QString& assignment, const QString& expression) {
        std::string text = (assignment + u';' + expression).toStdString();
        // NaN fails every comparison below, so an evaluation that writes no value cannot pass
        // unnoticed.
        float value = NAN;
        EXPECT_EQ(EvaluateExpression(text.data(), &value, 1), 0) << text;
        return value;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const Dictionary reduced = reduceCustomFunction(QStringLiteral("a = ") + c.range, true);
        const QString forward = reduced.arrayValue(kReducedFixed).at(0).toDictionary().stringValue(kEntryExpression);
        const QString inverse = reduced.arrayValue(kReducedInversed).at(0).toDictionary().stringValue(kEntryExpression);
        const float variable = evaluate(QStringLiteral("a_=%1").arg(double(c.value)), inverse);
        // Fixed notation keeps an exponent out of the text, which matters for a variable close to
        // 0 such as the one for 1 in -3 : 5, the middle of its range.
        EXPECT_NEAR(evaluate(QStringLiteral("a_=%1").arg(double(variable), 0, 'f', 6), forward), c.value, 1e-3);
        // For 0 : 10 the outer values give tanh(0.7) = 0.604 and its negative, so a runs from
        // about 1.98 to 8.02.
        for (double anyVariable : {-700.0, -3.0, 0.0, 3.0, 700.0}) {
            const float value = evaluate(QStringLiteral("a_=%1").arg(anyVariable), forward);
            EXPECT_GE(value, c.lower) << anyVariable;
            EXPECT_LE(value, c.upper) << anyVariable;
        }
    }
}
