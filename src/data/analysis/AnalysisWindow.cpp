/*
 * Builds the plotter's window and ties its widgets to a controller in both directions: widget
 * signals call the controller, and the controller calls back through the outline interface to fill
 * tables, switch panes and show progress. The widgets are made first, then the controller gets its
 * pointers to them, and only then does the start-up step restore the sessions. One table area
 * moves between a dock and a separate window, holding either a single table or a set of tabs. The
 * session text export reads its text from those tables by driving the selection and the tabs row
 * by row.
 */
#include "data/analysis/AnalysisWindow.h"

#include "data/analysis/AnalysisPanes.h"
#include "data/analysis/GraphViewProperties_p.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/plot/DataGraphView.h"
#include "data/results/SessionDataText.h"
#include "data/tables/Spreadsheet_p.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/settings/PreferenceNames.h"
#include "model/values/DataSummaryText.h"
#include "widgets/tables/TableViewItem.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {

// The result column's width when its names are short, and the most the outline asks for to show
// long ones beside the subject and the session.
constexpr int kResultColumnWidth = 200;
constexpr int kWidestOutline = 520;

// Counts the steps up to the root: a top-level row gives 0, its child 1, a grandchild 2. An
// invalid index also gives 0, so callers check validity first.
int levelOf(QModelIndex index)
{
    int level = 0;
    while (index.parent().isValid()) {
        index = index.parent();
        ++level;
    }
    return level;
}

// Read afresh at each call, so a changed preference takes effect the next time the tables are
// opened or closed.
bool detachDrawers()
{
    return appServices().getPrefsForKey(QLatin1String(preference::detachDrawers)).toBool();
}

}  // namespace

AnalysisWindow::AnalysisWindow(QWidget* parent) : QMainWindow(parent, Qt::Widget)
{
    setWindowTitle(QStringLiteral("Plotter"));
    graph = new DataGraphView;
    graph->setMinimumSize(200, 150);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(makeOutlineArea());
    splitter->addWidget(graph);
    splitter->addWidget(makePropertiesArea());
    // When the window grows, the outline and the graph share the extra width about two to five;
    // the factor 0 leaves the properties out of the sharing.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 5);
    splitter->setStretchFactor(2, 0);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    // This order is needed: the menus are attached to the table and the button made here, and to
    // the outline and export button made above.
    makeDataTableArea();
    makeMenus();

    stylePanel = new GraphViewProperties(this);
    stylePanel->setDelegate(&controller);

    // The controller gets its pointers only now that all the widgets exist, so a callback during
    // start-up finds them ready.
    controller.setOutline(this);
    controller.setGraphView(&graph->graph());
    controller.setGraphPropertiesPanel(&stylePanel->styles());
    awakeFromNib();
}

AnalysisWindow::~AnalysisWindow()
{
    // The controller is a member, so it is destroyed before the base class deletes the child
    // widgets. The links are cut in both directions first, so that neither side keeps a pointer to
    // the other while they go one after the other.
    controller.setOutline(nullptr);
    controller.setGraphView(nullptr);
    controller.setGraphPropertiesPanel(nullptr);
    stylePanel->setDelegate(nullptr);
    // Made without a parent, so nothing else deletes it. The table area goes with it only when it
    // sits there; when docked, it belongs to the drawer.
    delete tableWindow;
}

