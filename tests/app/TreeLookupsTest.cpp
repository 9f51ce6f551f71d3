/*
 * Builds small event trees in memory and checks what is found by climbing from a node towards the
 * root: condition names, the top-level ancestor, the experiment and the start value of a variable.
 * The trees come from helpers that nest children inside their parents, so a test names the deepest
 * node first and then asks about it. A fixture of its own covers the chromatic mode, which the
 * designer takes from the edited experiment or else from the preferences it was given.
 */
#include "app/designer/AppController.h"
#include "app/preferences/Preferences_p.h"
#include "app/structure/TreeLookups_p.h"
#include "model/settings/UserDefaults.h"
#include "model/tree/ParentExperimentNode.h"
#include "support/app/DesignerTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;

namespace {

// Takes plain values rather than dictionaries, so that a test can slip a string or an empty
// dictionary in among the conditions.
Dictionary blockDesign(std::initializer_list<Value> blocks)
{
    return Dictionary{{"BlockDesign", Array(blocks)}};
}

Dictionary block(const char* condition)
{
    return Dictionary{{"ConditionName", condition}};
}

TEST(TreeLookupsTest, ConditionsListTheNodesOwnBeforeItsAncestors)
{
    const TreeNode::Ptr stimulus = leafNode("S", "Visual Stimulus", blockDesign({block("leaf")}));
    // The empty dictionary has no ConditionName and must add nothing to the list, not even an
    // empty text.
    const TreeNode::Ptr inner = groupNode("Inner", "Method", blockDesign({block("near"), Dictionary()}),
                                          {stimulus});
    // Malformed designs name no conditions, and the walk goes on above them.
    const TreeNode::Ptr odd = groupNode("Odd", "Procedure", Dictionary{{"BlockDesign", "not a list"}},
                                        {inner});
    const TreeNode::Ptr outer = groupNode(
        "Outer", "Method", blockDesign({block("far 1"), "a string", block("far 2")}), {odd});
    const TreeNode::Ptr experiment = groupNode("E", "Experiment", {}, {outer});
    // The root has a design of its own to show that the walk stops below it: 'root' is in none of
    // the expected lists.
    const TreeNode::Ptr root = groupNode("OVRoot", "", blockDesign({block("root")}), {experiment});

    // Nearest node first, and within one node the order of its design: the stimulus gives 'leaf',
    // Inner 'near', Odd nothing, Outer 'far 1' and 'far 2' with the string between them skipped.
    EXPECT_EQ(retrieveConditionsList(stimulus), QStringList({"leaf", "near", "far 1", "far 2"}));
    EXPECT_EQ(retrieveConditionsList(outer), QStringList({"far 1", "far 2"}));
    EXPECT_TRUE(retrieveConditionsList(nullptr).isEmpty());

    // Outside a tree the walk ends at the top-most node.
    const TreeNode::Ptr loose = groupNode("Loose", "Method", blockDesign({block("a")}),
                                          {leafNode("L", "Visual Stimulus", blockDesign({block("b")}))});
    // Loose has no parent but is no root either, so its own 'a' still counts, after the leaf's
    // 'b'.
    EXPECT_EQ(retrieveConditionsList(loose->childAtIndex(0)), QStringList({"b", "a"}));
}

TEST(TreeLookupsTest, TopParentIsTheNodeDirectlyUnderTheRoot)
{
    const TreeNode::Ptr stimulus = leafNode("S", "Visual Stimulus");
    const TreeNode::Ptr experiment = groupNode("E", "Experiment", {}, {groupNode("P", "Procedure", {}, {stimulus})});
    const TreeNode::Ptr root = rootNode({experiment});
    EXPECT_EQ(findTopParentNode(stimulus), experiment);
    // A node directly under the root is its own top parent.
    EXPECT_EQ(findTopParentNode(experiment), experiment);
    EXPECT_EQ(findTopParentNode(root), nullptr);
    // Having a parent is not enough: without a root above, the climb finds no top parent.
    EXPECT_EQ(findTopParentNode(groupNode("Detached", "Method", {}, {leafNode("x", "Multimedia")})->childAtIndex(0)),
              nullptr);
    // Both lookups meet in the same node here because the experiment sits directly under the root.
    EXPECT_EQ(findParentExperimentNode(stimulus), experiment);
}

TEST(TreeLookupsTest, PropertyOfANode)
{
    const TreeNode::Ptr node = leafNode("S", "Visual Stimulus", {{"Duration", 0.5}});
    EXPECT_EQ(getPropertyNode(node, "Duration").toDouble(), 0.5);
    // A missing key and a null node both give a null value, so a caller cannot tell them apart by
    // the result.
    EXPECT_TRUE(getPropertyNode(node, "Missing").isNull());
    EXPECT_TRUE(getPropertyNode(nullptr, "Duration").isNull());
}

// Members are built in the order written and destroyed in reverse: the designer comes last, so the
// dialogs and the preferences it is pointed at outlive it.
class ChromaticModeTest : public ::testing::Test {
protected:
    TemporaryHome home;
    ScriptedDesignerDialogs dialogs;
    UserDefaults userDefaults;
    Preferences preferences{userDefaults};
    AppController designer{dialogs};
};

TEST_F(ChromaticModeTest, TheEditedExperimentsModeElseThePreference)
{
    // Without preferences, their defaults: RGB and the achromatic colour space.
    EXPECT_EQ(designer.getChromaticMode(), 0);
    EXPECT_EQ(designer.getCurrentColorSpace(), "Achromatic");

    preferences.setDefaultPrefs();
    preferences.setControlValue("ChromaticMode", "Color Bits++");
    preferences.setControlValue("ColorSpace", "CIE xyY");
    designer.setPreferences(&preferences);
    // The preference is 'Color Bits++', code 3, which the first two rows fall back to. An unknown
    // mode in the experiment does not: it gives 0, the code of the RGB default.
    const struct {
        const char* experimentMode;  // null: no "DisplayChromaticMode"
        bool edited;
        int code;
        // null: the colour space of the preferences
        const char* colorSpace;
    } cases[] = {
        {nullptr, false, 3, nullptr},
        {nullptr, true, 3, nullptr},
        {"Mono Bits#", true, 10, "Achromatic"},
        {"Mono 10.8 bits Bit-Stealing", true, 4, "Achromatic"},
        {"4x4 Dithering", true, 7, nullptr},
        {"No such mode", true, 0, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.experimentMode ? row.experimentMode : "none");
        Dictionary properties;
        if (row.experimentMode)
            properties.setValue("DisplayChromaticMode", row.experimentMode);
        designer.experimentNode = row.edited ? groupNode("E", "Experiment", properties) : nullptr;
        EXPECT_EQ(designer.getChromaticMode(), row.code);
        // The Mono modes give 'Achromatic' although the preference is 'CIE xyY'; the other rows
        // keep the preference.
        EXPECT_EQ(designer.getCurrentColorSpace(),
                  row.colorSpace ? QString(row.colorSpace) : preferences.getDefaultColorSpace());
    }
}

}  // namespace

