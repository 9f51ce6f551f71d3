// The result records made from the events' report entries: procedure trials grouped by their
// variables with aligned columns and reaction times by response, interval selections aligned with
// "NA", method instances with their per-trial columns, fits and independent variables, the merging of
// equal constant-stimuli records, and the dispatch over an event list.

#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::StandInMethod;
using test::StandInPresenter;

// A column is a dictionary of its own, with its values in trial order under "Data".
Array column(const Dictionary& holder, const QString& name)
{
    return holder.dictionaryValue(name).arrayValue("Data");
}

Array numbers(std::initializer_list<int> values)
{
    Array out;
    for (int v : values)
        out.append(v);
    return out;
}

// One answered trial. The contrast goes under Variables, by which trials are grouped into records,
// while [Size] is a stimulus variable and becomes a column. Correct follows from the response, so
// the two can't disagree.
Dictionary nAFCEntry(const QString& contrast, const QString& response)
{
    return Dictionary{{"Name", "Choice"},
                      {"Kind", "Procedure"},
                      {"Response", response},
                      {"Input", "a"},
                      {"stimulusRT", 0.42},
                      {"Variables", Dictionary{{"[Contrast]", contrast}}},
                      {"Decision", Dictionary{{"Correct", response == "Hit" ? 1 : 0}, {"Choices", "a,b"}}},
                      {"StimuliVariables", Dictionary{{"[Size]", 2.0}}}};
}

class RunResults : public ::testing::Test {
protected:
    // The events made here belong to the fixture's run, and name and kind are the only parts that
    // differ.
    EventCreation creation(const QString& name, const QString& kind)
    {
        return EventCreation{{}, kind, name, std::nullopt, &run, nullptr, std::nullopt};
    }

    LogCapture log;
    Experiment run;
};

// Checks the grouping by variables: one procedure run at two contrasts gives two records, and a
// trial keeps its number within the whole sequence.
TEST_F(RunResults, ProcedureTrialsOfTwoVariableSetsGiveTwoRecordsNumberedAcrossBoth)
{
    Array entries;
    // Even i has contrast 0.1 and every third i is a miss. The 0.1 record therefore holds i = 0,
    // 2, 4, 6, 8 with Miss, Hit, Hit, Miss, Hit, numbered i + 1.
    for (int i = 0; i < 10; ++i)
        entries.append(nAFCEntry(i % 2 ? "0.2" : "0.1", i % 3 ? "Hit" : "Miss"));
    entries.append(Dictionary{{"Name", "Choice"}, {"Note", "no response: not a trial"}});
    run.collectRTs(entries);

    const Array results = run.getResultsList();
    ASSERT_EQ(results.count(), 2);
    const Dictionary first = results.at(0).toDictionary();
    const Dictionary second = results.at(1).toDictionary();
    EXPECT_EQ(first.value("MethodName"), Value("Choice"));
    EXPECT_EQ(first.value("Variables"), Value(Dictionary{{"[Contrast]", "0.1"}}));
    const Dictionary measured = first.dictionaryValue("Measurements");
    // The numbers run on over both records, so the trials of the two contrasts can be put back
    // into their order.
    EXPECT_EQ(column(measured, "Trial Index"), numbers({1, 3, 5, 7, 9}));
    EXPECT_EQ(column(second.dictionaryValue("Measurements"), "Trial Index"), numbers({2, 4, 6, 8, 10}));
    EXPECT_EQ(column(measured, "Response").first(), Value("Miss"));
    EXPECT_EQ(column(measured, "Input").count(), 5);
    EXPECT_EQ(column(measured, "RT").first(), Value(0.42));
    // Follows the responses of i = 0, 2, 4, 6, 8, of which 0 and 6 are misses.
    EXPECT_EQ(column(measured, "Correct"), numbers({0, 1, 1, 0, 1}));
    EXPECT_EQ(column(measured, "[Size]").count(), 5);
    // The choices offered are kept once, not per trial.
    EXPECT_EQ(measured.value("Choices"), Value("a,b"));
    // Reaction times under each response's group.
    EXPECT_EQ(column(first.dictionaryValue("Hit"), "RTs").count(), 3);
    // The groups split the five trials of this record only: three hits and two misses.
    EXPECT_EQ(column(first.dictionaryValue("Miss"), "RTs").count(), 2);
}

