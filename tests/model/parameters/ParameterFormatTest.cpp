/*
 * Tests the parser that turns a property text into a format dictionary, together with the helpers
 * around it. getVariableFormat returns a dictionary tagged with its kind (number, list, range,
 * sequence, association, variable or expression), and parts of it may be formats themselves; a
 * text that fits no kind gives an empty optional and a log line. The remaining tests cover the
 * classification of texts, parenthesised modifiers, identifier replacement and the stepping of
 * sequences.
 */
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using namespace format;

// This and the next helpers build the dictionaries that the parser is expected to return, so the
// table below stays readable.
Dictionary number(float v) { return Dictionary{{kFormatType, kFloat}, {kValue, v}}; }
Dictionary variable(const char* name) { return Dictionary{{kFormatType, kVariable}, {kValue, name}}; }
Dictionary multiple(Array values) { return Dictionary{{kFormatType, kMultiple}, {kValues, values}}; }
// Names and defaults are parallel arrays: the default at a position belongs to the name at the
// same position.
Dictionary expression(const char* text, Array names, Array defaults)
{
    return Dictionary{{kFormatType, kExpression}, {kValue, text}, {kVarsList, names}, {kDefaultValues, defaults}};
}
Dictionary with(const Dictionary& original, const QString& key, const Value& v)
{
    // Works on a deep copy, because the original, such as range15, is used again in other rows and
    // must stay unchanged.
    Dictionary d = original.deepMutableCopy();
    d.setValue(key, v);
    return d;
}

// An empty optional as the expected value means that the text must be refused.
struct FormatCase {
    const char* text;
    std::optional<Dictionary> expected;
};

// Each property string of the grammar and the format it parses into.
TEST(ParameterFormat, PropertyStringsParseIntoTheirFormats)
{
    const Dictionary range15{{kFormatType, kRange}, {kMin, 1.0f}, {kMax, 5.0f}};
    const Dictionary empty = expression("", Array(), Array());
    // Three parts separated by colons are minimum, count and maximum: 0:5:1 gives five values 0.25
    // apart, and equal ends collapse to one number. The colon splits before the backslash, so
    // 1:2\3 is a range whose maximum is a sequence. A lone [TIME] or [DURATION] becomes an
    // expression, while other lone names, [time] included, become variables. In expressions a
    // repeated name is listed once and takes the default found at either place, and a missing
    // default is written "0.". The dollar sign stays in the name list but leaves the expression
    // text.
    const FormatCase cases[] = {
        {"", empty},
        {"0.5", number(0.5f)},
        {"  0.5\t", number(0.5f)},
        {"-3", number(-3.0f)},
        {"1e-2", number(0.01f)},
        {"50%", number(50.0f)},
        {"2,4,8", multiple({2.0f, 4.0f, 8.0f})},
        {"(0.3)2,4,8", with(multiple({"2", 4.0f, 8.0f}), kProbability, 0.3f)},
        {"2,4,8(0.5)", with(multiple({2.0f, 4.0f, "8"}), kDuration, 0.5f)},
        {"(0.3)2,4,8(0.5)", with(multiple({0.0f, 4.0f, "8"}), kDuration, 0.5f)},
        {"2,4,8([Dur])", with(multiple({2.0f, 4.0f, "8"}), kDuration, variable("[Dur]"))},
        {"1:5", range15},
        {"1:5(2)", with(range15, kSpeed, 2.0f)},
        {"(0.5)1:5", with(range15, kProbability, 0.5f)},
        {"[Low]:[High]", Dictionary{{kFormatType, kRange}, {kMin, variable("[Low]")}, {kMax, variable("[High]")}}},
        {"0:5:1", multiple({0.0f, 0.25f, 0.5f, 0.75f, 1.0f})},
        {"0:1:1", multiple({0.0f, 1.0f})},
        {"3:4:3", number(3.0f)},
        {"0:n:1", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"2::(0.5)", Dictionary{{kFormatType, kMultiple}, {kValue, number(2.0f)}, {kDuration, 0.5f}}},
        {"1\\2\\3", Dictionary{{kFormatType, kSequence}, {kValues, Array{1.0f, 2.0f, 3.0f}}, {kIndex, 0}}},
        {"1:2\\3",
         Dictionary{{kFormatType, kRange},
                    {kMin, 1.0f},
                    {kMax, Dictionary{{kFormatType, kSequence}, {kValues, Array{2.0f, 3.0f}}, {kIndex, 0}}}}},
        {"'left'?'right'", Dictionary{{kFormatType, kAssociation}, {kValues, Array{"'left'", "'right'"}}}},
        {"1?x", Dictionary{{kFormatType, kAssociation}, {kValues, Array{1.0f, 0.0f}}}},
        {"[Contrast]", variable("[Contrast]")},
        {"[Contrast:0.25]", with(variable("[Contrast]"), kDefaultValue, "0.25")},
        {"[$Contrast]", variable("[$Contrast]")},
        {"[TIME]", expression("TIME", {"TIME"}, {"0."})},
        {"[DURATION:2]", expression("DURATION", {"DURATION"}, {"2"})},
        {"2*[Contrast:0.5]+[$Level]", expression("2*Contrast+Level", {"Contrast", "$Level"}, {"0.5", "0."})},
        {"[a]*[a:2]", expression("a*a", {"a"}, {"2"})},
        {"[time]", variable("[time]")},
        {"sin([time])", expression("sin(time)", {"time"}, {"0."})},
        {"[a]*2 # gain", expression("a*2 # gain", {"a"}, {"0."})},
        {"[a]\n[b]*2", expression("a\nb*2", {"a", "b"}, {"0.", "0."})},
        {"2*sin(3)", expression("2*sin(3)", Array(), Array())},
        {"1-2", expression("1-2", Array(), Array())},
        {"sin(", std::nullopt},
        {"x @ y", std::nullopt},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Dictionary> parsed = getVariableFormat(QString::fromUtf8(c.text), nullptr);
        // The failure message prints the dictionary when a text that should be refused was parsed
        // after all.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << (parsed ? describe(*parsed).toStdString() : "");
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected) << describe(*parsed).toStdString();
        }
    }
}

