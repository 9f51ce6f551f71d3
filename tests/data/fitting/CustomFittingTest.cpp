// The custom expression fit of a summary table: the transform text cleaned, the rows ordered by
// their X values, the transform applied, the fit of the CSF model, error bars and ranges.

#include "data/fitting/CustomFitting.h"

#include "model/files/Log.h"
#include "support/data/FittingData.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Small summary tables go through customFitRequest and customFitting, and the data set that comes
// back is read by its keys. table() builds the columns and request() fills in the choices, so a
// test states just what it varies. A result without a data set means that nothing can be plotted,
// while a data set with fitted false holds points alone. Most tests keep a LogCapture alive around
// the calls, and the one on refused input also searches it for the message.
const char* const kCsf = "# Contrast Sensitivity Function\na = 0:1;b = 0:2;c = 0:0.5\n(a+b*x)*(e^(-c*x))\n? peak = 1/c-a/b";

// Row i of the result is variables[i] with means[i], so both arrays need the same length; nothing
// checks it. A column is a dictionary with its values under "Data", the shape in which the error
// bar test adds "Std".
Dictionary table(const Array& variables, const Array& means)
{
    return Dictionary{{"Variables", Dictionary{{"Data", variables}}}, {"Mean", Dictionary{{"Data", means}}}};
}

// The defaults give the plainest request: no model, the identity transform y and no error bars.
// The arguments are positional with sigma last, so a test that wants error bars has to spell out
// those before it.
CustomFitRequest request(const Dictionary& data, const QString& x = "Frequency", const QString& function = "None",
                         const QString& model = {}, const QString& transform = "y", const QString& sigma = "None")
{
    CustomFitRequest choices;
    choices.xVariable = x;
    choices.yColumn = "Mean";
    choices.sigmaColumn = sigma;
    choices.functionName = function;
    choices.model = model;
    choices.transform = transform;
    choices.seed = 9;
    return customFitRequest(data, choices);
}

