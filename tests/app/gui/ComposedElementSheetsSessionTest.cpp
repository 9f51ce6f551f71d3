// The composed-stimulus and multi-element sheets on screen. In the real application: a dynamic
// composition of two gratings opened from the outline shows one row per child, a frame count
// changed in its table reaches that child's "DynDuration" on OK, and the store read after a restart
// holds it. Over a designer alone: a plain click on another tab of each sheet is refused and a
// Control-click accepted, and each sheet shows its node's tab with its pane. Every tab of both sheets
// is drawn to pictures for a look by eye, at its own size and at its smallest.
#include "app/common/AppVersion.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/sheets/composed/ComposedSheetWidget_p.h"
#include "app/sheets/elements/MultiElementSheetWidget_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/store/ExperimentsStore.h"
#include "editors/composed/ComposedStimuliPane.h"
#include "editors/composed/ComposedTableModel.h"
#include "editors/elements/RDKListPane.h"
#include "editors/timeline/TimelinePane.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace tp;

namespace {

// Builds a node's dictionary in one of two shapes: a leaf carries "Name", while a node with
// children carries "Group" and "Entries". The choice rests on the children alone, so an empty list
// gives a leaf and not an empty group.
Dictionary entry(const QString& name, const QString& kind, const Dictionary& properties, const Array& children = {})
{
    Dictionary node{{"Kind", kind}, {"Properties", properties}, {"Protected", false}, {"Valid", 1}};
    if (children.isEmpty()) {
        node.setValue("Name", name);
    } else {
        node.setValue("Group", name);
        node.setValue("Entries", children);
    }
    return node;
}

Dictionary grating(const QString& name)
{
    return entry(name, "Visual Stimulus", {{"VisualName", "Advanced"}, {"DynDuration", "0.05"}, {"Duration", "1"}});
}

// An experiment at 60 Hz with a dynamic plaid of two gratings and a random-dot field of two.
Dictionary study()
{
    Dictionary experiment = test::experimentEntry(
        "Study", "00001",
        {entry("Plaid", "Composed Stimuli", {{"ComposeName", "Dynamic"}, {"DynamicMode", "None"}},
               {grating("Vertical"), grating("Horizontal")}),
         entry("Dots", "Multi-Elements", {{"MEName", "RDK"}, {"Duration", "0.5"}},
               {grating("Near"), grating("Far")})});
    // The frame counts in the dynamic table depend on this rate: 3 frames stand for 0.05 s and 6
    // frames for 0.1 s. Another rate here would change the numbers the tests expect.
    experiment.dictionaryValue("Properties").setValue("DisplayFrameRate", "60");
    return experiment;
}

// Puts the study at the top of the designer's tree. The node list is copied before the temporary
// set is emptied, since it is what gets inserted; the nodes leave the set first so that they do
// not belong to two parents.
void insertStudy(AppController& designer)
{
    const auto set = SimpleTreeNode::treeFromDictionary(test::setOf({study()}));
    const TreeNode::List nodes = set->children();
    set->removeChildren();
    designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
}

// Searches depth first, testing a child before its own descendants, and returns the first match or
// a null pointer. The parent itself is not compared. Names in the study are unique, so the order
// does not decide the result here; a duplicate name added to it would hide the later node.
TreeNode::Ptr nodeNamed(const TreeNode::Ptr& parent, const QString& name)
{
    for (const TreeNode::Ptr& child : parent->children()) {
        if (simpleNodeData(child)->name() == name)
            return child;
        if (TreeNode::Ptr found = nodeNamed(child, name))
            return found;
    }
    return {};
}

// Finds the button by its label, so a sheet without a button reading exactly "OK" is left open
// with no error here; the checks that follow in the tests are what notice it.
void clickOK(QWidget& sheet)
{
    for (QPushButton* button : sheet.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("OK"))
            button->click();
}

}  // namespace

