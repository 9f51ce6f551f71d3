// The conditional and association tables of the composed-stimuli editor, and the preview runs and
// saves it asks of the designer.

#include "editors/base/SavePreviewSettings_p.h"
#include "editors/composed/EventsDataSource.h"
#include "model/files/Log.h"
#include "model/services/DialogService.h"
#include "support/editors/ComposedChildren.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/GratingStimuli.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tp {
namespace {

using test::namedChildren;

// Stands in for the dialogs while it lives: the constructor installs it as the program's dialog
// service, and the destructor sets the service back to null instead of restoring an earlier one,
// so two of these must not overlap. Alerts answer 0 and panels answer an empty path, so no test
// waits for a user.
class BeepCount : public DialogService {
public:
    BeepCount() { setDialogService(this); }
    ~BeepCount() override { setDialogService(nullptr); }
    int runAlert(const QString&, const QString&, const QStringList&) override { return 0; }
    QString runOpenPanel(const QString&, const QString&) override { return {}; }
    QString runSavePanel(const QString&, const QString&, const QString&) override { return {}; }
    QString runFolderPanel(const QString&, const QString&) override { return {}; }
    void beep() override { ++beeps; }
    int beeps = 0;
};

class ComposedTables : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the designer exists before the
    // editor that is given it and outlives it.
    test::FixtureCalibration calibration;
    test::RecordingDesignerServices designer;
    EventsDataSource editor{designer};
};

