// The event factory over stand-in creators: events built in the tree's order with what each family
// takes, the validity marks, the type errors of every category, the memory codes that stop the build,
// an error logged earlier, the trial design's self-managed rule, and the termination of events. A list
// the factory discards frees its events: the tests count what was made, and look only into kept lists.

#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/TrialStandIns.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::StandInMethod;
using test::StandInPresenter;
using test::StandInProcedure;
using test::StandInTrialDesign;
using test::standInCreator;
using test::treeNode;
using test::validity;
using Node = std::shared_ptr<SimpleTreeNode>;

// Registers a creator for one sub-kind of most categories and keeps plain pointers to the events
// they make. The lists returned by processGroupEvent own those events, so a pointer may be
// followed while its list is alive, and the size of a vector can be read even afterwards.
class EventFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is reached by reference and is not tied to one Experiment: the extra runs
        // that some tests make find the same creators and add to the same vectors.
        EventCreators& creators = eventCreators();
        creators.add("Multimedia", "Text", standInCreator<StandInPresenter>(EventType::Text, &presenters));
        creators.add("Visual Stimulus", "Advanced",
                     [this](EventCreation& creation) -> std::unique_ptr<RunEvent> {
                         auto event = std::make_unique<StandInPresenter>(EventType::ContrastStimulus, creation);
                         // The node chooses the fatal code through its "Fatal" property, so one
                         // creator serves both the code that stops the build and the one that does
                         // not.
                         event->setFatalError(creation.properties.intValue("Fatal"));
                         // The pointer has to be taken before the return, which hands ownership to
                         // the caller.
                         presenters.push_back(event.get());
                         return event;
                     });
        creators.add("Misc Stimulus", "Ishihara",
                     [](EventCreation& creation) -> std::unique_ptr<RunEvent> {
                         auto event = std::make_unique<StandInPresenter>(EventType::Plate, creation);
                         // The same code that stops the build when a visual stimulus carries it;
                         // here it shows that the category decides whether the code is looked at.
                         event->setFatalError(0x202);
                         return event;
                     });
        creators.add("Composed Stimuli", "Static",
                     standInCreator<StandInPresenter>(EventType::StaticComposition, &presenters));
        creators.add("Procedure", "nAFC", standInCreator<StandInProcedure>(EventType::NAFC, &procedures));
        creators.add("Method", "Staircase", standInCreator<StandInMethod>(EventType::Staircase, &methods, 1, 3));
        // The design is given the trial list, which a method below it may take over as its own
        // data.
        creators.add("Method", "Trial Design",
                     standInCreator<StandInTrialDesign>(EventType::TrialDesign, &designs, trialList));
    }

    static Node text(const QString& name) { return treeNode("Multimedia", name, {{"MultimediaName", "Text"}}); }
    static Node nAFC(const QString& name, std::initializer_list<Node> children)
    {
        return treeNode("Procedure", name, {{"ProcedureName", "nAFC"}}, children);
    }
    // The level is named without brackets here; the run declares it with them, so "Contrast"
    // becomes "[Contrast]".
    static Node staircase(const QString& name, const QString& level, std::initializer_list<Node> children)
    {
        return treeNode("Method", name, {{"MethodName", "Staircase"}, {"NameLevel", level}}, children);
    }
    static Node experiment(std::initializer_list<Node> children) { return treeNode("Experiment", "Exp", {}, children); }

    // As the first member it is built before the others and destroyed after them, so it still
    // stands while the run and its log go.
    test::ScopedEventCreators restoreCreators;
    LogCapture log;
    Experiment run;
    Array trialList{Dictionary{{"[Contrast]", "0.5"}, {"ConditionName", "A"}}};
    std::vector<StandInPresenter*> presenters;
    std::vector<StandInProcedure*> procedures;
    std::vector<StandInMethod*> methods;
    std::vector<StandInTrialDesign*> designs;
};

