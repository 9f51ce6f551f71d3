// The event preview without a run: the temporary experiment that holds a copy of the edited event
// only (inside an experiment, or "Preview" with the experiment sheet's defaults outside any), the
// preview information, the kinds that have no preview (the designer log heard again after), and
// the export of a run's frames without frames.

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/outline/NodeArchive_p.h"
#include "app/run/EventPreview_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/store/ExperimentsStore.h"
#include "model/files/Log.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;

namespace {

// Setting "Properties" replaces whatever leafEntry stored under that key, so a node has exactly
// the properties passed here.
Dictionary node(const QString& name, const QString& kind, const Dictionary& properties)
{
    Dictionary entry = leafEntry(name, kind);
    entry.setValue("Properties", properties);
    return entry;
}

class EventPreviewTest : public ::testing::Test {
protected:
    // The set is built as dictionaries first and only then turned into nodes, which are moved into
    // the tree the designer has already loaded. Loading has to come first, since it supplies the
    // tree that insertNodes fills.
    EventPreviewTest()
    {
        designer.loadExperimentsAtSetUp();
        Dictionary study = experimentEntry(
            "Study", "00001",
            {node("Grating", "Visual Stimulus", {{"VisualName", "Advanced"}, {"Duration", "0.5"}}),
             node("Words", "Multimedia", {{"MultimediaName", "Text"}}),
             groupEntry("Bound", "Composed Stimuli", {})});
        // The changed settings are not put back into study: the fixture relies on the returned
        // Dictionary sharing its entries with it. The first test shows this, as it finds the
        // background colour set here in the preview.
        Dictionary settings = study.dictionaryValue("Properties");
        settings.setValue("Session", Dictionary{{"Subject", "Ann"}});
        settings.setValue("Devices", Array{Dictionary{{"Type", "Keyboard"}, {"Name", "#0: Keys"}}});
        settings.setValue("DisplayBackgroundColor", "0.2;0.2;0.2;1");
        const auto set = SimpleTreeNode::treeFromDictionary(
            setOf({study, node("Loose", "Visual Stimulus", {{"VisualName", "Advanced"}})}));
        // The children are taken off their temporary root before they go into the designer's tree,
        // so that no node hangs under two parents. The list's shared pointers keep them alive in
        // between.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        simpleNodeData(study_()->childAtIndex(2))->properties().setValue("ComposeName", "Conditional");
        // One fake plays both the display environment and the calibration controller, with its
        // calibration already current, so the sheet defaults for a preview outside any experiment
        // have a display to read.
        workstation.current = workstation.addCalibration("Lab", 0, kMode1024);
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
    }

    // Looks at the top level only and returns null when no name matches; study_() therefore finds
    // the experiment afresh on each call.
    TreeNode::Ptr top(const QString& name) const
    {
        for (const TreeNode::Ptr& child : designer.treeData()->children())
            if (simpleNodeData(child)->name() == name)
                return child;
        return {};
    }
    TreeNode::Ptr study_() const { return top("Study"); }
    // Tests write through the returned Dictionary to change the node itself, as with ComposeName
    // below.
    static Dictionary properties(const TreeNode::Ptr& n) { return simpleNodeData(n)->properties(); }

    // The order of members matters: designer comes last, so it is destroyed before the dialogs it
    // was built with and the workstation whose address it was given.
    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
};

}  // namespace

TEST_F(EventPreviewTest, AnEventInsideAnExperimentIsCopiedAloneWithoutSessionOrDevices)
{
    // Archived bytes cover the experiment with its events and settings, so comparing them later
    // also reveals a change that no single check below names.
    const QByteArray before = outline::archiveNodes({study_()});
    const TreeNode::Ptr grating = study_()->childAtIndex(0);

    const TreeNode::Ptr preview = previewExperiment(designer, grating);

    ASSERT_TRUE(preview);
    // The siblings "Words" and "Bound" must not come along, which leaves one child at index 0.
    EXPECT_EQ(picture(preview->children()), "Grating");
    EXPECT_NE(preview->childAtIndex(0), grating) << "a copy, not the stored event";
    EXPECT_EQ(properties(preview->childAtIndex(0)).stringValue("VisualName"), "Advanced");
    const Dictionary settings = properties(preview);
    EXPECT_EQ(simpleNodeData(preview)->name(), "Study");
    EXPECT_EQ(settings.stringValue("DisplayBackgroundColor"), "0.2;0.2;0.2;1") << "the experiment's own settings";
    EXPECT_FALSE(settings.contains("Session"));
    EXPECT_FALSE(settings.contains("Devices"));

    // The copy's settings are its own: the stored experiment keeps its session, devices and events.
    properties(preview).setValue("DisplayBackgroundColor", "1;1;1;1");
    EXPECT_EQ(outline::archiveNodes({study_()}), before);
    EXPECT_EQ(study_()->numberOfChildren(), 3);
}