TEST_F(ComposedTables, AConditionShowsItsStoredChildAndReadsBack)
{
    // Three children named A, B and C meet two conditions, also called A and B. The stored number
    // is an index into the children: condition A holds 2, which is child C.
    editor.FillTableWithConditionalEvents(Dictionary{{"A", 2}}, namedChildren({{}, {}, {}}), {"A", "B"});
    EXPECT_EQ(editor.conditionalChoices(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(editor.objectValue(ComposedTable::Conditional, "StimulusName", 0).toInt(), 2);
    // Nothing is stored for B, so its row shows -1, no choice. Reading back writes that -1 out
    // instead of leaving the key away.
    EXPECT_EQ(editor.objectValue(ComposedTable::Conditional, "StimulusName", 1).toInt(), -1);
    EXPECT_EQ(editor.objectValue(ComposedTable::Conditional, "ConditionName", 1).toString(), "B");
    EXPECT_EQ(editor.UpdateEventsWithConditionalTable(), (Dictionary{{"A", 2}, {"B", -1}}));
    // A fill selects its last row.
    EXPECT_EQ(editor.selectedRow(ComposedTable::Conditional), 1);

    editor.setObjectValue(ComposedTable::Conditional, 0, "StimulusName", 1);
    // The condition's name is not editable: the key is still "B" in the next reading, and just the
    // choice set before it has changed to 0.
    editor.setObjectValue(ComposedTable::Conditional, "X", "ConditionName", 1);
    EXPECT_EQ(editor.UpdateEventsWithConditionalTable(), (Dictionary{{"A", 2}, {"B", 0}}));

    // Two rows with the same condition share one key in the dictionary. Rows are read from the
    // top, so row 1's choice of 0 replaces the -1 of row 0.
    editor.FillTableWithConditionalEvents(std::nullopt, namedChildren({{}}), {"A", "A"});
    editor.setObjectValue(ComposedTable::Conditional, 0, "StimulusName", 1);
    EXPECT_EQ(editor.UpdateEventsWithConditionalTable(), (Dictionary{{"A", 0}})) << "the later row's choice";
}

TEST_F(ComposedTables, MissingAssociationValuesWarnAndReadAsUndefined)
{
    LogCapture log;
    // Two values for three children: the table has a row for each child, and the third has no
    // value to show. It reads back as the text "undefined", so the array is as long as the list of
    // children.
    editor.FillTableWithAssociationEvents(Array{"0.5", 2}, namedChildren({{}, {}, {}}));
    EXPECT_TRUE(log.contains("Warning: numbers of events and values differ!"));
    EXPECT_EQ(editor.UpdateEventsWithAssociationTable(), (Array{"0.5", 2, "undefined"}));
    editor.setObjectValue(ComposedTable::Association, "3", "ValueName", 2);
    // Edits of the stimulus name are ignored, as the "C" read below shows.
    editor.setObjectValue(ComposedTable::Association, "Z", "StimulusName", 2);
    EXPECT_EQ(editor.UpdateEventsWithAssociationTable(), (Array{"0.5", 2, "3"}));
    EXPECT_EQ(editor.objectValue(ComposedTable::Association, "StimulusName", 2).toString(), "C");

    // Without clearing, the warning of the first fill would satisfy the check at the end of the
    // test.
    log.clear();
    // The opposite case, three values for two children: the rows follow the children, and the
    // value 3 is dropped when the table is read back.
    editor.FillTableWithAssociationEvents(Array{1, 2, 3}, namedChildren({{}, {}}));
    EXPECT_FALSE(editor.associationRows().empty());
    EXPECT_EQ(editor.UpdateEventsWithAssociationTable(), (Array{1, 2}));
    EXPECT_TRUE(log.contains("Warning: numbers of events and values differ!"));
}

TEST_F(ComposedTables, RequestsOutsideATableAnswerNothing)
{
    editor.FillTableWithAssociationEvents(Array{1}, namedChildren({{}}));
    // With one row, -1 and 1 are the nearest indexes outside the table on either side; both give a
    // null variant instead of reaching into the rows.
    EXPECT_TRUE(editor.objectValue(ComposedTable::Association, "ValueName", -1).isNull());
    EXPECT_TRUE(editor.objectValue(ComposedTable::Association, "ValueName", 1).isNull());
    EXPECT_EQ(editor.numberOfRows(ComposedTable::Static), 0);
    // The static table was never filled, so the action finds no row to show.
    editor.tableViewAction(ComposedTable::Static);
    EXPECT_TRUE(editor.staticViewImage().isNull()) << "an empty table keeps the view as it was";
}

TEST_F(ComposedTables, AnOpenGLPreviewAsksForTheScaleOfItsView)
{
    int ended = 0;
    // The editor calls this hook once for each preview, which gives the count of three at the end.
    editor.endEditing = [&ended] { ++ended; };
    editor.doOpenGLPreview({EventsDataSource::kStaticMenu, EventsDataSource::kOpenGLPreview});
    // Just the scale of the dynamic view changes here. The second call's number moves from 11 to
    // 16, while the call under an unknown menu title gives 11 again, so that title does not take
    // the dynamic scale.
    editor.dynamicControls.previewScale = 0.5f;
    editor.doOpenGLPreview({EventsDataSource::kDynamicMenu, EventsDataSource::kOpenGLPreview});
    editor.doOpenGLPreview({"Other Menu", EventsDataSource::kOpenGLPreview});
    EXPECT_EQ(designer.calls, (QStringList{"runEventPreview(128, 11, 0, none, none, none)",
                                           "runEventPreview(128, 16, 0, none, none, none)",
                                           "runEventPreview(128, 11, 0, none, none, none)"}));
    EXPECT_EQ(ended, 3);
}

TEST_F(ComposedTables, AConfirmedMovieSheetRunsThePreviewWithItsChoicesAndACancelledOneBeeps)
{
    BeepCount dialogs;
    SavePreviewSettings panel;
    panel.setMovieModeWithSize(QSizeF(256, 256), true, 25, true);
    panel.selectCodecTitle(SavePreviewSettings::codecTitles().value(1));
    panel.selectQualityTitle("High");
    // The panel must have accepted its path before the sheet's end is handled, since the editor
    // takes size, rate, codec, quality and path from the panel.
    ASSERT_TRUE(panel.savePanelDidEnd(1, "/tmp/movie.mov"));
    const PreviewMenuItem item{EventsDataSource::kDynamicMenu, EventsDataSource::kSaveMovie};

    // The return code 0 means cancelled: one beep, and the designer is not asked for a run even
    // though the panel holds a full set of choices.
    editor.savepreviewSheetDidEnd(panel, 0, item);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_TRUE(designer.calls.isEmpty());

    editor.savepreviewSheetDidEnd(panel, 1, item);
    ASSERT_EQ(designer.calls.size(), 1);
    // The size 256, the 25 and the path are those given to the panel above. The codec is read from
    // the panel, so the test does not depend on its spelling.
    EXPECT_EQ(designer.calls[0], QStringLiteral("runEventPreview(256, 11, 25, %1, 768, /tmp/movie.mov)")
                                     .arg(panel.getPreviewCodec()));
}

TEST_F(ComposedTables, AConfirmedImageSheetWritesTheComposition)
{
    QTemporaryDir folder;
    editor.FillTableWithStaticEvents(namedChildren({test::gratingProperties()}));
    SavePreviewSettings panel;
    panel.setImageMode();
    ASSERT_TRUE(panel.savePanelDidEnd(1, folder.filePath("still.tiff")));
    // A still picture is written by the editor itself from its static rows, so the file appears
    // while the designer receives no call.
    editor.savepreviewSheetDidEnd(panel, 1, {EventsDataSource::kStaticMenu, EventsDataSource::kSaveImage});
    EXPECT_TRUE(QFile::exists(folder.filePath("still.tiff")));
    EXPECT_TRUE(designer.calls.isEmpty());
}

}  // namespace
}  // namespace tp
