// The template engine of reports: placeholders filled from an event's properties, conditional
// blocks kept or removed, equations, lists, and the text that must never be read as a template.
#include "data/reports/ReportController.h"
#include "data/reports/TemplateFilling_p.h"
#include "data/reports/TemplateText_p.h"
#include "model/files/Log.h"
#include "support/data/ReportFixtures.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// Gathers what one run of the filler leaves behind, so that a test can compare the text or the
// count without handling the filler itself.
struct FillResult {
    QString html;
    // The filler is given this member and writes its count into it, so it needs a defined start
    // for designs that count nothing.
    int nbConditions = 0;
    QStringList undefined;
};

// Runs a new filler over one template. Values go in first and the conditional blocks are settled
// after that; the text is read only once both are done, since before then it still holds tests.
FillResult fill(const QString& templateText, const Dictionary& properties, int equationFormat = NoEquations,
                const QSet<QString>& markup = {})
{
    FillResult result;
    TemplateFiller filler(templateText, properties, markup, equationFormat, result.nbConditions);
    filler.fillProperties();
    filler.applyTests();
    result.html = filler.html();
    result.undefined = filler.undefinedProperties();
    return result;
}

// Gives the values "1" to the given count, each with one trial. The number of trials of a block in
// these tests is therefore simply its number of value combinations.
Array conditionValues(int count)
{
    Array values;
    for (int i = 1; i <= count; ++i)
        values.append(Dictionary{{"ValuesName", QString::number(i)}, {"TrialsName", "1"}});
    return values;
}

// The key "ValuesName" occurs at two levels: here it holds the list of values, and inside each of
// those the text of one value.
Dictionary conditionVariable(const QString& name, int count)
{
    return Dictionary{{"VarName", name}, {"ValuesName", conditionValues(count)}};
}

}  // namespace

// Each row is one rule of the template language, run through a filler of its own, so rows do not
// affect one another and can be added in any order.
TEST(TemplateEngine, FillsAndTestsAsTheTemplateSays)
{
    struct Case {
        const char* what;
        const char* templateText;
        Dictionary properties;
        int equationFormat;
        const char* expected;
    };
    // Shared by the first two rows, which show opposite rules: the name of a placeholder is
    // matched whatever its case, but the value in a test has to match exactly, so "grating" does
    // not equal "Grating".
    const Dictionary named{{"Name", "Grating A"}, {"Stimulus", "Grating"}};
    // An absent key counts as different from any value: "=" drops its block, "<>" and "?NO" keep
    // it. In the row on values as text, the brackets of "$[VERSION]" become emphasis as the value
    // goes in, so no placeholder is left to fill; the space after the bracket is dropped with it.
    // Malformed tests stay in the text as they are, without an error.
    const Case cases[] = {
        {"a plain placeholder ignores letter case", "<p>$[name]</p>", named, 0, "<p>Grating A</p>"},
        {"an equality test counts letter case", "$[Stimulus=grating]{low}$[Stimulus=Grating]{up}", named, 0, "up"},
        {"an undefined placeholder is shown in red", "$[Foo]", {}, 0, "<font color=\"red\"><strong>Foo</strong></font>"},
        {"a test of an absent key for equality vanishes", "a$[Foo=1]{x}b", {}, 0, "ab"},
        {"a test of an absent key for difference stays", "$[Foo<>1]{x}", {}, 0, "x"},
        {"a test of absence stays", "$[Foo?NO]{x}", {}, 0, "x"},
        {"a test of presence of a dictionary entry", "$[RDK:DotsNumber?YES]{$[RDK:DotsNumber] dots}",
         Dictionary{{"RDK", Dictionary{{"DotsNumber", "100"}}}}, 0, "100 dots"},
        {"a kept block matches its own closing brace and its placeholders follow",
         "$[A=1]{x{y}$[B?YES]{z}}w", Dictionary{{"A", "1"}, {"B", "here"}}, 0, "x{y}zw"},
        {"a colour is named", "$[Background]", Dictionary{{"Background", "0.5;0.5;0.5;1"}}, 0, "gray"},
        {"two lines are two lines", "$[Text]", Dictionary{{"Text", "one\ntwo"}}, 0, "one<br>two"},
        {"a bracketed variable is emphasised", "$[Where]", Dictionary{{"Where", "[XFIXPOS]"}}, 0, "<em>XFIXPOS</em>"},
        {"a number is written by its value", "$[Count] and $[Half]", Dictionary{{"Count", 3}, {"Half", 0.5}}, 0,
         "3 and 0.5"},
        {"without equations a formula vanishes and its alternative stays",
         "$[TeXMath=Yes]{E=mc^2}$[TeXMath=No]{in words}", Dictionary{{"TeXMath", "No"}}, NoEquations, "in words"},
        {"a quoted formula", "$[TeXMath=Yes]{E=mc^2}$[TeXMath=No]{in words}", Dictionary{{"TeXMath", "Yes"}},
         QuotedEquations, "<blockquote>E=mc^2</blockquote>"},
        {"a stored image format quotes the formula", "$[TeXMath=Yes]{E=mc^2}", Dictionary{{"TeXMath", "Yes"}},
         EquationImages, "<blockquote>E=mc^2</blockquote>"},
        {"a formula left as its source", "$[TeXMath=Yes]{E=mc^2}", Dictionary{{"TeXMath", "Yes"}}, EquationSource,
         "E=mc^2"},
        {"a value is text, never a placeholder", "$[Name] $[VERSION]",
         Dictionary{{"Name", "$[VERSION] & <b>"}, {"VERSION", "v1"}}, 0, "$<em>VERSION</em>&amp; &lt;b&gt; v1"},
        {"an unclosed placeholder is passed over", "a $[Foo b", {}, 0, "a $[Foo b"},
        {"a test without a block is passed over", "a $[Foo=1] b", {}, 0, "a $[Foo=1] b"},
        {"a closing brace before the block is passed over", "$[Foo=1]} x {y}", {}, 0, "$[Foo=1]} x {y}"},
        {"a dictionary as a plain placeholder is undefined", "$[RDK]", Dictionary{{"RDK", Dictionary()}}, 0,
         "<font color=\"red\"><strong>RDK</strong></font>"},
    };
    LogCapture log;
    for (const Case& row : cases)
        EXPECT_EQ(fill(QString::fromUtf8(row.templateText), row.properties, row.equationFormat).html,
                  QString::fromUtf8(row.expected))
            << row.what;
}