QWidget* AnalysisWindow::makeOutlineArea()
{
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    outline = new QTreeView;
    model = new ResultTreeModel(this);
    outline->setModel(model);
    outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    outline->setSelectionBehavior(QAbstractItemView::SelectRows);
    outline->setUniformRowHeights(true);
    outline->setMinimumWidth(180);
    new EnterOrSpaceKeyFilter(*outline, this);
    layout->addWidget(outline, 1);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("+"));
    auto* remove = new QPushButton(QStringLiteral("−"));
    add->setToolTip(QStringLiteral("Add session data files"));
    remove->setToolTip(QStringLiteral("Remove the selected results"));
    add->setFixedWidth(32);
    remove->setFixedWidth(32);
    drawerToggle = new QPushButton(QStringLiteral("Tables"));
    drawerToggle->setCheckable(true);
    drawerToggle->setToolTip(QStringLiteral("Show the data tables of the chosen item"));
    auto* styles = new QPushButton(QStringLiteral("Styles"));
    styles->setToolTip(QStringLiteral("Graph style presets"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    exportButton = new QPushButton(QStringLiteral("Export"));
    exportButton->setToolTip(QStringLiteral("Export the session data of the selected sessions"));
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(styles);
    buttons->addWidget(drawerToggle);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, &lambdaScope, [this] { controller.addDataSet(); });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] { controller.removeDataSet(); });
    // Bound to clicked, which setChecked() does not emit, so the code can correct the button's
    // state without opening or closing the tables again. A click has already flipped the button
    // when this runs; the drawer code then sets it from the real state.
    connect(drawerToggle, &QPushButton::clicked, &lambdaScope, [this] { openDataTableDrawer(); });
    connect(styles, &QPushButton::clicked, &lambdaScope, [this] {
        stylePanel->show();
        stylePanel->raise();
    });
    // Connected after setModel(), because setting a model gives the view a new selection model and
    // a connection to the earlier one would no longer report anything.
    connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, &lambdaScope,
            [this] { controller.outlineViewSelectionDidChange(); });
    model->setEditObserver(
        [this](const Dictionary& item, const QString& identifier) { controller.outlineViewSetObjectValue(item, identifier); });
    return area;
}

QWidget* AnalysisWindow::makePropertiesArea()
{
    box = new QStackedWidget;
    emptyPane = new QWidget;
    fitting = new FittingPropertiesView(controller.settings());
    staircase = new ReversalPropertiesView(controller.settings().staircase, true);
    adjustment = new ReversalPropertiesView(controller.settings().adjustment, false);
    box->addWidget(emptyPane);
    box->addWidget(fitting);
    box->addWidget(staircase);
    box->addWidget(adjustment);

    fitting->onFittingChanged = [this] { controller.updateFitting(AnalysisControl::Other); };
    fitting->onPercentChanged = [this](AnalysisControl sender, double value) { controller.updateFitting(sender, value); };
    fitting->onStartStop = [this](bool on) { controller.startFitting(on); };
    fitting->onCustomFittingChanged = [this](AnalysisControl sender) { controller.updateCustomFitting(sender); };
    fitting->onCustomTextChanged = [this](AnalysisControl view) { controller.textDidChange(view); };
    fitting->onRTGraphChanged = [this](bool) { controller.updateRTGraph(); };
    fitting->onRTStatsChanged = [this] { controller.updateRTStats(); };
    // The pane reports the changed control as an index from 0 to 3, and these arrays turn it into
    // the controller's value: 2 becomes StaircaseShowReversals here and AdjustmentShowReversals
    // below. The order must match the pane's numbering. Being static, the arrays outlive this
    // function and the lambdas use them without capturing.
    static constexpr AnalysisControl staircaseControls[] = {
        AnalysisControl::StaircasePeakTroughReversals, AnalysisControl::StaircaseMeanComputation,
        AnalysisControl::StaircaseShowReversals, AnalysisControl::StaircaseShowOriginalEstimation};
    // The adjustment list has Other in slot 0, which keeps slots 1 to 3 in step with the staircase
    // list.
    static constexpr AnalysisControl adjustmentControls[] = {
        AnalysisControl::Other, AnalysisControl::AdjustmentMeanComputation, AnalysisControl::AdjustmentShowReversals,
        AnalysisControl::AdjustmentShowOriginalEstimation};
    staircase->onChanged = [this](int control) { controller.updateStaircaseSettings(staircaseControls[control]); };
    adjustment->onChanged = [this](int control) { controller.updateAdjustmentSettings(adjustmentControls[control]); };

    auto* scroll = new QScrollArea;
    scroll->setWidget(box);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // There is no horizontal scroll bar, so a narrower area would cut off the panes. The stack's
    // size hint covers its widest page, whichever pane is showing; the 20 pixels are added on top.
    scroll->setMinimumWidth(box->sizeHint().width() + 20);
    return scroll;
}

