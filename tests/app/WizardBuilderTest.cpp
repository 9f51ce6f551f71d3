// The new-experiment wizard's skeletons built through the sheets' form models, without a window:
// the nesting of conditions, method, procedure, binding and stimulus for the wizard's choices, the
// response keys of the default device, the decisions of the procedures and the hints in the
// designer log; the example of a staircase over a forced choice of a grating node by node; every
// combination the wizard offers built whole (keys, variables, conditions, bounds); and the display
// settings a new experiment gets, those a run gives a demo.

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/structure/ExperimentVariables.h"
#include "app/store/ExperimentsStore.h"
#include "app/wizard/WizardBuilder.h"
#include "app/wizard/WizardCompletion_p.h"
#include "model/files/Log.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/WizardChoicesOfTests.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <QRegularExpression>
#include <QWidget>

#include <functional>

using namespace tp;
using namespace tp::test;

namespace {

// build() searches the log for exactly this line and drops what comes before it, so a changed
// wording here or in the wizard leaves the hints empty.
const QString firstHint = QStringLiteral("Wizard Warnings: Make sure to check and customize each event as hinted below:");

// A tree in one line, groups with their children in brackets: "Instructions,Staircase[Grating]".
QString shape(const TreeNode::Ptr& node);
// Nodes side by side are joined by commas; the overload for one node and this one call each other
// down the tree, hence the declaration above.
QString shape(const TreeNode::List& nodes)
{
    QStringList parts;
    for (const TreeNode::Ptr& node : nodes)
        parts << shape(node);
    return parts.join(u',');
}
QString shape(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    // A group keeps its brackets even when empty, so 'Yes/No[]' tells a procedure without stimuli
    // from a leaf called 'Yes/No'.
    return data->isLeaf() ? data->name() : data->name() + u'[' + shape(node->children()) + u']';
}

void forEachNode(const TreeNode::Ptr& node, const std::function<void(const TreeNode::Ptr&)>& visit)
{
    // Parents come before their children, and the starting node is visited too.
    visit(node);
    for (const TreeNode::Ptr& child : node->children())
        forEachNode(child, visit);
}

// A designer on a fake workstation with one calibration. build() runs the wizard in it and leaves
// the hints of that run in the hints member, which the next build() overwrites; a test must read
// them before building again.
class WizardBuilderTest : public ::testing::Test {
protected:
    // One fake plays both the display environment and the calibration controller, and it has its
    // calibration before the designer is given it.
    WizardBuilderTest()
    {
        designer.loadExperimentsAtSetUp();
        workstation.current = workstation.addCalibration("Lab", 0, kMode1024);
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
    }

    // Builds with the experiment's devices (entries {"Type", "IsDefault"}) in place of the
    // workstation's; the designer log's lines written meanwhile.
    TreeNode::Ptr build(const WizardChoices& choices, const Array& devices = {})
    {
        // A new builder for each run, with its own filler; the experiments, however, pile up in
        // the same designer until a test removes them.
        WizardBuilder wizard(designer);
        // The filler first does the usual filling and then replaces the devices; in the other
        // order the defaults would have the last word. The list is captured by value, so the
        // filler does not depend on the caller's array.
        wizard.setExperimentFiller([this, devices](const TreeNode::Ptr& node) {
            WizardBuilder::fillExperimentDefaults(designer, node);
            simpleNodeData(node)->properties().setValue("Devices", devices);
        });
        // The log grows over a test's builds. Its length before the run is the place where the new
        // lines begin, which holds as long as the log is only appended to.
        const QString before = designer.designerLog().plainText();
        const TreeNode::Ptr experiment = wizard.build(choices);
        hints = designer.designerLog().plainText().mid(before.size()).split(u'\n', Qt::SkipEmptyParts);
        // The experiment sheet's own lines about the workstation's display come before the hints.
        while (!hints.isEmpty() && hints.first() != firstHint)
            hints.removeFirst();
        return experiment;
    }
    static Dictionary properties(const TreeNode::Ptr& node) { return simpleNodeData(node)->properties(); }
    // The arguments follow the nesting from the outside in: method, procedure, stimulus. The two
    // boxes are off unless a test sets them.
    static WizardChoices chosen(const char* method, const char* procedure, const char* stimulus,
                                bool interleaving = false, bool conditional = false)
    {
        return wizardChoices(method, procedure, stimulus, interleaving, conditional);
    }

    // Order matters: the home, the devices, the dialogs and the workstation exist before the
    // designer is made and are still there when it is destroyed.
    TemporaryHome home;
    LogCapture log;
    // The devices the wizard can find; 'Joystick' is not among them, and one test relies on that.
    WorkstationInputDevices devicesOfWorkstation{{"Keyboard", "Mouse", "Button Box"}};
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    QStringList hints;
};

// The keyboard is the default but stands second, so code that took the first entry would be
// caught.
const Array keyboardDefault{Dictionary{{"Type", "Mouse"}, {"IsDefault", false}},
                            Dictionary{{"Type", "Keyboard"}, {"IsDefault", true}}};

}  // namespace

