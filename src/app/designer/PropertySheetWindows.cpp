/*
 * Builds the sheet dialogs once, all parented to the designer page, and lets the PropertySheets
 * signals drive them. A shown signal names a kind; the matching dialog gets its title, reloads and
 * opens, and a hidden signal puts it away. Around that, the log drawer's state is carried from one
 * signal to the next in two flags, so sheetOpening has to come before logDrawerCloseRequested, and
 * that before sheetHidden.
 */
#include "app/designer/PropertySheetWindows_p.h"

#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/OutlineView_p.h"
#include "app/sheets/composed/ComposedSheetWidget_p.h"
#include "app/sheets/elements/MultiElementSheetWidget_p.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/sheets/method/MethodSheetWidget.h"
#include "app/sheets/procedure/ProcedureSheetWidget.h"
#include "app/sheets/PropertySheets.h"

#include <QDockWidget>

#include <utility>

namespace tp {

PropertySheetWindows::PropertySheetWindows(AppController& designer, DesignerPage& page, InputOutputDataSource* devices,
                                           std::function<void(bool)> menus)
    : QObject(&page)
{
    PropertySheets& sheets = designer.propertySheets();
    // Without an experiment sheet in the designer the pointer stays null, which the show and hide
    // handlers below test for.
    if (designer.experimentSheet()) {
        experiment = new ExperimentSheetWidget(designer, devices, &page);
        experiment->setHelp([&page](int tag, const QString& tab) { page.localhelp(tag, tab); });
    }
    categories.insert(QStringLiteral("Method"), new MethodSheetWidget(designer, &page));
    categories.insert(QStringLiteral("Procedure"), new ProcedureSheetWidget(designer, &page));
    categories.insert(QStringLiteral("Composed Stimuli"), new ComposedSheetWidget(designer, &page));
    categories.insert(QStringLiteral("Multi-Elements"), new MultiElementSheetWidget(designer, &page));
    for (CategorySheetDialog* sheet : std::as_const(categories))
        sheet->setHelp([&page](int tag, const QString& tab) { page.localhelp(tag, tab); });
    connect(&sheets, &PropertySheets::sheetShown, &lambdaScope, [this](const QString& kind, const QString& title) {
        // An unknown kind, "Experiment" included, yields null from the hash and falls through to
        // the experiment's own branch.
        if (CategorySheetDialog* sheet = categories.value(kind)) {
            sheet->setWindowTitle(title);
            sheet->refresh();
            sheet->open();
            return;
        }
        if (kind != QLatin1String("Experiment") || !experiment)
            return;
        experiment->setWindowTitle(title);
        experiment->refresh();
        experiment->open();
    });
    connect(&sheets, &PropertySheets::sheetHidden, &lambdaScope, [this](const QString& kind) {
        if (CategorySheetDialog* sheet = categories.value(kind); sheet && sheet->isVisible())
            sheet->hide();
        if (kind == QLatin1String("Experiment") && experiment && experiment->isVisible())
            experiment->hide();
    });
    connect(&sheets, &PropertySheets::designerTitleChanged, &page, &QWidget::setWindowTitle);
    // The log makes way for the sheet and comes back with the designer when the sheet ends, as the
    // user had it before (the warnings of the sheet's set-up open it on their way).
    connect(&sheets, &PropertySheets::sheetOpening, &lambdaScope,
            [this, &page] { logOpenBeforeSetUp = !page.logDrawer()->isHidden(); });
    connect(&sheets, &PropertySheets::logDrawerCloseRequested, &lambdaScope, [this, &page] {
        // Set-up may open the drawer after sheetOpening, so the state noted then is used, not the
        // present one. If no close is requested, this flag stays false and the end of the sheet
        // leaves the drawer alone.
        logOpenBeforeSheet = logOpenBeforeSetUp;
        page.closeLogDrawer();
    });
    connect(&sheets, &PropertySheets::sheetHidden, &lambdaScope, [this, &page] {
        // Reading the flag also clears it, so a second sheetHidden without a new sheet does not
        // reopen a drawer the user has closed since.
        if (std::exchange(logOpenBeforeSheet, false))
            page.openLogDrawer();
    });
    connect(&sheets, &PropertySheets::menusEnabled, &lambdaScope, [menus](bool enabled) {
        // Calling an empty std::function would throw, so a caller may pass none.
        if (menus)
            menus(enabled);
    });
    connect(&sheets, &PropertySheets::nodeWritten, &page,
            [&page](const TreeNode::Ptr& node) { page.outlineView()->treeModel().nodeChanged(node); });
}

}  // namespace tp