// Variables within a block multiply and blocks add up: 3 contrasts by 2 sizes make 6, the second
// block has 4, together 10.
TEST(TemplateEngine, ATwoBlockDesignCountsItsConditionsAndListsThem)
{
    const Array design{
        Dictionary{{"ConditionName", "low"}, {"VarName", Array{conditionVariable("contrast", 3), conditionVariable("size", 2)}}},
        Dictionary{{"ConditionName", "high"}, {"VarName", Array{conditionVariable("sf", 4)}}},
    };
    // Counted whether or not the template shows the design: the events after it read the count.
    EXPECT_EQ(fill(QStringLiteral("nothing"), Dictionary{{"BlockDesign", design}}).nbConditions, 10);
    // Each block becomes one list item with its own trial count, 6 and 4, not the total. The last
    // value is joined by "or" and the last variable by "and".
    const FillResult shown = fill(QStringLiteral("$[BlockDesign]"), Dictionary{{"BlockDesign", design}});
    EXPECT_EQ(shown.html, "<ul><li>'low' (6 trials): <em>contrast</em> = 1, 2 or 3 and <em>size</em> = 1 or 2.</li>"
                          "<li>'high' (4 trials): <em>sf</em> = 1, 2, 3 or 4.</li></ul>");
}

TEST(TemplateEngine, AParameterListNamesItsUnits)
{
    // One parameter for each way a unit is written: "Fourier" becomes cpd, "Integer" gives no
    // unit, and an unknown one such as "ms" is quoted as "(in ms units)". The value "<1>" shows
    // that parameter values are escaped like other text.
    const Array parameters{
        Dictionary{{"varName", "size"}, {"valueName", "2."}, {"unitName", "Spatial (deg)"}},
        Dictionary{{"varName", "SF"}, {"valueName", "3"}, {"unitName", "Fourier"}},
        Dictionary{{"varName", "n"}, {"valueName", "4"}, {"unitName", "Integer"}},
        Dictionary{{"varName", "t"}, {"valueName", "<1>"}, {"unitName", "ms"}},
    };
    // The overall size is a sentence of its own (its entry "STIMULUSSIZE").
    EXPECT_EQ(fill(QStringLiteral("$[ParamsList]"), Dictionary{{"ParamsList", parameters}}).html,
              "SF = 3 cpd, n = 4 and t = &lt;1&gt; (in ms units)");
}

// The last argument of fill names the entries whose tags are kept. It spares them only the
// escaping: the bracketed variable in NameLevel is still emphasised, which is why two emphasis
// tags are nested in the result.
TEST(TemplateEngine, EntriesTheReportWroteAsMarkupKeepTheirMarkup)
{
    const Dictionary properties{{"NameLevel", "<em>[contrast]</em>"}, {"Other", "<em>x</em>"}};
    EXPECT_EQ(fill(QStringLiteral("$[NameLevel] $[Other]"), properties, 0, {"NameLevel"}).html,
              "<em><em>contrast</em></em> &lt;em&gt;x&lt;/em&gt;");
}