TEST(ParameterFormat, NullTextAndNonTextValues)
{
    EXPECT_FALSE(getVariableFormat(Value(), nullptr));
    // A null string has no format, unlike the empty text in the table above, which parses into an
    // empty expression.
    EXPECT_FALSE(getVariableFormat(QString(), nullptr));
    EXPECT_EQ(getVariableFormat(Value(2.5), nullptr), number(2.5f));
}

TEST(ParameterFormat, TextWithoutFormatIsLogged)
{
    LogCapture log;
    // The logged line ends with the offending text, so a user can find the property that caused
    // it.
    EXPECT_FALSE(getVariableFormat(QStringLiteral("1:2:3:4"), nullptr));
    EXPECT_TRUE(log.contains(QStringLiteral("unknown format(tag=6 isExpressionFormat: 0): 1:2:3:4")));
}

TEST(ParameterFormat, StepCountsAreTruncatedAndAtLeastTwo)
{
    // A count of 7.9 is cut to 7, and 0.5, 1.5 and a large negative count all end at the minimum
    // of two, which keeps both ends of the interval.
    EXPECT_EQ(getVariableFormat(QStringLiteral("0:7.9:1"), nullptr)->arrayValue(kValues).count(), 7);
    EXPECT_EQ(getVariableFormat(QStringLiteral("0:0.5:1"), nullptr)->arrayValue(kValues).count(), 2);
    EXPECT_EQ(getVariableFormat(QStringLiteral("0:1.5:1"), nullptr)->arrayValue(kValues).count(), 2);
    EXPECT_EQ(getVariableFormat(QStringLiteral("0:-3e9:1"), nullptr)->arrayValue(kValues).count(), 2);
}

// A count past a million values is refused as a text without format, before anything is made.
TEST(ParameterFormat, StepCountsPastTheBoundAreRefused)
{
    // 1000001 is the first whole count past the bound, and 1e39 is too large for a float.
    // Comparing the whole log also shows that the refusal leaves exactly one line.
    for (const char* text : {"0:1e9:1", "0:1e8:1", "0:3e9:1", "0:1000001:1", "0:1e39:1"}) {
        LogCapture log;
        EXPECT_FALSE(getVariableFormat(QString::fromLatin1(text), nullptr)) << text;
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("unknown format(tag=6 isExpressionFormat: 0): %1").arg(text)});
    }
}

// A run variable whose name is not an identifier makes every expression test fail.
TEST(ParameterFormat, VariablesWithInvalidNamesDisableExpressions)
{
    // The run variables are keyed with their brackets, as they appear in property texts.
    const Dictionary good{{QStringLiteral("[Contrast]"), 1.0}};
    const Dictionary bad{{QStringLiteral("[bad-name]"), 1.0}};
    EXPECT_TRUE(isExpression(QStringLiteral("2*sin(3)"), &good));
    EXPECT_FALSE(isExpression(QStringLiteral("2*sin(3)"), &bad));
    // A range is recognised without the expression test, so the bad name does no harm here, but it
    // makes the expression on the next line unreadable.
    EXPECT_EQ(typeOf(*getVariableFormat(QStringLiteral("1:5"), &bad)), kRange);
    EXPECT_FALSE(getVariableFormat(QStringLiteral("2*sin(3)"), &bad));
    // The null string is not an expression, while the empty one is, in line with what
    // getVariableFormat returns for the two.
    EXPECT_FALSE(isExpression(QString(), nullptr));
    EXPECT_TRUE(isExpression(QString(""), nullptr));
}

