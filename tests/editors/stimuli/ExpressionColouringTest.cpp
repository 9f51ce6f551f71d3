/*
 * Checks how an expression is split into tokens and coloured. The rules hold a list of known names
 * and a list of the expression's own variables; colourOf judges a single token against them, and
 * runs applies the same judgement across a text, with comments handled as one stretch. The tests
 * look the runs up by character position through colourAt.
 */
#include "editors/stimuli/preview/ExpressionColouring_p.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

ExpressionColouring rules()
{
    return ExpressionColouring({"x", "y", "r", "theta", "z", "sin", "#", "freq"}, {"tmp"});
}

// The colour of the run that covers a character, Plain when none does.
TokenColour colourAt(const std::vector<ColourRun>& runs, int position)
{
    for (const ColourRun& run : runs)
        if (position >= run.start && position < run.start + run.length)
            return run.colour;
    // A gap between runs and a run coloured Plain give the same answer, so this helper cannot tell
    // them apart.
    return TokenColour::Plain;
}

TEST(ExpressionColouring, TokensTakeTheColourOfTheirKind)
{
    struct Case {
        const char* token;
        TokenColour colour;
    };
    // The expression's own variable "tmp" is Plain like a number, not Unknown. Exponent notation
    // such as 1e3 does not count as a number.
    const Case cases[] = {
        {"sin", TokenColour::Name},      {"freq", TokenColour::Name},   {"theta", TokenColour::Name},
        {"tmp", TokenColour::Plain},     {"0.25", TokenColour::Plain},  {"12", TokenColour::Plain},
        {"1e3", TokenColour::Unknown},   {"nosuch", TokenColour::Unknown}, {"1.2.3", TokenColour::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules().colourOf(QString::fromLatin1(c.token)), c.colour) << c.token;
}

TEST(ExpressionColouring, ACommentIsColouredToItsLineEndOnly)
{
    const QString text = QStringLiteral("z = sin(x) # a freq note\nz = z*y");
    const std::vector<ColourRun> runs = rules().runs(text);
    const int hash = int(text.indexOf(u'#'));
    const int lineEnd = int(text.indexOf(u'\n'));
    // The comment contains "freq", a known name, which must not break out of the comment's colour.
    for (int k = hash; k < lineEnd; ++k)
        EXPECT_EQ(colourAt(runs, k), TokenColour::Comment) << k;
    EXPECT_EQ(colourAt(runs, lineEnd), TokenColour::Plain);
    EXPECT_EQ(colourAt(runs, int(text.lastIndexOf(u'y'))), TokenColour::Name);
    EXPECT_EQ(colourAt(runs, int(text.indexOf(QStringLiteral("sin")))), TokenColour::Name);
}

TEST(ExpressionColouring, SeparatorsSplitTokensAndAreNotColoured)
{
    const QString text = QStringLiteral("z=sin(x)*foo\u2264y;");
    const std::vector<ColourRun> runs = rules().runs(text);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(text.mid(runs[3].start, runs[3].length), "foo");
    EXPECT_EQ(runs[3].colour, TokenColour::Unknown);
    EXPECT_EQ(text.mid(runs[4].start, runs[4].length), "y");
}

}  // namespace
}  // namespace tp
