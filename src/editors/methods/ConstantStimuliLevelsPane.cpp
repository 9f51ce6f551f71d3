/*
 * Shows the levels of a constant-stimuli design: spacing, count, minimum and maximum as form rows
 * beside an editable table of the levels. A changed control first stores its value in the logic,
 * then levelsChanged lets the logic update the levels and showModel reads everything back. Adding,
 * removing and editing a level in the table skip the form but end in showModel too. The selection
 * runs both ways, and the showing flag keeps the pane's own selecting from being taken for the
 * user's.
 */
#include "editors/methods/ConstantStimuliLevelsPane.h"

#include "editors/base/BoundControl.h"
#include "editors/methods/LevelsTableModel_p.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {
namespace {

// Upper limit shared by the stepper and the validator of the count field, so that typing and
// stepping allow the same range.
constexpr double kMostLevels = 100.0;

}  // namespace

ConstantStimuliLevelsPane::ConstantStimuliLevelsPane(QWidget* parent)
    : QWidget(parent), binder(new SheetBinder(form, nullptr, this))
{
    auto* rows = new QFormLayout;
    auto* list = new QVBoxLayout;
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(list, 1);
    // The order matters: connectList needs the buttons and the table's selection model, which
    // exists only once makeList has set the model, and showModel needs the controls of both.
    makeRows(rows);
    makeList(list);
    connectList();
    // The logic keeps the count's text and the stepper's value separately, so both are given the
    // same start of 5 here.
    logic.setCountText(QStringLiteral("5"));
    logic.setStepperValue(5);
    logic.setMinimumText(QStringLiteral("0"));
    logic.setMaximumText(QStringLiteral("1"));
    showModel();
    form.refuseUndeclaredNames();
}

void ConstantStimuliLevelsPane::makeRows(QFormLayout* rows)
{
    // The pop-up reports a position, not a text, so the order of kLevelSpacings decides which
    // spacing an index stands for: the first row is item 0.
    for (const LevelSpacingRow& row : kLevelSpacings)
        form.addItem(QStringLiteral("selectionLevel"), QString::fromLatin1(row.text));
    // The generated spacings divide by the count less one: two levels at least.
    steppers.define(QStringLiteral("nbLevelsStepper"), {2.0, kMostLevels, 1.0});
    // The limits of nbLevelsStepper are defined above, before the row that refers to it by name is
    // built.
    FormRows made(*binder, &steppers);
    made.setStepperSpacing(2);
    made.add(rows,
             {{.label = "Spacing:",
               .name = QStringLiteral("selectionLevel"),
               .kind = FieldKind::PopUp,
               .changed =
                   [this] {
                       // The handlers of these rows follow one pattern: store the control's value
                       // in the logic, then name the control that changed. Calling levelsChanged
                       // first would update the levels from the old value.
                       logic.setSpacingItem(form.indexOfSelectedItem(QStringLiteral("selectionLevel")));
                       levelsChanged(LevelsSender::SpacingPopup);
                   }},
              {.label = "Levels:",
               .name = QStringLiteral("nbLevels"),
               .maximumWidth = 60,
               .stepper = QStringLiteral("nbLevelsStepper"),
               .changed =
                   [this] {
                       // The text is passed on as typed; turning it into a number is left to the
                       // logic.
                       logic.setCountText(form.text(QStringLiteral("nbLevels")));
                       levelsChanged(LevelsSender::CountField);
                   },
               .stepped =
                   [this] {
                       // The count can come from the field or from the stepper, and the sender
                       // tells the logic which of its two values is the new one. The cast loses
                       // nothing on whole steps from 2 to 100.
                       logic.setStepperValue(int(steppers.value(QStringLiteral("nbLevelsStepper"))));
                       levelsChanged(LevelsSender::CountStepper);
                   }},
              {.label = "Minimum:",
               .name = QStringLiteral("minLevel"),
               .changed =
                   [this] {
                       logic.setMinimumText(form.text(QStringLiteral("minLevel")));
                       levelsChanged(LevelsSender::MinimumField);
                   }},
              {.label = "Maximum:",
               .name = QStringLiteral("maxLevel"),
               .changed = [this] {
                   logic.setMaximumText(form.text(QStringLiteral("maxLevel")));
                   levelsChanged(LevelsSender::MaximumField);
               }}});
    // The widgets are created by the rows added above, so they can be fetched by name only from
    // here on.
    spacingPopUp = boundControl<QComboBox>(*binder, QStringLiteral("selectionLevel"));
    countField = boundControl<QLineEdit>(*binder, QStringLiteral("nbLevels"));
    countStepper = boundControl<ValueStepper>(*binder, QStringLiteral("nbLevelsStepper"));
    minimumField = boundControl<QLineEdit>(*binder, QStringLiteral("minLevel"));
    maximumField = boundControl<QLineEdit>(*binder, QStringLiteral("maxLevel"));
    // A count is a whole number of levels, typed as such.
    countField->setValidator(new QIntValidator(2, int(kMostLevels), countField));
    countStepper->setDecimals(0);
}