void AnalysisWindow::makeDataTableArea()
{
    tableArea = new QWidget;
    auto* layout = new QVBoxLayout(tableArea);
    layout->setContentsMargins(0, 0, 0, 0);
    table = new QTableView;
    // Here the view is the plain table itself, so the step that copies the menu from the plain
    // table does not apply.
    setUpTable(table);
    tabs = new QTabWidget;
    tabs->hide();
    layout->addWidget(table);
    layout->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 4);
    tableButton = new QPushButton(QStringLiteral("Table"));
    tableButton->setToolTip(QStringLiteral("Print or export the table shown"));
    buttons->addWidget(tableButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(tabs, &QTabWidget::currentChanged, &lambdaScope, [this](int tab) { tabViewDidSelectTabViewItem(tab); });

    // The table area starts out in this hidden window, and the first opening in attached mode
    // moves it to the drawer.
    tableWindow = new QWidget(nullptr, Qt::Window);
    tableWindow->setWindowTitle(QStringLiteral("Data Tables"));
    tableWindow->resize(640, 320);
    auto* windowLayout = new QVBoxLayout(tableWindow);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(tableArea);

    drawer = new QDockWidget(QStringLiteral("Data Tables"), this);
    drawer->setObjectName(QStringLiteral("plotterDrawer"));
    // Closable only: the user can neither float nor move the dock. The preference alone decides
    // whether the tables have their own window.
    drawer->setFeatures(QDockWidget::DockWidgetClosable);
    drawer->setAllowedAreas(Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, drawer);
    drawer->hide();
    // The dock can also be closed with its own button, so the toggle follows the dock's state
    // here. While the area is in the separate window the dock's visibility says nothing about the
    // tables and is ignored.
    connect(drawer, &QDockWidget::visibilityChanged, &lambdaScope, [this] {
        if (drawer->widget() == tableArea)
            drawerToggle->setChecked(isDrawerOpen());
    });
}

void AnalysisWindow::makeMenus()
{
    using Action = PlotterDataSource::MenuAction;
    // One row per menu entry. The action is stored as the entry's data, which serves both to
    // enable the entry and, in the table menu, to choose the call.
    struct Item {
        const char* title;
        const char* tip;
        Action action;
    };
    static constexpr Item tableItems[] = {
        {"Print…", "Print the table as it is shown", Action::PrintDataSummary},
        {"Save as Text File…", "Save the selected rows or columns, or the whole table, as tab-separated text",
         Action::TextfileDataSummary},
        {"Excel", "Write the table to a temporary .xls file in Documents and open it", Action::ExcelDataSummary},
        {"Numbers", "Write the table to a temporary .txt file in Documents and open it", Action::NumbersDataSummary},
    };
    // The three entries share one action and so are enabled together. Only the title passed to
    // exportSessionData() tells them apart, so changing a title also changes what the controller
    // receives.
    static constexpr Item sessionItems[] = {
        {"Export as Text File", "One text file per selected session in a chosen folder", Action::ExportSessionData},
        {"Excel", "The selected sessions in one temporary .xls file in Documents, opened", Action::ExportSessionData},
        {"Numbers", "The selected sessions in one temporary .txt file in Documents, opened", Action::ExportSessionData},
    };
    const auto makeMenu = [this](const Item* items, std::size_t count) {
        auto* menu = new QMenu(this);
        menu->setToolTipsVisible(true);
        for (const Item* item = items; item != items + count; ++item) {
            // Decoded as UTF-8 because some titles contain the "…" character.
            QAction* entry = menu->addAction(QString::fromUtf8(item->title));
            entry->setToolTip(QString::fromUtf8(item->tip));
            entry->setData(int(item->action));
        }
        // Each item is enabled as the controller says when the menu opens.
        connect(menu, &QMenu::aboutToShow, &lambdaScope, [this, menu] {
            for (QAction* entry : menu->actions())
                entry->setEnabled(controller.validateMenuItem(Action(entry->data().toInt())));
        });
        return menu;
    };
    tableMenu = makeMenu(tableItems, std::size(tableItems));
    exportMenu = makeMenu(sessionItems, std::size(sessionItems));
    connect(tableMenu, &QMenu::triggered, &lambdaScope, [this](QAction* entry) {
        switch (Action(entry->data().toInt())) {
        case Action::PrintDataSummary: controller.printDataSummary(entry->text()); return;
        case Action::TextfileDataSummary: controller.textfileDataSummary(); return;
        case Action::ExcelDataSummary: controller.excelDataSummary(); return;
        case Action::NumbersDataSummary: controller.numbersDataSummary(); return;
        // No entry of the table menu carries this action; the case keeps the switch complete
        // without a default.
        case Action::ExportSessionData: return;
        }
    });
    connect(exportMenu, &QMenu::triggered, &lambdaScope,
            [this](QAction* entry) { controller.exportSessionData(entry->text()); });
    tableButton->setMenu(tableMenu);
    exportButton->setMenu(exportMenu);

    // The tables' context menu holds the table's items (the tabs' tables take them over); the
    // outline's holds the export.
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->addActions(tableMenu->actions());
    // The outline pops up the export menu itself rather than a list of actions, so aboutToShow
    // fires and the entries are enabled afresh. The position arrives in viewport coordinates,
    // hence the mapping through the viewport.
    outline->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(outline, &QWidget::customContextMenuRequested, &lambdaScope,
            [this](const QPoint& at) { exportMenu->popup(outline->viewport()->mapToGlobal(at)); });
}

