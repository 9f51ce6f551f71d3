/*
 * Builds the window over the composed-stimulus sheet: a page per tab, with room on the table pages
 * for a pane and, on some of them, extra fields below it. The constructor creates the two panes,
 * builds the pages, places the panes in them and then hands the panes' data sources to the sheet,
 * so that filling and write-back work on what the window shows. After that, refresh follows the
 * tab selected in the form model and moves the single composer pane to that page. The destructor
 * gives the sheet its own editors back.
 */
#include "app/sheets/composed/ComposedSheetWidget_p.h"

#include "app/sheets/composed/ComposedStimulusSheet_p.h"
#include "app/sheets/SheetControlBindings_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/stimulus/DisclosureButton_p.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "editors/base/DesignerServices.h"
#include "editors/composed/ComposedStimuliPane.h"
#include "editors/timeline/TimelinePane.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tp {

using namespace composedtab;

namespace {

// The composer table of each tab that shows one.
struct ComposerTab {
    const char* tab;
    ComposedTable table;
};
// "Timeline" and "Examples" have no entry, so selecting them leaves the composer on the page where
// it last was. The names must match the identifiers given to addTablePage, or placeIn finds no
// holder.
constexpr ComposerTab composerTabs[] = {
    {"Static", ComposedTable::Static},
    {"Dynamic", ComposedTable::Dynamic},
    {"Conditional", ComposedTable::Conditional},
    {"Association", ComposedTable::Association},
};

}  // namespace

void ComposedSheetWidget::placeIn(QWidget* pane, const QString& tab)
{
    // value() gives null for a tab that was never added with addTablePage, such as "Examples"; the
    // pane then stays where it is.
    QWidget* holder = paneHolders.value(tab);
    if (!holder || pane->parentWidget() == holder)
        return;
    // In Qt, setParent hides the widget it moves, which is why show() has to follow once the pane
    // is in its new layout.
    pane->setParent(holder);
    holder->layout()->addWidget(pane);
    pane->show();
}

ComposedSheetWidget::ComposedSheetWidget(SheetsHost& designer, QWidget* parent)
    : CategorySheetDialog(designer, designer.stimulusSheets().composedSheet().form(),
                          QStringLiteral("Composed Stimuli"), helpTag, parent),
      sheet(designer.stimulusSheets().composedSheet()),
      control(designer.stimulusSheets().stimulusControl())
{
    setObjectName(QStringLiteral("complexStimuliSheet"));
    tabView()->setObjectName(QStringLiteral("complexstimuliTabView"));
    // Nothing locks a composition: its children are locked in their own sheets.
    lockButton()->hide();
    // Both panes start without a parent; placeIn gives them one further down.
    composer = new ComposedStimuliPane(designer.designerServices());
    timeline = new TimelinePane(designer.designerServices());
    addTablePage(makeStaticExtras(), QStringLiteral("Static"));
    addTablePage(makeDynamicExtras(), QStringLiteral("Dynamic"));
    addTablePage(nullptr, QStringLiteral("Timeline"));
    addTablePage(nullptr, QStringLiteral("Conditional"));
    addTablePage(makeAssociationExtras(), QStringLiteral("Association"));
    addTab(makeExamplesTab(), QStringLiteral("Examples"));
    // The pages must exist before this step, because addTablePage is what fills paneHolders.
    // Called earlier, placeIn would return at once and leave the panes without a parent.
    placeIn(timeline, QStringLiteral("Timeline"));
    placeIn(composer, QStringLiteral("Static"));
    sheet.useEditors(&composer->dataSource(), &timeline->dataSource());
    finishTabs();
    // Each dimension is at least the given minimum: a hint of 700 by 600 opens at 760 by 600.
    resize(sizeHint().expandedTo(QSize(760, 560)));
}

ComposedSheetWidget::~ComposedSheetWidget()
{
    // This body runs before the QWidget base destroys the child panes, so the sheet, which
    // outlives the window, is not left pointing at their data sources.
    sheet.useEditors(nullptr, nullptr);
}