// The key under which an entry holds its reaction time decides the list it joins within the
// response's group, while the RT column takes all kinds alike.
TEST_F(RunResults, ReactionTimesGoToTheGroupOfTheirKindAndTheRTColumn)
{
    Dictionary early = nAFCEntry("0.1", "Hit");
    early.remove("stimulusRT");
    early.setValue("prestimulusRT", 0.12);
    Dictionary late = nAFCEntry("0.1", "Hit");
    late.remove("stimulusRT");
    late.setValue("poststimulusRT", 1.5);
    // Has neither a reaction time nor an input, so its row must be filled for the columns to stay
    // level.
    Dictionary none = nAFCEntry("0.1", "Miss");
    none.remove("stimulusRT");
    none.remove("Input");
    run.collectRTs(Array{early, late, none});

    const Dictionary record = run.getResultsList().first().toDictionary();
    const Dictionary hit = record.dictionaryValue("Hit");
    EXPECT_EQ(column(hit, "preRTs"), Array{0.12});
    EXPECT_EQ(column(hit, "postRTs"), Array{1.5});
    // Neither hit has a plain stimulusRT, so the list for that kind is not created empty.
    EXPECT_FALSE(hit.contains("RTs"));
    EXPECT_FALSE(record.contains("Miss")) << "no reaction time, no group";
    const Dictionary measured = record.dictionaryValue("Measurements");
    // Rows follow the order of the entries, whatever list each time went to.
    EXPECT_EQ(column(measured, "RT"), (Array{0.12, 1.5, "NA"}));
    EXPECT_EQ(column(measured, "Input"), (Array{"a", "a", "NA"}));
}

// A procedure that collects reaction times says of each trial whether its answer came in the wait
// before the stimulus: the trial rows carry it, aligned with "NA" for an entry that does not say.
TEST_F(RunResults, EachTrialRowSaysWhetherItsAnswerWasAnAnticipation)
{
    // Builds a trial with its reaction time under the given key. A null anticipation leaves the
    // key out altogether.
    const auto speeded = [](const char* rtKey, double rt, const char* anticipation) {
        Dictionary entry = nAFCEntry("0.1", "Hit");
        entry.remove("stimulusRT");
        entry.setValue(QString::fromLatin1(rtKey), rt);
        if (anticipation)
            entry.setValue("Anticipation", anticipation);
        return entry;
    };
    run.collectRTs(Array{speeded("stimulusRT", 0.4, "NO"), speeded("prestimulusRT", -0.2, "YES"),
                         speeded("poststimulusRT", 1.1, nullptr)});
    const Dictionary measured = run.getResultsList().first().toDictionary().dictionaryValue("Measurements");
    EXPECT_EQ(column(measured, "Anticipation"), (Array{"NO", "YES", "NA"}));
    EXPECT_EQ(column(measured, "RT"), (Array{0.4, -0.2, 1.1}));

    // Uses a new run, so that no earlier entry has opened the column. When no trial mentions an
    // anticipation the column is absent, not filled with "NA".
    Experiment unspeeded;
    unspeeded.collectRTs(Array{nAFCEntry("0.1", "Hit")});
    EXPECT_FALSE(unspeeded.getResultsList().first().toDictionary().dictionaryValue("Measurements").contains(
        "Anticipation"));
}

// Columns come from the keys met in MultipleInputs, so a key may first turn up after some trials
// have been recorded.
TEST_F(RunResults, MultipleInputColumnsStayAlignedWithNA)
{
    const auto entry = [](const Dictionary& inputs) {
        return Dictionary{{"Name", "Press"}, {"Response", "Hit"}, {"MultipleInputs", inputs},
                          {"StimuliVariables", Dictionary{{"[Speed]", 3}}}};
    };
    run.collectRTs(Array{entry(Dictionary{{"Key a", 2}}), entry(Dictionary{{"Key a", 1}, {"Key b", 4}})});
    const Dictionary measured = run.getResultsList().first().toDictionary().dictionaryValue("Measurements");
    EXPECT_EQ(column(measured, "Key a"), numbers({2, 1}));
    // "Key b" first appears in the second trial, and the row before it is filled in afterwards.
    EXPECT_EQ(column(measured, "Key b"), (Array{"NA", 4}));
    EXPECT_EQ(column(measured, "Trial Index"), numbers({1, 2}));
    EXPECT_EQ(column(measured, "[Speed]"), numbers({3, 3}));
    // No trial has a reaction time, so there is no column of "NA" either.
    EXPECT_FALSE(measured.contains("RT"));
}