TEST_F(EventFactory, EventsAreBuiltInTreeOrderWithWhatTheirFamilyTakes)
{
    // The nodes are kept in variables because the build writes its validity marks on them, and the
    // tests read these afterwards.
    const Node target = text("Target");
    const Node procedure = nAFC("Choice", {target});
    const Node method = staircase("Stairs", "Contrast", {procedure});
    const Node intro = text("Intro");
    const Node root = experiment({intro, method});

    const std::optional<EventList> events = run.processGroupEvent(root);
    ASSERT_TRUE(events.has_value());
    // The list holds the direct children of the root. The procedure and its target are owned
    // further down, by the method and the procedure.
    ASSERT_EQ(events->size(), 2u);
    EXPECT_EQ((*events)[0]->getEventName(), "Intro");
    EXPECT_EQ((*events)[1]->getEventType(), EventType::Staircase);
    // The root is marked as well, although it has no event of its own in the list.
    for (const Node& node : {root, intro, method, procedure, target})
        EXPECT_EQ(validity(node), 4) << node->simpleData()->name().toStdString();

    // Leaves and procedures take their node, methods none; children come built, inside out.
    ASSERT_EQ(methods.size(), 1u);
    EXPECT_EQ(methods[0]->getEventNode(), nullptr);
    ASSERT_TRUE(methods[0]->ownChildren.has_value());
    ASSERT_EQ(procedures.size(), 1u);
    // The method owns the very procedure that the creator made, not another one built for the same
    // node.
    EXPECT_EQ(methods[0]->ownChildren->front().get(), procedures[0]);
    EXPECT_EQ(procedures[0]->getEventNode(), procedure);
    EXPECT_EQ(procedures[0]->runContext(), &run);
    // Siblings are built in the order of the tree, so the intro is finished before the build goes
    // down into the method and reaches the target.
    EXPECT_EQ(presenters[0]->getEventName(), "Intro");
    EXPECT_EQ(presenters[1]->getEventName(), "Target");
    EXPECT_EQ(presenters[0]->getEventNode(), intro);
    // Each event dumps its settings once; the level variable is declared for the method.
    EXPECT_EQ(presenters[0]->settingsDumps, 1);
    EXPECT_EQ(methods[0]->settingsDumps, 1);
    // The variable is entered with the name of the method that varies it.
    // ARefusedLevelVariableKeepsTheMethodButDiscardsTheList relies on this entry to find a second
    // owner.
    EXPECT_EQ(run.dependentVariablesList().stringValue("[Contrast]"), "Stairs");
    EXPECT_EQ(run.errorCount(), 0);
}

TEST_F(EventFactory, AnUnknownCategoryIsAnErrorAndNoList)
{
    const Node odd = treeNode("Gadget", "Widget", {});
    const Node root = experiment({text("A"), odd});
    // One faulty node costs the whole list: the caller gets no value at all, not a list that lacks
    // the faulty event.
    EXPECT_FALSE(run.processGroupEvent(root).has_value());
    EXPECT_TRUE(log.contains("Event 'Widget' has a non-valid category 'Gadget'!"));
    EXPECT_EQ(validity(odd), -3);
    // The listing in the log still names the sibling that was built, and the node without a
    // category adds nothing to it.
    EXPECT_TRUE(log.contains("NodeEventList: (A)"));
}

TEST_F(EventFactory, EachCategoryNamesAMissingOrUnregisteredSubKind)
{
    struct Case {
        const char* category;
        const char* key;
        const char* label;
    };
    const Case cases[] = {
        {"Multimedia", "MultimediaName", "Multimedia Event"},
        {"Visual Stimulus", "VisualName", "Visual Event"},
        {"Misc Stimulus", "MiscName", "Misc Event"},
        {"Method", "MethodName", "Method Event"},
        {"Procedure", "ProcedureName", "Procedure Event"},
        {"Composed Stimuli", "ComposeName", "Composing Event"},
        {"Multi-Elements", "MEName", "Multi-Element Event"},
    };
    // Each category is tried with two nodes, one without the sub-kind property and one whose value
    // has no creator. Both must be reported, so the build has to go on to the second after the
    // first has failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // An error stays with its run, so a shared one could not show exactly two errors for each
        // category.
        Experiment fresh;
        const Node undefined = treeNode(c.category, "First", {});
        const Node invalid = treeNode(c.category, "Second", {{c.key, "Warp"}});
        EXPECT_FALSE(fresh.processGroupEvent(experiment({undefined, invalid})).has_value());
        EXPECT_TRUE(log.contains(
            QStringLiteral("The type of %1 'First' has not been properly defined yet: Edit its properties!").arg(c.label)));
        EXPECT_TRUE(log.contains(QStringLiteral("%1 'Second' has a non-valid type 'Warp'!").arg(c.label)));
        EXPECT_EQ(validity(undefined), -3);
        EXPECT_EQ(validity(invalid), -3);
        EXPECT_EQ(fresh.errorCount(), 2);
    }
}

