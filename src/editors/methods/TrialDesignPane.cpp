/*
 * Builds three tables, their buttons, the trial counts and the block repeats over one shared data
 * source. User actions go to the data source first, and showCounts then reads the labels and
 * repeats back from it. In the other direction the data source calls the BlockDesignView functions
 * to reload, deselect or open rows. Those calls run under the driving counter, which keeps the
 * selection changes they cause from being reported back as the user's.
 */
#include "editors/methods/TrialDesignPane.h"

#include "editors/base/BoundControl.h"
#include "editors/methods/BlockDesignTableModel_p.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {
namespace {

// Bounds both repeat controls: the stepper takes it as a double, the field's validator as an int.
constexpr double kMostRepeats = 1000.0;
// The form's controls.
const QString kRepeats = QStringLiteral("nbBlockRepeat");
const QString kRepeatsStepper = QStringLiteral("nbBlockRepeatStepper");

// Counts the data source's own changes of the tables while alive.
class Driving {
public:
    // A depth rather than a flag, because one table call may run inside another: the count goes 0,
    // 1, 2, 1, 0, and the end of the inner guard leaves the outer one in force.
    explicit Driving(int& depth) : depth(depth) { ++depth; }
    ~Driving() { --depth; }
    Driving(const Driving&) = delete;
    Driving& operator=(const Driving&) = delete;

private:
    // Refers to the pane's own counter, so a guard must not outlive the pane.
    int& depth;
};

// Reads the modifier state at the moment of the call, so it has to be asked while the click is
// being handled. On macOS Qt by default reports the Command key as this modifier.
bool controlHeld()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

}  // namespace

