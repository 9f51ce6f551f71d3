/*
 * Checks how variables are gathered from a tree of nodes or from its dictionary form, how often a
 * name is counted, and how registered combo boxes follow the resulting list. The helpers build
 * small property dictionaries that the cases hang on tree nodes, and the fixture reads back every
 * name with its count. One collector serves a whole test, so its contents carry over from call to
 * call until it is cleared.
 */
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/structure/ExperimentVariables.h"
#include "model/files/Log.h"
#include "support/app/DesignerTrees.h"

#include <gtest/gtest.h>

#include <QComboBox>

using namespace tp;
using namespace tp::test;

namespace {

// Takes plain values instead of dictionaries, so that a test can slip an ill-formed entry, such as
// a bare string, in among good ones.
Dictionary parameters(std::initializer_list<Value> entries)
{
    return Dictionary{{"Parameters", Array(entries)}};
}

// The key here is varName with a small v, while block designs use VarName; the spelling has to
// match the place where the dictionary is put.
Dictionary parameter(const char* name)
{
    return Dictionary{{"varName", name}, {"valueName", "1"}};
}

// A trial design's blocks, each with its list of variables.
Dictionary blockDesign(std::initializer_list<std::initializer_list<const char*>> blocks)
{
    Array design;
    for (const auto& names : blocks) {
        Array variables;
        for (const char* name : names)
            variables.append(Dictionary{{"VarName", name}});
        // VarName occurs at two levels: in a block it holds the list, in a list entry the name
        // itself. {{"ori", "sf"}, {"ori"}} thus becomes two blocks with two and one inner
        // dictionaries.
        design.append(Dictionary{{"VarName", variables}});
    }
    return Dictionary{{"BlockDesign", design}};
}

class ExperimentVariablesTest : public ::testing::Test {
protected:
    // Names and counts live in two parallel lists, joined here by index. The loop runs over the
    // names, so the list of counts must be at least as long.
    std::vector<std::pair<QString, int>> collected() const
    {
        std::vector<std::pair<QString, int>> list;
        for (qsizetype i = 0; i < variables.getTheVariablesList().size(); ++i)
            list.emplace_back(variables.getTheVariablesList().at(i), variables.getTheVariablesStatus().at(i));
        return list;
    }

