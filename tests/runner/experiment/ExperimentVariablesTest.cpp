/*
 * Exercises the variables of an Experiment through its public calls. Values enter as session
 * variables, dependent variables, declared associations or direct sets, and are stored as records
 * under bracketed names such as [Contrast]. Reading by getFloatVariable draws a new value by the
 * record's format, while getCopyVariable returns the last one. Problems show up as log lines and
 * in the error and warning counts, which several tests total at the end, so an added call that
 * logs would change them. The last test covers preview mode, where a format is parsed with the
 * defaults written in its text.
 */
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/experiment/Experiment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tp {
namespace {

using namespace format;

// Names are given without brackets; the run adds them, so Seq is read back as [Seq].
Array sessionVariables(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Array array;
    for (const auto& [name, value] : entries)
        array.append(Dictionary{{"varName", name}, {"valueName", value}});
    return array;
}

class ExperimentVariables : public ::testing::Test {
protected:
    // A fixed seed makes the random draws the same on each run of the tests.
    void SetUp() override { srandom(3); }
    float draw(const char* name) { return run.getFloatVariable(QString::fromUtf8(name)); }

    LogCapture log;
    Experiment run;
};

TEST_F(ExperimentVariables, ReservedVariablesAreNumbersWithoutCopy)
{
    run.setTrialWith(3);
    EXPECT_EQ(draw("[TRIAL]"), 3.0f);
    EXPECT_TRUE(run.getTag(QStringLiteral("[TRIAL]")).isNumber());
    // A null value leaves no [SELECTION] record in the list.
    run.setSelectionWith(Value());
    EXPECT_FALSE(run.tagsList().contains(QStringLiteral("[SELECTION]")));
    run.setnFCIndexWith(2);
    EXPECT_EQ(run.getStringVariable(QStringLiteral("[NFCINDEX]")), QStringLiteral("2"));
}

TEST_F(ExperimentVariables, SessionVariablesDrawByTheirFormat)
{
    // Backslashes separate a sequence that is drawn in turn and starts over: 1, 2, 3, 1. The
    // number in parentheses is the probability of a change: with 1 a draw differs from the one
    // before, with 0 it repeats it.
    run.addSessionVariables(sessionVariables({{"Seq", "1\\2\\3"},
                                              {"Change", "(1)5,6"},
                                              {"Stay", "(0)5,6"},
                                              {"Hold", "(0)1:2"},
                                              {"Fixed", " 0.5 "},
                                              {"Product", "2*3"}}));
    EXPECT_EQ((std::vector<float>{draw("[Seq]"), draw("[Seq]"), draw("[Seq]"), draw("[Seq]")}),
              (std::vector<float>{1, 2, 3, 1}));

    float previous = draw("[Change]");
    for (int i = 0; i < 10; ++i) {
        const float next = draw("[Change]");
        EXPECT_NE(next, previous);
        previous = next;
    }
    // The first draw picks the value, and with probability 0 the later ones keep it, for the list
    // as for the range.
    const float stay = draw("[Stay]");
    const float hold = draw("[Hold]");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(draw("[Stay]"), stay);
        EXPECT_EQ(draw("[Hold]"), hold);
    }
    EXPECT_EQ(run.getTag(QStringLiteral("[Fixed]")).toDictionary().stringValue(QStringLiteral("VariableType")),
              QStringLiteral("Independent"));
    EXPECT_EQ(draw("[Product]"), 6.0f);
    EXPECT_FALSE(run.IsError());
}

// Mended: a change that has no other value to change to keeps the previous value.
TEST_F(ExperimentVariables, ProbabilityWithoutAnotherValueEnds)
{
    run.addSessionVariables(sessionVariables({{"Same", "(0.5)1,1"}, {"Always", "(1)4,4,4"}}));
    // Each list holds just one distinct value, so a search for a different one could not end; that
    // the draws return at all is part of the check.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(draw("[Same]"), 1.0f);
        EXPECT_EQ(draw("[Always]"), 4.0f);
    }
}