TEST_F(EventFactory, AComposedNodeOfUnknownSubKindStillBuildsItsChildren)
{
    const Node child = text("Inside");
    // "Composed Stimuli" is a known category and has a creator for "Static"; it is the sub-kind
    // "Blend" that has none.
    const Node composed = treeNode("Composed Stimuli", "Mix", {{"ComposeName", "Blend"}}, {child});
    EXPECT_FALSE(run.processGroupEvent(experiment({composed})).has_value());
    EXPECT_EQ(presenters.size(), 1u) << "the child was built (the discarded list has freed it)";
    // The children are built before the parent's sub-kind is refused. No error stands at that
    // moment, so the child is marked 4 and the parent alone gets -3.
    EXPECT_EQ(validity(child), 4);
    EXPECT_EQ(validity(composed), -3);
    EXPECT_TRUE(log.contains("Composing Event 'Mix' has a non-valid type 'Blend'!"));
}

TEST_F(EventFactory, TextureMemoryExhaustedLeavesLaterSiblingsUnbuiltAndUnmarked)
{
    // 0x202 from a visual stimulus ends the build at once, unlike 0x402 in the next test. The
    // event is created first and examined after that, so it is still counted below.
    const Node grating = treeNode("Visual Stimulus", "Grating", {{"VisualName", "Advanced"}, {"Fatal", 0x202}});
    const Node later = text("Later");
    EXPECT_FALSE(run.processGroupEvent(experiment({text("Before"), grating, later})).has_value());
    EXPECT_TRUE(log.contains("Critical Abortion Necessary..."));
    EXPECT_EQ(validity(grating), -3);
    // 0 is the mark of a node the build did not reach, which tells it apart from one that was
    // built and found faulty.
    EXPECT_EQ(validity(later), 0);
    // These are "Before" and "Grating"; no event was made for "Later".
    EXPECT_EQ(presenters.size(), 2u);
}

TEST_F(EventFactory, StimulusFaultsAreExaminedUnderVisualStimulusOnly)
{
    // Any other fatal code of a visual stimulus is an error, and the build goes on.
    const Node grating = treeNode("Visual Stimulus", "Grating", {{"VisualName", "Advanced"}, {"Fatal", 0x402}});
    const Node later = text("Later");
    EXPECT_FALSE(run.processGroupEvent(experiment({grating, later})).has_value());
    EXPECT_EQ(validity(grating), -3);
    // The node has no fault of its own. A mark of -3 means that the run was in error when the
    // event was built, so faults spread to the siblings that follow.
    EXPECT_EQ(validity(later), -3) << "the run has an error by then";
    EXPECT_FALSE(log.contains("Critical Abortion Necessary..."));

    // A plate under "Misc Stimulus" keeps its code unexamined.
    Experiment fresh;
    const Node plate = treeNode("Misc Stimulus", "Plate", {{"MiscName", "Ishihara"}});
    const std::optional<EventList> events = fresh.processGroupEvent(experiment({plate}));
    ASSERT_TRUE(events.has_value());
    EXPECT_EQ(events->size(), 1u);
    EXPECT_EQ(validity(plate), 4);
    EXPECT_EQ(fresh.errorCount(), 0);
}

TEST_F(EventFactory, AnErrorLoggedBeforeMarksEveryNodeFaultyAndGivesNoList)
{
    // It does not matter what the error is about: one logged before the build is enough to mark
    // nodes that are sound in themselves. The tree is still walked down to the target, and no list
    // is returned.
    run.LogError("The selected chromatic mode (Mono Bits#) requires a 'Cambridge Research Systems Bits#'");
    const Node target = text("Target");
    const Node procedure = nAFC("Choice", {target});
    const Node intro = text("Intro");
    EXPECT_FALSE(run.processGroupEvent(experiment({intro, procedure})).has_value());
    EXPECT_EQ(validity(intro), -3);
    EXPECT_EQ(validity(target), -3);
    EXPECT_EQ(validity(procedure), -3);
}