TEST_F(WizardBuilderTest, TheChoicesNestTheNodesAndWriteTheirHints)
{
    struct Case {
        const char* title;
        WizardChoices choices;
        Array devices;
        const char* tree;
        QStringList hints;  // after the heading; "*" stands for any line
    };
    // Interleaving puts the conditions outermost, around the method; binding also needs them, and
    // adds a node between the procedure and the stimulus. Without a default device there is no
    // line about response keys: a yes/no alone gives two lines, while the discrimination with the
    // keyboard gives three.
    const Case cases[] = {
        {"all None", chosen("None", "None", "None"), {}, "Instructions", {}},
        {"interleaving",
         chosen("Staircase", "n-Forced Choice", "Grating", true),
         {},
         "Instructions,Define your Conditions here[Staircase[n-Forced Choice[Grating]]]",
         {"*", "*"}},
        {"conditional binding",
         chosen("None", "n-Forced Choice", "Grating", false, true),
         {},
         "Instructions,Define your Conditions here[n-Forced Choice[Bind the Conditions to the Stimuli here[Grating]]]",
         {"*"}},
        {"no method", chosen("None", "Yes/No", "None"), {}, "Instructions,Yes/No[]", {"*", "*"}},
        {"disc with the keyboard",
         chosen("None", "Discrimination", "None"),
         keyboardDefault,
         "Instructions,Discrimination[]",
         {"\t- Check response device (Keyboard) and response keys (left_arrow, right_arrow, up_arrow) in "
          "'Discrimination' event.",
          "\t- Check Discrimination decisions ('left_arrow' key for 'side <> 0/NO', 'right_arrow' key for "
          "'side == 0/NO') in 'Discrimination' event.",
          "\t- Make sure to define the values taken by the independent variable 'side', for example in the "
          "'Control Settings' section of 'Study' event."}},
        // Only the variables of the events made are named; with neither there is nothing to use.
        {"SSS", chosen("None", "None", "SSS"), {}, "Instructions,SSS[Undefined stimulus #0]", {}},
        {"text under a yes/no",
         chosen("None", "Yes/No", "Text"),
         {},
         "Instructions,Yes/No[Text]",
         {"*", "*", "\t- Make sure to use the independent variable 'side' in your stimulus events."}},
        {"constant stimuli",
         chosen("Constant Stimuli", "n-Forced Choice", "Shape"),
         {},
         "Instructions,Constant Stimuli[n-Forced Choice[Shape]]",
         {"\t- Check levels (5 from 0 to 100) and trials per level (6) for dependent variable 'contrast' in "
          "'Constant Stimuli' event.",
          "\t- Make sure to use the independent and dependent variables 'side' and 'contrast' in your stimulus "
          "events."}},
        {"Bayesian",
         chosen("Bayesian", "n-Forced Choice", "None"),
         {},
         "Instructions,Bayesian[n-Forced Choice[]]",
         {"\t- Check levels (20 from 0 to 100), alpha (1 to 100), beta (1 to 10) and trials (5 training, 30 "
          "testing) for dependent variable 'contrast' in 'Bayesian' event."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const TreeNode::Ptr experiment = build(c.choices, c.devices);
        // Earlier experiments of the loop are still in the tree; the new one goes in front of
        // them.
        EXPECT_EQ(designer.treeData()->childAtIndex(0), experiment) << "the first top-level node";
        EXPECT_EQ(shape(experiment->children()), QString::fromUtf8(c.tree));
        // A skeleton without hints has no heading announcing them either.
        if (c.hints.isEmpty()) {
            EXPECT_TRUE(hints.isEmpty()) << qPrintable(hints.join(u'\n'));
            continue;
        }
        // One more than the table lists, for the heading. A failure must end the test here, since
        // the loop below indexes hints by the table's size.
        ASSERT_EQ(hints.size(), c.hints.size() + 1) << qPrintable(hints.join(u'\n'));
        EXPECT_EQ(hints[0], firstHint);
        for (qsizetype i = 0; i < c.hints.size(); ++i) {
            // A starred line still counts in the size above; its text is left open.
            if (c.hints[i] != QLatin1String("*")) {
                EXPECT_EQ(hints[i + 1], c.hints[i]);
            }
        }
    }
}

TEST_F(WizardBuilderTest, ADefaultDeviceGivesItsKeysWhereTheProcedureReadsThemAndNoneKeepsTheSheets)
{
    // Without a method the procedure stands directly under the experiment, at index 1 behind the
    // instructions.
    const TreeNode::Ptr withKeyboard = build(chosen("None", "n-Forced Choice", "None"), keyboardDefault);
    EXPECT_EQ(properties(withKeyboard->childAtIndex(1)).arrayValue("IntervalInput").toStringList(),
              (QStringList{"left_arrow", "right_arrow", "up_arrow"}));
    EXPECT_EQ(properties(withKeyboard->childAtIndex(1)).stringValue("ResponseDevice"), "Keyboard");
    EXPECT_TRUE(hints.filter("Check response device").size() == 1);

    // A yes/no and an adjustment answer with their three answer inputs: the keys the hint names go
    // there, the first three of a device of five.
    struct Case {
        const char* procedure;
        const char* type;
        QStringList answers;
    };
    const Case answering[] = {
        {"Yes/No", "Keyboard", {"left_arrow", "right_arrow", "up_arrow"}},
        {"Adjustment", "Mouse", {"Left Button", "Right Button", "Middle Button"}},
        {"Yes/No", "Button Box", {"Left Button", "Right Button", "Middle Button"}},
    };
    for (const Case& c : answering) {
        SCOPED_TRACE(std::string(c.procedure) + " on " + c.type);
        const TreeNode::Ptr experiment =
            build(chosen("None", c.procedure, "None"), Array{Dictionary{{"Type", c.type}, {"IsDefault", true}}});
        // The list differs from that of the forced choice above, which takes its keys in
        // IntervalInput.
        EXPECT_EQ(properties(experiment->childAtIndex(1)).arrayValue("ResponseInput").toStringList(), c.answers);
        EXPECT_EQ(hints.filter("Check response device").size(), 1);
    }

    // A default device the workstation does not offer counts as none.
    const Array absent{Dictionary{{"Type", "Joystick"}, {"IsDefault", true}}};
    // 'Joystick' is marked as default but is missing from devicesOfWorkstation, so the wizard
    // writes no keys and no hint, and the procedure keeps the inputs its sheet gave it.
    const TreeNode::Ptr without = build(chosen("None", "n-Forced Choice", "None"), absent);
    const Array sheetInputs = properties(without->childAtIndex(1)).arrayValue("IntervalInput");
    EXPECT_FALSE(sheetInputs.isEmpty()) << "the sheet's own inputs";
    // Being non-empty is not proof enough; the inputs must also not be these five numbered
    // buttons.
    EXPECT_NE(sheetInputs.toStringList(), (QStringList{"Button 1", "Button 2", "Button 3", "Button 4", "Button 5"}));
    EXPECT_TRUE(hints.filter("Check response device").isEmpty());
}

TEST_F(WizardBuilderTest, TheDecisionsOfYesNoAndDiscriminationUseTheBracketedVariable)
{
    const TreeNode::Ptr yesNo = build(chosen("None", "Yes/No", "None"));
    const Dictionary yesNoProperties = properties(yesNo->childAtIndex(1));
    EXPECT_EQ(yesNoProperties.stringValue("ProcedureName"), "Yes/No");
    EXPECT_EQ(yesNoProperties.stringValue("DecisionVarCombine"), "&");
    // The name is bracketed here, which marks it as a variable to be read, unlike NameLevel, which
    // holds the bare name. 'YES' is what the hint spells as 'side <> 0/NO'.
    EXPECT_EQ(yesNoProperties.value("DecisionVarList"), Value(Array{Dictionary{{"varName", "[side]"}, {"valueName", "YES"}}}));
    // Index 0 is the heading. value() gives an empty text when the line is missing, so a missing
    // hint fails the comparison instead of reading past the list.
    EXPECT_EQ(hints.value(1), "\t- Check Yes/No decision ('side <> 0/NO') in 'Yes/No' event.");

    const TreeNode::Ptr disc = build(chosen("None", "Discrimination", "None"));
    const Array conditions = properties(disc->childAtIndex(1)).arrayValue("DecisionVarList");
    ASSERT_EQ(conditions.count(), 2);
    // The conditions follow the order of the hint: the first is for 'side <> 0/NO', the second,
    // checked here, for 'side == 0/NO'.
    EXPECT_EQ(conditions.at(1), Value(Dictionary{{"Combination", "&"},
                                                 {"Variables", Array{Dictionary{{"varName", "[side]"}, {"valueName", "NO"}}}}}));
}

TEST_F(WizardBuilderTest, TheStaircaseExampleGivesExactlyItsTreeEveryNodeUncheckedAndUnprotected)
{
    const TreeNode::Ptr experiment = build(chosen("Staircase", "n-Forced Choice", "Grating"));

    EXPECT_EQ(shape(experiment), "Study[Instructions,Staircase[n-Forced Choice[Grating]]]");
    // The instructions take index 0 under the experiment; below the method there is a single
    // chain, so index 0 leads down to the grating.
    const TreeNode::Ptr method = experiment->childAtIndex(1);
    const TreeNode::Ptr procedure = method->childAtIndex(0);
    const TreeNode::Ptr grating = procedure->childAtIndex(0);
    EXPECT_EQ(simpleNodeData(experiment)->kind(), "Experiment");
    EXPECT_EQ(properties(method).stringValue("MethodName"), "Staircase");
    EXPECT_EQ(properties(method).stringValue("NameLevel"), "contrast");
    // The staircase ends at its upper bound, whatever the observer answers.
    EXPECT_EQ(properties(method).stringValue("MaximumValue"), "100.");
    EXPECT_EQ(properties(method).stringValue("MaximumMode"), "Abort");
    // Titles and stored names differ: 'n-Forced Choice' is stored as nAFC and a 'Grating' as
    // Advanced. Checks on properties must use the stored names.
    EXPECT_EQ(properties(procedure).stringValue("ProcedureName"), "nAFC");
    EXPECT_EQ(properties(procedure).stringValue("NameLevel"), "side");
    EXPECT_EQ(simpleNodeData(grating)->kind(), "Visual Stimulus");
    EXPECT_EQ(properties(grating).stringValue("VisualName"), "Advanced");
    const Dictionary instructions = properties(experiment->childAtIndex(0));
    EXPECT_EQ(instructions.stringValue("MultimediaName"), "Text");
    ASSERT_EQ(instructions.arrayValue("TextList").count(), 1);
    EXPECT_EQ(instructions.arrayValue("TextList").at(0).toDictionary().stringValue("textName"),
              "Put some instructions here!");
    EXPECT_EQ(instructions.stringValue("RemoveStandardFixation"), "YES") << "no fixation mark over the text";
    // A validity of -1 means not yet checked; the wizard must leave it so on each node, the
    // experiment included.
    forEachNode(experiment, [](const TreeNode::Ptr& node) {
        EXPECT_FALSE(simpleNodeData(node)->isProtected()) << qPrintable(simpleNodeData(node)->name());
        EXPECT_EQ(simpleNodeData(node)->isValid(), -1) << qPrintable(simpleNodeData(node)->name());
    });
    // The mean and what follows it are left open; the checks cover the start of the line and its
    // end.
    EXPECT_TRUE(hints.value(1).startsWith("\t- Check mean (")) << qPrintable(hints.value(1));
    EXPECT_TRUE(hints.value(1).endsWith("for dependent variable 'contrast' in 'Staircase' event."));
}

// A skeleton is run to be tried: its method ends in a few dozen trials, the constant stimuli fitted,
// the levels table showing the levels the method presents.
TEST_F(WizardBuilderTest, TheSkeletonsMethodsEndInAFewDozenTrialsTheConstantStimuliFitted)
{
    // 5 levels of 6 trials make the 30. The method needs a procedure it can score, hence Yes/No
    // and not None.
    const Dictionary constant = properties(build(chosen("Constant Stimuli", "Yes/No", "None"))->childAtIndex(1));
    EXPECT_EQ(constant.intValue("NbLevels") * constant.intValue("TrialsLevel"), 30);
    // Five levels over 0 to 100 lie 100 / (5 - 1) = 25 apart, both ends included. They are stored
    // as texts with six decimals, so the comparison is of text, not of numbers.
    EXPECT_EQ(constant.arrayValue("Values").toStringList(),
              (QStringList{"0.000000", "25.000000", "50.000000", "75.000000", "100.000000"}));
    EXPECT_EQ(constant.stringValue("FittingName"), "Weibull");
    EXPECT_EQ(constant.stringValue("FittingDirection"), "Increasing");

    const Dictionary bayesian = properties(build(chosen("Bayesian", "Yes/No", "None"))->childAtIndex(1));
    // 5 training trials and 30 testing ones.
    EXPECT_EQ(bayesian.intValue("NbTraining") + bayesian.intValue("NbTrials"), 35);
    EXPECT_EQ(bayesian.arrayValue("ParametersRange").count(), 9);
}

namespace {

// The Expression a Custom stimulus must not be left with. problemsOf() compares the whole text, so
// a program that differs by one character passes.
const QString placeholderProgram = QStringLiteral("z = f(x,y,r,theta)");

// Each node under the node, itself first, with the Trial Design that encloses it (none outside one).
void forEachNodeInConditions(const TreeNode::Ptr& node, const TreeNode::Ptr& conditions,
                             const std::function<void(const TreeNode::Ptr&, const TreeNode::Ptr&)>& visit)
{
    // A design is visited with the design around it, not with itself; its children get the design.
    // With nested designs a node thus sees the innermost one.
    visit(node, conditions);
    const bool isDesign = simpleNodeData(node)->properties().stringValue("MethodName") == "Trial Design";
    for (const TreeNode::Ptr& child : node->children())
        forEachNodeInConditions(child, isDesign ? node : conditions, visit);
}

// Every bracketed variable name in the value's texts, without a copy mark or a default.
void collectVariables(const Value& value, QSet<QString>& names)
{
    // '[$side:0.5]' and '[ side ]' both give 'side': the optional $ is passed over, the name runs
    // up to a colon or the closing bracket, and spaces are trimmed afterwards. Brackets with
    // nothing inside do not match. It is static so that the recursion compiles it once.
    static const QRegularExpression bracketed(QStringLiteral("\\[\\$?([^\\]:]+)(:[^\\]]*)?\\]"));
    if (value.isString()) {
        // One text can name several variables, as in '[a]+[b]'.
        for (auto it = bracketed.globalMatch(value.toString()); it.hasNext();)
            names.insert(it.next().captured(1).trimmed());
    } else if (value.isArray()) {
        for (const Value& item : value.toArray())
            collectVariables(item, names);
    } else if (value.isDictionary()) {
        // Only the values are searched; a key is never taken for text with variables.
        const Dictionary dictionary = value.toDictionary();
        for (const QString& key : dictionary.keys())
            collectVariables(dictionary.value(key), names);
    }
}

// The names in the order of the design; problemsOf() looks them up as keys in the binding's
// Conditions.
QStringList conditionNamesOf(const TreeNode::Ptr& design)
{
    QStringList names;
    for (const Value& condition : simpleNodeData(design)->properties().arrayValue("BlockDesign"))
        names << condition.toDictionary().stringValue("ConditionName");
    return names;
}

// What keeps a built experiment from running as made, each problem in a line: a procedure input
// left undefined or not a key of the keyboard, a variable named and defined nowhere, a staircase
// without a bound, an empty condition block, a condition the binding shows nothing for, a method
// without the one procedure it scores, and stimuli with nothing to show.
QStringList problemsOf(const TreeNode::Ptr& experiment)
{
    QStringList problems;
    // Names that are used and names that get a value are gathered during the walk and compared
    // only after it, because a node can use a variable that a node visited later defines.
    QSet<QString> referenced;
    // System variables count as defined from the start; no node of the tree has to set them.
    QSet<QString> defined(ExperimentVariables::getSystemVariablesList().begin(),
                          ExperimentVariables::getSystemVariablesList().end());
    // An experiment built without conditions defines 'side' here, with the values '0,1'.
    for (const Value& parameter : simpleNodeData(experiment)->properties().arrayValue("Parameters"))
        defined.insert(parameter.toDictionary().stringValue("varName"));
    // The built experiment is expected to have the keyboard as its default device; with another
    // one its keys would be reported as wrong inputs.
    const QStringList keys = *wizardResponseKeys("Keyboard");
    forEachNodeInConditions(experiment, nullptr, [&](const TreeNode::Ptr& node, const TreeNode::Ptr& conditions) {
        const SimpleNodeData* data = simpleNodeData(node);
        const Dictionary p = data->properties();
        const QString name = data->name();
        collectVariables(p, referenced);
        const QString method = p.stringValue("MethodName");
        const QString procedure = p.stringValue("ProcedureName");
        // These methods set the variable in NameLevel themselves and score the answers of exactly
        // one procedure, which must be a direct child.
        if (method == "Staircase" || method == "Constant Stimuli" || method == "Bayesian") {
            defined.insert(p.stringValue("NameLevel"));
            int scored = 0;
            for (const TreeNode::Ptr& child : node->children()) {
                const QString kind = simpleNodeData(child)->properties().stringValue("ProcedureName");
                // The sum takes the whole comparison: 1 for one of the three procedures that can
                // be scored, 0 for anything else, an adjustment or a stimulus included.
                scored += kind == "nAFC" || kind == "Yes/No" || kind == "Disc" ? 1 : 0;
            }
            if (scored != 1)
                problems << name + ": " + QString::number(scored) + " procedures to score";
        }
        if (method == "Staircase" && p.stringValue("MaximumMode") == "None")
            problems << name + ": no bound";
        if (method == "Trial Design") {
            const Array design = p.arrayValue("BlockDesign");
            if (design.isEmpty())
                problems << name + ": no condition";
            for (const Value& condition : design)
                for (const Value& variable : condition.toDictionary().arrayValue("VarName")) {
                    // A condition both defines its variables and says how often each value is
                    // shown; a value with fewer than one trial would not come up.
                    defined.insert(variable.toDictionary().stringValue("VarName"));
                    for (const Value& level : variable.toDictionary().arrayValue("ValuesName"))
                        if (level.toDictionary().intValue("TrialsName") < 1)
                            problems << name + ": a value without trials";
                }
        }
        // An adjustment sets its variable, while a forced choice only reads one. The forced choice
        // stores that name without brackets, so collectVariables() misses it and it has to be
        // added to the used names separately.
        if (procedure == "Adjust")
            defined.insert(p.stringValue("NameLevel"));
        if (procedure == "nAFC")
            referenced.insert(p.stringValue("NameLevel"));
        if (!procedure.isEmpty()) {
            const bool intervals = procedure == "nAFC" || procedure == "Disc";
            // The number of inputs comes from the procedure itself: AFCn for a forced choice,
            // DiscN for a discrimination, and 3 answers for the other two.
            const int needed = procedure == "nAFC" ? p.intValue("AFCn") : procedure == "Disc" ? p.intValue("DiscN") : 3;
            const QStringList inputs = p.arrayValue(intervals ? "IntervalInput" : "ResponseInput").toStringList();
            // Inputs beyond the needed ones are not looked at. Where the list is too short, the
            // input is reported as 'missing', with its number counted from 1.
            for (int i = 0; i < needed; ++i)
                if (i >= inputs.size() || !keys.contains(inputs[i]))
                    problems << name + ": input " + QString::number(i + 1) + " is " + inputs.value(i, "missing");
        }
        if (p.stringValue("ComposeName") == "Conditional") {
            // Conditions maps a condition's name to the index of the child to show. With one
            // child, 0 passes, while 1 is out of range; a name not in the map gives -1 and is
            // reported as well.
            const Dictionary mapping = p.dictionaryValue("Conditions");
            // Outside a Trial Design there is no condition to map, and the loop runs over an empty
            // list.
            for (const QString& condition : conditions ? conditionNamesOf(conditions) : QStringList())
                if (mapping.intValue(condition, -1) < 0 || mapping.intValue(condition) >= int(node->numberOfChildren()))
                    problems << name + ": nothing shown for " + condition;
        }
        // A list that the node does not have is no problem; one that it has must not be empty.
        for (const char* list : {"TextList", "ImageList", "MovieList", "SoundList"})
            if (p.contains(QLatin1String(list)) && p.arrayValue(QLatin1String(list)).isEmpty())
                problems << name + ": an empty list";
        if (p.stringValue("VisualName") == "Custom" && p.stringValue("Expression") == placeholderProgram)
            problems << name + ": the placeholder program";
        // At least one of the two coordinates must contain {i}, which ties an element's place to
        // its number; a row with it in neither is reported.
        if (p.stringValue("MEName") == "SSS")
            for (const Value& row : p.arrayValue("ElementList")) {
                const Dictionary at = row.toDictionary().dictionaryValue("DistributionCoordinates");
                if (!at.stringValue("PositionXR").contains("{i}") && !at.stringValue("PositionYTheta").contains("{i}"))
                    problems << name + ": elements not placed by their number";
            }
    });
    // Sets have no fixed order, so neither have these lines; the caller checks only that there are
    // none.
    for (const QString& name : referenced)
        if (!defined.contains(name))
            problems << "[" + name + "] is defined nowhere";
    return problems;
}

}  // namespace

TEST_F(WizardBuilderTest, EveryCombinationTheWizardOffersBuildsAnExperimentThatCanRun)
{
    // The stimulus editors, whose defaults the stimuli get.
    QWidget page;
    // Made before the first build, so that its defaults are there for all the stimuli. The page is
    // declared first and so outlives the editors that were given it.
    StimulusSheetWindows editors(designer, page);
    // The list begins with None, a skeleton without a stimulus, and takes from the menus what the
    // wizard offers; image, movie and sound stay out.
    QStringList stimuli{kNoWizardChoice};
    for (const WizardStimulusMenu& menu : wizardStimulusMenus(true))
        for (const QString& item : menu.items)
            if (wizardOffersStimulus(item))
                stimuli << item;
    // Counts the builds, so that a filter that skipped too much could not pass unnoticed.
    int built = 0;
    for (const QString& method : wizardMethodTitles())
        for (const QString& procedure : wizardProcedureTitles()) {
            if (!wizardOffers(method, procedure))
                continue;
            for (const QString& stimulus : stimuli)
                for (int boxes = 0; boxes < 4; ++boxes) {
                    // The two lowest bits are the two boxes: 0 is neither, 1 interleaving, 2
                    // binding, 3 both.
                    const bool interleaving = boxes & 1;
                    const bool conditional = boxes & 2;
                    // The sheet binds conditions only to a stimulus.
                    if (conditional && stimulus == kNoWizardChoice)
                        continue;
                    const WizardChoices choices = chosen(qPrintable(method), qPrintable(procedure),
                                                         qPrintable(stimulus), interleaving, conditional);
                    // The keyboard must be the default device, as problemsOf() compares the inputs
                    // with its keys.
                    const TreeNode::Ptr experiment = build(choices, keyboardDefault);
                    ++built;
                    const QString combination = QStringLiteral("%1 / %2 / %3%4%5").arg(
                        method, procedure, stimulus, interleaving ? " interleaved" : "", conditional ? " bound" : "");
                    // Expectations rather than assertions, so that one bad combination does not
                    // hide the ones after it. A failure shows the last 400 characters of the log,
                    // where the newest lines are.
                    EXPECT_EQ(designer.checkGroupEvent(experiment), 1)
                        << qPrintable(combination) << "\n" << qPrintable(designer.designerLog().plainText().right(400));
                    const QStringList problems = problemsOf(experiment);
                    EXPECT_TRUE(problems.isEmpty()) << qPrintable(combination) << "\n" << qPrintable(problems.join(u'\n'));
                    // One tree at a time: the store keeps what it has been given.
                    designer.experimentsStore().removeNode(experiment);
                }
        }
    // 14 pairs of method and procedure; no stimulus with 2 states of the boxes, 12 stimuli with 4.
    EXPECT_EQ(built, 14 * (2 + 12 * 4));
}

TEST_F(WizardBuilderTest, OnlyAProcedureThatAnswersRightOrWrongGoesUnderAMethodAndNamedVariablesAreNeeded)
{
    // A method needs an answer it can score as right or wrong, which neither an adjustment nor a
    // missing procedure gives.
    for (const char* method : {"Constant Stimuli", "Staircase", "Bayesian"}) {
        EXPECT_FALSE(wizardOffers(method, kNoWizardChoice)) << method;
        EXPECT_FALSE(wizardOffers(method, "Adjustment")) << method;
        for (const char* procedure : {"n-Forced Choice", "Yes/No", "Discrimination"})
            EXPECT_TRUE(wizardOffers(method, procedure)) << method << " " << procedure;
    }
    // Without a method nothing has to be scored, so an adjustment is allowed here too.
    for (const QString& procedure : wizardProcedureTitles())
        EXPECT_TRUE(wizardOffers(kNoWizardChoice, procedure));

    // One set of choices is changed step by step, and each check builds on the edits before it.
    WizardChoices choices = chosen("Staircase", "Yes/No", "Grating");
    EXPECT_TRUE(wizardVariablesNamed(choices));
    // A name of blanks counts as no name.
    choices.methodParameter = " ";
    EXPECT_FALSE(wizardVariablesNamed(choices));
    choices.method = kNoWizardChoice;
    EXPECT_TRUE(wizardVariablesNamed(choices)) << "no method, no level variable needed";
    choices.procedureParameter.clear();
    EXPECT_FALSE(wizardVariablesNamed(choices));
    // Both names are blank or empty by now; with neither a method nor a procedure none is needed.
    choices.procedure = kNoWizardChoice;
    EXPECT_TRUE(wizardVariablesNamed(choices));
}

TEST_F(WizardBuilderTest, TheIndependentVariableIsDefinedWhereNoEventDeclaresIt)
{
    // Without conditions the experiment draws it in every trial; with them, the conditions set it.
    const TreeNode::Ptr plain = build(chosen("Staircase", "Yes/No", "Grating"), keyboardDefault);
    // '0,1' holds both outcomes of the decision: 0 is the NO, and 1 falls under 'side <> 0/NO'.
    EXPECT_EQ(properties(plain).value("Parameters"), Value(Array{Dictionary{{"varName", "side"}, {"valueName", "0,1"}}}));
    const TreeNode::Ptr staircase = plain->childAtIndex(1);
    EXPECT_EQ(properties(staircase).stringValue("MaximumMode"), "Abort");

    const TreeNode::Ptr interleaved = build(chosen("Staircase", "Yes/No", "Grating", true), keyboardDefault);
    // The conditions set 'side' here, so the experiment must not define it a second time.
    EXPECT_TRUE(properties(interleaved).arrayValue("Parameters").isEmpty());
    const Dictionary conditions = properties(interleaved->childAtIndex(1));
    EXPECT_EQ(conditions.stringValue("ConditionOrder"), "Interleaved");
    const Array design = conditions.arrayValue("BlockDesign");
    ASSERT_EQ(design.count(), 2);
    // The second condition holds 'side' at the second of the two values, 1, with one trial.
    EXPECT_EQ(design.at(1), Value(Dictionary{
                                {"ConditionName", "Condition 2"},
                                {"VarName", Array{Dictionary{{"VarName", "side"},
                                                             {"ValuesName", Array{Dictionary{{"ValuesName", "1"},
                                                                                             {"TrialsName", "1"}}}}}}}}));

    // An adjustment declares its variable: the conditions take the other one, and both are bound to
    // the stimulus.
    const TreeNode::Ptr adjusted = build(chosen("None", "Adjustment", "Grating", false, true), keyboardDefault);
    const Dictionary design2 = properties(adjusted->childAtIndex(1)).arrayValue("BlockDesign").at(0).toDictionary();
    // 'side' belongs to the adjustment, which leaves 'contrast' for the conditions.
    EXPECT_EQ(design2.arrayValue("VarName").at(0).toDictionary().stringValue("VarName"), "contrast");
    // Binding alone brings the conditions in but does not interleave them; with the other box on,
    // the order above was 'Interleaved'.
    EXPECT_EQ(properties(adjusted->childAtIndex(1)).stringValue("ConditionOrder"), "Preorder");
    // From the conditions down: the adjustment, then the binding node around the grating.
    const TreeNode::Ptr binding = adjusted->childAtIndex(1)->childAtIndex(0)->childAtIndex(0);
    // There is a single grating, so both conditions point to child 0.
    EXPECT_EQ(properties(binding).value("Conditions"), Value(Dictionary{{"Condition 1", 0}, {"Condition 2", 0}}));

    WizardChoices same = chosen("None", "Adjustment", "Grating", true);
    // With the same name for both variables there is no other one left, and the conditions get a
    // variable of their own, 'condition'.
    same.methodParameter = same.procedureParameter;
    EXPECT_EQ(wizardConditionVariable(same, "Adjust"), "condition");
}

TEST_F(WizardBuilderTest, ANewExperimentGetsTheDisplaySettingsARunGivesADemo)
{
    // The Display preferences' screen and the calibration's measured geometry disagree: a demo's
    // run takes the calibration's, and so does the wizard.
    // The calibration panel's current calibration is a newer one that measured nothing.
    workstation.screen = QSizeF(347.0, 195.0);
    workstation.records.clear();
    // The date goes into the geometry section of the record just added, the one both the wizard
    // and the demo are expected to pick.
    workstation.addCalibration("Default", 0, kMode1024)
        .dictionaryValue("GeometryCalibration")
        .setValue("Date", QDateTime::currentDateTimeUtc());
    // The newer calibration is the current one and is passed over all the same: the name checked
    // below is 'Default'.
    workstation.current = workstation.addCalibration("NewCal1", 0, kMode1024, false);
    const TreeNode::Ptr made = build(chosen("None", "None", "None"));
    const Dictionary wizard = properties(made);

    // A bare experiment made without the wizard, so it has no display settings until the sheet
    // writes them.
    auto demo = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Demo", "Experiment", false, -1));
    designer.experimentsStore().insertNodes(designer.treeData(), {demo}, 0);
    ExperimentSheet& sheet = *designer.experimentSheet();
    // A value in the result means that settings were missing; after writeDisplayPreferences()
    // there is none any more. This first check shows that the demo really started without them.
    ASSERT_TRUE(sheet.setDefaultExperimentDisplaySettings(properties(demo)).has_value()) << "a demo has none";
    sheet.writeDisplayPreferences(demo);
    const Dictionary run = properties(demo);
    EXPECT_FALSE(sheet.setDefaultExperimentDisplaySettings(run).has_value());
    EXPECT_FALSE(sheet.setDefaultExperimentDisplaySettings(wizard).has_value()) << "complete as made";

    for (const char* key : {"DisplayIndex", "DisplayWidth", "DisplayHeight", "DisplayFrameRate", "CalibrationName",
                            "DisplayWidthMM", "DisplayHeightMM", "DisplayViewingDistance", "FOVWidthDeg",
                            "FOVHeightDeg", "NyquistSF"})
        EXPECT_EQ(wizard.stringValue(QLatin1String(key)), run.stringValue(QLatin1String(key))) << key;
    EXPECT_EQ(wizard.stringValue("CalibrationName"), "Default");
    // A square of 100 pixels measuring one inch: 1024 pixels are 260.096 mm.
    EXPECT_NEAR(wizard.doubleValue("DisplayWidthMM"), 260.096, 1e-3);
}

TEST_F(WizardBuilderTest, TheRandomDotStimulusDrawsEachDotAsASmallFilledDiscItsRowNames)
{
    // A grating's defaults fill the display: drawn once per dot, they showed no dots.
    QWidget page;
    StimulusSheetWindows editors(designer, page);
    const TreeNode::Ptr experiment = build(chosen("None", "Yes/No", "RDK"), keyboardDefault);
    // The path goes past the instructions to the yes/no and from there to the RDK group, whose
    // single child is the dot.
    const TreeNode::Ptr group = experiment->childAtIndex(1)->childAtIndex(0);
    ASSERT_EQ(group->numberOfChildren(), 1);
    const TreeNode::Ptr dot = group->childAtIndex(0);
    EXPECT_EQ(simpleNodeData(dot)->kind(), "Visual Stimulus");
    const Dictionary look = properties(dot);
    EXPECT_EQ(look.stringValue("VisualName"), "Basic");
    EXPECT_EQ(look.stringValue("ShapeType"), "Regular Polygon");
    EXPECT_EQ(look.stringValue("ShapeMode"), "Fill");
    EXPECT_EQ(look.stringValue("RadiusSizeMode"), "Radius");
    // The dot is a regular polygon; from eight sides on it passes for a disc.
    EXPECT_GE(look.intValue("NbSides"), 8) << "round";
    EXPECT_GT(look.doubleValue("Radius"), 0.0);
    EXPECT_LE(look.doubleValue("Radius"), 0.1) << "a dot, not a patch";
    EXPECT_EQ(look.doubleValue("Contrast"), 100.0);
    const Array rows = properties(group).arrayValue("ElementList");
    ASSERT_EQ(rows.count(), 1);
    // The row refers to its stimulus by name, so the node's name and the row's StimulusName must
    // change together.
    EXPECT_EQ(rows.at(0).toDictionary().stringValue("StimulusName"), simpleNodeData(dot)->name());
    // The number of dots is read from the dot's own RDK dictionary, not from the group around it.
    EXPECT_EQ(look.dictionaryValue("RDK").stringValue("DotsNumber"), "50");
}

TEST(WizardMenus, TheStimulusSubmenusListTheirItemsInOrder)
{
    const QList<WizardStimulusMenu> menus = wizardStimulusMenus(false);
    // Ends the test if a menu is missing, since index 3 is read below.
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0].title, "Simple");
    EXPECT_EQ(menus[0].items, (QStringList{"Shape", "Grating", "Checkerboard", "Custom"}));
    EXPECT_EQ(menus[3].items, (QStringList{"RDK", "MEF", "SSS"}));
    // With true the first menu ends in 'Ishihara'; with false it stops at 'Custom'.
    EXPECT_EQ(wizardStimulusMenus(true)[0].items.last(), "Ishihara");
    EXPECT_EQ(wizardResponseKeys("Gamepad")->size(), 5);
    // A device without keys gives an empty result, not an empty list, so a caller has to test the
    // result before using it.
    EXPECT_FALSE(wizardResponseKeys("Network"));
    // These show or play a file, which a skeleton made from defaults does not have.
    for (const char* fromFiles : {"Image", "Movie", "Sound"})
        EXPECT_FALSE(wizardOffersStimulus(fromFiles)) << fromFiles;
    EXPECT_TRUE(wizardOffersStimulus("Text"));
}

