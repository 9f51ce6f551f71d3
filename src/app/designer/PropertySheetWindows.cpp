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

namespace tp {

PropertySheetWindows::PropertySheetWindows(AppController& designer, DesignerPage& page, InputOutputDataSource* devices,
                                           std::function<void(bool)> menus)
    : QObject(&page)
{
    PropertySheets& sheets = designer.propertySheets();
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
    connect(&sheets, &PropertySheets::logDrawerCloseRequested, &page, &DesignerPage::closeLogDrawer);
    connect(&sheets, &PropertySheets::menusEnabled, &lambdaScope, [menus](bool enabled) {
        if (menus)
            menus(enabled);
    });
    connect(&sheets, &PropertySheets::nodeWritten, &page,
            [&page](const TreeNode::Ptr& node) { page.outlineView()->treeModel().nodeChanged(node); });
}

}  // namespace tp
