// A staircase over a forced choice run by the real runner on Xvfb with the analysis window's results
// list attached as its results view: the run hands its records and events over when it closes, and
// the session files it wrote, imported afterwards, build the same experiment item; with the text
// data file asked for, the window writes the session's text beside them, and two runs imported into
// the session comparison show the method property that changed between them.

#include <gtest/gtest.h>

#include "data/compare/ResultsDataSource.h"
#include "data/results/PlotterDataSource.h"
#include "data/results/ResultsOutline_p.h"
#include "data/results/SessionDataText.h"
#include "methods/startup/MethodsStartUp.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "support/methods/ObserverProcedure.h"
#include "support/methods/StaircaseSettings.h"
#include "support/TestEnvironment.h"
#include "support/runs/WholeRunFixture.h"

#include <QFileInfo>

#include <algorithm>

namespace tp {
namespace {

using test::treeNode;
using test::whiteTextTarget;

// Runs whole experiments through the runner and checks that the item the analysis list received
// while the run closed matches what can be built again from the session files. SetUp hands the
// runner this fixture's results list, so a test sets up the settings and the node tree, runs, and
// then reads the list. The observers are functions of the stimulus level, which makes the
// staircase tracks predictable trial by trial. Imports go into a fresh data source, so nothing of
// the live run can leak into the comparison.
class ResultsWholeRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        // The base part comes first because the lines below use what it prepares.
        WholeRunFixture::SetUp();
        // A skip inside the base SetUp only returns from that function, so without this check the
        // rest would still run in a skipped test.
        if (IsSkipped())
            return;
        startUpMethods();
        // The list is attached before any run starts, because the runner hands its records over
        // when a run closes.
        run.attachResultsTableView(&results);
    }


    // Returns the first child with that title, or an empty Dictionary when there is none. Nested
    // calls can therefore be written in one expression and checked once by isEmpty() at the end.
    static Dictionary childTitled(const Dictionary& item, const QString& title)
    {
        for (const Value& v : item.arrayValue("DataSets"))
            if (v.toDictionary().stringValue("TitleName") == title)
                return v.toDictionary();
        return {};
    }

    // The item without its events table, which the live entries give as values and the file as texts.
    static Dictionary withoutEvents(const Dictionary& experiment)
    {
        // The deep copy keeps the caller's experiment intact, since the removals below change the
        // copied array in place.
        Dictionary copy = experiment.deepMutableCopy();
        Array tables = copy.arrayValue("Data");
        // Walks from the end so that removing an entry does not shift the ones still to be
        // visited.
        for (qsizetype i = tables.count() - 1; i >= 0; --i)
            if (tables.at(i).toDictionary().stringValue("Name") == "Events")
                tables.removeAt(i);
        return copy;
    }
    // Reads the Name column of the Events table, in event order; an experiment without such a
    // table gives an empty array.
    static Array eventNames(const Dictionary& experiment)
    {
        for (const Value& v : experiment.arrayValue("Data"))
            if (v.toDictionary().stringValue("Name") == "Events")
                return v.toDictionary().dictionaryValue("Data").dictionaryValue("Name").arrayValue("Data");
        return {};
    }

    // Lives as long as the fixture, so the address given to the runner stays good through the
    // whole test body.
    PlotterDataSource results;
};