// Calls the step below the filler by itself. It edits the text in place, and its return value says
// whether it did.
TEST(TemplateEngine, TestsAndEquationsOnATemplateDirectly)
{
    const Dictionary properties{{"A", "1"}};
    QString text = QStringLiteral("$[A=1]{kept} rest");
    // The range is the start and length of the test inside its brackets: "A=1" begins at 2, after
    // "$[", and is 3 long. The block is then looked for behind it.
    EXPECT_TRUE(checkTestSyntax(text, int(BlockTest::Equal), {"A", "1"}, {2, 3}, properties, NoEquations));
    EXPECT_EQ(text, "kept rest");
    text = QStringLiteral("$[Formula]{x^2}");
    // Refused without equations, and the text is left untouched: the next call works on the same
    // string and still finds the formula. "Formula" is 7 characters long, hence the range.
    EXPECT_FALSE(checkTestSyntax(text, int(BlockTest::Equation), {"Formula", ""}, {2, 7}, properties, NoEquations));
    EXPECT_TRUE(checkTestSyntax(text, int(BlockTest::Equation), {"Formula", ""}, {2, 7}, properties, QuotedEquations));
    EXPECT_EQ(text, "<blockquote>x^2</blockquote>");
    // The block never closes, so the test is not applied; the log line is what tells an author of
    // templates about it.
    text = QStringLiteral("$[A=1]{x");
    LogCapture log;
    EXPECT_FALSE(checkTestSyntax(text, int(BlockTest::Equal), {"A", "1"}, {2, 3}, properties, NoEquations));
    EXPECT_TRUE(log.contains("Could not find {...}!!!"));
}

// Image equations can still be found in stored settings, so asking for them has to work. The
// format is replaced once, when the report starts, and a single log line says so instead of one
// for each formula.
TEST(TemplateEngine, AStoredImageFormatIsShownAsQuotedTextWithOneLogLine)
{
    test::FakeReportDesigner designer;
    ReportController controller(designer, std::make_unique<test::FakeReportEnvironment>());
    // The capture has to exist before startReport, which is where the line is written.
    LogCapture log;
    controller.startReport(false, EquationImages);
    EXPECT_EQ(controller.equationFormat(), QuotedEquations);
    EXPECT_EQ(log.lines().filter("Equation images are not made").size(), 1);
}

TEST(TemplateText, BracesAndBracketedNames)
{
    // Ranges are start and length of the inside, without the braces. The inner pair is counted, so
    // the range runs from 2 over "b{c}d", 5 characters, to the brace that closes the first one.
    EXPECT_EQ(rangeBetweenBrackets(u"a{b{c}d}e", u"{", u"}"), (TextRange{2, 5}));
    // Searching from 1, the next brace is the closing one at 2, so there is no block to take. From
    // 3, the opening brace is met at once and its inside starts at 4.
    EXPECT_EQ(rangeBetweenNextBrackets(u"{a}{bc}", 1, u"{", u"}"), std::nullopt);
    EXPECT_EQ(rangeBetweenNextBrackets(u"{a}{bc}", 3, u"{", u"}"), (TextRange{4, 2}));
    // The outer brace is never closed. The complete inner pair must not be taken in its place, or
    // a template with a forgotten brace would lose the wrong text.
    EXPECT_EQ(rangeBetweenBrackets(u"{a{b}", u"{", u"}"), std::nullopt);
    EXPECT_EQ(rangeBetweenBrackets(u"no braces", u"{", u"}"), std::nullopt);

    // Spaces before the name and one after the closing bracket are dropped, but a space inside
    // before the bracket stays. A single colon cuts off what follows, so "SIZE:2" gives SIZE,
    // while a name with two colons is kept whole. From an unclosed bracket on, the text is
    // dropped. Text outside brackets is escaped for HTML.
    const std::pair<const char*, const char*> names[] = {
        {"[TIME]", "<em>TIME</em>"},
        {"  contrast of [ C ] now", "contrast of <em>C </em>now"},
        {"[SIZE:2] and [a:b:c]", "<em>SIZE</em>and <em>a:b:c</em>"},
        {"empty [] pair", "empty pair"},
        {"open [bracket", "open "},
        {"<b>&", "&lt;b&gt;&amp;"},
    };
    for (const auto& [text, html] : names)
        EXPECT_EQ(cleanExpressionFromBracketsFormat(QString::fromUtf8(text)), QString::fromUtf8(html)) << text;
}