// The two application runs share one temporary home, which outlives both. What the second run
// reads can therefore come only from what the first one saved there.
TEST(ComposedSheetSession, AFrameCountChangedInTheDynamicTableIsStoredInItsChildAndReadBackAfterARestart)
{
    test::TemporaryHome home;
    test::completeFirstStart();
    QString confirmed;
    // Results leave the run through strings captured by reference, because the application's tree
    // is not available once the run is over. An ASSERT that fails inside the lambda leaves only
    // the lambda, so the test checks the exit code and the strings again outside.
    const int first = test::runApplication([&](App& app) {
        app.mainToolBar().showDesignerPanel();
        DesignerPage& page = *app.designerPage();
        AppController& designer = *app.getAppController();
        insertStudy(designer);
        const TreeNode::Ptr plaid = nodeNamed(designer.treeData(), "Plaid");
        ASSERT_TRUE(plaid);
        // The button opens the sheet for what the outline has selected, so the selection has to
        // come first.
        page.outlineView()->selectNodes({plaid});
        page.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->click();
        auto* sheet = page.findChild<ComposedSheetWidget*>(QStringLiteral("complexStimuliSheet"));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->tabView()->currentWidget()->objectName(), "Dynamic");
        ComposedTableModel* model = sheet->composerPane()->tableModel(ComposedTable::Dynamic);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->rowCount(), 2) << "one row per child";
        EXPECT_TRUE(sheet->composerPane()->tableView(ComposedTable::Dynamic)->isVisible());
        // Row 0 is "Vertical", the first child of the plaid, and the column is looked up by name
        // so that the test does not depend on the column order.
        const QModelIndex frames = model->index(0, model->columnOf(QStringLiteral("NbFrameName")));
        EXPECT_EQ(model->data(frames, Qt::DisplayRole).toInt(), 3) << "0.05 s at 60 Hz";
        // 6 frames at 60 Hz last 6 / 60 = 0.1 s, which the child must hold as "0.100000" after OK.
        ASSERT_TRUE(model->setData(frames, 6, Qt::EditRole));
        clickOK(*sheet);
        EXPECT_FALSE(sheet->isVisible());
        confirmed = simpleNodeData(nodeNamed(designer.treeData(), "Vertical"))->properties().stringValue("DynDuration");
        // Saved before the application ends, so that the second run has the change on disk to
        // read.
        ASSERT_TRUE(designer.SaveExperiments());
        app.terminate();
    });
    ASSERT_EQ(first, 0);
    EXPECT_EQ(confirmed, "0.100000");

    QString stored;
    QString other;
    const int second = test::runApplication([&](App& app) {
        AppController& designer = *app.getAppController();
        stored = simpleNodeData(nodeNamed(designer.treeData(), "Vertical"))->properties().stringValue("DynDuration");
        other = simpleNodeData(nodeNamed(designer.treeData(), "Horizontal"))->properties().stringValue("DynDuration");
        app.terminate();
    });
    ASSERT_EQ(second, 0);
    EXPECT_EQ(stored, "0.100000");
    // The row that was not edited keeps its 0.05 s, though its text is no longer the "0.05" the
    // study gave it: it now has six decimals. Comparing with the original text would fail.
    EXPECT_EQ(other, "0.050000");
}

namespace {

// Both sheets live on one page over one designer. They take their node from the selection member,
// which open() sets, so one test can go from the plaid to the dots without building anything anew.
class ComposedElementSheetsTest : public ::testing::Test {
protected:
    ComposedElementSheetsTest()
    {
        designer.loadExperimentsAtSetUp();
        insertStudy(designer);
        // The callback captures this and reads the member at each call, so a later change of
        // selection is seen without registering it again.
        designer.propertySheets().setSelection([this] { return selection; });
        page.resize(1000, 760);
        page.show();
        // The page is the Qt parent of both sheets and deletes them. It is declared after the
        // designer and so destroyed before it, which means the sheets go while the designer they
        // refer to still exists.
        composed = new ComposedSheetWidget(designer, &page);
        elements = new MultiElementSheetWidget(designer, &page);
    }