TEST(ParameterFormat, WhatIsParameterClassifiesTexts)
{
    // Texts such as "1-2" and "1.5.2" are built from number characters without being one number,
    // and count as several numbers. A variable must fill the whole text to count as one: an
    // operator next to it or a missing bracket makes it no plain parameter.
    const std::pair<const char*, int> cases[] = {
        {"1", SingleNumber},         {"1, 2", SeveralNumbers}, {"(0.5)1:5", SeveralNumbers},
        {"[x]", SingleVariable},     {"[x:1]", SingleVariable}, {"[x]+1", NotAPlainParameter},
        {"[a]+[b]", NotAPlainParameter}, {"[a", NotAPlainParameter}, {"x", NotAPlainParameter},
        {"", NotAPlainParameter},    {"2*[a]", NotAPlainParameter}, {"50%", SingleNumber},
        {"1e-2", SingleNumber},      {"1-2", SeveralNumbers},  {"1.5.2", SeveralNumbers},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(whatIsParameter(QString::fromUtf8(text)), code) << text;
}

TEST(ParameterFormat, ParenthesisedModifiers)
{
    // A suffix must close the text and a prefix must open it; otherwise the result is empty. The
    // bracket is matched with its partner, so in 3(f(2)) the inner part is f(2) and the nested
    // pair stays intact.
    auto suffix = ParenthesesSuffix(QStringLiteral("3(0.5)"));
    ASSERT_TRUE(suffix);
    EXPECT_EQ(suffix->rest, QStringLiteral("3"));
    EXPECT_EQ(suffix->inner, QStringLiteral("0.5"));
    suffix = ParenthesesSuffix(QStringLiteral("3(f(2))"));
    ASSERT_TRUE(suffix);
    EXPECT_EQ(suffix->inner, QStringLiteral("f(2)"));
    EXPECT_FALSE(ParenthesesSuffix(QStringLiteral("(0.5)3")));
    EXPECT_FALSE(ParenthesesSuffix(QStringLiteral("3(0.5)x")));
    EXPECT_FALSE(ParenthesesSuffix(QStringLiteral("3")));

    auto prefix = ParenthesesPrefix(QStringLiteral("(0.3)2"));
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->inner, QStringLiteral("0.3"));
    EXPECT_EQ(prefix->rest, QStringLiteral("2"));
    EXPECT_FALSE(ParenthesesPrefix(QStringLiteral("2(0.3)")));
    EXPECT_FALSE(ParenthesesPrefix(QStringLiteral("x(0.3)2")));
}

TEST(ParameterFormat, VariableBasedTimeVarying)
{
    // Variation in time and a variable are looked for together: sin([TIME]) has no variable
    // besides the time, and [a]*2 does not vary, so both are false. A range needs its speed and a
    // list its duration to vary. The single value 2::(0.5) is expected to be true as well.
    const std::pair<const char*, bool> cases[] = {
        {"sin([TIME])", false}, {"[a]*sin([TIME])", true}, {"1:5(2)", false}, {"[a]:5(2)", true},
        {"2,4,8(0.5)", false},  {"2,4,8([d])", true},      {"[a]*2", false},  {"2::(0.5)", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(isVariableBasedTimeVarying(*getVariableFormat(QString::fromUtf8(text), nullptr)), expected)
            << text;
}

TEST(ParameterFormat, ReplaceIdentifierReplacesWholeNamesOnly)
{
    const QString two = QStringLiteral("2");
    // The a inside tan belongs to a longer name and stays, while the lone A is replaced because
    // case is ignored. Underscores count as part of a name, which protects a_b in the next check.
    EXPECT_EQ(replaceIdentifier(QStringLiteral("tan(a)*a+A"), QStringLiteral("a"), two),
              QStringLiteral("tan(2)*2+2"));
    EXPECT_EQ(replaceIdentifier(QStringLiteral("a_b+ab+ba"), QStringLiteral("a"), two),
              QStringLiteral("a_b+ab+ba"));
    EXPECT_EQ(replaceIdentifier(QStringLiteral("sin(time)"), QStringLiteral("TIME"), two),
              QStringLiteral("sin(2)"));
}

TEST(ParameterFormat, SequenceReadsThenAdvances)
{
    // The dictionary is const, yet advanceSequence changes the index stored in it. Reading comes
    // before stepping, so the first call returns 1 and leaves index 1, and the third returns 3 and
    // wraps the index to 0.
    const Dictionary sequence = *getVariableFormat(QStringLiteral("1\\2\\3"), nullptr);
    const float expectedValues[] = {1, 2, 3, 1};
    const int expectedIndex[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(advanceSequence(sequence), expectedValues[i]);
        EXPECT_EQ(sequence.intValue(kIndex), expectedIndex[i]);
    }
}

}  // namespace
}  // namespace tp