TEST_F(ExperimentVariables, CopiesReadTheLastDrawWithoutDrawing)
{
    run.addSessionVariables(sessionVariables({{"Contrast", "0:1"}}));
    // A copy asked for before the first draw is logged, but still yields a value, and the next
    // copy gives the same one.
    const float first = run.getCopyVariable(QStringLiteral("[$Contrast]"));
    EXPECT_TRUE(log.contains(QStringLiteral("Value for variable [Contrast] was not initialized yet!")));
    EXPECT_EQ(run.getCopyVariable(QStringLiteral("[$Contrast]")), first);
    const float second = draw("[Contrast]");
    EXPECT_EQ(run.getCopyVariable(QStringLiteral("[$Contrast]")), second);
    // The dollar sign makes even getFloatVariable read the last value without drawing.
    EXPECT_EQ(draw("[$Contrast]"), second);

    // Setting a number replaces the last value and not the format: a copy reads 0.75, the next
    // draw comes from 0:1 again, and the record is still a range.
    run.setVariableWithFloatValue(QStringLiteral("[Contrast]"), 0.75f);
    EXPECT_EQ(run.getCopyVariable(QStringLiteral("[Contrast]")), 0.75f);
    EXPECT_NE(draw("[Contrast]"), 0.75f);
    EXPECT_EQ(typeOf(run.getTag(QStringLiteral("[Contrast]")).toDictionary()), kRange);
}

TEST_F(ExperimentVariables, FixationAndAlarmSettingsAreNotStored)
{
    run.addSessionVariables(sessionVariables({{"FIXPROB", "0.5"}, {"FIXDURATION", "0.2"}, {"TAPERIOD", "1.5"}}));
    // Read from the run's own fixation settings, as no [FIXPROB] record is kept, whereas
    // [TAPERIOD] can be read like a variable.
    EXPECT_FLOAT_EQ(run.fixationProbability(), 0.5f);
    EXPECT_FLOAT_EQ(run.fixationDuration(), 0.2f);
    EXPECT_FALSE(run.tagsList().contains(QStringLiteral("[FIXPROB]")));
    EXPECT_EQ(run.getFloatVariable(QStringLiteral("[TAPERIOD]")), 1.5f);
}

TEST_F(ExperimentVariables, BadSessionValuesAreReported)
{
    run.addSessionVariables(sessionVariables({{"Twice", "[Other]*2"}, {"Broken", "1:2:3:4"}}));
    EXPECT_TRUE(log.contains(QStringLiteral("Value '[Other]*2' for independent variable 'Twice' has an invalid "
                                            "format: the expression cannot contain variables!")));
    EXPECT_TRUE(log.contains(QStringLiteral("Format '1:2:3:4' is not valid!")));
    EXPECT_TRUE(log.contains(QStringLiteral("Value '1:2:3:4' for independent variable 'Broken' has an unrecognized format!")));
    // The rejected expression still leaves a record under its name.
    EXPECT_TRUE(run.tagsList().contains(QStringLiteral("[Twice]")));
    EXPECT_EQ(draw("[Broken]"), 0.0f);
    // One error for Twice and two for Broken, whose format and value are both reported; drawing
    // [Broken] adds none.
    EXPECT_EQ(run.errorCount(), 3);
}

TEST_F(ExperimentVariables, MissingVariables)
{
    // The spaces around the name are trimmed, so it is found as [Level]. Declared but without a
    // value, it reads as 0 and raises no error.
    run.addDependentVariable(QStringLiteral(" Level "), QStringLiteral("Staircase"));
    EXPECT_EQ(draw("[Level]"), 0.0f);
    EXPECT_EQ(run.getCopyVariable(QStringLiteral("[Level]")), 0.0f);
    EXPECT_FALSE(run.IsError());
    // The conflict is returned as text and not counted, so the total of 2 below comes from the two
    // reads of [Nothing].
    EXPECT_EQ(run.addDependentVariable(QStringLiteral("Level"), QStringLiteral("Other")),
              QStringLiteral("Event 'Other' declares the dependent variable 'Level' already in use by event "
                             "'Staircase'!"));

    EXPECT_EQ(draw("[Nothing]"), 0.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("Variable [Nothing] does not exist!")));
    EXPECT_EQ(run.getCopyVariable(QStringLiteral("[$Nothing]")), 0.0f);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Value for variable [Nothing] cannot be retrieved because this variable does not exist!")));
    EXPECT_EQ(run.errorCount(), 2);

    // In preview mode the same read gives 0 without an error.
    Experiment preview;
    preview.setPreviewMode(true);
    EXPECT_EQ(preview.getFloatVariable(QStringLiteral("[Nothing]")), 0.0f);
    EXPECT_FALSE(preview.IsError());
}

