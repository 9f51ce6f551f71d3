// The method sheet in the real application in a temporary home: a staircase made in the outline,
// its good-answers stepper clicked, a plain click on another tab refused and a Control-click
// accepted, OK and Cancel; after a restart the store holds what OK wrote.
#include "app/common/AppVersion.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/sheets/method/MethodSheet_p.h"
#include "app/sheets/method/MethodSheetWidget.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/app/DesignerSteps.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/ValueStepper.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace tp;

namespace {

using test::typeName;

// Finds the tab by its page's object name, not its title, and clicks the middle of its rectangle
// in the tab bar with the given modifiers held. A name that matches no page leads to no click at
// all. Pending events are handled before returning, so the caller can read the current page at
// once.
void clickTab(QTabWidget* tabs, const QString& identifier, Qt::KeyboardModifiers modifiers)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == identifier)
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, modifiers, tabs->tabBar()->tabRect(i).center());
    QCoreApplication::processEvents();
}

// Gives the first button whose text is exactly the title, or null if there is none.
QPushButton* button(QWidget* sheet, const QString& title)
{
    for (QPushButton* candidate : sheet->findChildren<QPushButton*>())
        if (candidate->text() == title)
            return candidate;
    return nullptr;
}

}  // namespace

// Opens the same sheet twice in the first run, once to store an edit with OK and once to change
// the kind and drop it with Cancel. The second run then has to find the result of OK alone.
TEST(MethodSheetSession, AStaircaseEditedOnTheSheetReadsBackAfterARestart)
{
    test::TemporaryHome home;
    test::completeFirstStart();
    // Texts and flags are copied out because the sheet's widgets do not last beyond the run.
    QString criterionShown;
    QString goodShown;
    bool plainClickRefused = false;
    bool controlClickAccepted = false;
    const int first = test::runApplication([&](App& app) {
        app.mainToolBar().showDesignerPanel();
        DesignerPage& page = *app.designerPage();
        OutlineEditor& editor = *page.outlineEditor();
        OutlineView& view = *page.outlineView();
        view.clearSelection();
        editor.addGroup();
        editor.selectCategorySubtype(QStringLiteral("Experiment"), QString());
        typeName(view, QStringLiteral("Study"));
        // Study is still selected, so this group goes inside it. The second run relies on that
        // when it reads Study's first child.
        editor.addGroup();
        typeName(view, QStringLiteral("Stairs"));
        editor.selectCategorySubtype(QStringLiteral("Method"), QStringLiteral("Staircase"));
        const TreeNode::Ptr stairs = editor.getSelectedEvent();
        ASSERT_TRUE(stairs);

        QPushButton* properties = page.findChild<QPushButton*>(QStringLiteral("propertiesButton"));
        properties->click();
        auto* sheet = page.findChild<MethodSheetWidget*>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->isVisible());
        QTabWidget* tabs = sheet->tabView();
        // The sheet must open on the method's own kind, or the refusal tested below would start
        // from the wrong page.
        ASSERT_EQ(tabs->currentWidget()->objectName(), "Staircase");
        sheet->findChild<ValueStepper*>(methodtab::staircaseNbGoodStepper)->stepUp();
        goodShown = sheet->findChild<QLineEdit*>(methodtab::staircaseNbGood)->text();
        criterionShown = sheet->findChild<QLineEdit*>(methodtab::staircaseCriterion)->text();

        clickTab(tabs, QStringLiteral("Bayesian"), Qt::NoModifier);
        // Refused means that the Staircase page is still the current one after the click. OK then
        // stores the staircase with its stepped count.
        plainClickRefused = tabs->currentWidget()->objectName() == QLatin1String("Staircase");
        button(sheet, QStringLiteral("OK"))->click();
        EXPECT_FALSE(sheet->isVisible());

        // The closed sheet was hidden, not destroyed: the same button shows it again, and the
        // pointers to the sheet and its tabs are used further.
        properties->click();
        ASSERT_TRUE(sheet->isVisible());
        // With Control held the same click does change the kind. Cancel follows, so the stored
        // MethodName must still be Staircase.
        clickTab(tabs, QStringLiteral("Bayesian"), Qt::ControlModifier);
        controlClickAccepted = tabs->currentWidget()->objectName() == QLatin1String("Bayesian");
        button(sheet, QStringLiteral("Cancel"))->click();
        EXPECT_FALSE(sheet->isVisible());
        app.terminate();
    });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(goodShown, "3");
    EXPECT_EQ(criterionShown, "85.53");
    EXPECT_TRUE(plainClickRefused);
    EXPECT_TRUE(controlClickAccepted);

    Dictionary stored;
    const int second = test::runApplication([&](App& app) {
        // The child count is tested before childAtIndex(0), so a Study without children leaves
        // stored empty and the checks below report it.
        for (const TreeNode::Ptr& node : app.getAppController()->treeData()->children())
            if (simpleNodeData(node)->name() == QLatin1String("Study") && node->numberOfChildren() > 0)
                stored = simpleNodeData(node->childAtIndex(0))->properties().deepMutableCopy();
        app.terminate();
    });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(stored.stringValue("MethodName"), "Staircase") << "Cancel left the kind as it was";
    EXPECT_EQ(stored.stringValue("NbGood"), "3");
    // The test does not touch this field, so its value shows that OK also writes what the sheet
    // displayed unedited.
    EXPECT_EQ(stored.stringValue("LastReversal"), "6");
}
