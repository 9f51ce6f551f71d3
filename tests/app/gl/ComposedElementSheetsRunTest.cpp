// Compositions and a random-dot field edited through their property sheets, written into their
// children, and run whole on Xvfb by the runner through the real frame loop paced by a fixed 60 Hz
// refresh, as a test run (an OpenGL preview capturing every frame) and as a session whose data file
// is read back: a dynamic composition whose two children's frame counts were changed in its table
// (one cycle of 2 and 4 frames at 10 Hz),
// a timeline whose second child's onset was changed, an RSVP stream of two images whose duration
// in a timeline was doubled, and a kinematogram over two visual children
// whose duration was set in its list.

#include "app/designer/AppController.h"
#include "app/sheets/composed/ComposedStimulusSheet_p.h"
#include "app/sheets/elements/MultiElementSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/store/ExperimentsStore.h"
#include "editors/composed/EventsDataSource.h"
#include "editors/elements/RDKListDataSource.h"
#include "editors/timeline/TimelineDataSource.h"
#include "model/timing/Timing.h"
#include "model/values/PropertyListIO.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/CapturedTexts.h"
#include "support/runs/StandInShape.h"
#include "support/runs/WholeRunFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

// The key code the session test puts into its scripted presses to get past the start and end
// messages.
constexpr int kUsageEscape = 41;
using test::kGreen;
using test::kRed;

// The runs of one letter in a string of frames: "rrggg" gives {"rr", "ggg"}.
std::vector<std::string> runsOf(const std::string& frames)
{
    std::vector<std::string> runs;
    // The emptiness test has to come first, because back() of an empty vector is undefined. A run
    // starts with one letter, so front() is valid, and an empty string gives no runs.
    for (char c : frames)
        if (runs.empty() || runs.back().front() != c)
            runs.emplace_back(1, c);
        else
            runs.back() += c;
    return runs;
}

// Each test builds a small event tree, opens its sheet through open(), edits the sheet's data
// source, writes the edits into the nodes with ok(), and only then runs the experiment. The checks
// therefore cover both what the nodes store and which frames come out of it.
class ComposedElementSheetsRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the designer would still be prepared for a test that will not run.
        if (IsSkipped())
            return;
        // Lets a "Visual Stimulus" node naming StandInShape be created as a real event; the
        // kinematogram test uses two of them as its children.
        eventCreators().add("Visual Stimulus", "StandInShape",
                            [](EventCreation& c) { return std::make_unique<test::StandInShape>(c.name); });
        designer.loadExperimentsAtSetUp();
        // The selection is read from the edited member each time it is asked for, so one
        // registration serves whichever node a test opens later.
        designer.propertySheets().setSelection([this] { return TreeNode::List{edited}; });
    }

    // The experiment with the event, placed in the designer's tree.
    Node experimentWith(const Node& event)
    {
        Node experiment = test::experimentNode(settings);
        // The event is put in before the experiment enters the designer's tree, so the tree
        // receives the experiment complete.
        experiment->insertChild(event, 0);
        designer.experimentsStore().insertNodes(designer.treeData(), {experiment}, 0);
        return experiment;
    }
    void open(const Node& node)
    {
        // Must be set before the sheet opens, since the selection callback returns this node. A
        // failed assertion below leaves only this helper; the test body goes on.
        edited = node;
        ASSERT_TRUE(designer.propertySheets().openPropertiesSheet());
    }
    void ok() { designer.propertySheets().theSheetOK(); }
    ComposedStimulusSheet& composed() { return designer.stimulusSheets().composedSheet(); }
    std::string textsShown()
    {
        // One letter for each captured frame, in order: 'r' or 'g' for the text's colour, '.' for
        // a frame without text. The captured images come from a run, so preview() has to be called
        // first.
        std::string shown;
        for (const QImage& frame : *run.openglImages())
            shown += test::textColourIn(frame);
        return shown;
    }

    test::TemporaryHome home;
    test::ScriptedDesignerDialogs dialogs;
    // Holds a reference to the dialogs, so it has to stay declared after them: members are built
    // in order and destroyed in reverse.
    AppController designer{dialogs};
    TreeNode::Ptr edited;
};