// Selections are found in the child reports of an interval and give one record per element name.
TEST_F(RunResults, SelectionColumnsOfAnIntervalStayAlignedWithNA)
{
    EventCreation made = creation("Pair", "Composed Stimuli");
    StandInPresenter interval(EventType::ConditionalComposition, made);
    // The reports vary in form: an array with an item that is no dictionary, a plain dictionary,
    // one without a name and one without a selection.
    const Array reports{
        Dictionary{{"ChildReport", Array{Dictionary{{"Name", "Left"}, {"Selection", 1}}, "stray"}}},
        Dictionary{{"ChildReport", Dictionary{{"Name", "Right"}, {"Selection", 2}}}},
        Dictionary{{"ChildReport", Dictionary{{"Selection", 3}}}},
        Dictionary{{"ChildReport", Dictionary{{"Name", "Left"}, {"Other", 0}}}},
    };
    run.collectSelection(reports, interval);

    const Array results = run.getResultsList();
    ASSERT_EQ(results.count(), 3);
    const auto selection = [&](qsizetype i) {
        return results.at(i).toDictionary().dictionaryValue("Selection").arrayValue("Data");
    };
    EXPECT_EQ(results.at(0).toDictionary().value("StimulusName"), Value("Left"));
    // Each selection found adds a row to all three records, the value in its own and "NA" in the
    // others. The fourth report has no selection and adds none, so the columns end at three.
    EXPECT_EQ(selection(0), (Array{1, "NA", "NA"}));
    EXPECT_EQ(selection(1), (Array{"NA", 2, "NA"}));
    // An element without a name is the interval's own.
    EXPECT_EQ(results.at(2).toDictionary().value("StimulusName"), Value("Pair"));
    EXPECT_EQ(selection(2), (Array{"NA", "NA", 3}));
    // The warning doesn't end the collection, as the selections of the later reports are in the
    // records above.
    EXPECT_TRUE(log.contains("Warning in collectSelection: ChildReport Array not inspected for 'Selection'"));
}

// Entries are sorted by their instance index, the trial info gives the columns, and an entry that
// carries a summary completes the record of its instance.
TEST_F(RunResults, MethodEntriesGiveOneRecordPerInstanceWithItsVariablesAndFit)
{
    // The session gives the value as the text "5", while the record below holds it as the number
    // 5.0.
    run.addSessionVariables(Array{Dictionary{{"varName", "Eccentricity"}, {"valueName", "5"}}});
    EventCreation made = creation("Stairs", "Method");
    StandInMethod method(EventType::Staircase, made, 2, 2);
    const auto entry = [](int instance, double level) {
        return Dictionary{{"Name", "Stairs"},
                          {"Kind", "Method"},
                          {"StartTime", 1.0},
                          {"EndTime", 2.0},
                          {"Instance Index", instance},
                          {"Trial Info", Dictionary{{"Level", level}, {"Name", "ignored"}}}};
    };
    // Only this last entry of instance 1 carries a summary, a fit and a type, so instance 0 shows
    // what a record looks like without them.
    Dictionary finishing = entry(1, 0.25);
    finishing.setValue("Level", Dictionary{{"Mean", 0.3},
                                           {"Std", 0.05},
                                           {"Variable Name", "[Level]"},
                                           {"Reached", false},
                                           {"Ending", "Above maximum"},
                                           {"Reversals", 1},
                                           {"Reversals Asked", 4},
                                           {"Samples", 1},
                                           {"Scratch", "not kept"}});
    finishing.setValue("Fitting", Dictionary{{"Level", 0.28}});
    finishing.setValue("Type", "Staircase");
    // The entries of the two instances alternate, so each record has to pick out its own: 0.5 and
    // 0.45 for instance 0, 0.4 and 0.25 for instance 1.
    run.collectData(Array{entry(0, 0.5), entry(1, 0.4), entry(0, 0.45), finishing}, method);

    const Array results = run.getResultsList();
    ASSERT_EQ(results.count(), 2);
    const Dictionary first = results.at(0).toDictionary();
    const Dictionary second = results.at(1).toDictionary();
    EXPECT_EQ(first.value("Variables"), Value(Dictionary{{"[Level]", "1"}}));
    EXPECT_EQ(column(first, "Level"), (Array{0.5, 0.45}));
    EXPECT_FALSE(first.contains("Name")) << "the entry's own keys are not columns";
    EXPECT_FALSE(first.contains("Independent Variables")) << "nothing summarised for instance 0";
    // The trial column and the summary share the name "Level", so the summary's values are placed
    // beside "Data" in one dictionary and must not replace it.
    const Dictionary level = second.dictionaryValue("Level");
    EXPECT_EQ(level.value("Data"), Value(Array{0.4, 0.25}));
    EXPECT_EQ(level.value("Mean"), Value(0.3));
    EXPECT_EQ(level.value("Reached"), Value(false)) << "how the estimate came about is kept beside it";
    EXPECT_EQ(level.value("Ending"), Value("Above maximum"));
    EXPECT_EQ(level.value("Reversals Asked"), Value(4));
    EXPECT_FALSE(level.contains("Scratch"));
    // The fitted level is kept as "Estimate", apart from the summary's mean of 0.3.
    EXPECT_EQ(level.value("Estimate"), Value(0.28));
    EXPECT_EQ(second.value("Type"), Value("Staircase"));
    EXPECT_EQ(second.dictionaryValue("Independent Variables"), (Dictionary{{"[Eccentricity]", 5.0}}));
}