TEST_F(ResultsWholeRun, AStaircasesRecordsBecomeItsGroupAndItsFilesBuildTheSameItem)
{
    // The simulated observer hits at 10 and misses at 9, because the limit of 9.5 lies between two
    // levels of the track. It is registered under the procedure name that the node below asks for.
    eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [](float level) {
        return level > 9.5f ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }));
    settings.setValue("Session", test::sessionIn(folder.path()));
    settings.setValue("ExpID", "Stairs");
    settings.setValue("ExpTitle", "A staircase");
    const auto node = test::experimentNode(settings);
    const auto procedure =
        treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {whiteTextTarget()});
    // The procedure is a child of the method, so the staircase drives the forced choice; index 0
    // puts the method ahead of the experiment's other children.
    node->insertChild(treeNode("Method", "Stairs", test::twoDownOneUpStaircase(1), {procedure}), 0);

    // Must be arranged before the run, because processExperiment does not return until the run is
    // over.
    tapEscapeForMessages();
    ASSERT_EQ(run.processExperiment(node, false, &document, std::nullopt, 0), 0) << document.toPlainText().toStdString();

    ASSERT_EQ(results.experimentsList().count(), 1);
    const Dictionary experiment = results.experimentsList().first().toDictionary();
    EXPECT_EQ(experiment.value("TitleName"), Value("Stairs - A staircase"));
    EXPECT_EQ(experiment.value("SubjectName"), Value("Ann (Controls)"));
    const Dictionary track = childTitled(childTitled(experiment, "Stairs"), "Threshold across trials");
    ASSERT_FALSE(track.isEmpty());
    // Two hits at 10 take the level down to 9, and the miss there is the last trial.
    EXPECT_EQ(track.value("Y"), Value(Array{10, 10, 9}));
    EXPECT_TRUE(track.contains("Legends"));
    EXPECT_TRUE(track.contains("Markers"));
    EXPECT_FALSE(childTitled(childTitled(experiment, "Choice"), "Scoring across trials").isEmpty())
        << "the forced choice's scores";
    const Array names = eventNames(experiment);
    // Each of the three trials in the track above leaves one event named after the staircase.
    EXPECT_EQ(std::count(names.begin(), names.end(), Value("Stairs")), 3) << "the staircase's three trials";

    PlotterDataSource imported;
    // The path has no extension: the import is given the session's base name, from the subject Ann
    // and session number 3.
    ASSERT_EQ(imported.importDataFile(folder.filePath("Ann_3")), 0);
    ASSERT_EQ(imported.experimentsList().count(), 1);
    const Dictionary again = imported.experimentsList().first().toDictionary();
    // The events are left out of this comparison because their values differ in type between the
    // two sources; their names and order are compared on the next line.
    EXPECT_EQ(withoutEvents(again), withoutEvents(experiment));
    EXPECT_EQ(eventNames(again), names) << "the events report read back in the same order";
}

// The staircase as the demo runs it: relative steps from 20, halving before the first trough and
// a fifth down after it, a quarter up; troughs and peaks between the first and the fourth trough
// enter a geometric mean. The pane's choices stay at their preset (troughs, arithmetic).
TEST_F(ResultsWholeRun, AStaircaseOpensOnTheRunsOwnEstimateAlsoWhenReadAgainFromItsFiles)
{
    // With this limit 12.5 is a hit and 10 a miss, so the track settles into swinging between the
    // two: 20, 20, 10, 12.5, 12.5, 10 and so on to the fourth trough.
    eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [](float level) {
        return level >= 12.0f ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }));
    settings.setValue("Session", test::sessionIn(folder.path()));
    settings.setValue("ExpID", "Stairs");
    settings.setValue("ExpTitle", "A staircase");
    const auto node = test::experimentNode(settings);
    Dictionary method = test::twoDownOneUpStaircase(4);
    // Only the first entry spells out std::pair; it fixes the element type, and the plain braces
    // after it convert to the same type.
    for (const auto& [key, value] : {std::pair{"StepSize", "Relative"}, {"InitValue", "20"}, {"IncRate", "25"},
                                     {"DecRateBeforeFirstReversal", "50"}, {"DecRateAfterFirstReversal", "20"},
                                     {"MaximumValue", "100"}, {"MaximumMode", "Abort"},
                                     {"TroughsPeaks", "Troughs & Peaks"}, {"MeanCalculation", "Geometric"}})
        method.setValue(QLatin1String(key), QString::fromLatin1(value));
    const auto procedure = treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {whiteTextTarget()});
    node->insertChild(treeNode("Method", "Stairs", method, {procedure}), 0);
    tapEscapeForMessages();
    ASSERT_EQ(run.processExperiment(node, false, &document, std::nullopt, 0), 0) << document.toPlainText().toStdString();

    // The expected figure is taken from the data file rather than written here, so the test holds
    // the window to what the run itself stored.
    const std::optional<Value> file = plist::readFile(folder.filePath("Ann_3.dtspx"));
    ASSERT_TRUE(file);
    Dictionary threshold;
    for (const Value& record : file->toDictionary().arrayValue("Data"))
        if (record.toDictionary().stringValue("MethodName") == "Stairs")
            threshold = record.toDictionary().dictionaryValue("Threshold");
    // Without a stored mean the expected text below would be built from a missing value.
    ASSERT_TRUE(threshold.contains("Mean"));
    const QString expected = QString::asprintf("Contrast = %.3f */ %.3f", threshold.doubleValue("Mean"),
                                               threshold.doubleValue("Std"));
    // Troughs alone all lie at 10 and would give a spread factor of 1, so this makes sure the
    // estimate can be told apart from one made with the pane's preset.
    EXPECT_NE(expected, "Contrast = 10.000 */ 1.000") << "troughs and peaks at different levels";
    // Takes the first legend line, where the estimate to be compared stands.
    const auto firstFigure = [](const Dictionary& experiment) {
        const Dictionary track = childTitled(childTitled(experiment, "Stairs"), "Threshold across trials");
        return track.dictionaryValue("Legends").arrayValue("Text").first().toString();
    };
    ASSERT_EQ(results.experimentsList().count(), 1);
    EXPECT_EQ(firstFigure(results.experimentsList().first().toDictionary()), expected);

    // A new data source knows only what the files say, as after a restart of the program.
    PlotterDataSource restarted;
    ASSERT_EQ(restarted.importDataFile(folder.filePath("Ann_3")), 0);
    ASSERT_EQ(restarted.experimentsList().count(), 1);
    EXPECT_EQ(firstFigure(restarted.experimentsList().first().toDictionary()), expected);
}