TEST_F(ComposedElementSheetsRun, FrameCountsSetInTheDynamicTableAreTheFramesEachChildIsShown)
{
    // Both children start at 0.05 s, which is 3 frames at 60 Hz. The edits to 2 and 4 keep the sum
    // at 6 frames, or 0.1 s, so the cycle stays at 10 Hz while its split changes.
    const Node cycle = treeNode("Composed Stimuli", "Cycle",
                                {{"ComposeName", "Dynamic"},
                                 {"DynamicMode", "Temporal Frequency"},
                                 {"DynamicTF", "10"},
                                 {"DynamicLoop", "Play once"}},
                                {test::textEvent("Red", "XXXX", kRed, {{"DynDuration", "0.05"}}),
                                 test::textEvent("Green", "XXXX", kGreen, {{"DynDuration", "0.05"}})});
    const Node experiment = experimentWith(cycle);
    open(cycle);
    EventsDataSource& table = composed().events();
    ASSERT_EQ(table.numberOfRows(ComposedTable::Dynamic), 2);
    EXPECT_EQ(table.dynamicRows()[0].nbFrameName, 3);
    table.setObjectValue(ComposedTable::Dynamic, Value(2), "NbFrameName", 0);
    table.setObjectValue(ComposedTable::Dynamic, Value(4), "NbFrameName", 1);
    EXPECT_EQ(table.dynamicControls.frequencyText, "10") << "one cycle of 6 frames at 60 Hz";
    ok();
    EXPECT_EQ(simpleNodeData(cycle)->properties().stringValue("DynamicTF"), "10");
    // The table takes frames but the children store seconds. 2/60 has no exact decimal or binary
    // form, hence the tolerance.
    EXPECT_NEAR(simpleNodeData(cycle->childAtIndex(0))->properties().doubleValue("DynDuration"), 2.0 / 60.0, 1e-6);
    EXPECT_NEAR(simpleNodeData(cycle->childAtIndex(1))->properties().doubleValue("DynDuration"), 4.0 / 60.0, 1e-6);

    ASSERT_EQ(preview(experiment), 0) << document.toPlainText().toStdString();
    std::string shown;
    // Blank frames are dropped so that the runs compare colours only, wherever the cycle starts in
    // the capture.
    for (char c : textsShown())
        if (c != '.')
            shown += c;
    const std::vector<std::string> runs = runsOf(shown);
    // Guards the indexing below. Only the first two runs are compared, so later ones would not
    // fail the test.
    ASSERT_GE(runs.size(), 2u) << shown;
    EXPECT_EQ(runs[0], "rr") << shown;
    EXPECT_EQ(runs[1], "gggg") << shown;
}

TEST_F(ComposedElementSheetsRun, AnOnsetChangedInTheTimelineIsShownAndItsSessionFileReadBack)
{
    const Node pair = treeNode("Composed Stimuli", "Pair", {{"ComposeName", "Timeline"}, {"Duration", "1"}},
                               {test::textEvent("First", "AAAA", kRed, {{"Onset", "0"}, {"OnsetMode", "0"}}),
                                test::textEvent("Second", "BBBB", kGreen,
                                     {{"Onset", "0.1"}, {"OnsetMode", "1"}, {"SOAEvent", "First"}})});
    const Node experiment = experimentWith(pair);
    open(pair);
    TimelineDataSource& timeline = composed().timeline();
    ASSERT_EQ(timeline.numberOfRows(), 2);
    // The change of onset names no row, so the second child has to be selected first.
    timeline.selectRow(1);
    timeline.ChangeOnsetName("0.2");
    ok();
    const Dictionary second = simpleNodeData(pair->childAtIndex(1))->properties();
    EXPECT_DOUBLE_EQ(second.doubleValue("Onset"), 0.2);
    EXPECT_EQ(second.stringValue("SOAEvent"), "First");

    ASSERT_EQ(preview(experiment), 0) << document.toPlainText().toStdString();
    const std::string shown = textsShown();
    // Blank frames before the first red one are skipped. The check for npos matters because substr
    // would throw on it.
    const std::size_t first = shown.find('r');
    ASSERT_NE(first, std::string::npos) << shown;
    // Red lasts 6 frames, then 0.2 s gives 12 blank ones, then green lasts 6: 24 in all. The onset
    // is thus counted from the end of First; the former 0.1 s would leave only 6 blanks.
    EXPECT_EQ(shown.substr(first, 24), "rrrrrr............gggggg") << shown;

    // A session of the same experiment; Escape for its start message and, once the timeline's 24
    // frames are shown, for its end message.
    simpleNodeData(experiment)->properties().setValue("Session", test::sessionIn(folder.path()));
    keys->presses = {{kUsageEscape, 0.2, 0.3}};
    keys->restart();
    int frames = 0;
    clock.setSwapObserver([this, &frames](int) {
        // The test for exactly 24 adds the second press once, however many swaps follow.
        if (++frames != 24)
            return;
        // Press times count from the start of the keys, so the current offset is taken before
        // adding 0.3 s.
        const double now = GetSecsSince(keys->start);
        keys->presses.push_back({kUsageEscape, now + 0.3, now + 0.4});
    });
    ASSERT_EQ(run.processExperiment(experiment, false, &document, std::nullopt, 0), 0)
        << document.toPlainText().toStdString();
    const std::optional<Value> file = plist::readFile(folder.filePath("Ann_3.dtspx"));
    ASSERT_TRUE(file.has_value());
    const Array data = file->toDictionary().arrayValue("Data");
    // One entry for each event in timeline order. Its data has a place for each event, with "NA"
    // in the place of the other one.
    const Array expected{
        Dictionary{{"StimulusName", "First"}, {"Selection", Dictionary{{"Data", Array{"AAAA", "NA"}}}}},
        Dictionary{{"StimulusName", "Second"}, {"Selection", Dictionary{{"Data", Array{"NA", "BBBB"}}}}},
    };
    EXPECT_EQ(data, expected) << describe(data).toStdString();
}

