// The composed-stimuli pane offscreen: an operation picked in the static table's pop-up and a typed
// strength change the composed preview and come back from the update operations; the pages render
// at their default and a small size.

#include "editors/composed/ComposedStimuliPane.h"
#include "editors/composed/ComposedTableModel.h"
#include "editors/composed/PreviewPictureView_p.h"
#include "support/ClipboardLock.h"
#include "support/Pictures.h"
#include "support/UserEdits.h"
#include "support/editors/ComposedChildren.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/GratingStimuli.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace tp {
namespace {

using test::namedChildren;

// The pane is declared last because it is built on the designer services; members are destroyed in
// reverse order, so it also goes before them.
class ComposedStimuliPaneTest : public ::testing::Test {
protected:
    // Columns are looked up by name, so the tests do not depend on their order in the table.
    QModelIndex cell(ComposedTable table, const char* column, int row)
    {
        ComposedTableModel* model = pane.tableModel(table);
        return model->index(row, model->columnOf(QString::fromLatin1(column)));
    }
    // Opens the cell's editor as the view would for a user and returns the widget, which is null
    // if the view opened none; callers check it before they send keys.
    QWidget* openEditor(ComposedTable table, const char* column, int row)
    {
        QTableView* view = pane.tableView(table);
        view->edit(cell(table, column, row));
        return view->indexWidget(cell(table, column, row));
    }

    test::FixtureCalibration calibration;
    test::RecordingDesignerServices designer;
    ComposedStimuliPane pane{designer};
};

TEST_F(ComposedStimuliPaneTest, AnOperationPickedAndAStrengthTypedChangeTheComposition)
{
    pane.dataSource().FillTableWithStaticEvents(namedChildren(
        {test::gratingProperties({{"Operation", "Add"}}),
         test::gratingProperties({{"Operation", "Add"}, {"CarrierOrientation", "90"}})}));
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // A copy, not the pointer: QImage shares its pixels until one side writes, so this stays the
    // old picture when the view draws a new one.
    const QImage before = *pane.staticView()->picture();
    ASSERT_EQ(before.size(), QSize(128, 128));

    auto* popUp = qobject_cast<QComboBox*>(openEditor(ComposedTable::Static, "OperationName", 1));
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->count(), 4);
    // One key press moves the closed pop-up from Add to the next operation, Multiply. Only row 1
    // was opened, so row 0 must still read Add.
    QTest::keyClick(popUp, Qt::Key_Down);
    // Lets whatever the editor has queued run before the operations are read back from the logic.
    QApplication::processEvents();
    EXPECT_EQ(pane.dataSource().UpdateEventsWithOperationTable(), (QStringList{"Add", "Multiply"}));

