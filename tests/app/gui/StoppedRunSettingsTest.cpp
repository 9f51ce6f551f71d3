// The alert of a run stopped at its display settings offers the experiment's settings: in the real
// application that button opens the property sheet of the experiment that was to run, on its Display
// tab, whatever the outline has chosen since and however deep the experiment lies.
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/sheets/PropertySheets.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/store/ExperimentsStore.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/app/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QTabWidget>

#include <memory>

using namespace tp;

TEST(StoppedRunSettings, ExperimentSettingsOpenTheDisplayTabOfTheExperimentThatWasToRun)
{
    test::StartedHome home;
    const int status = test::runApplication([](App& app) {
        const std::unique_ptr<App, void (*)(App*)> ending(&app, [](App* running) { running->terminate(); });
        app.mainToolBar().showDesignerPanel();
        AppController& designer = *app.getAppController();
        DesignerPage& page = *app.designerPage();
        const TreeNode::List demos = designer.experimentsStore().storageNode()->children();
        ASSERT_GE(demos.size(), 2u);
        const TreeNode::Ptr stopped = demos.back();
        // Inside "Storage", which is shut; another experiment is chosen now.
        page.outlineView()->collapseItem(designer.experimentsStore().storageNode());
        page.outlineView()->selectNodes({demos.front()});

        designer.runHandOff().sheetCriticalAlertDidDismiss(1, stopped);

        EXPECT_EQ(designer.propertySheets().currentPropertiesSheet(), "Experiment");
        EXPECT_EQ(designer.propertySheets().currentSelectedNode(), stopped);
        auto* sheet = page.findChild<ExperimentSheetWidget*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->tabView()->currentWidget()->objectName(), "Display");
        EXPECT_EQ(page.outlineView()->selectionModel()->selectedRows().size(), 1);
        sheet->reject();
    });
    EXPECT_EQ(status, 0);
}