// A first value adds a variable; only a name that no part of the run declared is warned about.
TEST_F(ExperimentVariables, AFirstValueWarnsOnlyOfANameNothingDeclared)
{
    // Declaring Level is what keeps its first value below from being warned about.
    run.addDependentVariable(QStringLiteral("Level"), QStringLiteral("Staircase"));
    const struct {
        const char* name;
        bool warned;
    } cases[] = {
        {"[NYQ]", false},       {"[FRATE]", false},     {"[WFOV]", false},      {"[HFOV]", false},
        {"[XFIXPOS]", false},   {"[YFIXPOS]", false},   {"[FIXDURATION]", false}, {"[FIXPROB]", false},
        {"[TAPERIOD]", false},  {"[XMOUSEPIX]", false}, {"[YMOUSEDEG]", false}, {"[FIXCHANGED]", false},
        {"[Level]", false},     {"[Strayed]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        run.setVariableWithFloatValue(QLatin1String(c.name), 2.0f);
        // The value is stored in both situations; the warning does not stop [Strayed] from being
        // added.
        EXPECT_EQ(draw(c.name), 2.0f);
        EXPECT_EQ(log.contains(QStringLiteral("Warning in setVariable: %1 did not exist, it has been added!")
                                   .arg(QLatin1String(c.name))),
                  c.warned);
    }
}

TEST_F(ExperimentVariables, RepeatedErrorsCountOnce)
{
    run.LogError(QStringLiteral("Same"));
    run.LogError(QStringLiteral("Same"));
    run.LogWarning(QStringLiteral("Careful"));
    EXPECT_EQ(run.errorCount(), 1);
    EXPECT_EQ(run.warningCount(), 1);
    EXPECT_TRUE(run.IsError());
}

TEST_F(ExperimentVariables, SettersRespectTheKindOfRecord)
{
    // The first set makes this a number record. The text set after it is refused with the one
    // warning, and reading it as text gives a null string.
    run.setVariableWithFloatValue(QStringLiteral("[FIXCHANGED]"), 1.0f);
    run.setVariableWithStringValue(QStringLiteral("[FIXCHANGED]"), QStringLiteral("x"));
    EXPECT_EQ(run.warningCount(), 1);
    EXPECT_TRUE(run.getStringVariable(QStringLiteral("[FIXCHANGED]")).isNull());
    run.setVariableWithStringValue(QStringLiteral("[FIXMARK]"), QStringLiteral("+"));
    EXPECT_EQ(run.getStringVariable(QStringLiteral("[FIXMARK]")), QStringLiteral("+"));
}

TEST_F(ExperimentVariables, AssociationDeclarationsKeepTheEarlierRecord)
{
    run.addSessionVariables(sessionVariables({{"Side", "2"}}));
    EXPECT_TRUE(run.addVariable(QStringLiteral("Side"), QStringLiteral("'left'?'right'")));
    // The association takes over the name and keeps the session record inside it under
    // IndependentVariableType, so its value 2 survives and is what a draw returns.
    const Dictionary record = run.getTag(QStringLiteral("[Side]")).toDictionary();
    EXPECT_EQ(typeOf(record), kAssociation);
    EXPECT_EQ(record.dictionaryValue(QStringLiteral("IndependentVariableType")).floatValue(kValue), 2.0f);
    EXPECT_EQ(draw("[Side]"), 2.0f);

    // A further association is accepted but leaves the record as it was; for the reserved TRIAL it
    // is accepted without storing one.
    EXPECT_TRUE(run.addVariable(QStringLiteral("Side"), QStringLiteral("1?2")));
    EXPECT_EQ(run.getTag(QStringLiteral("[Side]")).toDictionary(), record);
    EXPECT_TRUE(run.addVariable(QStringLiteral("TRIAL"), QStringLiteral("1?2")));
    EXPECT_FALSE(run.tagsList().contains(QStringLiteral("[TRIAL]")));
    EXPECT_FALSE(run.addVariable(QStringLiteral("Bad"), QStringLiteral("1:2:3:4")));
    EXPECT_TRUE(log.contains(QStringLiteral("Variable Bad has an invalid format!")));

    // Pair has no earlier record to take a value from, so a draw gives 0 and logs that the format
    // is not supported.
    EXPECT_TRUE(run.addVariable(QStringLiteral("Pair"), QStringLiteral("1?2")));
    EXPECT_EQ(draw("[Pair]"), 0.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("Format for variable [Pair] is not yet supported!")));
}