// An outline that selects the items of the results list it shows.
class SelectingOutline : public ResultsOutline {
public:
    explicit SelectingOutline(const PlotterDataSource& source) : source(source) {}
    void reloadData() override {}
    void deselectAll() override { selection.clear(); }
    // Replaces the selection by the one item now at that row, looked up at the time of the call.
    void selectRowAlone(int row) override { selection = {source.experimentsList().at(row).toDictionary()}; }
    std::vector<Dictionary> selectedItems() const override { return selection; }
    void refreshForSelection() override {}
    void plotNeedsDisplay() override {}
    void settingsChanged() override {}

private:
    // Held by reference, so the data source has to outlive the outline.
    const PlotterDataSource& source;
    std::vector<Dictionary> selection;
};

TEST_F(ResultsWholeRun, TheTextDataFileHoldsTheWindowsTablesAndTheSessionsCompareByMethodProperty)
{
    eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [](float level) {
        return level > 9.5f ? ProcedureResponse::Hit : ProcedureResponse::Miss;
    }));
    SelectingOutline outline(results);
    // The data source gets the outline's address, so the outline has to stay alive through both
    // runs.
    results.setOutline(&outline);
    app.textData = true;
    // Runs one session under the given number, which also ends its file names, and returns the
    // runner's result, 0 for success. Only the number and the text of IncRate differ between
    // calls.
    const auto runSession = [&](const QString& number, const QString& incRate) {
        Dictionary session = test::sessionIn(folder.path());
        session.setValue("Session", number);
        settings.setValue("Session", session);
        settings.setValue("ExpID", "Stairs");
        settings.setValue("ExpTitle", "A staircase");
        const auto node = test::experimentNode(settings);
        Dictionary method = test::twoDownOneUpStaircase(1);
        method.setValue("IncRate", incRate);
        const auto procedure = treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {whiteTextTarget()});
        node->insertChild(treeNode("Method", "Stairs", method, {procedure}), 0);
        tapEscapeForMessages();
        return run.processExperiment(node, false, &document, std::nullopt, 0);
    };

    ASSERT_EQ(runSession("3", "1"), 0) << document.toPlainText().toStdString();
    const QByteArray text = test::readFile(folder.filePath("Ann_3.txt"));
    ASSERT_EQ(results.experimentsList().count(), 1);
    const Dictionary experiment = results.experimentsList().first().toDictionary();
    // The file must equal the text built from the live item, byte for byte in Latin-1.
    EXPECT_EQ(text, sessionDataText(experiment).toLatin1());
    EXPECT_TRUE(text.startsWith("TESSAPHORINE SESSION DATA\n\nStairs - A staircase\nAnn (Controls)\n#3 ("));
    EXPECT_TRUE(text.contains("\nStairs\n")) << "the staircase's group and its table";

    // "1.0" is the same number as "1", so the staircase steps alike, but as text the property has
    // changed, which is what the comparison has to notice.
    ASSERT_EQ(runSession("4", "1.0"), 0) << document.toPlainText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("Ann_4.txt")));

    ResultsDataSource comparison;
    ASSERT_EQ(comparison.importDataFile(folder.filePath("Ann_3")), 0);
    ASSERT_EQ(comparison.importDataFile(folder.filePath("Ann_4")), 0);
    comparison.compareSessions({0});
    // Searches by the end of the signature, so the test does not depend on the path before it.
    const auto changed = std::find_if(comparison.resultColumns().begin(), comparison.resultColumns().end(),
                                      [](const ResultsDataSource::ResultColumn& c) { return c.signature.endsWith(".IncRate"); });
    // Has to stop the test here, since the lines below dereference the iterator.
    ASSERT_NE(changed, comparison.resultColumns().end());
    EXPECT_TRUE(changed->title.endsWith("/Stairs/IncRate")) << changed->title.toStdString();
    // The values keep their texts and stand in the order of import, session 3 before session 4.
    EXPECT_EQ(changed->values, (Array{"1", "1.0"}));
    EXPECT_EQ(comparison.resultColumns().front().signature, ".Session.Session");
}

}  // namespace
}  // namespace tp