    LogCapture appLog;
    // Members are constructed in the order of declaration, so the log has to stand before the
    // collector that is built from it.
    DesignerLog log;
    ExperimentVariables variables{log};
};

using Collected = std::vector<std::pair<QString, int>>;

TEST_F(ExperimentVariablesTest, DeclarationsAcrossAnExperiment)
{
    // Expected names stand in the order in which the walk first meets them, with the number of
    // declarations beside them. Blocks {ori, sf} and {ori} around a group with level variable
    // "level" give ori 2, sf 1, level 1. In the last row the 3, the "x", the "b", the "notalist",
    // the 7 and the empty array are passed over, which leaves "ok".
    const struct {
        const char* what;
        TreeNode::Ptr tree;
        Collected expected;
    } cases[] = {
        {"a group's level variable hides its parameters, not its children",
         groupNode("M", "Method",
                   Dictionary{{"NameLevel", "contrast"}, {"Parameters", Array{parameter("hidden")}}},
                   {leafNode("S", "Visual Stimulus", {{"NameLevel", "size"}})}),
         {{"contrast", 1}, {"size", 1}}},
        {"three declarations, one name",
         groupNode("E", "Experiment", parameters({parameter("phase")}),
                   {groupNode("M", "Method", {{"NameLevel", "phase"}}),
                    leafNode("S", "Visual Stimulus", {{"NameLevel", "phase"}})}),
         {{"phase", 3}}},
        {"the placeholder is not a variable",
         groupNode("M", "Method", {{"NameLevel", "enter your variable here"}},
                   {groupNode("P", "Procedure", parameters({parameter("enter your variable here"),
                                                            parameter("pedestal")}))}),
         {{"pedestal", 1}}},
        {"a level variable of a nested trial design",
         groupNode("E", "Experiment", {},
                   {groupNode("D", "Method", blockDesign({{"ori", "sf"}, {"ori"}}),
                              {groupNode("Inner", "Method", {{"NameLevel", "level"}})})}),
         {{"ori", 2}, {"sf", 1}, {"level", 1}}},
        {"values of the wrong type are absent",
         groupNode("M", "Method",
                   Dictionary{{"NameLevel", 3}, {"Parameters", "x"},
                              {"BlockDesign", Array{Dictionary{{"VarName", "notalist"}}, "b",
                                                    Dictionary{{"VarName", Array{Dictionary{{"VarName", 7}}, Dictionary{{"VarName", "ok"}}}}}}}},
                   {leafNode("S", "Visual Stimulus", {{"NameLevel", Array{}}})}),
         {{"ok", 1}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Without this, names and counts of the previous row would be added to those of the next.
        variables.clear();
        variables.getVariablesFromSingleNode(row.tree);
        EXPECT_EQ(collected(), row.expected);
    }
    // Covers all rows at once: a value of the wrong type is skipped silently, unlike the stray
    // entry inside a parameter list in the next test.
    EXPECT_TRUE(log.plainText().isEmpty());
}

TEST_F(ExperimentVariablesTest, AnIllFormedParameterIsReportedAndTheOthersStillCount)
{
    // The two bad entries sit between good ones, so finding "b" proves that collecting goes on
    // after them. The dictionary without varName adds no variable either.
    variables.getVariablesFromSingleNode(
        groupNode("E", "Experiment", parameters({parameter("a"), "stray", Dictionary{{"valueName", "2"}}, parameter("b")})));
    EXPECT_EQ(collected(), (Collected{{"a", 1}, {"b", 1}}));
    EXPECT_TRUE(log.plainText().contains("Parameter 'stray' is ill-formed!!!"));
}

TEST_F(ExperimentVariablesTest, TheDictionaryFormCollectsLevelVariables)
{
    // Groups carry "Group" and "Entries", leaves carry "Name". "level" is declared by both M and S
    // and so counts 2, and T comes after the string that is no node, to show that the walk
    // continues past it.
    const Dictionary experiment{
        {"Group", "E"},
        {"Properties", Dictionary{{"NameLevel", "top"}}},
        {"Entries", Array{Dictionary{{"Group", "M"}, {"Properties", Dictionary{{"NameLevel", "level"}}},
                                     {"Entries", Array{Dictionary{{"Name", "S"}, {"Properties", Dictionary{{"NameLevel", "level"}}}}}}},
                          "not a node",
                          Dictionary{{"Name", "T"}, {"Properties", Dictionary{{"NameLevel", "size"}}}}}}};
    variables.initVariablesFromDictionary(experiment);
    EXPECT_EQ(collected(), (Collected{{"top", 1}, {"level", 2}, {"size", 1}}));
    EXPECT_TRUE(appLog.contains("This may be a bug... a NSDictionary was expected!!!"));
}

TEST_F(ExperimentVariablesTest, AddingReturnsThePositionAndTheBoxesShareTheList)
{
    // Combo boxes are widgets, so a QApplication must exist before this test runs.
    QComboBox level;
    QComboBox pedestal;
    QComboBox other;
    // The complaint about an unregistered box identifies it by its object name, which is matched
    // below.
    other.setObjectName("unrelated");
    variables.registerComboBox(&level);
    variables.registerComboBox(&pedestal);

    EXPECT_EQ(variables.addVariable("contrast"), 0);
    EXPECT_EQ(variables.addVariable("phase"), 1);
    // A known name returns its old position and adds no second entry, while the placeholder is
    // refused with notFound.
    EXPECT_EQ(variables.addVariable("contrast"), 0);
    EXPECT_EQ(variables.addVariable(ExperimentVariables::placeholder), ExperimentVariables::notFound);
    // Adding a name by hand does not count as a declaration: "contrast" was added twice and still
    // stands at 0.
    EXPECT_EQ(variables.getTheVariablesStatus(), QList<int>({0, 0}));

    EXPECT_EQ(level.count(), 2);
    EXPECT_EQ(pedestal.itemText(1), "phase");
    EXPECT_EQ(variables.numberOfItemsInComboBox(&pedestal), 2);
    EXPECT_EQ(variables.comboBox(&level, 0), "contrast");
    // With two items the valid indices are 0 and 1; the values just outside on either side give a
    // null string.
    EXPECT_TRUE(variables.comboBox(&level, -1).isNull());
    EXPECT_TRUE(variables.comboBox(&level, 2).isNull());

    EXPECT_EQ(variables.numberOfItemsInComboBox(&other), 0);
    EXPECT_TRUE(variables.comboBox(&other, 0).isNull());
    EXPECT_TRUE(appLog.contains("Error in AppController: Unknown ComboBox in objectValueForItemAtIndex! = unrelated"));

    // Clearing reaches the registered boxes too, since they show the collector's list and keep no
    // items of their own.
    variables.clear();
    EXPECT_EQ(level.count(), 0);
}

TEST(ExperimentVariablesListTest, SystemVariables)
{
    // The list is static and needs no collector, hence the plain TEST. Adding a system variable
    // means changing the count here, and the first and last names pin both ends of the order.
    const QStringList& names = ExperimentVariables::getSystemVariablesList();
    EXPECT_EQ(names.size(), 16);
    EXPECT_EQ(names.first(), "TIME");
    EXPECT_EQ(names.last(), "YMOUSEDEG");
    EXPECT_EQ(ExperimentVariables::getSystemVariablesList(), names);
}

}  // namespace