// Two methods whose records agree in name, type and instance end up as one record, which gains
// only the columns it lacked.
TEST_F(RunResults, EqualConstantStimuliRecordsMergeIntoTheFirst)
{
    EventCreation firstMade = creation("Constant", "Method");
    EventCreation secondMade = creation("Constant", "Method");
    StandInMethod firstMethod(EventType::ConstantStimuli, firstMade);
    StandInMethod secondMethod(EventType::ConstantStimuli, secondMade);
    // The extra key is the one column in which the two methods' entries differ.
    const auto entry = [](const char* extra) {
        return Dictionary{{"Name", "Constant"}, {"Instance Index", 0}, {"Type", "Constant"},
                          {"Trial Info", Dictionary{{"Level", 1.0}, {extra, 2.0}}}};
    };
    run.collectData(Array{entry("Score")}, firstMethod);
    // Collected by a second call on the same run, so the first method's record is already in the
    // results list.
    run.collectData(Array{entry("Extra")}, secondMethod);
    const Array results = run.getResultsList();
    ASSERT_EQ(results.count(), 1);
    const Dictionary merged = results.first().toDictionary();
    EXPECT_EQ(column(merged, "Score"), Array{2.0});
    EXPECT_EQ(column(merged, "Extra"), Array{2.0}) << "the second method's missing key was added";
    // Level keeps one value, not two: the second method's trials are not appended to a column that
    // the first already has.
    EXPECT_EQ(column(merged, "Level"), Array{1.0}) << "keys the first had are kept";
}

// Walks a whole event list, in which the type of an event decides whether and how its reports are
// turned into records.
TEST_F(RunResults, ResultsFollowEachEventsFamily)
{
    EventCreation stimulusMade = creation("Intro", "Multimedia");
    EventCreation strayMade = creation("Stray", "Test");
    EventCreation methodMade = creation("Stairs", "Method");
    EventList children;
    EventCreation procedureMade = creation("Choice", "Procedure");
    auto procedure = std::make_unique<StandInPresenter>(EventType::NAFC, procedureMade);
    procedure->addReport(nAFCEntry("0.1", "Hit"));
    children.push_back(std::move(procedure));
    // The children must be in the creation data before the method is constructed from it.
    methodMade.children = std::move(children);
    auto method = std::make_unique<StandInMethod>(EventType::Staircase, methodMade);
    method->addReport(Dictionary{{"Name", "Stairs"}, {"Instance Index", 0}, {"Trial Info", Dictionary{{"Level", 1}}}});

    EventList events;
    auto stimulus = std::make_unique<StandInPresenter>(EventType::Text, stimulusMade);
    // This report has a response, as a trial would, yet gives no record, because it belongs to a
    // text event.
    stimulus->addReport(Dictionary{{"Name", "Intro"}, {"Response", "Hit"}});
    events.push_back(std::move(stimulus));
    // A type that the dispatch doesn't know, 0x777, appears in the log in decimal as 1911. It
    // stands before the method to show that the walk goes on after it.
    events.push_back(std::make_unique<StandInPresenter>(0x777, strayMade));
    events.push_back(std::move(method));
    run.collectResults(&events);

    const Array results = run.getResultsList();
    ASSERT_EQ(results.count(), 2) << "the method's record, then its procedure's; none of the text";
    EXPECT_EQ(results.at(0).toDictionary().value("MethodName"), Value("Stairs"));
    // The procedure is not in the list itself but is reached through the method's children, after
    // the method's own record is made.
    EXPECT_EQ(results.at(1).toDictionary().value("MethodName"), Value("Choice"));
    EXPECT_TRUE(log.contains("Unknown Event 1911 in createResults"));
    EXPECT_TRUE(log.contains("resultsList: "));

    // Each collection starts from an empty list, so a null event list clears the earlier records.
    run.collectResults(nullptr);
    EXPECT_TRUE(run.getResultsList().isEmpty());
}

}  // namespace
}  // namespace tp