// Gives the plain table and each tab's table the same look and behaviour. Tab tables also take
// over the plain table's context menu actions, so they must be set up after makeMenus() has added
// those.
void AnalysisWindow::setUpTable(QTableView* view) const
{
    view->setShowGrid(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Row height follows the font: a font height of 14 gives rows of 20 pixels. The fixed mode
    // keeps the rows at that height.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    if (table && view != table) {
        view->setContextMenuPolicy(table->contextMenuPolicy());
        view->addActions(table->actions());
    }
}

void AnalysisWindow::awakeFromNib()
{
    // Read once through a pixmap: an icon made from a TIFF file's path reads on past its only image,
    // and libtiff complains of it in the log.
    model->setPlotHeaderImage(QIcon(QPixmap(paths::resource(QLatin1String(plotHeaderImageName)))));
    // The empty page was added first and would otherwise be the one showing at the start.
    box->setCurrentWidget(fitting);
    controller.awakeFromNib();
    fitting->setCustomFunctionItems(controller.customFunctionItems());
    controller.updatFittingSettings();
    stylePanel->awakeFromNib();
    outline->header()->setStretchLastSection(false);
    // Applies to all columns, so it must come before the Stretch mode set for column 0, which it
    // would overwrite. With the last column's stretch off as well, column 0 alone takes up the
    // spare width.
    outline->header()->setSectionResizeMode(QHeaderView::Interactive);
    outline->header()->resizeSection(ResultTreeModel::doPlotColumn, 28);
    // A result's name shows whole at any depth ("Threshold across trials" under its session and
    // group): the names take the room that the subject, the session and the plot mark leave, and
    // the outline asks for room enough for the longest name shown beside them.
    outline->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Walks the rows as displayed, since indexBelow() skips the children of collapsed rows, and
    // measures the widest name with its indentation. A row at level 2 with an indentation of 20
    // and a hint of 180 needs 3 * 20 + 180 = 240 pixels; the result never falls below
    // kResultColumnWidth.
    const auto widenResultColumn = [this] {
        int names = kResultColumnWidth;
        for (QModelIndex row = model->index(0, 0); row.isValid(); row = outline->indexBelow(row))
            names = std::max(names, (levelOf(row) + 1) * outline->indentation() + outline->sizeHintForIndex(row).width());
        int others = 0;
        for (int column = 1; column < model->columnCount(); ++column)
            others += outline->header()->sectionSize(column);
        const int bar = outline->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, outline);
        // With names 240, other columns 228, a bar of 16 and a frame of 1, the minimum is 240 +
        // 228 + 16 + 2 = 486. Names of 300 would give 546, which is cut to 520; beyond that the
        // user has to widen the outline.
        outline->setMinimumWidth(std::min(names + others + bar + 2 * outline->frameWidth(), kWidestOutline));
    };
    // Collapsing is not connected, so the minimum width stays as it was until one of these signals
    // comes.
    connect(outline, &QTreeView::expanded, &lambdaScope, widenResultColumn);
    connect(model, &QAbstractItemModel::modelReset, &lambdaScope, widenResultColumn);
    connect(model, &QAbstractItemModel::rowsInserted, &lambdaScope, widenResultColumn);
    connect(model, &QAbstractItemModel::dataChanged, &lambdaScope, widenResultColumn);
    // Set after the connections, so that the rows arriving now and with the restored sessions are
    // measured too.
    model->setRoot(controller.experimentsList());
    controller.restoreSessions();
}

