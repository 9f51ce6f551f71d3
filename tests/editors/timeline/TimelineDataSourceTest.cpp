// The timeline editor at 60 Hz: rows from the children, link offsets, the whole duration snapped to
// frames, the field and table edits, loops of links and the saved form.

#include "editors/base/SavePreviewSettings_p.h"
#include "editors/timeline/TimelineDataSource.h"
#include "model/files/Log.h"
#include "support/editors/ComposedChildren.h"
#include "support/editors/RecordingDesignerServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

using test::childNode;

constexpr double kFrame = 1.0 / 60.0;

class Timeline : public ::testing::Test {
protected:
    // Loads the children as the editor does at 60 Hz. The stored duration has to be set first,
    // because filling the table compares it with the latest end of the children. The nodes are
    // kept so that a test can store rows back into them and read the result.
    void fill(const TreeNode::List& children, const QString& stored = QStringLiteral("1.0"))
    {
        nodes = children;
        editor.timelineDuration = stored;
        editor.FillTableWithTimelineEvents(children, 60.0f);
    }
    // A and B: A at 0 for 0.2 s, B linked to A at 0.1 s for 0.3 s in the mode given.
    void linkedPair(int mode)
    {
        // The stored duration is "0", so the whole duration comes from the two children alone.
        fill({childNode("A", {{"Onset", "0"}, {"Duration", "0.2"}}),
              childNode("B", {{"Onset", "0.1"}, {"Duration", "0.3"}, {"SOAEvent", "A"}, {"OnsetMode", mode}})},
             "0");
    }
    Dictionary properties(int k) const { return simpleNodeData(nodes[std::size_t(k)])->properties(); }

    // Declared before the editor, which takes it in its initialiser: members are constructed in
    // the order of declaration.
    test::RecordingDesignerServices designer;
    TimelineDataSource editor{designer};
    TreeNode::List nodes;
};

TEST_F(Timeline, AStoredWholeDurationLongerThanTheChildrenIsKept)
{
    fill({childNode("A", {{"Onset", "0"}, {"Duration", "0.4"}})}, "1");
    EXPECT_DOUBLE_EQ(editor.wholeDuration(), 1.0);
    EXPECT_EQ(editor.timelineDuration, "1");

    fill({childNode("A", {{"Onset", "0.5"}, {"Duration", "0.7"}})}, "1");
    // The child ends at 0.5 + 0.7 = 1.2 s, or 72 frames, and outlasts the stored second.
    EXPECT_NEAR(editor.wholeDuration(), 1.2, 1e-12);
    // The small addition keeps a quotient such as 71.9999999999 from leaving a remainder close to
    // 1.
    EXPECT_NEAR(std::fmod(editor.wholeDuration() / kFrame + 1e-9, 1.0), 0.0, 1e-6);
}

TEST_F(Timeline, ALinkCountsFromTheLinkedOnsetOrOffset)
{
    linkedPair(0);
    EXPECT_DOUBLE_EQ(editor.rows()[1].soaValue, 0.0);
    // Mode 0 counts B's onset from A's onset: 0 + 0.1 + 0.3 = 0.4 s, or 24 frames.
    EXPECT_NEAR(editor.wholeDuration(), 24 * kFrame, 1e-12);
    EXPECT_NEAR(editor.wholeDuration(), 0.4, 1e-9);

    // Mode 1 counts from A's end at 0.2 s, which moves B's end to 0.2 + 0.1 + 0.3 = 0.6 s, or 36
    // frames. The arguments are the value, the column and the row.
    editor.setObjectValue(1, "ModeName", 1);
    EXPECT_DOUBLE_EQ(editor.rows()[1].soaValue, 0.2);
    EXPECT_NEAR(editor.wholeDuration(), 36 * kFrame, 1e-12);

    editor.ChangeWholeDuration(0.1);
    EXPECT_NEAR(editor.wholeDuration(), 0.6, 1e-9) << "never shorter than the latest end";
    // 1.004 s is 60.24 frames and goes to frame 60.
    editor.ChangeWholeDuration(1.004);
    EXPECT_NEAR(editor.wholeDuration(), 1.0, 1e-12);
}