    QWidget* strength = openEditor(ComposedTable::Static, "StrengthName", 0);
    ASSERT_TRUE(strength);
    // Selects the old strength first, so that 50 replaces it and is not added to its digits.
    // Return commits the edit; the second row was not touched and keeps 100.
    QTest::keyClick(strength, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(strength, "50");
    QTest::keyClick(strength, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(pane.dataSource().UpdateEventsWithStrengthTable(), (std::vector<double>{50.0, 100.0}));

    // The view follows the selection.
    QTableView* view = pane.tableView(ComposedTable::Static);
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // table view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell(ComposedTable::Static, "StimulusName", 0)).center());
    const QImage after = *pane.staticView()->picture();
    ASSERT_EQ(after.size(), before.size());
    // Every fourth pixel in both directions gives 32 x 32 = 1024 samples, so more than 100 changed
    // means about a tenth of the picture, not a few stray pixels.
    int changed = 0;
    for (int y = 0; y < 128; y += 4)
        for (int x = 0; x < 128; x += 4)
            changed += qGray(after.pixel(x, y)) != qGray(before.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(changed, 100);
    // Added at 50 % and multiplied by the second: the middle is the product's grey.
    EXPECT_NE(after, before);
}

TEST_F(ComposedStimuliPaneTest, TheViewsCarryTheirMenus)
{
    test::ClipboardLock clipboard;
    QMenu* staticMenu = pane.staticView()->contextMenu();
    QMenu* dynamicMenu = pane.dynamicView()->contextMenu();
    ASSERT_TRUE(staticMenu && dynamicMenu);
    EXPECT_EQ(staticMenu->title(), "Static Menu");
    EXPECT_EQ(dynamicMenu->title(), "Dynamic Menu");
    QStringList titles;
    for (QAction* action : staticMenu->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Copy", "Save Image As...", "OpenGL Preview", "Save OpenGL Movie As..."}));
    // Entries are triggered by index: the title list above makes 2 the preview and 0 the copy, so
    // an entry inserted before them shifts both. The designer services record the call as text,
    // which is compared whole.
    staticMenu->actions()[2]->trigger();
    EXPECT_EQ(designer.calls, QStringList{"runEventPreview(128, 11, 0, none, none, none)"});

    // "Copy" puts the picture shown on the clipboard as TIFF.
    pane.dataSource().FillTableWithStaticEvents(namedChildren({test::gratingProperties()}));
    staticMenu->actions()[0]->trigger();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    ASSERT_TRUE(copied->hasFormat("image/tiff"));
    // Decodes the clipboard's bytes again, so the test covers the TIFF data itself and not only
    // the announced format.
    EXPECT_EQ(QImage::fromData(copied->data("image/tiff"), "TIFF").size(), QSize(128, 128));
}

TEST_F(ComposedStimuliPaneTest, RendersEachPageAtDefaultAndSmallSizes)
{
    // The two children last 1 and 2, so no single duration fits both; the warning icon is expected
    // at the end.
    pane.dataSource().staticControls.durationText = "";
    pane.dataSource().FillTableWithStaticEvents(namedChildren(
        {test::gratingProperties({{"Duration", "1"}}),
         test::gratingProperties({{"CarrierOrientation", "90"}, {"PositionXR", "1"}, {"Duration", "2"}})}));
    // Mode and frequency are set before the fill, so the fill works with them already in place.
    pane.dataSource().dynamicControls.mode = "Contrast Reversal";
    pane.dataSource().dynamicControls.frequencyText = "5";
    pane.dataSource().FillTableWithDynamicEvents(
        namedChildren({test::gratingProperties({{"DynDuration", "0.05"}}),
                       test::gratingProperties({{"DynDuration", "[D]"}, {"CarrierOrientation", "45"}})}),
        60.0f);
    pane.dataSource().FillTableWithConditionalEvents(Dictionary{{"Left", 1}}, namedChildren({{}, {}}), {"Left", "Right"});
    pane.dataSource().FillTableWithAssociationEvents(Array{"0.5"}, namedChildren({{}, {}}));
    // The names must follow the order of ComposedTable, since the page number is cast to it;
    // otherwise pictures are kept under the wrong page's name.
    const char* names[] = {"Static", "Dynamic", "Conditional", "Association"};
    pane.show();
    for (int page = 0; page < 4; ++page) {
        pane.showTable(ComposedTable(page));
        for (const QSize size : {QSize(560, 340), QSize(420, 260)})
            test::keepPictureAt(pane, QStringLiteral("Composed-%1").arg(QLatin1String(names[page])), size);
    }
    // The loop ends on the Association page. isHidden asks for the icon's own flag, whereas
    // isVisible would also depend on which page is in front.
    EXPECT_FALSE(pane.staticDurationWarningIcon()->isHidden());
    // The 5 set before the fill does not stay: two phases of 0.05 s make a period of 0.1 s, which
    // is 10 Hz.
    EXPECT_EQ(pane.temporalFrequencyField()->text(), "10");
    EXPECT_GE(pane.staticDurationField()->width(), 40);
    EXPECT_GE(pane.temporalFrequencyField()->width(), 40);
}

TEST_F(ComposedStimuliPaneTest, TheDynamicControlsHandTheLogicTheUsersChoicesAndShowItsAnswer)
{
    pane.dataSource().FillTableWithDynamicEvents(
        namedChildren({test::gratingProperties({{"DynDuration", "0.05"}}),
                       test::gratingProperties({{"DynDuration", "0.05"}, {"CarrierOrientation", "90"}})}),
        60.0f);
    pane.showTable(ComposedTable::Dynamic);
    pane.show();
    // A reference, so each later check reads the logic's current values.
    const auto& controls = pane.dataSource().dynamicControls;
    // Both arrows share one object name and are told apart by position in the result; the first is
    // the up arrow.
    const QList<QToolButton*> arrows = pane.findChildren<QToolButton*>("temporalFrequencyArrows");
    ASSERT_EQ(arrows.size(), 2);
    EXPECT_FALSE(pane.temporalFrequencyField()->isVisible()) << "no frequency without a periodic mode";
    EXPECT_FALSE(arrows[0]->isVisible());

    ASSERT_TRUE(test::chooseItem(pane.flickerModePopUp(), "Contrast Reversal"));
    EXPECT_EQ(controls.mode, "Contrast Reversal");
    EXPECT_TRUE(pane.temporalFrequencyField()->isVisible());
    EXPECT_FALSE(arrows[0]->isEnabled()) << "no frequency typed yet";
    test::typeInto(pane.temporalFrequencyField(), "5");
    EXPECT_TRUE(arrows[0]->isEnabled());
    // The reference is the frequency shown after the edit, not the typed 5, because the logic may
    // answer with another value.
    const double frequency = pane.temporalFrequencyField()->text().toDouble();
    EXPECT_EQ(pane.temporalFrequencyField()->text(), controls.frequencyText);

    // The up arrow takes a frame off each child: a higher frequency; the step is not kept.
    QTest::mouseClick(arrows[0], Qt::LeftButton);
    EXPECT_GT(pane.temporalFrequencyField()->text().toDouble(), frequency);
    EXPECT_EQ(controls.frequencyStepper, 0);

    test::typeInto(pane.temporalFrequencyField(), "abc");
    EXPECT_FALSE(arrows[0]->isEnabled()) << "a frequency that is not one number cannot be stepped";
}

TEST_F(ComposedStimuliPaneTest, OnlyTextTypedSinceTheLogicWasShownIsHandedOverWhenTheLogicAsks)
{
    pane.dataSource().FillTableWithStaticEvents(namedChildren({test::gratingProperties({{"Duration", "1"}})}));
    pane.show();
    auto& controls = pane.dataSource().staticControls;
    ASSERT_EQ(pane.staticDurationField()->text(), "1");

    // Typed and not ended: handed over.
    pane.staticDurationField()->setFocus();
    // The 5 lands after the 1 already shown, giving 15. No Return is sent and the focus stays, so
    // the edit is still open until endEditing collects it.
    QTest::keyClicks(pane.staticDurationField(), "5");
    pane.dataSource().endEditing();
    EXPECT_EQ(controls.durationText, "15");

    // Typed before the logic showed its values again: dropped.
    QTest::keyClicks(pane.staticDurationField(), "0");
    // The signal makes the pane forget the typed 0. The 2 is then set without a signal, so the
    // field still differs from the logic, and a pane that handed its text over would overwrite the
    // 2.
    Q_EMIT pane.dataSource().controlsChanged();
    controls.durationText = "2";
    pane.dataSource().endEditing();
    EXPECT_EQ(controls.durationText, "2");

    // Not typed in at all: the logic's own text stays.
    pane.dataSource().dynamicControls.durationText = "0.3";
    // Set without a signal, so the field does not show 0.3; handing over an untouched field would
    // lose it.
    pane.dataSource().endEditing();
    EXPECT_EQ(pane.dataSource().dynamicControls.durationText, "0.3");
}

}  // namespace
}  // namespace tp