TEST_F(EventFactory, ARefusedLevelVariableKeepsTheMethodButDiscardsTheList)
{
    // The name is taken before the build starts, so the staircase asks for a variable that already
    // has an owner.
    run.addDependentVariable("Contrast", "Elsewhere");
    const Node target = text("Target");
    const Node method = staircase("Stairs", "Contrast", {nAFC("Choice", {target})});
    EXPECT_FALSE(run.processGroupEvent(experiment({method})).has_value());
    EXPECT_EQ(validity(method), -3);
    // The level variable is declared on the way down, before the children are built, so the
    // refusal already counts against the target inside the method.
    EXPECT_EQ(validity(target), -3) << "built after the error";
    ASSERT_EQ(methods.size(), 1u) << "the method is still created";
    EXPECT_TRUE(log.contains("already in use by event 'Elsewhere'"));
}

TEST_F(EventFactory, ATrialDesignIsSelfManagedUnlessAMethodTakesItsTrialList)
{
    // Neither child is a method, so nobody takes the trial list and the design has to run its
    // trials itself.
    const Node plain = treeNode("Method", "Design", {{"MethodName", "Trial Design"}},
                                {nAFC("Choice", {text("Target")}), text("Note")});
    const std::optional<EventList> first = run.processGroupEvent(experiment({plain}));
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(designs.size(), 1u);
    EXPECT_TRUE(designs[0]->getSelfManaged());
    ASSERT_TRUE(designs[0]->ownChildren.has_value());
    EXPECT_EQ(designs[0]->ownChildren->size(), 2u);
    EXPECT_FALSE(procedures[0]->data.has_value()) << "only methods and adjustments take the trial list";

    Experiment second;
    // The staircase is a method and takes the list, so the design gives up managing itself. Both
    // effects are checked together: the flag is off and the method's data equals the list.
    const Node managing = treeNode("Method", "Design", {{"MethodName", "Trial Design"}},
                                   {staircase("Stairs", "Contrast", {nAFC("Choice", {text("Target")})})});
    const std::optional<EventList> managed = second.processGroupEvent(experiment({managing}));
    ASSERT_TRUE(managed.has_value());
    // The vectors belong to the fixture and go on counting across both runs, hence index 1 for the
    // second design. The staircase is the first of its kind, as the plain tree had none.
    ASSERT_EQ(designs.size(), 2u);
    EXPECT_FALSE(designs[1]->getSelfManaged());
    ASSERT_EQ(methods.size(), 1u);
    ASSERT_TRUE(methods[0]->data.has_value());
    EXPECT_EQ(*methods[0]->data, trialList);
}

TEST_F(EventFactory, TerminatingMarksMethodsAndProceduresFinishedChildrenFirst)
{
    // The returned list holds the intro and the staircase; the procedure is reached through the
    // staircase's own children.
    const std::optional<EventList> events =
        run.processGroupEvent(experiment({text("Intro"), staircase("Stairs", "Contrast", {nAFC("Choice", {text("T")})})}));
    ASSERT_TRUE(events.has_value());
    // The stray event is made by hand, since no creator is registered for its type and the factory
    // could not build it.
    EventCreation creation{{}, "Test", "Stray", std::nullopt, &run, nullptr, std::nullopt};
    EventList withStray;
    withStray.push_back(std::make_unique<StandInPresenter>(0x777, creation));
    run.TerminateEvents(*events);
    run.TerminateEvents(withStray);
    EXPECT_TRUE(methods[0]->isEventFinished());
    EXPECT_TRUE(procedures[0]->isEventFinished());
    // The type is logged in decimal: 0x777 is 7 * 256 + 119 = 1911. An unknown type is reported
    // and does not stop the call.
    EXPECT_TRUE(log.contains("Unknown Event 1911"));
}

}  // namespace
}  // namespace tp
