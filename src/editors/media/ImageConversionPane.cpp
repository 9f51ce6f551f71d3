/*
 * Builds the table, the buttons and the function menu, and joins them to the list logic in both
 * directions. A button or menu choice changes the logic first and then calls showLogic, which
 * resets the model and copies the logic's selection to the table. A selection made in the table
 * goes the other way, and the showing flag keeps showLogic's own changes from coming back.
 */
#include "editors/media/ImageConversionPane_p.h"

#include "editors/media/ImageConversionTableModel_p.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tp {

// The logic is declared before the model, so it already exists when the model takes its reference.
ImageConversionPane::ImageConversionPane(QWidget* parent)
    : QWidget(parent),
      model(new ImageConversionTableModel(logic, this)),
      table(new QTableView(this)),
      add(new QPushButton(QStringLiteral("+"), this)),
      remove(new QPushButton(QStringLiteral("-"), this)),
      functions(new QToolButton(this))
{
    // Must run before the selection is connected below: setModel gives the table the selection
    // model that the connection needs.
    setUpTable();
    makeFunctionsMenu();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(functions);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, &lambdaScope, [this] {
        logic.addConversion();
        showLogic();
    });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] {
        logic.removeConversion();
        showLogic();
    });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, &lambdaScope, [this] {
        // What showLogic selects came from the logic; writing it back would only repeat the log
        // line.
        if (showing)
            return;
        std::vector<int> rows;
        for (const QModelIndex& index : table->selectionModel()->selectedRows())
            rows.push_back(index.row());
        // Selected rows come in no promised order; sorting makes the lowest one in the table the
        // last entry, which is the one tableViewAction logs.
        std::sort(rows.begin(), rows.end());
        logic.tableViewSelectionDidChange(std::move(rows));
    });
    showLogic();
}

// The steps' table: whole rows selected, a step's function chosen in its first cell, the steps
// reordered by dragging.
void ImageConversionPane::setUpTable()
{
    table->setModel(model);
    // The view does not take ownership of a delegate, so the table is made its parent.
    table->setItemDelegateForColumn(0, new CategoryPopUpDelegate(logic.functions(), table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->setDragEnabled(true);
    table->setAcceptDrops(true);
    table->setDropIndicatorShown(true);
    table->setDragDropMode(QAbstractItemView::InternalMove);
    // Drops land between steps and never replace one, in line with the model's flags.
    table->setDragDropOverwriteMode(false);
    table->setDefaultDropAction(Qt::MoveAction);
}

// The functions button's menu: a sub-menu of functions per category.
void ImageConversionPane::makeFunctionsMenu()
{
    functions->setText(tr("Function"));
    functions->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(functions);
    for (const ImageConversionDataSource::FunctionMenu& category : ImageConversionDataSource::functionMenus()) {
        QMenu* sub = menu->addMenu(category.category);
        for (const QString& function : category.functions)
            connect(sub->addAction(function), &QAction::triggered, &lambdaScope, [this, category, function] {
                logic.selectSubMenu(category.category, function);
                showLogic();
            });
    }
    functions->setMenu(menu);
}

ImageConversionPane::~ImageConversionPane()
{
    // The table, its open editors and its selection reach the logic: they go while it lives.
    delete table;
    // Left to the parent's clean-up, the model would outlive the logic it refers to, as members
    // are destroyed before the QWidget base deletes its children.
    delete model;
}

void ImageConversionPane::showLogic()
{
    showing = true;
    // The reset empties the table's selection, so it is rebuilt from the logic afterwards: rows 0
    // and 2 become two ranges of one cell, widened to whole rows by the Rows flag.
    model->reload();
    QItemSelection chosen;
    for (int row : logic.selectedRows())
        chosen.select(model->index(row, 0), model->index(row, 0));
    table->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    remove->setEnabled(!logic.selectedRows().empty());
    showing = false;
}

}  // namespace tp
