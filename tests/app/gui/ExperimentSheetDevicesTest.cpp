// The experiment sheet's Input/Output tab in the real application: "+" adds a row of the last type
// still free and opens that row's type pop-up, and the type chosen there is the row's type.
#include "app/designer/DesignerPage_p.h"
#include "app/devices/InputOutputTableModel_p.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "support/app/ApplicationRun.h"
#include "support/app/DesignerSteps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <memory>

using namespace tp;

TEST(ExperimentSheetDevices, PlusOpensTheNewRowsTypeAndTheChosenTypeIsKept)
{
    test::StartedHome home;
    const int status = test::runApplication([](App& app) {
        // The session ends however the steps below end.
        const std::unique_ptr<App, void (*)(App*)> ending(&app, [](App* running) { running->terminate(); });
        app.mainToolBar().showDesignerPanel();
        DesignerPage& page = *app.designerPage();
        OutlineView& view = *page.outlineView();
        view.clearSelection();
        page.outlineEditor()->addGroup();
        page.outlineEditor()->selectCategorySubtype(QStringLiteral("Experiment"), QString());
        test::typeName(view, QStringLiteral("Devices"));
        page.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->click();
        auto* sheet = page.findChild<ExperimentSheetWidget*>();
        ASSERT_NE(sheet, nullptr);
        QApplication::setActiveWindow(sheet);
        sheet->tabView()->setCurrentIndex(3);
        auto* table = sheet->findChild<QTableView*>(QStringLiteral("experimentIOTableView"));
        ASSERT_NE(table, nullptr);
        const QAbstractItemModel* rows = table->model();
        // The new experiment's devices are cleared first, so that a type is free.
        auto* remove = test::buttonTitled(sheet->tabView()->currentWidget(), QStringLiteral("−"));
        ASSERT_NE(remove, nullptr);
        while (rows->rowCount() > 0) {
            table->setCurrentIndex(rows->index(0, 0));
            remove->click();
        }
        test::buttonTitled(sheet->tabView()->currentWidget(), QStringLiteral("+"))->click();
        ASSERT_EQ(rows->rowCount(), 1);
        auto* popUp = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(popUp, nullptr) << "the new row's type pop-up is open";
        ASSERT_GE(popUp->count(), 2);
        const int wanted = 0;  // another type than the last, which "+" took
        const QString title = popUp->itemText(wanted);
        popUp->setCurrentIndex(wanted);
        Q_EMIT popUp->activated(wanted);
        EXPECT_EQ(rows->index(0, InputOutputTableModel::typeColumn).data().toString(), title);
        sheet->reject();
    });
    EXPECT_EQ(status, 0);
}
