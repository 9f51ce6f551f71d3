// A conditional composition chosen by a trial design's conditions, in a whole run on Xvfb: the event
// factory builds the tree with the registered creators of the runner and the methods, the trial loop
// steps through the self-managed design and presents the composition through the real frame loop,
// paced by a fixed 60 Hz refresh. The composition shows a red text in the "Red" condition and a
// green one in the "Green" condition; an OpenGL preview captures every frame (openglImages), read
// back pixel by pixel, and the design's report names each trial's condition.

#include <gtest/gtest.h>

#include "methods/startup/MethodsStartUp.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/CapturedTexts.h"
#include "support/runs/WholeRunFixture.h"

#include <QImage>

#include <string>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

using test::kGreen;
using test::kRed;

// A condition of one trial, with a variable of one value (a condition holds at least one).
Dictionary condition(const QString& name)
{
    const Dictionary value{{"ValuesName", name == "Red" ? "1" : "2"}, {"TrialsName", "1"}};
    return Dictionary{{"ConditionName", name},
                      {"VarName", Array{Dictionary{{"VarName", "Shade"}, {"ValuesName", Array{value}}}}}};
}

// "Design" steps through Green, then Red, in its designed order; "Pick" shows "Low" (red) in the
// "Red" condition and "High" (green) in the "Green" one.
Node designTree(Dictionary settings)
{
    Node experiment = test::experimentNode(settings);
    const Node pick = treeNode("Composed Stimuli", "Pick",
                               {{"ComposeName", "Conditional"},
                                {"Duration", "0.1"},
                                {"Conditions", Dictionary{{"Red", 0}, {"Green", 1}}}},
                               {test::textEvent("Low", "CCCC", kRed), test::textEvent("High", "DDDD", kGreen)});
    const Dictionary design{{"MethodName", "Trial Design"},
                            {"BlockDesign", Array{condition("Green"), condition("Red")}},
                            {"BlockRepeat", "1"},
                            {"ConditionOrder", "Preorder"},
                            {"TrialOrder", "Preorder"}};
    experiment->insertChild(treeNode("Method", "Design", design, {pick}), 0);
    return experiment;
}

class ConditionalDesignRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        startUpMethods();
    }
};

TEST_F(ConditionalDesignRun, EachTrialShowsTheChildOfItsCondition)
{
    const int status = preview(designTree(settings));
    ASSERT_EQ(status, 0) << document.toPlainText().toStdString();

    // Runs of the colours shown, blank frames between them left out.
    std::string runs;
    for (const QImage& frame : *run.openglImages()) {
        const char shown = test::textColourIn(frame);
        if (shown != '.' && (runs.empty() || runs.back() != shown))
            runs += shown;
    }
    EXPECT_EQ(runs, "gr") << "the design's designed order: Green, then Red";

    std::vector<QString> conditions;
    for (const Value& entry : view.reported) {
        const Dictionary record = entry.toDictionary();
        if (record.stringValue("Name") == "Design" && record.contains("Variables"))
            conditions.push_back(record.dictionaryValue("Variables").stringValue("ConditionName"));
    }
    EXPECT_EQ(conditions, (std::vector<QString>{"Green", "Red"}));
    EXPECT_FALSE(log.contains("will be skipped")) << "every trial's condition has its child";
}

}  // namespace
}  // namespace tp