TEST(CustomFitting, TransformTextsAreCleaned)
{
    // The third text shows the rules together: the comment after the # goes, with the carriage
    // return, the indent and the closing semicolon, while the blanks inside "a = 2" stay. One
    // semicolon is left between two statements and none at the end.
    const struct {
        const char* text;
        const char* cleaned;
    } cases[] = {
        {"# Sensitivity instead of threshold\n1/y", "1/y"},
        {"# Threshold\ny", "y"},
        {"a = 2; # scale\r\n  y*a ;\n\n", "a = 2;y*a"},
        {"# only a comment", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanupFittedVariable(c.text), c.cleaned) << c.text;
}

TEST(CustomFitting, ValueTextsSortByTheirNumbers)
{
    EXPECT_EQ(floatSort("1.5", "10"), -1);
    // Compared as text, "10" would come before "2"; the 1 shows that the numbers decide.
    EXPECT_EQ(floatSort("10", "2"), 1);
    EXPECT_EQ(floatSort("2", "2.0"), 0);
}

TEST(CustomFitting, ChoicesOfATable)
{
    const CustomFitChoicesOfTable choices = customFitChoicesOf(test::csfTable());
    // The lists are compared with their order, Frequency before Eye and Mean before Std.
    EXPECT_EQ(choices.variables, (QStringList{"Frequency", "Eye"}));
    EXPECT_EQ(choices.columns, (QStringList{"Mean", "Std"}));
}

TEST(CustomFitting, RowsAreOrderedByXAndKeepTheirY)
{
    LogCapture quiet;
    // The means number the rows, so the Y values tell where a row went: 1.5 brings 3 to the front
    // and 10 takes 1 to the end. The two rows at 2 are neither merged nor swapped; 2 stays before
    // 4 as in the table.
    const Dictionary data = table(Array{"Frequency = 10", "Frequency = 2", "Frequency = 1.5", "Frequency = 2"},
                                  Array{1.0, 2.0, 3.0, 4.0});
    const CustomFitResult result = customFitting(request(data), nullptr);
    ASSERT_TRUE(result.dataSet);
    EXPECT_EQ(result.dataSet->value("X"), Value(Array{"1.5", "2", "2", "10"}));
    EXPECT_EQ(result.dataSet->value("Y"), Value(Array{3.0, 2.0, 4.0, 1.0}));
    EXPECT_EQ(result.dataSet->value("XMin"), Value(1.5f));
    EXPECT_EQ(result.dataSet->value("XMax"), Value(10.0f));
    // The Y limits leave a margin, 0.9 times the smallest value and 1.1 times the largest, here
    // 0.9 and 4.4; the X limits have none. The products are written in float because they are
    // compared exactly.
    EXPECT_EQ(result.dataSet->value("YMin"), Value(0.9f * 1.0f));
    EXPECT_EQ(result.dataSet->value("YMax"), Value(1.1f * 4.0f));
    EXPECT_EQ(result.dataSet->value("XTitle"), Value("Frequency"));
    EXPECT_EQ(result.dataSet->value("YTitle"), Value("Mean"));
    EXPECT_FALSE(result.fitted);
    EXPECT_FALSE(result.dataSet->contains("FitTag"));
}

TEST(CustomFitting, NothingIsPlottedWithoutTwoValuesOrWithASyntaxError)
{
    LogCapture log;
    // Two rows but a single Frequency value, as the second row states an Orientation.
    const Dictionary one = table(Array{"Frequency = 1", "Orientation = 2"}, Array{1.0, 2.0});
    EXPECT_FALSE(customFitting(request(one), nullptr).dataSet);
    const Dictionary two = table(Array{"Frequency = 1", "Frequency = 2"}, Array{1.0, 2.0});
    EXPECT_FALSE(customFitting(request(two, "Frequency", "None", {}, "1/(y"), nullptr).dataSet);
    EXPECT_TRUE(log.contains("syntax error in fittedVariable: 1/(y"));
    EXPECT_FALSE(customFitting(request(two, "Frequency", "F", "a = 0:1\n(a+x"), nullptr).dataSet);
    // The message quotes the model with its line break, as the request was given it.
    EXPECT_TRUE(log.contains("syntax error in fittingFunction: a = 0:1\n(a+x"));
}

TEST(CustomFitting, TransformsApplyToEveryValueAndSmallValuesKeepTheirDigits)
{
    LogCapture quiet;
    // The middle value is the one at risk: written with six decimals, 2e-7 becomes 0.000000, and
    // 1/y would then have no finite result instead of 5e6.
    const Dictionary data =
        table(Array{"Frequency = 1", "Frequency = 2", "Frequency = 3"}, Array{0.5, 2e-7, 0.25});
    const CustomFitResult result = customFitting(request(data, "Frequency", "None", {}, "# inverse\n1/y"), nullptr);
    ASSERT_TRUE(result.dataSet);
    const Array y = result.dataSet->arrayValue("Y");
    EXPECT_EQ(y.at(0).toDouble(), 2.0);
    EXPECT_NEAR(y.at(1).toDouble(), 5e6, 1.0) << "a value below 5e-7 is no 0";
    EXPECT_EQ(y.at(2).toDouble(), 4.0);
}

TEST(CustomFitting, ErrorBarsWithAndWithoutATransform)
{
    LogCapture quiet;
    Dictionary data = table(Array{"Frequency = 1", "Frequency = 2"}, Array{0.5, 0.25});
    data.setValue("Std", Dictionary{{"Data", Array{0.1, 0.05}}});
    const CustomFitResult plain = customFitting(request(data, "Frequency", "None", {}, "y", "Std"), nullptr);
    ASSERT_TRUE(plain.dataSet);
    EXPECT_NEAR(plain.dataSet->arrayValue("+Y").at(0).toDouble(), 0.6, 1e-12);
    EXPECT_NEAR(plain.dataSet->arrayValue("-Y").at(1).toDouble(), 0.2, 1e-12);
    // The range covers the bars, not just the points: the lowest end is 0.25 - 0.05 = 0.2 and the
    // highest 0.5 + 0.1 = 0.6, which the margins turn into 0.18 and 0.66.
    EXPECT_NEAR(plain.dataSet->floatValue("YMin"), 0.9 * 0.2, 1e-6);
    EXPECT_NEAR(plain.dataSet->floatValue("YMax"), 1.1 * 0.6, 1e-6);

    // A decreasing transform swaps the ends: the range runs from the transformed upper values.
    const CustomFitResult inverse = customFitting(request(data, "Frequency", "None", {}, "1/y", "Std"), nullptr);
    ASSERT_TRUE(inverse.dataSet);
    EXPECT_NEAR(inverse.dataSet->arrayValue("Y").at(0).toDouble(), 2.0, 1e-6);
    // "+Y" is the transform of value plus sigma, not the upper end on the plot: 1/0.6 is about
    // 1.67 and lies below the point at 2, with "-Y" at 1/0.4 = 2.5 above it.
    EXPECT_NEAR(inverse.dataSet->arrayValue("+Y").at(0).toDouble(), 1 / 0.6, 1e-5);
    EXPECT_NEAR(inverse.dataSet->arrayValue("-Y").at(0).toDouble(), 1 / 0.4, 1e-5);
    EXPECT_NEAR(inverse.dataSet->floatValue("YMin"), 0.9 / 0.6, 1e-5);
    EXPECT_NEAR(inverse.dataSet->floatValue("YMax"), 1.1 / 0.2, 1e-5);
}

TEST(CustomFitting, AllZeroValuesGetARangeAroundZero)
{
    LogCapture quiet;
    const CustomFitResult result =
        customFitting(request(table(Array{"Frequency = 1", "Frequency = 2"}, Array{0.0, 0.0})), nullptr);
    ASSERT_TRUE(result.dataSet);
    // Margins taken as factors of 0 would leave both limits at 0. The limits are instead those of
    // a range from -1 to 1 after the factors 0.9 and 1.1.
    EXPECT_NEAR(result.dataSet->floatValue("YMin"), -0.9f, 1e-6);
    EXPECT_NEAR(result.dataSet->floatValue("YMax"), 1.1f, 1e-6);
}

TEST(CustomFitting, TheCsfModelRecoversItsParameters)
{
    LogCapture quiet;
    // The three numbers lie inside the ranges that kCsf gives a, b and c, so the fit can reach
    // them: 0.2 in 0:1, 1.2 in 0:2 and 0.3 in 0:0.5.
    CustomFitRequest csf = request(test::csfTable(0.2, 1.2, 0.3), "Frequency", "CSF", kCsf,
                                   "# Sensitivity instead of threshold\n1/y");
    csf.settings.method = 1;
    const CustomFitResult result = customFitting(csf, nullptr);
    ASSERT_TRUE(result.fitted);
    const Dictionary fit = result.dataSet->dictionaryValue("FitData");
    EXPECT_EQ(result.dataSet->value("FitTag"), Value(12));
    EXPECT_EQ(fit.value("FitName"), Value("CSF"));
    const Array names = fit.arrayValue("ParamsName");
    // A lower bound, so that further names may follow the three parameters; it also guards the
    // access to names.at(2).
    ASSERT_GE(names.count(), 3);
    EXPECT_EQ(names.at(0), Value("a"));
    EXPECT_EQ(names.at(2), Value("c"));
    const Array p = fit.arrayValue("FitParams");
    EXPECT_NEAR(p.at(0).toDouble(), 0.2, 0.05);
    EXPECT_NEAR(p.at(1).toDouble(), 1.2, 0.05);
    EXPECT_NEAR(p.at(2).toDouble(), 0.3, 0.01);
    EXPECT_FALSE(fit.stringValue("FitFunction").isEmpty());
    // The points are shown as sensitivities.
    EXPECT_NEAR(result.dataSet->arrayValue("Y").at(0).toDouble(), test::sensitivity(0.5, 0.2, 1.2, 0.3), 0.01);
}

}  // namespace
}  // namespace tp