TEST_F(Timeline, TypedTimesSnapToFramesAndTextsAreKept)
{
    fill({childNode("A", {{"Onset", "0"}, {"Duration", "0.2"}}), childNode("B", {{"Duration", "[Dur]"}})});
    editor.selectRow(0);
    editor.ChangeOnsetName("0.1234");
    // 0.1234 s is 7.4 frames, so the row holds 7 / 60 in full precision; only the field's text is
    // rounded, to three decimals.
    EXPECT_DOUBLE_EQ(editor.rows()[0].onsetName.toDouble(), std::round(0.1234 / kFrame) * kFrame);
    EXPECT_NEAR(editor.rows()[0].onsetName.toDouble(), 7.0 / 60.0, 1e-12);
    EXPECT_EQ(editor.timelineOnset, "0.117");

    editor.ChangeDurationName("0.26");
    EXPECT_NEAR(editor.rows()[0].durationName.toDouble(), 16.0 / 60.0, 1e-12);
    EXPECT_EQ(editor.timelineStimDuration, "0.267");

    editor.ChangeOnsetName("[Start]");
    EXPECT_EQ(editor.rows()[0].onsetName.toString(), "[Start]");
    // A text onset has no value before the run, and the end is reckoned as if it were 0.5 s: 0.5
    // plus the 16 frames of the duration.
    EXPECT_NEAR(editor.getMaxDuration(), 0.5 + 16.0 / 60.0, 1e-12);

    editor.selectRow(1);
    EXPECT_EQ(editor.timelineStimDuration, "[Dur]");
    // B's duration is a variable, so the duration field shows its text but is disabled.
    EXPECT_FALSE(editor.stimDurationEnabled);
    EXPECT_EQ(editor.timelineOnset, "0.000");

    editor.selectRow(-1);
    editor.ChangeOnsetName("0.3");
    EXPECT_EQ(editor.rows()[1].onsetName.toDouble(), 0.0) << "no row selected, nothing changes";
}

TEST_F(Timeline, ADraggedOnsetPastTheEndLengthensTheTimeline)
{
    fill({childNode("A", {{"Onset", "0"}, {"Duration", "0.2"}}), childNode("B", {{"Onset", "[T]"}, {"Duration", "0.2"}})});
    editor.setObjectValue(0.3, "OnsetName", 0);
    EXPECT_DOUBLE_EQ(editor.rows()[0].onsetName.toDouble(), 0.3);
    editor.setObjectValue(0.95, "OnsetName", 0);
    // The onset at 0.95 s is frame 57, and with the duration of 0.2 s the row ends at 1.15 s, past
    // the stored second.
    EXPECT_NEAR(editor.wholeDuration(), 1.15, 1e-9);
    EXPECT_NEAR(editor.rows()[0].onsetName.toDouble(), 57.0 / 60.0, 1e-9);
    // Writing a number here would destroy the reference to the variable.
    editor.setObjectValue(0.1, "OnsetName", 1);
    EXPECT_EQ(editor.rows()[1].onsetName.toString(), "[T]") << "a text onset is not dragged";
}

TEST_F(Timeline, LoopsOfLinksBecomeUnlinked)
{
    LogCapture log;
    fill({childNode("A", {{"Duration", "0.1"}, {"SOAEvent", "A"}}),
          childNode("B", {{"Duration", "0.1"}, {"SOAEvent", "C"}}),
          childNode("C", {{"Duration", "0.1"}, {"SOAEvent", "D"}}),
          childNode("D", {{"Duration", "0.1"}, {"SOAEvent", "B"}}),
          childNode("E", {{"Duration", "0.1"}, {"SOAEvent", "Missing"}})});
    std::vector<int> links;
    for (const auto& row : editor.rows())
        links.push_back(row.soaName);
    // 0 means no link, and any other number is the linked row plus one. A loses its link to
    // itself, and E names no child. The loop B, C, D is opened at B alone, so C still links to D
    // (4) and D to B (2).
    EXPECT_EQ(links, (std::vector<int>{0, 0, 4, 2, 0}));
    EXPECT_TRUE(log.contains("'A'"));
    EXPECT_TRUE(log.contains("'B'"));
    // The log names the rows whose link was cut, and C kept its own.
    EXPECT_FALSE(log.contains("'C'"));

    // Typed: linking B to D while D leads back to B.
    editor.setObjectValue(4, "soaName", 1);
    EXPECT_EQ(editor.rows()[1].soaName, 0);
    editor.setObjectValue(1, "soaName", 0);
    EXPECT_EQ(editor.rows()[0].soaName, 0) << "a row linked to itself";
    editor.setObjectValue(5, "soaName", 0);
    EXPECT_EQ(editor.rows()[0].soaName, 5);
    // The choices begin with "NA", so their positions match the stored link numbers, while the
    // labels show the row counted from 0.
    EXPECT_EQ(editor.linkChoices(), (QStringList{"NA", "0: A", "1: B", "2: C", "3: D", "4: E"}));
}

TEST_F(Timeline, ARateOfZeroReadsAsSixtyHertz)
{
    editor.timelineDuration = "0";
    // Called directly because fill() always passes 60 Hz. The whole duration goes to the nearest
    // frame, here down from 7.4 to 7.
    editor.FillTableWithTimelineEvents({childNode("A", {{"Duration", "0.1234"}})}, 0.0f);
    EXPECT_DOUBLE_EQ(editor.getFrameDuration(), kFrame);
    EXPECT_NEAR(editor.wholeDuration(), 7 * kFrame, 1e-12);
}

