// The media list panes' common frame: the list protocol, the title, adding through the chooser,
// removal, the drop walk, cell editing, the position of the selected entries and the scaling
// controls.

#include "editors/media/MediaListFrame_p.h"
#include "model/files/Log.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/editors/ScriptedFileChooser.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tp {
namespace {

// A member whose entries are {"Name": file name, "Path": path, "Width", "Height"}; it records what
// it showed.
class NamedMember : public MediaListFrame {
public:
    explicit NamedMember(DesignerServices& designer, MediaListKind kind = MediaListKind::Image)
        : MediaListFrame(designer, kind)
    {
    }

    // Holds one item for each setGUI call: the entry's name, followed by "+" when a preview was
    // asked for.
    QStringList shown;
    int previewsCleared = 0;

    // The dictionary is passed by value but shares its contents with the caller's, so the default
    // set here reaches the caller. A duration already present is kept.
    void setDefaultDict(Dictionary properties) const override
    {
        if (!properties.contains("Duration"))
            properties.setValue("Duration", "1.");
    }
    void setGUI(Dictionary entry, bool updatePreview) override
    {
        shown << entry.stringValue("ImageName") + (updatePreview ? "+" : "");
        // Besides filling the controls, showScaling writes scaling keys into an entry that lacks
        // them, so showing an entry can change it.
        showScaling(entry);
    }
    void getGUI(Dictionary properties) const override { writeScaling(properties); }
    void setDefaultGUI() override { setDefaultScaling(); }

protected:
    // Builds an entry for whatever path it is given, without looking at the disk. Leaving out
    // paths that do not exist is thus the frame's work.
    QList<Dictionary> entriesForPath(const QString& path) override
    {
        return {Dictionary{{"ImageName", QFileInfo(path).fileName()}, {"ImagePath", path}}};
    }
    void clearPreview() override { ++previewsCleared; }
};

// The default size of 0 by 0 describes an entry without a natural size, such as a folder. The path
// is made up and never opened.
Dictionary entry(const QString& name, double width = 0, double height = 0)
{
    return Dictionary{{"ImageName", name}, {"ImagePath", "/x/" + name}, {"Width", width}, {"Height", height}};
}

// Gives one entry per letter, so "ABC" makes three entries named A, B and C.
Array lettered(const QString& letters)
{
    Array entries;
    for (QChar letter : letters)
        entries.append(entry(QString(letter)));
    return entries;
}

// Joins the names without separators, so the order of a list can be compared as a single word.
QString names(const Array& entries)
{
    QString text;
    for (const Value& value : entries)
        text += value.toDictionary().stringValue("ImageName");
    return text;
}

TEST(MediaListDropWalk, MovesTheDraggedEntriesAsTheTableDoes)
{
    struct Case {
        QList<int> dragged;
        int row;
        const char* expected;
    };
    // The row counts positions once the dragged entry is out. B dragged to row 4 leaves ACDE,
    // where 4 is the end, giving ACDEB; A dragged to row 3 leaves BCDE and gives BCDAE. The order
    // of the indexes does not matter: {2, 1} and {1, 2} at row 5 agree. Entries dragged across the
    // target need not keep their order, as ABDCE shows.
    const Case cases[] = {
        {{1}, 4, "ACDEB"},   {{3}, 1, "ADBCE"},   {{1, 2}, 5, "ADEBC"}, {{1, 2}, 4, "ADEBC"},
        {{0}, 3, "BCDAE"},   {{4}, 0, "EABCD"},   {{2, 1}, 5, "ADEBC"}, {{0, 1, 2, 3}, 1, "ABDCE"},
    };
    for (const Case& c : cases) {
        // The walk reorders the list in place, so each case needs a fresh one.
        Array entries = lettered("ABCDE");
        EXPECT_TRUE(moveDraggedEntries(entries, c.dragged, c.row)) << c.expected;
        EXPECT_EQ(names(entries), QString::fromLatin1(c.expected)) << "row " << c.row;
    }
}

TEST(MediaListDropWalk, RefusesRowMinusOneAndIndexesOutsideTheList)
{
    // Each case breaks one condition: the row is -1, an index is past the last one, which is 4, an
    // index is negative, or nothing is dragged. All have to be refused before the list is touched.
    for (const auto& [dragged, row] : {std::pair{QList<int>{1}, -1}, std::pair{QList<int>{5}, 1},
                                       std::pair{QList<int>{-1}, 1}, std::pair{QList<int>{}, 1}}) {
        Array entries = lettered("ABCDE");
        EXPECT_FALSE(moveDraggedEntries(entries, dragged, row));
        EXPECT_EQ(names(entries), QStringLiteral("ABCDE"));
    }
}

TEST(MediaListDropWalk, ThreeStepsFirstDroppedAtRowThreeGoesLast)
{
    // Once A is out, BC has just two entries, so row 3 is beyond its end and A is placed last. In
    // a list of five the same drag leaves an entry behind A.
    Array entries = lettered("ABC");
    ASSERT_TRUE(moveDraggedEntries(entries, {0}, 3));
    EXPECT_EQ(names(entries), QStringLiteral("BCA"));
}

// The designer is declared above the frame because the frame is constructed from it.
class MediaListFrameTest : public ::testing::Test {
protected:
    test::RecordingDesignerServices designer;
    NamedMember frame{designer};
};

TEST_F(MediaListFrameTest, TheListGetterHandsBackThePanesOwnEntriesInTableOrder)
{
    const Array stored = lettered("ABC");
    frame.setList(stored);
    EXPECT_EQ(frame.title(), QStringLiteral("Image List (3)"));
    // Loading selects the last row and shows its entry with a preview, hence row 2 and "C+".
    EXPECT_EQ(frame.selectedRows(), std::vector<int>{2});
    EXPECT_EQ(frame.shown.last(), QStringLiteral("C+"));

    const Array list = frame.getList();
    // The returned array is a new one, but its elements are the very entries that were stored.
    // Adding to or removing from it leaves the pane alone, while writing to one of its entries
    // changes what the pane holds.
    EXPECT_FALSE(list.isIdenticalTo(frame.items()));
    ASSERT_EQ(list.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(list.at(i).isIdenticalTo(stored.at(i)));

    frame.resetList();
    EXPECT_TRUE(frame.items().isEmpty());
    EXPECT_EQ(frame.title(), QStringLiteral("Image List (0)"));
    // The exact number of clearings is left open, as loading may clear the preview too.
    EXPECT_GE(frame.previewsCleared, 1);
}

TEST_F(MediaListFrameTest, TitlesFollowTheMembersFormats)
{
    // The text list's title has the word "items" after the count, which the other kinds do not.
    NamedMember text(designer, MediaListKind::Text);
    text.setList(lettered("AB"));
    EXPECT_EQ(text.title(), QStringLiteral("Text List (2 items)"));
    EXPECT_EQ(NamedMember(designer, MediaListKind::Movie).title(), QStringLiteral("Movie List (0)"));
    EXPECT_EQ(NamedMember(designer, MediaListKind::Sound).title(), QStringLiteral("Sound List (0)"));
    // These keys are the names under which the lists are stored in an event, so changing one would
    // cut off existing data.
    for (const auto& [kind, key] : {std::pair{MediaListKind::Text, "TextList"}, std::pair{MediaListKind::Image, "ImageList"},
                                    std::pair{MediaListKind::Movie, "MovieList"}, std::pair{MediaListKind::Sound, "SoundList"}})
        EXPECT_STREQ(mediaListTraits(kind).listKey, key);
}

TEST_F(MediaListFrameTest, RemovesTheSelectionFromTheHighestIndexDown)
{
    frame.setList(lettered("ABCDE"));
    // The rows are given out of order. Taking D at 3 first leaves B still at 1, and ACE remains.
    // Starting with B would shift D to 2, and index 3 would then remove E.
    frame.tableViewSelectionDidChange({3, 1});
    frame.removeSelected();
    EXPECT_EQ(names(frame.items()), QStringLiteral("ACE"));
    EXPECT_TRUE(frame.selectedRows().empty());
    EXPECT_EQ(frame.title(), QStringLiteral("Image List (3)"));

    // The removal emptied the selection, so a second call finds nothing to remove instead of
    // deleting the rows that moved up.
    frame.removeSelected();
    EXPECT_EQ(names(frame.items()), QStringLiteral("ACE"));
}

TEST_F(MediaListFrameTest, DropsReadTheRowsFromThePrivateTypeOnly)
{
    frame.setList(lettered("ABCDE"));
    QMimeData pasteboard;
    ASSERT_TRUE(frame.writeRowsWithIndexes({1}, &pasteboard));
    EXPECT_TRUE(pasteboard.hasFormat("MyImageTableViewDataType"));
    EXPECT_FALSE(frame.acceptDrop(&pasteboard, -1));
    // The same move as in the walk's first case: B goes to row 4 and ends up last. A successful
    // drop clears the selection, since the selected row numbers may now mean other entries.
    ASSERT_TRUE(frame.acceptDrop(&pasteboard, 4));
    EXPECT_EQ(names(frame.items()), QStringLiteral("ACDEB"));
    EXPECT_TRUE(frame.selectedRows().empty());

    // The type's name is right but the data cannot be parsed, so the name alone is not enough for
    // a drop to be accepted.
    QMimeData foreign;
    foreign.setData("MyImageTableViewDataType", "not a property list");
    EXPECT_FALSE(frame.acceptDrop(&foreign, 0));
    NamedMember sound(designer, MediaListKind::Sound);
    EXPECT_FALSE(sound.writeRowsWithIndexes({0}, &pasteboard));
}

TEST_F(MediaListFrameTest, SelectionShowsTheLastSelectedEntryWithItsPreview)
{
    frame.setList(lettered("ABC"));
    // Loading has already shown C, so the record is emptied to leave just what the selection
    // changes cause.
    frame.shown.clear();
    frame.tableViewSelectionDidChange({0, 1});
    EXPECT_EQ(frame.shown, QStringList{"B+"});
    // An empty selection shows nothing new, and the controls keep the values of the entry shown
    // last.
    frame.tableViewSelectionDidChange({});
    EXPECT_EQ(frame.shown, QStringList{"B+"});
}

TEST_F(MediaListFrameTest, CellsAreEditedUnderTheColumnsIdentifier)
{
    frame.setList(lettered("AB"));
    EXPECT_EQ(frame.objectValue("ImageName", 1).toString(), QStringLiteral("B"));
    EXPECT_TRUE(frame.shouldEditCell("ImageName", 0));
    frame.setObjectValue(QStringLiteral("Z"), "ImageName", 0);
    EXPECT_EQ(frame.items().at(0).toDictionary().stringValue("ImageName"), QStringLiteral("Z"));
    // A row past the end gives a null value rather than an error.
    EXPECT_TRUE(frame.objectValue("ImageName", 5).isNull());
    EXPECT_FALSE(NamedMember(designer, MediaListKind::Sound).shouldEditCell("SoundName", 0));
}

TEST_F(MediaListFrameTest, FilesContextAppendsExistingPathsAndDirContextRelocates)
{
    QTemporaryDir folder;
    QFile(folder.filePath("a.png")).open(QIODevice::WriteOnly);
    QDir(folder.path()).mkdir("moved");
    // The chooser is never handed to the frame, which finds it while it exists, so it has to
    // outlive the addEntries calls. Answers are queued before the call that uses them.
    test::ScriptedFileChooser chooser;
    // Of the two paths answered, just the one that exists becomes an entry, and it is selected.
    chooser.openAnswers.push_back({folder.filePath("a.png"), folder.filePath("missing.png")});
    frame.addEntries(nullptr, false);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_TRUE(chooser.requests[0].kinds.files);
    EXPECT_TRUE(chooser.requests[0].kinds.folders);
    EXPECT_EQ(names(frame.items()), QStringLiteral("a.png"));
    EXPECT_EQ(frame.selectedRows(), std::vector<int>{0});

    // With true as the second argument the chooser offers folders alone, and the answer replaces
    // the folder part of the entry's path. The file name stays, and moved/a.png is written
    // although no such file exists there.
    chooser.openAnswers.push_back({folder.filePath("moved")});
    frame.addEntries(nullptr, true);
    EXPECT_TRUE(chooser.requests[1].kinds.folders);
    EXPECT_FALSE(chooser.requests[1].kinds.files);
    EXPECT_EQ(frame.items().at(0).toDictionary().stringValue("ImagePath"), folder.filePath("moved") + "/a.png");

    // An empty answer stands for a cancelled chooser and adds nothing.
    chooser.openAnswers.push_back({});
    frame.addEntries(nullptr, false);
    EXPECT_EQ(frame.items().count(), 1);
    // The result code decides, not the paths: with 0, a valid path is still ignored.
    frame.openPanelDidEnd(0, {folder.filePath("a.png")}, "Files");
    EXPECT_EQ(frame.items().count(), 1);
}

TEST_F(MediaListFrameTest, MoviesChooseFilesOnly)
{
    test::ScriptedFileChooser chooser;
    NamedMember movies(designer, MediaListKind::Movie);
    // No answer is queued, because the test looks at the kinds requested and not at the outcome.
    movies.addEntries(nullptr, false);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_FALSE(chooser.requests[0].kinds.folders);
}

TEST_F(MediaListFrameTest, ThePositionViewWritesIntoEverySelectedEntry)
{
    frame.setList(lettered("ABC"));
    frame.tableViewSelectionDidChange({0, 2});
    // The view's changes are written straight into the selected entries 0 and 2. Row 1, between
    // them, must not receive the position keys.
    frame.coordinates().selectCoordinates("Polar");
    frame.coordinates().setFieldText(0, "3");
    for (int row : {0, 2}) {
        const Dictionary shown = frame.items().at(row).toDictionary();
        EXPECT_EQ(shown.stringValue("PositionCoordinates"), QStringLiteral("Polar"));
        EXPECT_EQ(shown.stringValue("PositionXR"), QStringLiteral("3"));
    }
    EXPECT_FALSE(frame.items().at(1).toDictionary().contains("PositionXR"));
}

TEST_F(MediaListFrameTest, ConstrainedWidthKeepsTheFieldsAndEachEntrysProportions)
{
    // The folder has no proportions to keep, which tests the case where an entry's natural width
    // is 0.
    frame.setList(Array{entry("photo", 640, 480), entry("folder", 0, 0)});
    frame.tableViewSelectionDidChange({0, 1});
    // This handle shares its contents with the frame's entry, as photo does below, so values read
    // later show what the frame has written.
    Dictionary folder = frame.items().at(1).toDictionary();
    folder.setValue("HeightScaling", "0");
    frame.scaling.constrain = true;
    // The starting state is set in the fields and steppers together. When a field is edited, the
    // stepper still holds the previous value, and the ratio is taken from there.
    frame.scaling.widthText = "10";
    frame.scaling.widthStepper = 10;
    frame.scaling.heightText = "5";
    frame.scaling.heightStepper = 5;

    frame.scaling.widthText = "20";
    // The fields keep their own ratio: 5 * 20 / 10 = 10. The photo keeps its natural one: 20 * 480
    // / 640 = 15. The folder takes the new width, but with nothing to derive a height from, it
    // keeps "0".
    frame.updateWidthScaling(ScalingSender::Field);
    EXPECT_EQ(frame.scaling.heightText, QStringLiteral("10.000000"));
    EXPECT_EQ(frame.scaling.widthStepper, 20.0);
    const Dictionary photo = frame.items().at(0).toDictionary();
    EXPECT_EQ(photo.stringValue("WidthScaling"), QStringLiteral("20"));
    EXPECT_EQ(photo.stringValue("HeightScaling"), QStringLiteral("15.000000"));
    EXPECT_EQ(folder.stringValue("WidthScaling"), QStringLiteral("20"));
    EXPECT_EQ(folder.stringValue("HeightScaling"), QStringLiteral("0"));

    frame.scaling.heightStepper = 30;
    // Now the stepper leads and the field follows it. The fields go from 20 by 10 to 60 by 30,
    // while the photo's width becomes 30 * 640 / 480 = 40.
    frame.updateHeightScaling(ScalingSender::Stepper);
    EXPECT_EQ(frame.scaling.heightText, QStringLiteral("30"));
    EXPECT_EQ(frame.scaling.widthText, QStringLiteral("60.000000"));
    EXPECT_EQ(photo.stringValue("WidthScaling"), QStringLiteral("40.000000"));
}

TEST_F(MediaListFrameTest, ConstrainFromAWidthOfZeroLeavesTheHeight)
{
    frame.setList(Array{entry("photo", 640, 480)});
    // The previous width is 0, so the ratio 5 * 20 / 0 has no usable result. The height has to
    // stay at 5, and no "nan" may reach the entry.
    frame.scaling = {"0", 0.0, "5", 5.0, 0, "Scale to:", true};
    frame.scaling.widthText = "20";
    frame.updateWidthScaling(ScalingSender::Field);
    EXPECT_EQ(frame.scaling.heightText, QStringLiteral("5"));
    EXPECT_NE(frame.items().at(0).toDictionary().stringValue("HeightScaling"), QStringLiteral("nan"));
}

TEST_F(MediaListFrameTest, UnitModeAndResetWriteTheSelectedEntries)
{
    frame.setList(Array{entry("photo", 640, 480), entry("other", 32, 16)});
    // Just the first entry is selected, so the changes below must not reach the second.
    frame.tableViewSelectionDidChange({0});
    Dictionary photo = frame.items().at(0).toDictionary();

    // Row 0 means "Deg" and row 1 "Pix". Row 2 does not exist: it is logged, and both the entry
    // and the control keep the earlier choice.
    frame.updateUnitScaling(0);
    EXPECT_EQ(photo.stringValue("UnitScaling"), QStringLiteral("Deg"));
    {
        LogCapture log;
        frame.updateUnitScaling(2);
        EXPECT_TRUE(log.contains("Error in Selected unitScaling in updateUnitScaling: 2 does not exist!"));
    }
    EXPECT_EQ(photo.stringValue("UnitScaling"), QStringLiteral("Deg"));
    EXPECT_EQ(frame.scaling.unitRow, 0);

    // The control shows "Crop to:", but the entry stores the short form "Crop".
    frame.scaling.modeTitle = "Crop to:";
    frame.updateModeScaling();
    EXPECT_EQ(photo.stringValue("ModeScaling"), QStringLiteral("Crop"));

    photo.setValue("WidthScaling", "3");
    // The reset returns to the natural size of 640 by 480 and to "Pix" and "Scale", undoing the
    // unit, mode and width set above.
    frame.resetScaling();
    EXPECT_EQ(photo.doubleValue("WidthScaling"), 640.0);
    EXPECT_EQ(photo.doubleValue("HeightScaling"), 480.0);
    EXPECT_EQ(photo.stringValue("UnitScaling"), QStringLiteral("Pix"));
    EXPECT_EQ(photo.stringValue("ModeScaling"), QStringLiteral("Scale"));
    EXPECT_EQ(frame.scaling.widthText, QStringLiteral("640"));
    // The second entry has "Scale" although it was not selected for these changes: loading
    // selected and showed it, which filled in its scaling. The "Crop" set above did not reach it.
    EXPECT_EQ(frame.items().at(1).toDictionary().stringValue("ModeScaling"), QStringLiteral("Scale"));
}

TEST_F(MediaListFrameTest, ShowingAnOldEntryGivesItScalingFromItsNaturalSize)
{
    Dictionary old = entry("old", 64, 48);
    // The entry has no scaling keys, so they are derived from 64 by 48 and written into it. The
    // unit is "Pix", since the numbers come from a size in pixels.
    frame.showScaling(old);
    EXPECT_EQ(old.doubleValue("WidthScaling"), 64.0);
    EXPECT_EQ(old.doubleValue("HeightScaling"), 48.0);
    EXPECT_EQ(old.stringValue("UnitScaling"), QStringLiteral("Pix"));
    EXPECT_EQ(old.stringValue("ModeScaling"), QStringLiteral("Scale"));
    EXPECT_EQ(frame.scaling.unitRow, 1);
    EXPECT_EQ(frame.scaling.modeTitle, QStringLiteral("Scale to:"));

    Dictionary written;
    // Without an entry, the controls default to 10 by 10 in "Deg", unlike the pixels used for an
    // old entry. writeScaling adds these four keys and nothing else.
    frame.setDefaultScaling();
    frame.writeScaling(written);
    EXPECT_EQ(written, (Dictionary{{"WidthScaling", "10."}, {"HeightScaling", "10."}, {"ModeScaling", "Scale"},
                                   {"UnitScaling", "Deg"}}));
}

}  // namespace
}  // namespace tp