QWidget* AnalysisWindow::fittingPropertiesView() const { return fitting; }
QWidget* AnalysisWindow::staircasePropertiesView() const { return staircase; }
QWidget* AnalysisWindow::adjustmentPropertiesView() const { return adjustment; }

// ---- The data-table area ----

bool AnalysisWindow::isDrawerOpen() const { return !drawer->isHidden(); }

// In attached mode each call flips the drawer. In detached mode a call only shows the window and
// brings it to the front, so a second press does not close it.
void AnalysisWindow::openDataTableDrawer()
{
    if (!detachDrawers()) {
        // The area may still be in the window, either from the start or because the preference has
        // changed. Setting it as the dock's widget takes it out of the window's layout, so the
        // window is hidden rather than left open and empty.
        if (drawer->widget() != tableArea) {
            tableWindow->hide();
            drawer->setWidget(tableArea);
        }
        // isHidden() tells whether the dock itself was hidden, not whether it is on screen, so the
        // flip also works while the main window is not shown.
        drawer->setVisible(drawer->isHidden());
        drawerToggle->setChecked(!drawer->isHidden());
        return;
    }
    if (drawer->widget() == tableArea) {
        drawer->hide();
        // The dock gives the area back; the window takes it whole.
        drawer->setWidget(new QWidget);
        tableWindow->layout()->addWidget(tableArea);
        // Moving a widget to another parent hides it, so it is shown again explicitly.
        tableArea->show();
    }
    // The button stands for the drawer only and stays unchecked in detached mode, although the
    // click has just checked it.
    drawerToggle->setChecked(false);
    tableWindow->show();
    tableWindow->raise();
    tableWindow->activateWindow();
}

// A separate table window is left open; only the attached drawer is closed.
void AnalysisWindow::closeAllDrawer()
{
    if (detachDrawers() || drawer->isHidden())
        return;
    drawer->hide();
    drawerToggle->setChecked(false);
}

// ---- ResultsOutline ----

void AnalysisWindow::reloadData() { model->reloadData(); }

// Clears the selection but leaves the current index, so keyboard movement goes on from the same
// row.
void AnalysisWindow::deselectAll() { outline->selectionModel()->clearSelection(); }

// The row is counted from 0 over the rows displayed, not over the top level: if the first
// top-level row is expanded and shows two children, row 3 is the second top-level row. A row past
// the end leaves the selection unchanged.
void AnalysisWindow::selectRowAlone(int row)
{
    QModelIndex index = model->index(0, 0);
    for (int i = 0; i < row && index.isValid(); ++i)
        index = outline->indexBelow(index);
    if (!index.isValid())
        return;
    outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
}

std::vector<Dictionary> AnalysisWindow::selectedItems() const
{
    std::vector<Dictionary> items;
    for (const QModelIndex& index : allSelectedItems(*outline))
        items.push_back(model->itemAt(index));
    return items;
}

void AnalysisWindow::refreshForSelection() { controller.outlineViewAction(false); }

void AnalysisWindow::plotNeedsDisplay() { graph->update(); }

// Refreshes all three panes, including those not showing, so switching the pane later needs no
// further update.
void AnalysisWindow::settingsChanged()
{
    fitting->show(controller.settings());
    staircase->show(controller.settings().staircase);
    adjustment->show(controller.settings().adjustment);
}