TEST_F(Timeline, EqualNamesLinkToTheFirst)
{
    fill({childNode("A", {{"Onset", "0.1"}, {"Duration", "0.1"}}), childNode("A", {{"Onset", "0.2"}, {"Duration", "0.1"}}),
          childNode("B", {{"Duration", "0.1"}, {"SOAEvent", "A"}})});
    // Links are stored by name, so two children called "A" cannot be told apart and the first
    // one's onset of 0.1 s counts.
    EXPECT_EQ(editor.rows()[2].soaName, 1);
    EXPECT_DOUBLE_EQ(editor.rows()[2].soaValue, 0.1);
}

TEST_F(Timeline, SavingWritesTheRowsBackAsStored)
{
    fill({childNode("A", {{"Duration", "0.1"}, {"RSVPMode", "YES"}, {"NbRSVPImages", "5"}}),
          childNode("B", {}),
          childNode("C", {{"Duration", "0.25"}, {"RSVPMode", true}, {"NbRSVPImages", "0"}, {"SOAEvent", "A"},
                          {"OnsetMode", 1}}),
          childNode("D", {{"Duration", "0.3"}, {"RSVPMode", true}, {"NbRSVPImages", "[N]"}})});
    // For a child in RSVP mode the row shows the time of all its images: 5 * 0.1 = 0.5 s. A count
    // of 0 or a text count leaves the duration as stored.
    EXPECT_DOUBLE_EQ(editor.rows()[0].durationName.toDouble(), 0.5);
    EXPECT_EQ(editor.rows()[1].durationName.toString(), "undefined");
    EXPECT_DOUBLE_EQ(editor.rows()[2].durationName.toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(editor.rows()[3].durationName.toDouble(), 0.3);

    const Array saved = editor.UpdateEventsWithTimelineTable();
    // The table's own form keeps the total of 0.5 s. Comparing the whole dictionary also shows
    // that an unlinked row carries no SOAEvent key.
    EXPECT_EQ(saved.at(0).toDictionary(), (Dictionary{{"Duration", "0.5"}, {"Onset", "0"}, {"OnsetMode", 0}}));
    EXPECT_EQ(saved.at(1).toDictionary(), (Dictionary{{"Duration", "undefined"}, {"Onset", "0"}, {"OnsetMode", 0}}));
    EXPECT_EQ(saved.at(2).toDictionary().stringValue("SOAEvent"), "A");

    // A link left over in a child must be removed when its row has none, or it would return on the
    // next load.
    simpleNodeData(nodes[1])->properties().setValue("SOAEvent", "Stale");
    editor.storeRowsIntoChildren(nodes);
    // Storing divides the total by the image count again, 0.5 / 5 = 0.1 s, so loading and saving
    // leave the child's value unchanged.
    EXPECT_DOUBLE_EQ(properties(0).value("Duration").toDouble(), 0.1);
    EXPECT_FALSE(properties(1).contains("SOAEvent"));
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(properties(1).intValue("OnsetMode", -1), 0);
    EXPECT_EQ(properties(1).stringValue("Duration"), "undefined");
    EXPECT_DOUBLE_EQ(properties(2).value("Duration").toDouble(), 0.25) << "an image count of 0 divides nothing";
    EXPECT_EQ(properties(2).stringValue("SOAEvent"), "A");
    EXPECT_EQ(properties(2).intValue("OnsetMode"), 1);
    EXPECT_DOUBLE_EQ(properties(3).value("Duration").toDouble(), 0.3);
}

TEST_F(Timeline, PreviewsAreAskedOfTheDesigner)
{
    editor.timelinePreviewScale = -0.1f;
    editor.selectPreviewMode("OpenGL Preview");
    editor.selectPreviewMode("Other");
    SavePreviewSettings panel;
    panel.setMovieMode();
    ASSERT_TRUE(panel.savePanelDidEnd(1, "/tmp/t.mov"));
    editor.savepreviewSheetDidEnd(panel, 0);
    editor.savepreviewSheetDidEnd(panel, 1);
    // Two of the four requests reach the designer: the unknown mode "Other" and the sheet ended
    // with 0 start nothing.
    ASSERT_EQ(designer.calls.size(), 2);
    EXPECT_EQ(designer.calls[0], "runEventPreview(128, 10, 0, none, none, none)");
    EXPECT_TRUE(designer.calls[1].startsWith("runEventPreview(128, 10, 30, ")) << designer.calls[1].toStdString();
    EXPECT_TRUE(designer.calls[1].endsWith(", /tmp/t.mov)"));
}

}  // namespace
}  // namespace tp
