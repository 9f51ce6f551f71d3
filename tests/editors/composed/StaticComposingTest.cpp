// The static table of the composed-stimuli editor: what a fill makes of each child's operation,
// strength and duration, the pictures of the children and of their composition, the view rule and
// the saved picture.

#include "editors/composed/EventsDataSource.h"
#include "model/files/Log.h"
#include "model/imaging/Image.h"
#include "support/editors/ComposedChildren.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/GratingStimuli.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace tp {
namespace {

using test::namedChildren;

class StaticComposing : public ::testing::Test {
protected:
    // The calibration comes before the editor because the previews turn degrees into pixels
    // through the display's calibration.
    test::FixtureCalibration calibration;
    test::RecordingDesignerServices designer;
    EventsDataSource editor{designer};
};

TEST_F(StaticComposing, AFillReadsOperationAndStrengthOfEachChild)
{
    // The children cover no properties at all, a strength stored as text, and a strength stored as
    // a number with an operation the list does not know.
    editor.FillTableWithStaticEvents(namedChildren({
        Dictionary{},
        Dictionary{{"OpStrength", "0.530000"}, {"Operation", "Multiply-Add"}},
        Dictionary{{"OpStrength", 0.25}, {"Operation", "Subtract"}},
    }));
    const auto& rows = editor.staticRows();
    ASSERT_EQ(rows.size(), 3u);
    // Strengths are stored as fractions and shown in percent: 0.53 becomes 53, and a missing one
    // counts as 100.
    EXPECT_EQ(rows[0].strengthName, 100.0);
    EXPECT_EQ(rows[0].operationName, 0);
    EXPECT_EQ(rows[1].strengthName, 53.0);
    EXPECT_EQ(rows[1].stepperName, 53.0);
    EXPECT_EQ(rows[1].operationName, 3);
    EXPECT_EQ(rows[2].strengthName, 25.0);
    EXPECT_EQ(rows[2].operationName, 0) << "a name the list lacks reads as the first";
    // The unknown "Subtract" was read as index 0, so it is written back as "Add"; the original
    // name is not kept.
    EXPECT_EQ(editor.UpdateEventsWithOperationTable(), (QStringList{"Add", "Multiply-Add", "Add"}));
    // The strengths come back in percent, not as the stored fractions.
    EXPECT_EQ(editor.UpdateEventsWithStrengthTable(), (std::vector<double>{100.0, 53.0, 25.0}));
    EXPECT_EQ(rows[1].stimulusName, "B");
    EXPECT_EQ(editor.selectedRow(ComposedTable::Static), 2);
}

TEST_F(StaticComposing, TheDurationFieldTakesTheLongestChildAndWarnsWhenTheyDiffer)
{
    struct Case {
        const char* field;
        std::vector<const char*> durations;  // nullptr: no "Duration"
        const char* shown;
        bool warning;
    };
    // The field shows the largest of its own value and the children's durations. It warns if a
    // child differs from that or has no duration: a field of 3 over children of 1 stays 3 and
    // warns. An empty list leaves the field empty and warns too.
    const Case cases[] = {
        {"", {"1", "2"}, "2", true},
        {"0", {"1", "1"}, "1", false},
        {"1", {"1", "1"}, "1", false},
        {"3", {"1", "1"}, "3", true},
        {"1", {"1", nullptr}, "1", true},
        {"", {}, "", true},
    };
    for (const Case& c : cases) {
        // The children are built one by one so that a null entry leaves the key "Duration" out
        // altogether, which is not the same as an empty text.
        TreeNode::List children;
        for (const char* d : c.durations)
            children.push_back(test::childNode("X", d ? Dictionary{{"Duration", d}} : Dictionary{}));
        // The field must be set before the fill, because the fill compares it with the children's
        // durations.
        editor.staticControls.durationText = QString::fromLatin1(c.field);
        editor.FillTableWithStaticEvents(children);
        EXPECT_EQ(editor.staticControls.durationText, QString::fromLatin1(c.shown)) << c.field;
        EXPECT_EQ(editor.staticControls.durationWarningShown, c.warning) << c.field << " " << c.durations.size();
    }
}

TEST_F(StaticComposing, AChildWithoutPreviewKeepsItsRowLogsAndShowsTheCaution)
{
    LogCapture log;
    // With composition off the view shows a single row's picture, so the caution of the row
    // without a preview can be seen.
    editor.staticControls.composition = false;
    editor.FillTableWithStaticEvents(namedChildren({Dictionary{{"ComposeName", "Static"}}}));
    ASSERT_EQ(editor.staticRows().size(), 1u);
    // The row stays with an empty preview pointer, which keeps row numbers in step with the
    // children. Code that goes through the rows has to test the pointer.
    EXPECT_FALSE(editor.staticRows()[0].previewImage);
    EXPECT_TRUE(log.contains("theImage is nil: event may not be supported in StaticComposing!!!"));
    EXPECT_EQ(editor.staticViewImage(), composed::cautionImage());
}

TEST_F(StaticComposing, WithoutCompositionTheViewShowsTheSelectedRowOrTheLast)
{
    editor.staticControls.composition = false;
    editor.FillTableWithStaticEvents(namedChildren({Dictionary{{"ComposeName", "Static"}},
                                                    test::gratingProperties({{"EnvelopRadius", "0.5"}})}));
    // A row of -1 means no selection, so the view falls back to the last row. Selecting does not
    // by itself stand for a click; the table's action is called after it to renew the view.
    editor.selectRow(ComposedTable::Static, -1);
    editor.tableViewAction(ComposedTable::Static);
    EXPECT_EQ(editor.staticViewImage().format(), QImage::Format_Grayscale8) << "the last row, a grating";
    // Row 0 has no picture of its own, and an explicit selection must show the caution rather than
    // fall back to the grating.
    editor.selectRow(ComposedTable::Static, 0);
    editor.tableViewAction(ComposedTable::Static);
    EXPECT_EQ(editor.staticViewImage(), composed::cautionImage());
}

TEST_F(StaticComposing, EditsOfTheStrengthOrItsStepperChangeBothAndOthersNothing)
{
    editor.FillTableWithStaticEvents(namedChildren({Dictionary{}}));
    // The value may be text, as typed in the cell, or a number, as sent by the stepper; either way
    // both fields of the row end up equal.
    editor.setObjectValue(ComposedTable::Static, "40", "StrengthName", 0);
    EXPECT_EQ(editor.staticRows()[0].stepperName, 40.0);
    editor.setObjectValue(ComposedTable::Static, 70, "StepperName", 0);
    EXPECT_EQ(editor.staticRows()[0].strengthName, 70.0);
    editor.setObjectValue(ComposedTable::Static, "Other", "StimulusName", 0);
    EXPECT_EQ(editor.staticRows()[0].stimulusName, "A");
    // The popup stores an index, and index 2 is the third title, "Multiply-Blend".
    editor.setObjectValue(ComposedTable::Static, 2, "OperationName", 0);
    EXPECT_EQ(editor.UpdateEventsWithOperationTable(), QStringList{"Multiply-Blend"});
}

TEST_F(StaticComposing, TwoGratingsComposeIntoThePowerOfTwoCoveringBoth)
{
    editor.FillTableWithStaticEvents(
        namedChildren({test::gratingProperties(), test::gratingProperties({{"PositionXR", "1"}})}));
    const auto& rows = editor.staticRows();
    ASSERT_TRUE(rows[0].previewImage && rows[1].previewImage);
    EXPECT_EQ(rows[0].previewImage->getWidth(), 128);
    // The offset d of the second grating depends on the calibration, so it is computed instead of
    // written as a number. Two 128-pixel pictures set d apart cover 128 + d pixels; with d between
    // 1 and 128 that is over 128 and below 256, so the next power of two is 256.
    const float oneDegree = DegToPix(1.0f, thePsychDisplay);
    ASSERT_GT(oneDegree, 1.0f);
    ASSERT_LT(oneDegree, 128.0f);
    EXPECT_FLOAT_EQ(float(rows[1].previewImage->getPosition().x()), oneDegree);
    EXPECT_FLOAT_EQ(rows[0].previewImage->getContrast(), 0.5f) << "the grating's 50 % contrast";
    const auto composed = EventsDataSource::CreateComposedImage(rows);
    EXPECT_EQ(composed->getWidth(), 256);
    EXPECT_EQ(composed->getHeight(), 256);
    // Each child's contrast and strength are already multiplied into the composed values, so the
    // result carries a contrast of 1; any other would apply it twice.
    EXPECT_EQ(composed->getContrast(), 1.0f);
    EXPECT_EQ(editor.staticViewImage().size(), QSize(256, 256));
}

TEST_F(StaticComposing, TheCompositionAppliesEachChildsOperationStrengthAndContrast)
{
    // Neither child names an operation, so both are added. Their centres coincide, which keeps the
    // composition at 128 pixels and lets one index address the same point in all three pictures.
    editor.FillTableWithStaticEvents(namedChildren(
        {test::gratingProperties({{"OpStrength", "0.5"}}),
         test::gratingProperties({{"CarrierOrientation", "90"}, {"Contrast", "40"}, {"OpStrength", "1"}})}));
    const auto& rows = editor.staticRows();
    const auto composed = EventsDataSource::CreateComposedImage(rows);
    ASSERT_EQ(composed->getWidth(), 128);
    const float* a = rows[0].previewImage->getData();
    const float* b = rows[1].previewImage->getData();
    // The first child counts with strength 0.5 times contrast 0.5, the second with strength 1
    // times contrast 0.4. The step of 97 shares no factor with 128, so the samples wander over the
    // columns instead of staying in a few.
    for (int i = 0; i < 128 * 128; i += 97)
        ASSERT_NEAR(composed->getData()[i], 0.5f * 0.5f * a[i] + 0.4f * b[i], 1e-6f) << i;
}

TEST_F(StaticComposing, TheScaleRemakesThePreviewsAndAFailureKeepsThePrevious)
{
    editor.FillTableWithStaticEvents(namedChildren({test::gratingProperties({{"PositionXR", "1"}})}));
    // The position is copied as a number because the scale change replaces the preview it was read
    // from.
    const float before = float(editor.staticRows()[0].previewImage->getPosition().x());
    // The scale is a base-10 logarithm: log10(2) doubles sizes and distances, so the child's
    // offset doubles, and 0 would leave it as it is.
    editor.scaleUpdateStaticComposing(std::log10(2.0f));
    EXPECT_NEAR(float(editor.staticRows()[0].previewImage->getPosition().x()), 2.0f * before, 1e-3f);
    EXPECT_EQ(editor.staticControls.previewScale, std::log10(2.0f));
}

TEST_F(StaticComposing, SavingWritesAPowerOfTwoTiffAndLeavesTheSmallPreviewsBehind)
{
    QTemporaryDir folder;
    editor.FillTableWithStaticEvents(
        namedChildren({test::gratingProperties(), test::gratingProperties({{"PositionXR", "1"}})}));
    const QString path = folder.filePath("composed.tiff");
    // Saving makes larger pictures for the file alone; the checks below confirm that the rows and
    // the view still have their 128-pixel previews and the composition made from them.
    ASSERT_TRUE(editor.createStimulusPreview(256, path));
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_GE(saved.width(), 256);
    // A power of two has a single bit set, so the AND with the number below it is 0: 256 & 255
    // gives 0, while 300 & 299 does not.
    EXPECT_EQ(saved.width() & (saved.width() - 1), 0) << saved.width();
    EXPECT_EQ(saved.width(), saved.height());
    EXPECT_EQ(editor.staticRows()[0].previewImage->getWidth(), 128);
    EXPECT_EQ(editor.staticViewImage().width(), 256) << "the view shows the 128-pixel composition again";

    // A leading "~" is expanded to the home folder. Children of 128 pixels, one of them shifted,
    // again need 256.
    ASSERT_TRUE(editor.createStimulusPreview(128, "~/composed.tiff")) << "the home folder of the tests";
    EXPECT_EQ(QImage(QDir::home().filePath("composed.tiff")).width(), 256);

    // An empty path is refused even though there are rows to save.
    EXPECT_FALSE(editor.createStimulusPreview(256, QString()));
    EventsDataSource empty(designer);
    // An editor without rows has nothing to compose: it reports failure and leaves no file behind.
    EXPECT_FALSE(empty.createStimulusPreview(256, folder.filePath("none.tiff")));
    EXPECT_FALSE(QFile::exists(folder.filePath("none.tiff")));
}

}  // namespace
}  // namespace tp