TrialDesignPane::TrialDesignPane(QWidget* parent)
    : QWidget(parent), logic(this), binder(new SheetBinder(form, nullptr, this))
{
    // The labels are made before the columns because makeColumn places two of them in its button
    // rows.
    variableLabel = new QLabel(this);
    variableLabel->setObjectName(QStringLiteral("nbTrialsForVariable"));
    conditionLabel = new QLabel(this);
    conditionLabel->setObjectName(QStringLiteral("nbTrialsForCondition"));
    blockLabel = new QLabel(this);
    blockLabel->setObjectName(QStringLiteral("nbTrialsForBlock"));
    totalLabel = new QLabel(this);
    totalLabel->setObjectName(QStringLiteral("nbTrialsTotal"));

    auto* columns = new QHBoxLayout;
    columns->addWidget(makeColumn(Table::Condition, tr("Conditions"), conditionLabel), 1);
    columns->addWidget(makeColumn(Table::Variable, tr("Variables"), variableLabel), 1);
    columns->addWidget(makeColumn(Table::Value, tr("Values"), nullptr), 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Block repeats:"), this));
    bottom->addWidget(makeRepeats());
    bottom->addSpacing(12);
    bottom->addWidget(blockLabel);
    bottom->addSpacing(12);
    bottom->addWidget(totalLabel);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    // Conditions alone can be reordered by dragging. With overwrite mode off, a drop goes between
    // rows instead of replacing the cells under it.
    tables[0]->setDragEnabled(true);
    tables[0]->setAcceptDrops(true);
    tables[0]->setDropIndicatorShown(true);
    tables[0]->setDragDropMode(QAbstractItemView::InternalMove);
    tables[0]->setDragDropOverwriteMode(false);
    tables[0]->setDefaultDropAction(Qt::MoveAction);

    // Gives the repeats their starting value of 1 by the route a stepper click takes, before
    // showDataSource reads them back into the controls.
    logic.updateBlockRepeat(BlockDesignDataSource::RepeatControl::Stepper, 1);
    showDataSource();
    form.refuseUndeclaredNames();
}

// Either control hands its value to the data source, then showCounts writes both from there. Field
// and stepper thus agree on what the data source accepted, not on what was typed.
QWidget* TrialDesignPane::makeRepeats()
{
    FormRows rows(*binder, &steppers);
    QWidget* repeats =
        rows.make(this, {.name = kRepeats,
                         .maximumWidth = 60,
                         .stepper = kRepeatsStepper,
                         .changed =
                             [this] {
                                 logic.updateBlockRepeat(BlockDesignDataSource::RepeatControl::Field,
                                                         form.text(kRepeats));
                                 showCounts();
                             },
                         .stepped =
                             [this] {
                                 logic.updateBlockRepeat(BlockDesignDataSource::RepeatControl::Stepper,
                                                         int(steppers.value(kRepeatsStepper)));
                                 showCounts();
                             },
                         .validator = [](QObject* field) { return new QIntValidator(0, int(kMostRepeats), field); },
                         .steps = StepperRange{1.0, kMostRepeats, 1.0, 0}});
    // Looked up by name, which works only once the row above has been made.
    repeatField = boundControl<QLineEdit>(*binder, kRepeats);
    repeatStepper = boundControl<ValueStepper>(*binder, kRepeatsStepper);
    return repeats;
}

// The finished view and model are entered in the arrays under the table's index, where the
// BlockDesignView functions find them. A null countLabel leaves the count out, as for the values.
QWidget* TrialDesignPane::makeColumn(Table table, const QString& title, QLabel* countLabel)
{
    const int i = index(table);
    auto* column = new QWidget(this);
    auto* view = new QTableView(column);
    auto* model = new BlockDesignTableModel(logic, table, view);
    // Must come before selectionChanged is connected below, since the view gets its selection
    // model from setModel.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->setMinimumSize(120, 110);
    tables[i] = view;
    models[i] = model;
    // The lambda captures this, so the connection is tied to lambdaScope. As the last member it is
    // destroyed first, which cuts the connection before the logic goes.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, &lambdaScope,
            [this, table] { selectionChanged(table); });
    // A cell edited changes the counts.
    connect(model, &QAbstractItemModel::dataChanged, this, &TrialDesignPane::showCounts);

    addButtons[i] = new QPushButton(QStringLiteral("+"), column);
    removeButtons[i] = new QPushButton(QStringLiteral("\u2212"), column);
    for (QPushButton* button : {addButtons[i], removeButtons[i]})
        button->setFixedSize(28, 24);
    addButtons[i]->setToolTip(table == Table::Value ? tr("Add a value")
                                                    : tr("Add (with Control: duplicate the selected row)"));
    removeButtons[i]->setToolTip(tr("Remove the selected row"));
    connect(addButtons[i], &QPushButton::clicked, &lambdaScope, [this, table] { addRow(table); });
    connect(removeButtons[i], &QPushButton::clicked, &lambdaScope, [this, table] { removeRow(table); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(addButtons[i]);
    buttons->addWidget(removeButtons[i]);
    buttons->addStretch(1);
    if (countLabel)
        buttons->addWidget(countLabel);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title, column);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    return column;
}

// The data source is a member and is destroyed before QWidget's destructor deletes the child views
// and the models they own. Without the steps here, a view could still ask a model for rows whose
// data source is gone.
TrialDesignPane::~TrialDesignPane()
{
    // A cell still being edited is committed while the logic its table writes to is alive; the
    // tables then let go of their models, which refer to it.
    hide();
    for (QTableView* view : tables)
        if (view)
            view->setModel(nullptr);
}

void TrialDesignPane::showDataSource()
{
    for (BlockDesignTableModel* model : models) {
        // The name this->driving is needed: a plain driving in the initializer would already mean
        // the guard being declared. The guard lives for one reload, so showCounts below runs
        // outside it.
        const Driving driving(this->driving);
        model->reload();
    }
    showCounts();
}

// Reads everything again instead of tracking what changed, so it can follow any action. Whether a
// label is visible is the data source's decision too.
void TrialDesignPane::showCounts()
{
    const auto show = [](QLabel* label, const BlockDesignDataSource::CountLabel& count) {
        label->setText(count.text);
        label->setVisible(count.visible);
    };
    show(variableLabel, logic.nbTrialsForVariable());
    show(conditionLabel, logic.nbTrialsForCondition());
    show(blockLabel, logic.nbTrialsForBlock());
    show(totalLabel, logic.nbTrialsTotal());
    form.setText(kRepeats, logic.blockRepeatText());
    steppers.setValue(kRepeatsStepper, logic.blockRepeatStepperValue());
}

void TrialDesignPane::setLocked(bool locked)
{
    logic.setLocked(locked);
    // Locking changes what may be edited and not the rows, so a repaint is enough and the
    // selection stays.
    for (QTableView* view : tables)
        view->viewport()->update();
}

void TrialDesignPane::reloadTable(Table table)
{
    // Other must be turned away first, because index maps whatever is neither Condition nor
    // Variable to 2, and the value table would be reloaded by mistake. The model is null until
    // makeColumn has run for its table.
    if (table == Table::Other || !models[index(table)])
        return;
    const Driving driving(this->driving);
    models[index(table)]->reload();
}

void TrialDesignPane::deselectAllRows(Table table)
{
    if (table == Table::Other || !tables[index(table)])
        return;
    const Driving driving(this->driving);
    // Clears the selection but leaves the view's current cell where it was.
    tables[index(table)]->clearSelection();
}

void TrialDesignPane::selectAndEditRow(Table table, int row)
{
    if (table == Table::Other || !tables[index(table)])
        return;
    const Driving driving(this->driving);
    QTableView* view = tables[index(table)];
    const QModelIndex cell = view->model()->index(row, 0);
    // Selects the whole row and makes its first cell current before the editor opens there. Under
    // the guard the data source is not told of this selection, as it named the row itself.
    view->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->edit(cell);
}

void TrialDesignPane::focusTable(Table table)
{
    if (table != Table::Other && tables[index(table)])
        tables[index(table)]->setFocus();
}

// Changes no table directly: the data source does that through the BlockDesignView functions, and
// the counts are read afterwards. Values have no duplicate variant, so Control is ignored for
// them.
void TrialDesignPane::addRow(Table table)
{
    switch (table) {
    case Table::Condition: logic.addCondition(controlHeld()); break;
    case Table::Variable: logic.addVariable(controlHeld()); break;
    case Table::Value: logic.addValue(); break;
    case Table::Other: return;
    }
    showCounts();
}

void TrialDesignPane::removeRow(Table table)
{
    // No row is passed, so the data source relies on the selection it knows, which
    // selectionChanged reports to it.
    switch (table) {
    case Table::Condition: logic.removeCondition(); break;
    case Table::Variable: logic.removeVariable(); break;
    case Table::Value: logic.removeValue(); break;
    case Table::Other: return;
    }
    showCounts();
}

void TrialDesignPane::selectionChanged(Table table)
{
    // A change made under a guard came from the data source; reporting it back would make it react
    // to its own work.
    if (driving > 0)
        return;
    const QModelIndexList rows = tables[index(table)]->selectionModel()->selectedRows();
    // Single selection gives at most one row, so the first is the selected one; an empty list is
    // passed on as kNoSelection.
    logic.tableViewSelectionDidChange(table, rows.isEmpty() ? BlockDesignDataSource::kNoSelection : rows.first().row());
    showCounts();
}

}  // namespace tp