    // The selection must be set before the property sheets are opened, and the sheet is refreshed
    // before it is shown so that it does not appear with the previous node's values. A failed
    // ASSERT returns from this helper only, so a test that relies on the sheet checks its
    // visibility itself.
    void open(CategorySheetDialog& sheet, const QString& name)
    {
        selection = {nodeNamed(designer.treeData(), name)};
        ASSERT_TRUE(designer.propertySheets().openPropertiesSheet());
        sheet.refresh();
        sheet.open();
        QCoreApplication::processEvents();
    }
    QString shownTab(const CategorySheetDialog& sheet) const { return sheet.tabView()->currentWidget()->objectName(); }
    // Finds the tab by its pane's object name and clicks the middle of the tab with the same index
    // in the bar. A name that matches no pane clicks nothing, so a misspelt one would look like a
    // refused click.
    void click(CategorySheetDialog& sheet, const QString& tab, Qt::KeyboardModifiers modifiers)
    {
        QTabBar* bar = sheet.tabView()->tabBar();
        for (int i = 0; i < sheet.tabView()->count(); ++i)
            if (sheet.tabView()->widget(i)->objectName() == tab)
                QTest::mouseClick(bar, Qt::LeftButton, modifiers, bar->tabRect(i).center());
        // A plain click on the tab now shown lets go of Control: the application keeps the modifiers of
        // the last input event, and a later test in this process would otherwise click with Control.
        if (modifiers != Qt::NoModifier)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(bar->currentIndex()).center());
        QCoreApplication::processEvents();
    }
    // Looks the node up anew at each call, so it reads the tree as it stands after OK. The name
    // must exist in the study, since the result of the search is not checked.
    Dictionary properties(const QString& name) const
    {
        return simpleNodeData(nodeNamed(designer.treeData(), name))->properties();
    }
    // Every tab drawn, each shown as a user would click it with Control.
    void drawTabs(CategorySheetDialog& sheet, const QString& name)
    {
        // Tabs are chosen by object name but the pictures are named after the visible tab text,
        // which keeps one picture name per tab as long as the texts differ.
        for (int i = 0; i < sheet.tabView()->count(); ++i) {
            click(sheet, sheet.tabView()->widget(i)->objectName(), Qt::ControlModifier);
            test::keepPicturesAtOwnAndSmallest(sheet, name + u'-' + sheet.tabView()->tabText(i));
        }
    }

    test::TemporaryHome home;
    test::ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
    TreeNode::List selection;
    QWidget page;
    ComposedSheetWidget* composed = nullptr;
    MultiElementSheetWidget* elements = nullptr;
};

}  // namespace

TEST_F(ComposedElementSheetsTest, APlainClickOnAnotherTabIsRefusedAndAControlClickAcceptedOnBothSheets)
{
    open(*composed, "Plaid");
    ASSERT_TRUE(composed->isVisible());
    EXPECT_EQ(shownTab(*composed), "Dynamic");
    click(*composed, "Timeline", Qt::NoModifier);
    EXPECT_EQ(shownTab(*composed), "Dynamic");
    click(*composed, "Timeline", Qt::ControlModifier);
    EXPECT_EQ(shownTab(*composed), "Timeline");
    EXPECT_TRUE(composed->timelinePane()->isVisible());
    EXPECT_EQ(composed->timelinePane()->dataSource().numberOfRows(), 2);
    // OK confirms the tab on show, so the plaid's "ComposeName" goes from "Dynamic" to "Timeline".
    clickOK(*composed);
    EXPECT_EQ(properties("Plaid").stringValue("ComposeName"), "Timeline");
    // The study gives its gratings no "Onset", so finding one shows that OK wrote the timeline's
    // values to the children and not only to the plaid.
    EXPECT_TRUE(properties("Vertical").contains("Onset"));

    open(*elements, "Dots");
    ASSERT_TRUE(elements->isVisible());
    EXPECT_EQ(shownTab(*elements), "RDK");
    EXPECT_EQ(elements->rdkPane()->stimulusTableView()->rowCount(), 2);
    click(*elements, "MEF", Qt::NoModifier);
    EXPECT_EQ(shownTab(*elements), "RDK");
    click(*elements, "MEF", Qt::ControlModifier);
    EXPECT_EQ(shownTab(*elements), "MEF");
    clickOK(*elements);
    EXPECT_EQ(properties("Dots").stringValue("MEName"), "MEF");
    // As with "Onset" above, "MEF" is absent from the gratings as the study makes them, so it can
    // come only from confirming this tab.
    EXPECT_TRUE(properties("Near").contains("MEF"));
}

TEST_F(ComposedElementSheetsTest, EveryTabIsDrawn)
{
    open(*composed, "Plaid");
    drawTabs(*composed, QStringLiteral("composed-sheet"));
    // Closed by rejecting, since the Control-clicks have left the last tab on show and OK would
    // confirm that one for the node.
    composed->reject();
    open(*elements, "Dots");
    drawTabs(*elements, QStringLiteral("multi-element-sheet"));
    elements->reject();
}