TEST_F(ComposedElementSheetsRun, AnRSVPStreamsDurationSetInTheTimelineIsSharedBetweenItsImages)
{
    Array pictures;
    for (const auto& [name, colour] : {std::pair{"red.png", Qt::red}, std::pair{"green.png", Qt::green}}) {
        QImage square(16, 16, QImage::Format_RGB888);
        square.fill(colour);
        const QString path = folder.filePath(QString::fromLatin1(name));
        // The image list refers to the pictures by path, so they have to exist on disk before the
        // run.
        ASSERT_TRUE(square.save(path));
        pictures.append(
            Dictionary{{"ImageName", name}, {"ImagePath", path}, {"PositionXR", "0"}, {"PositionYTheta", "0"}});
    }
    const Node stream = treeNode("Multimedia", "Stream",
                                 {{"MultimediaName", "Image"},
                                  {"ImageList", pictures},
                                  {"PresentationMode", "Sequential"},
                                  {"RSVPMode", "YES"},
                                  {"NbRSVPImages", "2"},
                                  {"Duration", "0.1"},
                                  {"Onset", "0"},
                                  {"OnsetMode", "0"}});
    const Node pair = treeNode("Composed Stimuli", "Rapid", {{"ComposeName", "Timeline"}, {"Duration", "1"}}, {stream});
    const Node experiment = experimentWith(pair);
    open(pair);
    TimelineDataSource& timeline = composed().timeline();
    ASSERT_EQ(timeline.numberOfRows(), 1);
    // The node stores 0.1 s for one image, while the timeline shows the whole stream: 2 x 0.1 =
    // 0.2 s.
    EXPECT_DOUBLE_EQ(timeline.rows()[0].durationName.toDouble(), 0.2) << "the stream's two images";
    timeline.selectRow(0);
    timeline.ChangeDurationName("0.4");
    ok();
    // The 0.4 s typed for the stream is divided by its two images before it is stored.
    EXPECT_DOUBLE_EQ(simpleNodeData(stream)->properties().doubleValue("Duration"), 0.2) << "one image's";

    ASSERT_EQ(preview(experiment), 0) << document.toPlainText().toStdString();
    std::string shown;
    for (char c : textsShown())
        if (c != '.')
            shown += c;
    // Appended, not concatenated: GCC 12 warns of a false out-of-bounds copy in the sum of two strings.
    std::string expected(12, 'r');
    // Each image holds for 0.2 s, or 12 frames at 60 Hz. The whole string is compared, so an extra
    // coloured frame or a swapped order fails.
    expected.append(12, 'g');
    EXPECT_EQ(shown, expected);
}

TEST_F(ComposedElementSheetsRun, AKinematogramsDurationSetInItsListIsTheFramesItPresents)
{
    // The shapes start at 1 s, like the field itself, so a duration of 0.2 s found in them later
    // can only come from the sheet.
    const auto shape = [](const QString& name) {
        return treeNode("Visual Stimulus", name, {{"VisualName", "StandInShape"}, {"Duration", "1"}});
    };
    const Node dots = treeNode("Multi-Elements", "Dots", {{"MEName", "RDK"}, {"Duration", "1"}},
                               {shape("Near"), shape("Far")});
    const Node experiment = experimentWith(dots);
    open(dots);
    RDKListDataSource& list = designer.stimulusSheets().multiElementSheet().rdk();
    ASSERT_EQ(list.rows().count(), 2);
    list.duration.secsText = QStringLiteral("0.2");
    // The text alone is just field content; this call applies it, naming the seconds field as the
    // one edited.
    list.updateDuration(TimeSender::SecsField);
    ok();
    for (int i = 0; i < 2; ++i) {
        const Dictionary child = simpleNodeData(dots->childAtIndex(i))->properties();
        // The duration has to reach both places in each child: its RDK dictionary and its own
        // Duration.
        EXPECT_DOUBLE_EQ(child.dictionaryValue("RDK").doubleValue("Duration"), 0.2) << i;
        EXPECT_DOUBLE_EQ(child.doubleValue("Duration"), 0.2) << i;
    }
    EXPECT_EQ(simpleNodeData(dots)->properties().arrayValue("ElementList").count(), 2);

    // Has to precede preview(), which makes the captures examined below.
    previewAtDisplayScale();
    ASSERT_EQ(preview(experiment), 0) << document.toPlainText().toStdString();
    int litFrames = 0;
    const auto white = [](const QColor& c, QPoint) { return test::isWhite(c); };
    // A frame counts once if it has at least one white pixel, however many dots it shows. The
    // original 1 s would give 60 such frames instead of 12.
    for (const QImage& frame : *run.openglImages())
        litFrames += test::pickedPixels(frame, white).empty() ? 0 : 1;
    EXPECT_EQ(litFrames, 12) << "0.2 s at 60 Hz";
}

}  // namespace
}  // namespace tp