std::optional<Dictionary> AnalysisWindow::parentOfSelectedRow() const
{
    const QModelIndex selected = selectedItem(*outline);
    if (!selected.isValid())
        return std::nullopt;
    // For a top-level row this is -1, a level that no row has, so the result is then empty.
    const int wanted = levelOf(selected) - 1;
    for (QModelIndex row = outline->indexAbove(selected); row.isValid() && outline->indexAbove(row).isValid();
         row = outline->indexAbove(row))
        if (levelOf(row) == wanted)
            return model->itemAt(row);
    return std::nullopt;
}

void AnalysisWindow::showPropertiesPane(PropertiesPane pane)
{
    // Keep leaves the current page in place, unlike Empty, which switches to the blank one.
    switch (pane) {
    case PropertiesPane::Keep: return;
    case PropertiesPane::Empty: box->setCurrentWidget(emptyPane); return;
    case PropertiesPane::Fitting: box->setCurrentWidget(fitting); return;
    case PropertiesPane::Staircase: box->setCurrentWidget(staircase); return;
    case PropertiesPane::Adjustment: box->setCurrentWidget(adjustment); return;
    }
}

void AnalysisWindow::enableFittingGroup(FittingGroup group, bool enabled)
{
    switch (group) {
    case FittingGroup::Settings: fitting->enableFittingSettings(enabled); return;
    case FittingGroup::Performance: fitting->enablePerformanceFitting(enabled); return;
    case FittingGroup::ReactionTime: fitting->enableRTFitting(enabled); return;
    case FittingGroup::Custom: fitting->enableCustomFitting(enabled); return;
    }
}

void AnalysisWindow::resetCustomFittingProperties() { fitting->resetCustomFittingProperties(); }

void AnalysisWindow::showFittingProgress(bool shown, int maximum) { fitting->showFittingProgress(shown, maximum); }

void AnalysisWindow::setFittingProgress(int value) { fitting->setFittingProgress(value); }

void AnalysisWindow::setFittingButton(bool on) { fitting->setFittingButton(on); }

void AnalysisWindow::showFittingMessage(const QString& message) { fitting->showFittingMessage(message); }

void AnalysisWindow::customFunctionItemsChanged() { fitting->setCustomFunctionItems(controller.customFunctionItems()); }

// Switches the area to the single table. Hiding the tabs is more than display: selectedTabTable()
// takes hidden tabs as the sign that no tab table is in use.
void AnalysisWindow::showDataTable(const std::optional<Dictionary>& data, bool shown)
{
    tabs->hide();
    controller.spreadsheet().bindToTableView(table, data);
    table->setEnabled(shown);
    table->setVisible(shown);
}

void AnalysisWindow::showTableTabs(const std::vector<ResultTable>& tables, std::optional<int> chosen)
{
    table->setEnabled(false);
    table->hide();
    tabs->show();
    // Removing and adding pages makes the tab widget emit currentChanged. The flag makes the
    // handler return at once, so it does not bind data to a page in the middle of the rebuild.
    rebuildingTabs = true;
    while (tabs->count() > 0) {
        QWidget* page = tabs->widget(0);
        // removeTab() takes the page out without deleting it, hence the delete that follows.
        tabs->removeTab(0);
        delete page;
    }
    for (const ResultTable& result : tables) {
        auto* item = new TableViewItem(tabs);
        tabs->addTab(item, result.name);
        // Each new page becomes current, so the last one is current when the loop ends.
        tabs->setCurrentWidget(item);
        setUpTable(item->table());
        controller.spreadsheet().bindToTableView(item->table(), result.data);
    }
    rebuildingTabs = false;
    // With three tables, a choice of 1 shows the second; no choice, or a choice of 5, leaves the
    // third one current. The flag is already off, so a change made here runs the handler.
    if (chosen && *chosen < tabs->count())
        tabs->setCurrentIndex(*chosen);
    // Called directly because setCurrentIndex() emits nothing when the chosen tab is already
    // current. Without tables the index is -1 and the handler returns.
    tabViewDidSelectTabViewItem(tabs->currentIndex());
}

