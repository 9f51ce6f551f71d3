/*
 * Checks the path from a typed expression to a plotted curve, and the layout of the panes around
 * it. rewriteWithoutBrackets turns bracketed names into plain variables with defaults,
 * ExpressionSampler evaluates the expression frame by frame over a duration, and
 * expressionDataSets turns a usable result into what the graph draws. Further tests cover the
 * templates, the switch between one line and several, and the split view's limits.
 */
#include "editors/variables/MathExpressionGraph.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace tp {
namespace {

TEST(MathExpressionGraph, BracketedNamesBecomeVariablesWithTheirDefaults)
{
    // A name with several defaults takes the non-zero one in either order, as "[a:0]+[a:1]" and
    // its reverse show. A name with two colons is not split: "c:2:3" stays whole and gets 0. TIME
    // and DURATION get no default, because sampling supplies them.
    const struct {
        const char* name;
        const char* text;
        const char* expression;
        std::vector<std::pair<QString, float>> defaults;
    } cases[] = {
        {"template", "sin(2*pi*[frequency:1]*[TIME]+[phase:0])", "sin(2*pi*frequency*TIME+phase)",
         {{"frequency", 1.0f}, {"phase", 0.0f}}},
        {"zero then one", "[a:0]+[a:1]", "a+a", {{"a", 1.0f}}},
        {"one then zero", "[a:1]*[a:0]", "a*a", {{"a", 1.0f}}},
        {"no default", "[b]+[c:2:3]", "b+c:2:3", {{"b", 0.0f}, {"c:2:3", 0.0f}}},
        {"run-time names dropped", "[DURATION]-[TIME]", "DURATION-TIME", {}},
        {"unclosed bracket copied", "1+[x", "1+[x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BracketFreeExpression rewritten = rewriteWithoutBrackets(QString::fromUtf8(c.text));
        EXPECT_EQ(rewritten.expression, QString::fromUtf8(c.expression));
        EXPECT_EQ(rewritten.defaults, c.defaults);
    }
}

TEST(MathExpressionGraph, GaussianTemplateSamplesOneSecondAtSixtyHertz)
{
    ExpressionSampler sampler;
    const ExpressionSamples& s =
        sampler.sample(expressionTemplateText("Gaussian Modulation"), 1.0f, 1.0f / 60.0f);
    ASSERT_TRUE(s.complete);
    // The samples run from 0 to 59 / 60; the end of the duration itself is not sampled.
    ASSERT_EQ(s.times.size(), 60u);
    EXPECT_DOUBLE_EQ(s.times.front(), 0.0);
    EXPECT_NEAR(s.times.back(), 59.0 / 60.0, 1e-5);
    const auto peak = std::max_element(s.values.begin(), s.values.end()) - s.values.begin();
    EXPECT_NEAR(s.times[std::size_t(peak)], 0.5, 1.0 / 60.0);
    EXPECT_NEAR(s.maximum, 1.0f, 1e-4f);
    // The lowest value is at time 0, half a second from the centre with a spread of 0.125:
    // exp(-0.25 / 0.03125) = exp(-8), about 0.000335.
    EXPECT_NEAR(s.minimum, std::exp(-0.25 / (2 * 0.125 * 0.125)), 1e-4);

    const std::vector<Dictionary> sets = expressionDataSets(s);
    // The same samples are drawn twice, once as a line and once as circles on top.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].stringValue("Symbols"), "Plain Line");
    EXPECT_EQ(sets[1].stringValue("Symbols"), "Filled Circle");
    EXPECT_EQ(sets[1].doubleValue("SymbolSize"), 3.0);
    EXPECT_EQ(sets[0].arrayValue("X").count(), 60);
    EXPECT_EQ(sets[0].intValue("NbTicks"), 5);
}

TEST(MathExpressionGraph, SamplingEndsWithoutACurve)
{
    // Three ways to end with nothing to plot: a last statement that assigns instead of giving a
    // value, an expression that cannot be evaluated, and a duration without a single sample.
    const struct {
        const char* name;
        const char* text;
        float duration;
    } cases[] = {
        {"final assignment", "y=[TIME]*2", 1.0f},
        {"unknown function", "nosuchfunction([TIME])", 1.0f},
        {"no duration", "[TIME]", 0.0f},
    };
    ExpressionSampler sampler;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExpressionSamples& s = sampler.sample(QString::fromUtf8(c.text), c.duration, 1.0f / 60.0f);
        EXPECT_TRUE(expressionDataSets(s).empty());
    }
}

TEST(MathExpressionGraph, NamesDefaultedZeroThenOnePlotWithOne)
{
    ExpressionSampler sampler;
    // The term 0*[TIME] adds nothing, so the value is a * a: 1 with the right default and 0 with
    // the other.
    for (const char* text : {"[a:0]*[a:1]+0*[TIME]", "[a:1]*[a:0]+0*[TIME]"}) {
        SCOPED_TRACE(text);
        const ExpressionSamples& s = sampler.sample(QString::fromUtf8(text), 0.1f, 0.05f);
        ASSERT_TRUE(s.complete);
        ASSERT_EQ(s.values.size(), 2u);
        EXPECT_EQ(s.values[0], 1.0);
    }
    // A curve that stays negative keeps the smallest normalised float as its upper bound; the
    // statements before the last are evaluated too, DURATION among them.
    const ExpressionSamples& negative = sampler.sample("k=-2;k*[DURATION]-[TIME]", 0.5f, 0.1f);
    ASSERT_TRUE(negative.complete);
    // At time 0 the value is -2 * 0.5 - 0 = -1.
    EXPECT_EQ(negative.values.front(), -1.0);
    EXPECT_EQ(negative.maximum, FLT_MIN);
}

TEST(MathExpressionGraph, StatementsOnLinesAndBack)
{
    EXPECT_EQ(expressionLines("a=2;a*[TIME]"), "a=2\na*[TIME]");
    EXPECT_EQ(expressionOneLine("a=2\na*[TIME]"), "a=2;a*[TIME]");
    EXPECT_EQ(expressionTemplateTitles().size(), 8);
    // A title without a template gives a null string, not merely an empty one.
    EXPECT_TRUE(expressionTemplateText("Chirp").isNull());
    EXPECT_EQ(expressionTemplateText("Pulse Modulation"), "abs([TIME]-[center:0.5])<[halfwidth:0.050]");
}

TEST(MathExpressionGraph, SplitLayoutKeepsTheFirstPaneAtLeastTheLimit)
{
    // The divider takes 10 of the height and the first pane keeps at least 90. With 400 there is
    // room for 200 below, and the first pane gets the other 190. With 250 the graph shrinks to 250
    // - 10 - 90 = 150. With 80 the limit cannot be met: the graph gets nothing and the first pane
    // the remaining 70.
    const struct {
        const char* name;
        QSizeF size;
        std::vector<SplitPane> panes;
        std::vector<double> heights;
        std::vector<double> tops;
    } cases[] = {
        {"room for both", {400, 400}, {{150, false}, {200, false}}, {190, 200}, {0, 200}},
        {"graph scaled down", {400, 250}, {{150, false}, {200, false}}, {90, 150}, {0, 100}},
        {"graph collapsed", {400, 250}, {{150, false}, {200, true}}, {240, 0}, {0, 250}},
        {"too small for the limit", {400, 80}, {{150, false}, {200, false}}, {70, 0}, {0, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRectF> frames = splitLayout(c.size, 10.0, c.panes);
        ASSERT_EQ(frames.size(), c.panes.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_DOUBLE_EQ(frames[i].height(), c.heights[i]) << i;
            EXPECT_DOUBLE_EQ(frames[i].top(), c.tops[i]) << i;
            EXPECT_DOUBLE_EQ(frames[i].width(), c.size.width());
        }
    }
    // The same limit of 90 bounds the divider when it is dragged, from either end: 0 + 90 and 300
    // - 90.
    EXPECT_EQ(constrainSplitMinCoordinate(0), 90.0);
    EXPECT_EQ(constrainSplitMaxCoordinate(300), 210.0);
}

}  // namespace
}  // namespace tp
