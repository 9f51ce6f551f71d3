// The new-experiment wizard's skeletons built through the sheets' form models, without a window:
// the nesting of conditions, method, procedure, binding and stimulus for the wizard's choices, the
// response keys of the default device, the decisions of the procedures and the hints in the
// designer log; the example of a staircase over a forced choice of a grating node by node.

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/wizard/WizardBuilder_p.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tp;
using namespace tp::test;

namespace {

const QString firstHint = QStringLiteral("Wizard Warnings: Make sure to check and customize each event as hinted below:");

// The workstation's response devices as the procedure sheet's pop-up lists them.
class Workstation : public AppServices {
public:
    Workstation() { setAppServices(this); }
    ~Workstation() override { setAppServices(nullptr); }
    QStringList getValidInputDevicesList() const override { return {"Keyboard", "Mouse", "Button Box"}; }
};

// A tree in one line, groups with their children in brackets: "Instructions,Staircase[Grating]".
QString shape(const TreeNode::Ptr& node);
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
    return data->isLeaf() ? data->name() : data->name() + u'[' + shape(node->children()) + u']';
}

void forEachNode(const TreeNode::Ptr& node, const std::function<void(const TreeNode::Ptr&)>& visit)
{
    visit(node);
    for (const TreeNode::Ptr& child : node->children())
        forEachNode(child, visit);
}

class WizardBuilderTest : public ::testing::Test {
protected:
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
        WizardBuilder wizard(designer);
        wizard.setExperimentFiller([this, devices](const TreeNode::Ptr& node) {
            designer.experimentSheet()->writeSheetDefaults(node);
            simpleNodeData(node)->properties().setValue("Devices", devices);
        });
        const QString before = designer.designerLog().plainText();
        const TreeNode::Ptr experiment = wizard.build(choices);
        hints = designer.designerLog().plainText().mid(before.size()).split(u'\n', Qt::SkipEmptyParts);
        // The experiment sheet's own lines about the workstation's display come before the hints.
        while (!hints.isEmpty() && hints.first() != firstHint)
            hints.removeFirst();
        return experiment;
    }
    static Dictionary properties(const TreeNode::Ptr& node) { return simpleNodeData(node)->properties(); }
    static WizardChoices chosen(const char* method, const char* procedure, const char* stimulus,
                                bool interleaving = false, bool conditional = false)
    {
        WizardChoices choices;
        choices.name = "Study";
        choices.method = method;
        choices.methodParameter = "contrast";
        choices.procedure = procedure;
        choices.procedureParameter = "side";
        choices.stimulus = stimulus;
        choices.interleaving = interleaving;
        choices.conditional = conditional;
        return choices;
    }

    TemporaryHome home;
    LogCapture log;
    Workstation devicesOfWorkstation;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    QStringList hints;
};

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
        QStringList hints;  // after the first line; "*" stands for any line
    };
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
        {"SSS", chosen("None", "None", "SSS"), {}, "Instructions,SSS[Undefined stimulus #0]",
         {"\t- Make sure to use the independent and dependent variables 'side' and 'contrast' in your stimulus "
          "events."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const TreeNode::Ptr experiment = build(c.choices, c.devices);
        EXPECT_EQ(designer.treeData()->childAtIndex(0), experiment) << "the first top-level node";
        EXPECT_EQ(shape(experiment->children()), QString::fromUtf8(c.tree));
        ASSERT_EQ(hints.size(), c.hints.size() + 1) << qPrintable(hints.join(u'\n'));
        EXPECT_EQ(hints[0], firstHint);
        for (qsizetype i = 0; i < c.hints.size(); ++i) {
            if (c.hints[i] != QLatin1String("*")) {
                EXPECT_EQ(hints[i + 1], c.hints[i]);
            }
        }
    }
}