// A preview stands in for a variable with the value a run starts it with, from the node above the
// stimulus that sets it: the nearest one first.
TEST(TreeLookupsTest, TheStartOfAVariableComesFromTheNodeThatSetsIt)
{
    struct Case {
        const char* what;
        const char* kind;
        Dictionary properties;
        const char* variable;
        const char* value;  // null: none
        const char* source;
    };
    const Dictionary staircase{{"MethodName", "Staircase"}, {"NameLevel", "Contrast"}, {"InitValue", "20."}};
    // A range of nine entries gives its eighth, here 30, and one of two entries gives nothing.
    // Brackets around the name in NameLevel do not matter, '[c]' sets 'c', but a bracketed
    // InitValue is another variable and so no value. Values stay the text they were written as:
    // '20.' keeps its point.
    const Case cases[] = {
        {"a staircase", "Method", staircase, "Contrast", "20.", "where 'Set' starts"},
        {"names read without regard to case", "Method", staircase, "contrast", "20.", "where 'Set' starts"},
        {"another variable", "Method", staircase, "Tilt", nullptr, nullptr},
        {"constant stimuli", "Method",
         Dictionary{{"MethodName", "Constant Stimuli"}, {"NameLevel", "Tilt"}, {"MinLevel", "0.5"}, {"MaxLevel", "4"}},
         "Tilt", "4", "the highest level of 'Set'"},
        {"a Bayesian range", "Method",
         Dictionary{{"MethodName", "Bayesian"}, {"NameLevel", "c"},
                    {"ParametersRange", Array{"1", "20", "20", "1", "5", "5", "1", "30", "15"}}},
         "c", "30", "the highest level of 'Set'"},
        {"a Bayesian range cut short", "Method",
         Dictionary{{"MethodName", "Bayesian"}, {"NameLevel", "c"}, {"ParametersRange", Array{"1", "20"}}}, "c",
         nullptr, nullptr},
        {"an adjustment", "Procedure",
         Dictionary{{"ProcedureName", "Adjust"}, {"NameLevel", "[c]"}, {"AdjustMeanInit", "10"}}, "c", "10",
         "where 'Set' starts"},
        {"a trial design", "Method",
         Dictionary{{"MethodName", "Trial Design"},
                    {"BlockDesign", Array{Dictionary{{"ConditionName", "A"},
                                                     {"VarName", Array{Dictionary{{"VarName", "Plate"},
                                                                                  {"ValuesName", Array{Dictionary{{"ValuesName", "3"}}}}}}}}}}},
         "Plate", "3", "the first value of 'Set'"},
        {"a start that is a variable itself", "Method",
         Dictionary{{"MethodName", "Staircase"}, {"NameLevel", "c"}, {"InitValue", "[start]"}}, "c", nullptr, nullptr},
    };
    for (const Case& row : cases) {
        const TreeNode::Ptr stimulus = leafNode("S", "Visual Stimulus");
        const TreeNode::Ptr tree = rootNode({groupNode("Study", "Experiment", {},
                                                       {groupNode("Set", row.kind, row.properties, {stimulus})})});
        const std::optional<VariableStart> start = startOfVariable(stimulus, QString::fromLatin1(row.variable));
        // The row ends here, since an empty result has no value or source to compare.
        if (!row.value) {
            EXPECT_FALSE(start) << row.what;
            continue;
        }
        ASSERT_TRUE(start) << row.what;
        EXPECT_EQ(start->value, row.value) << row.what;
        EXPECT_EQ(start->source, row.source) << row.what;
    }

    // An experiment's control parameters give a value too; a list of values is no single start; the
    // nearest node that sets the variable wins.
    const TreeNode::Ptr stimulus = leafNode("S", "Visual Stimulus");
    // Contrast is set twice, to 70 here and to 20. in the staircase between the experiment and the
    // stimulus; the lookup must return the staircase's.
    const TreeNode::Ptr experiment = groupNode(
        "Study", "Experiment",
        Dictionary{{"Parameters", Array{Dictionary{{"varName", "size"}, {"valueName", "2.5"}},
                                        Dictionary{{"varName", "sf"}, {"valueName", "1,2,4"}},
                                        Dictionary{{"varName", "Contrast"}, {"valueName", "70"}}}}},
        {groupNode("Staircase", "Method", staircase, {stimulus})});
    const TreeNode::Ptr tree = rootNode({experiment});
    EXPECT_EQ(startOfVariable(stimulus, "size")->value, "2.5");
    EXPECT_EQ(startOfVariable(stimulus, "size")->source, "its value in 'Study'");
    EXPECT_EQ(startOfVariable(stimulus, "Contrast")->value, "20.");
    EXPECT_FALSE(startOfVariable(stimulus, "sf"));
    EXPECT_FALSE(startOfVariable(nullptr, "size"));
}