void ComposedSheetWidget::addTablePage(QWidget* extras, const QString& identifier)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* holder = new QWidget(page);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the spare height to the pane, while the extras below keep to the
    // height they need.
    column->addWidget(holder, 1);
    paneHolders.insert(identifier, holder);
    if (extras) {
        extras->setParent(page);
        column->addWidget(extras);
    }
    addTab(page, identifier);
}

QToolButton* ComposedSheetWidget::disclosure(QWidget* parent, const char* name, bool dynamic)
{
    using Disclosure = StimulusControl::Disclosure;
    // The lambda reads the selected tab at the time it is called, not at the time the button is
    // made.
    QToolButton* button = makeDisclosureButton(parent, QLatin1String(name), control,
                                               dynamic ? Disclosure::ComposedDynamic : Disclosure::ComposedStatic,
                                               [this] { return sheet.form().selectedTab(); });
    // The list lets refresh bring the buttons up to date without knowing which pages they sit on.
    disclosures.append(button);
    return button;
}

QWidget* ComposedSheetWidget::makeStaticExtras()
{
    auto* extras = new QWidget;
    auto* row = new QHBoxLayout(extras);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(disclosure(extras, staticDisclosure, false));
    row->addStretch();
    return extras;
}

QWidget* ComposedSheetWidget::makeDynamicExtras()
{
    auto* extras = new QWidget;
    auto* row = new QHBoxLayout(extras);
    row->setContentsMargins(0, 0, 0, 0);
    auto* loop = new QGroupBox(QStringLiteral("Loop"), extras);
    auto* loopLayout = new QHBoxLayout(loop);
    loopLayout->addWidget(binder().radioMatrix(loop, QLatin1String(dynamicLoop), {}));
    auto* countColumn = new QFormLayout;
    loopLayout->addLayout(countColumn);
    FormRows(binder()).add(countColumn,
                           {{.label = "Loops:", .name = dynamicNbLoop, .width = 60, .tooltip = "Number of loops"}});
    row->addWidget(loop);
    auto* order = new QGroupBox(QStringLiteral("Order"), extras);
    auto* orderLayout = new QVBoxLayout(order);
    orderLayout->addWidget(binder().radioMatrix(order, QLatin1String(dynamicOrder), {}));
    row->addWidget(order);
    row->addStretch();
    row->addWidget(disclosure(extras, dynamicDisclosure, true), 0, Qt::AlignBottom);
    return extras;
}

QWidget* ComposedSheetWidget::makeAssociationExtras()
{
    auto* extras = new QWidget;
    auto* grid = new QGridLayout(extras);
    grid->setContentsMargins(0, 0, 0, 0);
    FormRows(binder()).add(grid, 0, 0,
                           {{.label = "Variable:",
                             .kind = FieldKind::Custom,
                             .custom = variableComboBoxMaker(designer, sheet.form(), associationParameter)}});
    // The second column takes the spare width, so the label's column stays narrow.
    grid->setColumnStretch(1, 1);
    return extras;
}

QWidget* ComposedSheetWidget::makeExamplesTab()
{
    return makeTextPage(
        QStringLiteral("A composed stimulus combines the stimuli below it.\n\n"
                       "Static: the children drawn together, each with its operation and strength.\n"
                       "Dynamic: the children shown one after another, each for its number of frames.\n"
                       "Timeline: each child with its own onset and duration on one time axis.\n"
                       "Conditional: the child shown for each condition of a trial design.\n"
                       "Association: the child shown for each value of a variable.\n\n"
                       "Hold Control and click a tab to change the kind of this composition."));
}

void ComposedSheetWidget::refresh()
{
    CategorySheetDialog::refresh();
    const QString tab = sheet.form().selectedTab();
    for (const ComposerTab& entry : composerTabs)
        if (tab == QLatin1String(entry.tab)) {
            // The pane is moved before its table is switched; when it is already on this page,
            // placeIn does nothing and just the table changes.
            placeIn(composer, tab);
            composer->showTable(entry.table);
        }
    // as_const keeps the range loop from detaching the implicitly shared list.
    for (QToolButton* button : std::as_const(disclosures))
        showDisclosure(button, control);
}

}  // namespace tp