TEST_F(WizardBuilderTest, ADefaultDeviceGivesItsKeysAndNoneKeepsTheSheets)
{
    const TreeNode::Ptr withKeyboard = build(chosen("None", "n-Forced Choice", "None"), keyboardDefault);
    EXPECT_EQ(properties(withKeyboard->childAtIndex(1)).arrayValue("IntervalInput").toStringList(),
              (QStringList{"left_arrow", "right_arrow", "up_arrow"}));
    EXPECT_EQ(properties(withKeyboard->childAtIndex(1)).stringValue("ResponseDevice"), "Keyboard");
    EXPECT_TRUE(hints.filter("Check response device").size() == 1);

    // A default device the workstation does not offer counts as none.
    const Array absent{Dictionary{{"Type", "Joystick"}, {"IsDefault", true}}};
    const TreeNode::Ptr without = build(chosen("None", "n-Forced Choice", "None"), absent);
    const Array sheetInputs = properties(without->childAtIndex(1)).arrayValue("IntervalInput");
    EXPECT_FALSE(sheetInputs.isEmpty()) << "the sheet's own inputs";
    EXPECT_NE(sheetInputs.toStringList(), (QStringList{"Button 1", "Button 2", "Button 3", "Button 4", "Button 5"}));
    EXPECT_TRUE(hints.filter("Check response device").isEmpty());
}

TEST_F(WizardBuilderTest, TheDecisionsOfYesNoAndDiscriminationUseTheBracketedVariable)
{
    const TreeNode::Ptr yesNo = build(chosen("None", "Yes/No", "None"));
    const Dictionary yesNoProperties = properties(yesNo->childAtIndex(1));
    EXPECT_EQ(yesNoProperties.stringValue("ProcedureName"), "Yes/No");
    EXPECT_EQ(yesNoProperties.stringValue("DecisionVarCombine"), "&");
    EXPECT_EQ(yesNoProperties.value("DecisionVarList"), Value(Array{Dictionary{{"varName", "[side]"}, {"valueName", "YES"}}}));
    EXPECT_EQ(hints.value(1), "Check Yes/No decision ('side <> 0/NO') in 'Yes/No' event.");

    const TreeNode::Ptr disc = build(chosen("None", "Discrimination", "None"));
    const Array conditions = properties(disc->childAtIndex(1)).arrayValue("DecisionVarList");
    ASSERT_EQ(conditions.count(), 2);
    EXPECT_EQ(conditions.at(1), Value(Dictionary{{"Combination", "&"},
                                                 {"Variables", Array{Dictionary{{"varName", "[side]"}, {"valueName", "NO"}}}}}));
}

TEST_F(WizardBuilderTest, TheStaircaseExampleGivesExactlyItsTreeEveryNodeUncheckedAndUnprotected)
{
    const TreeNode::Ptr experiment = build(chosen("Staircase", "n-Forced Choice", "Grating"));

    EXPECT_EQ(shape(experiment), "Study[Instructions,Staircase[n-Forced Choice[Grating]]]");
    const TreeNode::Ptr method = experiment->childAtIndex(1);
    const TreeNode::Ptr procedure = method->childAtIndex(0);
    const TreeNode::Ptr grating = procedure->childAtIndex(0);
    EXPECT_EQ(simpleNodeData(experiment)->kind(), "Experiment");
    EXPECT_EQ(properties(method).stringValue("MethodName"), "Staircase");
    EXPECT_EQ(properties(method).stringValue("NameLevel"), "contrast");
    // The staircase ends at its upper bound, whatever the observer answers.
    EXPECT_EQ(properties(method).stringValue("MaximumValue"), "100.");
    EXPECT_EQ(properties(method).stringValue("MaximumMode"), "Abort");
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
    forEachNode(experiment, [](const TreeNode::Ptr& node) {
        EXPECT_FALSE(simpleNodeData(node)->isProtected()) << qPrintable(simpleNodeData(node)->name());
        EXPECT_EQ(simpleNodeData(node)->isValid(), -1) << qPrintable(simpleNodeData(node)->name());
    });
    EXPECT_TRUE(hints.value(1).startsWith("\t- Check mean (")) << qPrintable(hints.value(1));
    EXPECT_TRUE(hints.value(1).endsWith("for dependent variable 'contrast' in 'Staircase' event."));
}

TEST(WizardMenus, TheStimulusSubmenusListTheirItemsInOrder)
{
    const QList<WizardStimulusMenu> menus = wizardStimulusMenus(false);
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0].title, "Simple");
    EXPECT_EQ(menus[0].items, (QStringList{"Shape", "Grating", "Checkerboard", "Custom"}));
    EXPECT_EQ(menus[3].items, (QStringList{"RDK", "MEF", "SSS"}));
    EXPECT_EQ(wizardStimulusMenus(true)[0].items.last(), "Ishihara");
    EXPECT_EQ(wizardIntervalInputs("Gamepad")->size(), 5);
    EXPECT_FALSE(wizardIntervalInputs("Network"));
}