TEST_F(EventPreviewTest, AnEventOutsideAnyExperimentRunsInAPreviewExperimentWithTheSheetsDefaults)
{
    const TreeNode::Ptr preview = previewExperiment(designer, top("Loose"));

    ASSERT_TRUE(preview);
    const SimpleNodeData* data = simpleNodeData(preview);
    EXPECT_EQ(data->name(), "Preview");
    EXPECT_EQ(data->kind(), "Experiment");
    EXPECT_FALSE(data->isProtected());
    EXPECT_EQ(data->isValid(), -1);
    EXPECT_EQ(picture(preview->children()), "Loose");
    const Dictionary settings = data->properties();
    // The experiment sheet's defaults: the workstation's display and its calibration.
    EXPECT_TRUE(settings.contains("DisplayWidth"));
    EXPECT_TRUE(settings.contains("ExpTitle"));
    EXPECT_FALSE(settings.contains("Session"));
    EXPECT_FALSE(settings.contains("Devices"));
}

TEST_F(EventPreviewTest, ThePreviewInformationCarriesSizeInverseScalingAndTheMovieFlag)
{
    // The factor is the inverse of the scale passed in: 4 gives 2.5, that is 10 / 4.
    const Dictionary info = previewInformation(256, 4.0f, true);
    EXPECT_EQ(info.intValue("Size"), 256);
    EXPECT_FLOAT_EQ(info.floatValue("ScalingFactor"), 2.5f);
    EXPECT_TRUE(info.boolValue("CreateMovie"));
    EXPECT_FALSE(previewInformation(128, 10.0f, false).boolValue("CreateMovie"));
}

TEST_F(EventPreviewTest, KindsWithoutPreviewRunNothingAndTheLogIsHeardAgain)
{
    struct Case {
        const char* name;
        const char* composeName;  // for the composed group, or null
        bool previewed;
    };
    const Case cases[] = {{"Words", nullptr, false}, {"Bound", "Conditional", false}, {"Bound", "Association", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composeName ? c.composeName : c.name);
        TreeNode::Ptr event;
        for (const TreeNode::Ptr& child : study_()->children())
            if (simpleNodeData(child)->name() == QLatin1String(c.name))
                event = child;
        // This writes into the stored group, so the "Association" row replaces the "Conditional"
        // left by the row before it.
        if (c.composeName)
            properties(event).setValue("ComposeName", c.composeName);
        // runEventPreview receives no node, so the event has to be set up in the property sheets
        // before the call.
        designer.propertySheets().setupProperties(event);

        EXPECT_FALSE(designer.eventPreview().runEventPreview(128, 10.0f, 0.0f, {}, std::nullopt, {}));
        // The flag alone would not show that messages arrive, so one is also logged and looked for
        // at the end of the text.
        EXPECT_TRUE(designer.designerLog().allowLogMessages());
        designer.designerLog().LogMessage("heard");
        EXPECT_TRUE(designer.designerLog().plainText().endsWith("heard\n"));
    }
    EXPECT_FALSE(hasEventPreview(simpleNodeData(study_()->childAtIndex(1))));
    EXPECT_TRUE(hasEventPreview(simpleNodeData(study_()->childAtIndex(0))));
    // The group still holds "Association" from the last case. Changing ComposeName alone to
    // "Timeline" turns the answer round, so the choice depends on that property and not just on
    // the kind.
    properties(study_()->childAtIndex(2)).setValue("ComposeName", "Timeline");
    EXPECT_TRUE(hasEventPreview(simpleNodeData(study_()->childAtIndex(2))));
}

TEST_F(EventPreviewTest, SavingFramesWithoutARunGivesTheAlertOnly)
{
    for (const char* sender : {"Image", "Movie"}) {
        // Alerts are cleared for each sender so that exactly one is counted per call, while beeps
        // add up over both calls to 2.
        dialogs.alerts.clear();
        designer.eventPreview().saveLastFrame(sender);
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(dialogs.alerts[0].title, "There is no screenshot to save as image or movie!");
        EXPECT_EQ(dialogs.alerts[0].buttons, QStringList{"Continue"});
        EXPECT_TRUE(dialogs.panelStarts.isEmpty()) << "no save panel";
    }
    EXPECT_EQ(dialogs.beeps, 2);
}