void ConstantStimuliLevelsPane::makeList(QVBoxLayout* list)
{
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("levelsTableView"));
    // The model reads and writes the logic directly and is owned by the table, which becomes its
    // parent.
    levelsModel = new LevelsTableModel(logic, table);
    table->setModel(levelsModel);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, matching the single selected row that the logic remembers and removeLevel
    // works from.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click only selects. Editing takes a double click or the platform's edit key, so
    // choosing a level to remove does not open an editor.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(130, 110);
    add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("addButton"));
    add->setToolTip(tr("Add a level between the first two"));
    remove = new QPushButton(QStringLiteral("\u2212"), this);
    remove->setObjectName(QStringLiteral("removeButton"));
    remove->setToolTip(tr("Remove the selected level"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QPushButton* button : {add, remove}) {
        button->setFixedSize(28, 24);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    list->addWidget(table, 1);
    list->addLayout(buttons);
}

void ConstantStimuliLevelsPane::connectList()
{
    connect(add, &QPushButton::clicked, &lambdaScope, [this] {
        // Moving the focus to the table ends a cell edit in progress, so the typed level reaches
        // the logic before the list changes. The remove button does the same for the same reason.
        table->setFocus();
        logic.addLevel();
        showModel();
    });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] {
        table->setFocus();
        logic.removeLevel();
        showModel();
    });
    connect(levelsModel, &LevelsTableModel::levelEdited, &lambdaScope, [this] {
        // The edit re-sorted the list; the table is read again once the editor has closed.
        QMetaObject::invokeMethod(this, [this] { showModel(); }, Qt::QueuedConnection);
    });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, &lambdaScope, [this] {
        // Selections made by showSelection come from the logic already and must not be sent back
        // to it.
        if (showing)
            return;
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        // -1 stands for no selection, the same convention showSelection reads with its test for a
        // negative row.
        logic.selectRow(rows.isEmpty() ? -1 : rows.first().row());
    });
}

// Common end of the form's handlers. The whole pane is shown again, because one change can affect
// other controls: a new count, for instance, has to appear in both the field and the stepper.
void ConstantStimuliLevelsPane::levelsChanged(LevelsSender sender)
{
    logic.updateLevels(sender);
    showModel();
}

// If the commit raises levelEdited, the showModel it queues never runs: Qt discards calls still
// pending for an object when that object is destroyed.
ConstantStimuliLevelsPane::~ConstantStimuliLevelsPane()
{
    // A cell still being edited is committed while the logic its table writes to is alive; the
    // tables then let go of their models, which refer to it.
    hide();
    table->setModel(nullptr);
}

void ConstantStimuliLevelsPane::showModel()
{
    // Raised for the whole refresh, so that selection changes caused by it are ignored by the
    // handler in connectList.
    showing = true;
    form.selectItemAtIndex(QStringLiteral("selectionLevel"), logic.getSpacingItem());
    form.setText(QStringLiteral("nbLevels"), logic.getCountText());
    steppers.setValue(QStringLiteral("nbLevelsStepper"), logic.getStepperValue());
    form.setText(QStringLiteral("minLevel"), logic.getMinimumText());
    form.setText(QStringLiteral("maxLevel"), logic.getMaximumText());
    // The logic alone decides which controls are usable; the pane applies the answer and adds no
    // conditions of its own.
    const LevelControls enabled = logic.enabledControls();
    form.setEnabled(QStringLiteral("minLevel"), enabled.minimumField);
    form.setEnabled(QStringLiteral("maxLevel"), enabled.maximumField);
    add->setEnabled(enabled.addButton);
    remove->setEnabled(enabled.removeButton);
    table->setEnabled(enabled.levelsTable);
    // The reset clears the table's selection, so showSelection has to follow it and not precede
    // it.
    levelsModel->reload();
    showSelection();
    showing = false;
}

// Takes the row from the logic, which keeps it across the reset; after an edit that re-sorts the
// levels the table thus selects whatever row the logic now names.
void ConstantStimuliLevelsPane::showSelection()
{
    const int row = logic.selectedRow();
    if (row < 0)
        table->clearSelection();
    else
        table->selectRow(row);
}

void ConstantStimuliLevelsPane::setLocked(bool locked)
{
    logic.setLocked(locked);
    // Repaints the cells without resetting the model, so the selection and the scroll position
    // stay.
    table->viewport()->update();
}

}  // namespace tp
