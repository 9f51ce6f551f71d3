/*
 * Runs short expression programs through checkExpression, createExpression, checkSyntax and
 * checkExpressionVect, and compares verdicts, computed values and generated text with literals. A
 * check leaves traces in two places outside its return value: the error text read back through
 * EvaluationError, and the log held by the fixture's LogCapture. The fixture calls
 * EvaluationError(-1) before a test body starts, and the table test repeats that call per row.
 * Parameters reach the checks as an Array of dictionaries built by checkedParameter.
 */
#include "stimuli/expression/ExpressionChecks.h"

#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"

#include "support/stimuli/PreviewFixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace tp;

namespace {

// Takes the value before the unit, the reverse of parameterEntry, so that the unit can default to
// "Unitless" and just the image test has to name one.
Dictionary checkedParameter(const char* name, const Value& value, const char* unit = "Unitless")
{
    return tp::test::parameterEntry(name, unit, value);
}

// GoogleTest builds a new fixture object for each test, so log starts capturing before SetUp and
// its lines belong to that test alone.
class ExpressionChecksTest : public ::testing::Test {
protected:
    void SetUp() override { EvaluationError(-1); }
    LogCapture log;
};

}  // namespace

TEST_F(ExpressionChecksTest, OutputsFollowTheColourKind)
{
    struct Case {
        const char* text;
        long mode;
        bool passes;
    };
    // The same text can pass or fail by mode: "z = x" is an output for ContrastType but not for
    // CustomType, where "zr = x; z = y" fails as well because z stands beside zr.
    const Case cases[] = {
        {"z = x", ContrastType, true},
        {"za = 0.5", LuminanceType, true},
        {"zr = x", ContrastType, false},
        {"q = x", ContrastType, false},
        {"zr = x; zg = y", CustomType, true},  // zb may be left out
        {"z = x", CustomType, false},
        {"zr = x; z = y", CustomType, false},
        {"q = x", UndefinedContrastLuminance, true},
        // Names assigned in comments do not count.
        {"z = 2 # zr = 1", ContrastType, true},
        {"zr = 1 # z = 2", ContrastType, false},
        {"q = 1\n# z = 2\n\n", ContrastType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The error text outlives the call that set it, so this comes before each check; otherwise
        // a row could be judged with the previous row's message still in place.
        EvaluationError(-1);
        EXPECT_EQ(checkExpression(QString::fromUtf8(c.text), {}, nullptr, c.mode), c.passes);
        if (!c.passes) {
            EXPECT_TRUE(EvaluationError(c.mode).startsWith(QStringLiteral("No valid output variable")));
        }
    }
    // A failed output check is the language's error, not a log line.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ExpressionChecksTest, EvaluationResultsPassOrFail)
{
    // A sentinel: finding -1 again after the call shows that a passing check may leave the
    // pointer's target untouched.
    float value = -1.0f;
    EXPECT_TRUE(checkExpression(QStringLiteral("z = 1/0"), {}, &value, ContrastType));
    EXPECT_TRUE(log.contains(QStringLiteral("Warning: possible divide by zero...")));
    EXPECT_EQ(value, -1.0f);  // the last statement assigned: no value

    EXPECT_FALSE(checkExpression(QStringLiteral("z = nosuch"), {}, nullptr, ContrastType));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in Expression 'z = nosuch': checkExpression returned code #4")));
    EXPECT_TRUE(EvaluationError(ContrastType).startsWith(QStringLiteral("Unknown variable")));

    // Empty text fails even in UndefinedContrastLuminance, the mode that accepts "q = x" without a
    // recognised output name.
    EXPECT_FALSE(checkExpression(QString(), {}, nullptr, ContrastType));
    EXPECT_FALSE(checkExpression(QString(), {}, nullptr, UndefinedContrastLuminance));
}

TEST_F(ExpressionChecksTest, ParametersTakeTheirValuesOnlyWhenAValueIsAsked)
{
    // One value is text and the other a number, and both must be usable: 21 * 2 + 0.5 = 42.5.
    const Array params{checkedParameter("k", QStringLiteral("21")), checkedParameter("half", 0.5)};
    float value = 0.0f;
    ASSERT_TRUE(checkExpression(QStringLiteral("k * 2 + half"), params, &value, UndefinedContrastLuminance));
    EXPECT_FLOAT_EQ(value, 42.5f);

    // Without a value pointer the parameters are random in [0, 1): a value of 21 could not be seen.
    const Array huge{checkedParameter("k", QStringLiteral("1/0"))};
    // The text "1/0" would log the divide by zero warning if it were evaluated, so a silent log
    // shows that the parameter's own value was not used.
    EXPECT_TRUE(checkExpression(QStringLiteral("z = k"), huge, nullptr, ContrastType));
    EXPECT_FALSE(log.contains(QStringLiteral("divide by zero")));

    // An image file parameter gives random grey, alpha and colour values.
    const Array image{checkedParameter("pic", QStringLiteral("/no/such/file.png"), "Image File")};
    // One parameter supplies five names: pic itself and pic followed by a, r, g and b. The path
    // need not exist, even though a value is asked for here.
    EXPECT_TRUE(checkExpression(QStringLiteral("z = pic + pica + picr + picg + picb"), image, &value, ContrastType));
}

TEST_F(ExpressionChecksTest, ScalarProgramPutsParametersFirstLastToFirst)
{
    const Array params{checkedParameter("a", QStringLiteral("1")), checkedParameter("b", 2.5)};
    const QString text = QStringLiteral("z = a # c = 3\n\nz = z + b");
    // The text from # to the line's end goes, but the space before it stays ("z = a ;"). Newlines
    // turn into semicolons and the blank line leaves no statement behind.
    EXPECT_EQ(createExpression(text, params, true),
              QStringLiteral("x=0;y=0;r=0;theta=0;b = 2.5;a = 1;;z = a ;z = z + b"));
    const QRegularExpression random(
        QStringLiteral(R"(^x=0;y=0;r=0;theta=0;b = 0\.\d{6};a = 0\.\d{6};;z = a ;z = z \+ b$)"));
    const QString withRandomValues = createExpression(text, params, false);
    EXPECT_TRUE(random.match(withRandomValues).hasMatch()) << withRandomValues.toStdString();

    // Here 0 means refused and 1 accepted: empty text and a dangling operator are both refused.
    EXPECT_EQ(checkSyntax(QString(), params, true), 0);
    EXPECT_EQ(checkSyntax(QStringLiteral("z = a * x +"), params, true), 0);
    EXPECT_EQ(checkSyntax(QStringLiteral("z = a * x"), params, true), 1);
}

TEST_F(ExpressionChecksTest, VectorCheckEvaluatesOnAnEmptyGrid)
{
    const Array params{checkedParameter("k", QStringLiteral("2"))};
    // The unknown name does no harm after #, while the next line shows the same name failing as
    // code.
    EXPECT_EQ(checkExpressionVect(QStringLiteral("z = k * x # unknown * 2"), params), 1);
    EXPECT_EQ(checkExpressionVect(QStringLiteral("z = unknown * x"), params), 0);
}