TEST_F(ExperimentVariables, WhatVariableTag)
{
    // The same text gives 2 while Contrast is unknown and 1 once the run has a variable of that
    // name.
    EXPECT_EQ(run.whatVariableTag(QStringLiteral("[Contrast:2]")), 2);
    run.addSessionVariables(sessionVariables({{"Contrast", "0.5"}}));
    EXPECT_EQ(run.whatVariableTag(QStringLiteral("[Contrast:2]")), 1);
    EXPECT_EQ(run.whatVariableTag(QStringLiteral("1,2")), 6);
    EXPECT_EQ(run.whatVariableTag(QString()), -1);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in whatVariableTag: theTag is nil!")));
}

TEST_F(ExperimentVariables, ExpressionErrorsGiveOne)
{
    run.addSessionVariables(sessionVariables({{"Bad", "nosuchfunction(2)"}, {"Assign", "x=2"}}));
    // An expression that cannot be evaluated is logged and gives 1, while the assignment logs its
    // variables and gives 0.
    EXPECT_EQ(draw("[Bad]"), 1.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in parameter evaluation :\n\t\tExpression 'nosuchfunction(2)'")));
    EXPECT_EQ(draw("[Assign]"), 0.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("Expression Variables:")));
}

// In a preview, variables are frozen to the defaults written in the text.
TEST(ExperimentPreview, FormatsAreFrozenToTheirDefaults)
{
    Experiment run;
    run.setPreviewMode(true);
    // Dereferences the optional result, so the texts passed in must be ones that parse.
    auto parse = [&](const char* text) { return *run.getVariableFormat(QString::fromUtf8(text)); };
    EXPECT_EQ(parse("[Contrast:0.25]"), (Dictionary{{kFormatType, kFloat}, {kValue, 0.25f}}));
    // The default 2 stands in for the variable, and with nothing left open the expression is
    // worked out at once: 2*3 gives 6.
    EXPECT_EQ(parse("[a:2]*3"), (Dictionary{{kFormatType, kFloat}, {kValue, 6.0f}}));
    EXPECT_EQ(parse("1:5").value(kFormatType).toString(), kRange);
    // Expressions that depend on time stay text, with defaults filled in and the brackets around
    // TIME and DURATION removed. A bare a takes the default of [A:2], whatever the case. A
    // negative default is put in parentheses, so that the square applies to -1 as a whole and
    // gives 1, not -1.
    const std::pair<const char*, const char*> timed[] = {
        {"[a:2]*sin([TIME])", "2*sin(TIME)"},
        {"[a:2]*tan([TIME])+[DURATION]", "2*tan(TIME)+DURATION"},
        {"[A:2]*[TIME]+a", "2*TIME+2"},
        {"[a:-1]^2*[TIME]", "(-1)^2*TIME"},
        {"[$a:2]*[TIME]", "2*TIME"},
    };
    for (const auto& [text, expected] : timed)
        EXPECT_EQ(parse(text).stringValue(kValue), QString::fromUtf8(expected)) << text;
}

}  // namespace
}  // namespace tp