// Binds the data of the tab just chosen to that tab's table. The controller is asked by the tab's
// label, so the label serves as a key and two tabs with the same name would be asked for alike. If
// it has no data, the table keeps its present binding.
void AnalysisWindow::tabViewDidSelectTabViewItem(int tab)
{
    if (rebuildingTabs || tab < 0)
        return;
    auto* page = qobject_cast<TableViewItem*>(tabs->widget(tab));
    if (!page)
        return;
    if (const std::optional<Dictionary> data = controller.tableDataForTab(tabs->tabText(tab)))
        controller.spreadsheet().bindToTableView(page->table(), *data);
}

QTableView* AnalysisWindow::selectedTabTable() const
{
    // isHidden() rather than a test for being on screen, so the tab table is still found while the
    // drawer or the window around it is closed.
    if (tabs->isHidden())
        return nullptr;
    auto* page = qobject_cast<TableViewItem*>(tabs->currentWidget());
    return page ? page->table() : nullptr;
}

// ---- The session data text, read back from the tables shown ----

void AnalysisWindow::selectAlone(const QModelIndex& index)
{
    outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Reads whatever the plain table holds at the moment, not the item's own data, so the item's row
// must be selected beforehand. Subject and session lines are added only when the item has both;
// otherwise the title is followed directly by the table text.
QString AnalysisWindow::shownItemPart(const Dictionary& item) const
{
    QString text = kTextLineEnd + item.stringValue(QStringLiteral("TitleName"));
    if (item.contains(QStringLiteral("SubjectName")) && item.contains(QStringLiteral("SessionName")))
        text += kTextLineEnd + item.stringValue(QStringLiteral("SubjectName")) + kTextLineEnd + item.stringValue(QStringLiteral("SessionName"));
    return text + kTextLineEnd + PlotterDataSource::stringForDataSummaryinTableView(*table) + kTextLineEnd;
}

// Returns no value when the item is not in the outline, and the header alone for a type other than
// the three handled here.
std::optional<QString> AnalysisWindow::sessionDataTextShown(const Dictionary& item)
{
    const QModelIndex index = model->indexOfItem(item);
    if (!index.isValid())
        return std::nullopt;
    // The selection signal reaches the controller during this call. The code below reads the
    // tables straight away, so it depends on their being refilled by the time the call returns.
    selectAlone(index);
    QString text = QString::fromLatin1(kSessionDataHeader);
    const QString type = item.stringValue(QStringLiteral("ObjectType"));
    if (type == QLatin1String("Group") || type == QLatin1String("DataSet"))
        return text + shownItemPart(item);
    if (type != QLatin1String("Experiment"))
        return text;

    for (const char* title : {"TitleName", "SubjectName", "SessionName"})
        text += kTextLineEnd + item.stringValue(QLatin1String(title));
    text += kTextLineEnd;
    // The tabs are read before the child rows, because selecting a child changes what the table
    // area shows. Each tab is made current first, so that its handler binds its data before the
    // text is taken.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        text += kTextLineEnd + tabs->tabText(tab);
        if (const QTableView* shown = selectedTabTable())
            text += kTextLineEnd + PlotterDataSource::stringForDataSummaryinTableView(*shown) + kTextLineEnd;
    }
    // Remembered so that an item the user had already expanded stays expanded afterwards.
    const bool wasExpanded = outline->isExpanded(index);
    outline->expand(index);
    for (int child = 0; child < model->rowCount(index); ++child) {
        const QModelIndex row = model->index(child, 0, index);
        selectAlone(row);
        text += shownItemPart(model->itemAt(row));
    }
    if (!wasExpanded)
        outline->collapse(index);
    return text;
}

void AnalysisWindow::tableDidReceiveEnterOrSpaceKey(QAbstractItemView* view)
{
    if (view != outline)
        return;
    // Each row is flipped by its own state, so a mixed selection swaps: collapsed rows open and
    // expanded ones close. The list is fetched once before the loop, so expanding rows does not
    // alter the walk.
    for (const QModelIndex& index : allSelectedItems(*outline))
        outline->setExpanded(index, !outline->isExpanded(index));
}

}  // namespace tp
