// The method and procedure sheets' windows over a designer: what a click on a stepper or a radio
// button shows and stores, the spatial layouts' pictures, the variables menu on their fields, and
// the lock. Each tab is also drawn to a picture for a look by eye, at the sheet's own size and at
// its smallest.
#include "app/designer/AppController.h"
#include "app/sheets/method/MethodSheet_p.h"
#include "app/sheets/method/MethodSheetWidget.h"
#include "app/sheets/procedure/ProcedureSheet_p.h"
#include "app/sheets/procedure/ProcedureSheetWidget.h"
#include "app/sheets/PropertySheets.h"
#include "app/store/ExperimentsStore.h"
#include "editors/variables/CustomFieldEditorForVariables.h"
#include "model/files/Log.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/SheetForm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace tp;
using namespace tp::test;

namespace {

// Runs the sheets over a bare designer, without the whole application. The tree holds one branch,
// Study, Levels, Trial, Disk, and a test picks a node, opens a sheet on it and confirms through
// propertySheets(). The members are built in the order they are declared, so the home, dialogs and
// workstation exist before the designer and outlive it.
class MethodProcedureSheetsTest : public ::testing::Test {
protected:
    MethodProcedureSheetsTest()
    {
        designer.loadExperimentsAtSetUp();
        designer.setDisplayEnvironment(&workstation);
        // The tree is built apart and its children are moved over. The list holds them while
        // removeChildren detaches them from their first parent, so they enter the designer's tree
        // without belonging to two parents.
        const auto set = SimpleTreeNode::treeFromDictionary(setOf({experimentEntry(
            "Study", "00001",
            {groupEntry("Levels", "Method", {groupEntry("Trial", "Procedure", {leafEntry("Disk", "Visual Stimulus")})})})}));
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        // The function reads the member each time it is called, so open() changes the selection
        // just by assigning to it.
        designer.propertySheets().setSelection([this] { return selection; });
    }

    // Found by position: the constructor inserts Study at index 0 of the root, and Levels is its
    // first child.
    TreeNode::Ptr method() const { return designer.treeData()->childAtIndex(0)->childAtIndex(0); }
    TreeNode::Ptr procedure() const { return method()->childAtIndex(0); }
    // The selection must be set before openPropertiesSheet, which works on it, and the refresh
    // comes after, so that the widget shows the opened node. A failed ASSERT in here ends this
    // helper but not the test that called it.
    void open(const TreeNode::Ptr& node, CategorySheetDialog& sheet)
    {
        selection = {node};
        ASSERT_TRUE(designer.propertySheets().openPropertiesSheet());
        sheet.refresh();
        sheet.show();
        QCoreApplication::processEvents();
    }

    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    TreeNode::List selection;
};

}  // namespace

TEST_F(MethodProcedureSheetsTest, AStepperClickOnTheStaircaseMovesItsFieldAndTheCriterion)
{
    MethodSheetWidget sheet(designer);
    // Done before open(), because the sheet takes the method's kind from the node. The dictionary
    // has no NbGood, so the count first shown does not come from the node.
    simpleNodeData(method())->setProperties(Dictionary{{"MethodName", "Staircase"}});
    open(method(), sheet);
    keepTabPictures(sheet, *sheet.tabView(), "method");
    auto* good = sheet.findChild<QLineEdit*>(methodtab::staircaseNbGood);
    auto* criterion = sheet.findChild<QLineEdit*>(methodtab::staircaseCriterion);
    auto* stepper = sheet.findChild<ValueStepper*>(methodtab::staircaseNbGoodStepper);
    ASSERT_TRUE(good && criterion && stepper);
    // The pair to follow: the criterion reads 79.10 at first, and one step up brings the count to
    // 3 and the criterion to 85.53. One click must therefore change both the field and the value
    // derived from it.
    EXPECT_EQ(criterion->text(), "79.10");
    stepper->stepUp();
    EXPECT_EQ(good->text(), "3");
    EXPECT_EQ(criterion->text(), "85.53");
    EXPECT_TRUE(CustomFieldEditorForVariables::of(good)) << "the fields edit with the variables menu";

    // Confirms through the controller rather than an OK button. The count is stored as the text 3,
    // as the field shows it.
    designer.propertySheets().theSheetOK();
    EXPECT_EQ(simpleNodeData(method())->properties().stringValue("NbGood"), "3");
}

TEST_F(MethodProcedureSheetsTest, TheProcedureSheetShowsItsLayoutsAndLocksItsTabs)
{
    ProcedureSheetWidget sheet(designer);
    // The node names nAFC but gives no AFCType, so the sheet opens on temporal alternatives and
    // the layouts start hidden.
    simpleNodeData(procedure())->setProperties(Dictionary{{"ProcedureName", "nAFC"}});
    open(procedure(), sheet);
    keepTabPictures(sheet, *sheet.tabView(), "procedure");
    auto* layouts = sheet.findChild<QComboBox*>(proceduretab::afcSpatialConf);
    ASSERT_TRUE(layouts);
    ASSERT_EQ(layouts->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(layouts->itemIcon(i).isNull()) << layouts->itemText(i).toStdString();
    // isVisible also needs every parent to be shown. The opposite check after the click on Spatial
    // thus proves that the page is in front and that this result is not due to a hidden tab.
    EXPECT_FALSE(layouts->isVisible()) << "temporal alternatives have no layout";

    QRadioButton* spatial = nullptr;
    for (QRadioButton* button : sheet.findChildren<QRadioButton*>())
        if (button->text() == QLatin1String("Spatial"))
            spatial = button;
    ASSERT_TRUE(spatial);
    spatial->click();
    EXPECT_TRUE(layouts->isVisible());

    // The order matters: Spatial is chosen while the tabs still take edits, then the sheet is
    // locked. The final check shows that OK stores the earlier choice even so.
    sheet.lockButton()->click();
    EXPECT_TRUE(designer.propertySheets().lockingStatus());
    EXPECT_FALSE(sheet.tabView()->currentWidget()->isEnabled());
    designer.propertySheets().theSheetOK();
    EXPECT_EQ(simpleNodeData(procedure())->properties().stringValue("AFCType"), "Spatial");
}
