/*
 * Shows a serial device's commands as a table, with the settings for joining and ordering their
 * bytes below it, and keeps them in step with the controller's editor. Edits of table cells go
 * through the model's callbacks, while the check box, the separator and the pop-up go through
 * takeEdit. In the other direction showEditor refreshes everything, also when the editor reports a
 * reload. The model belongs to one controller at a time, so setController replaces it together
 * with the selection's connection.
 */
#include "editors/devices/SerialView.h"

#include "devices/serialdevice/SerialController.h"
#include "editors/devices/DeviceViewParts_p.h"
#include "widgets/forms/FormRows.h"
#include "widgets/tables/DataSourceTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

// The same names are used to make the controls, to fill them in showEditor and to tell them apart
// in takeEdit.
constexpr const char* kSerialConcatenate = "concatenateCheckBox";
constexpr const char* kSerialSeparator = "concatenateSeparator";
constexpr const char* kSerialEndianness = "sendEndianness";

QString commandOf(const SerialCommandEditor& editor, int row)
{
    // The editor's table value for a command is its index among the choices, not its text, so the
    // name has to be looked up.
    const QStringList commands = SerialCommandEditor::commandChoices();
    const int index = editor.objectValue(SerialCommandEditor::commandColumn(), row).toInt();
    // Index 0 gives the first command; -1 or an index past the end gives an empty string, where
    // at() would be out of range.
    return index >= 0 && index < commands.size() ? commands.at(index) : QString();
}

}  // namespace

SerialView::SerialView(QSize size, QWidget* parent)
    : DeviceEditorView(QStringLiteral("SerialView"), size, parent)
{
    // The choices and the first selection go into the form under the pop-up's name before
    // makeControls makes the pop-up itself.
    for (const QString& order : SerialCommandEditor::endiannessChoices())
        form.addItem(QLatin1String(kSerialEndianness), order);
    form.selectItemAtIndex(QLatin1String(kSerialEndianness), 0);
    commandsTableView = deviceview::rowsTable("commandsTableView", this);
    // Besides a double click, a click on a cell already selected or the platform's edit key opens
    // it, so one click only selects the row.
    commandsTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                       | QAbstractItemView::EditKeyPressed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(commandsTableView);
    // This also creates the add and remove buttons, so it has to come before the connections
    // below, whose pointers are not set until then.
    layout->addLayout(makeControls());
    connect(add, &QPushButton::clicked, this, &SerialView::addData);
    connect(remove, &QPushButton::clicked, this, &SerialView::removeData);
    setEnabled(false);
    form.refuseUndeclaredNames();
}

// The add and remove buttons, then the concatenation box with its separator, and the byte order at
// the right.
QHBoxLayout* SerialView::makeControls()
{
    add = deviceview::rowButton("+", "addData", this);
    remove = deviceview::rowButton("-", "removeData", this);
    FormRows rows(binder);
    // Makes the handler for one control's change. It keeps only the pointer to the name, which is
    // sound because the names passed are string constants that last as long as the program.
    const auto taken = [this](const char* control) { return [this, control] { takeEdit(QLatin1String(control)); }; };
    concatenate = qobject_cast<QCheckBox*>(rows.make(this, {.label = "Concatenate, separator:",
                                                            .name = kSerialConcatenate,
                                                            .kind = FieldKind::Check,
                                                            .changed = taken(kSerialConcatenate)}));
    // No change handler is given here: text fields reach takeEdit through the base class's form
    // observer, which the check box and the pop-up do not use.
    separator = qobject_cast<QLineEdit*>(rows.make(this, {.name = kSerialSeparator}));
    separator->setMaximumWidth(60);
    endianness = qobject_cast<QComboBox*>(
        rows.make(this, {.name = kSerialEndianness, .kind = FieldKind::PopUp, .changed = taken(kSerialEndianness)}));

    auto* controls = new QHBoxLayout();
    controls->addWidget(add);
    controls->addWidget(remove);
    controls->addSpacing(12);
    controls->addWidget(concatenate);
    controls->addWidget(separator);
    controls->addStretch();
    controls->addWidget(new QLabel(QStringLiteral("Byte order:"), this));
    controls->addWidget(endianness);
    return controls;
}

void SerialView::takeEdit(const QString& control)
{
    SerialCommandEditor* e = editor();
    if (!e)
        return;
    if (control == QLatin1String(kSerialConcatenate)) {
        // The box's state is stored first, as enableSeparator takes no argument and works from the
        // editor's own values; the form then follows the separatorEnabled it finds. This keeps the
        // rule for the separator in the editor.
        e->concatenate = form.isChecked(control);
        e->enableSeparator();
        form.setEnabled(QLatin1String(kSerialSeparator), e->separatorEnabled);
    } else if (control == QLatin1String(kSerialSeparator)) {
        e->separator = form.text(control);
    } else if (control == QLatin1String(kSerialEndianness)) {
        // The byte order is kept by its title, not its index, and showEditor looks for the same
        // title among the pop-up's items.
        e->endianness = form.titleOfSelectedItem(control);
    }
}

SerialView::~SerialView() = default;

SerialCommandEditor* SerialView::editor() const
{
    // Null without a controller, which is what the callers test before they touch the form or the
    // table.
    return controller ? &controller->commandEditor() : nullptr;
}

void SerialView::setController(SerialController* newController)
{
    controller = newController;
    setEnabled(controller != nullptr);
    // Taking the model off the table before deleting it keeps the table from holding a dead
    // pointer; the steps also run when the same controller is set again.
    commandsTableView->setModel(nullptr);
    delete model;
    model = nullptr;
    if (!controller)
        return;
    // The model's callbacks refer to this editor directly, so it must not go away before another
    // controller, or null, is set.
    SerialCommandEditor& e = controller->commandEditor();
    DataSourceTableModel::Source source;
    source.numberOfRows = [&e] { return e.numberOfRows(); };
    // A type that is not among its command's choices shows the first of them.
    source.objectValue = [&e](const QString& column, int row) {
        // The pop-up needs an index it can show, so a type of -1 is displayed as 0. Only what is
        // shown changes: the editor keeps its -1 until a type is chosen.
        const Value value = e.objectValue(column, row);
        return column == SerialCommandEditor::typeColumn() ? Value(std::max(0, value.toInt())) : value;
    };
    source.setObjectValue = [&e](const Value& value, const QString& column, int row) {
        e.setObjectValue(value, column, row);
    };
    // The choices are worked out for the row asked about, so after a row's command changes, the
    // next request for its types gives those of the new command.
    source.choices = [&e](const QString& column, int row) {
        if (column == SerialCommandEditor::commandColumn())
            return SerialCommandEditor::commandChoices();
        return SerialCommandEditor::typeChoices(commandOf(e, row));
    };
    model = new DataSourceTableModel(
        {{SerialCommandEditor::commandColumn(), QStringLiteral("Command"), DataSourceColumn::Kind::PopUp, true},
         {SerialCommandEditor::typeColumn(), QStringLiteral("Type"), DataSourceColumn::Kind::PopUp, true},
         {SerialCommandEditor::valueColumn(), QStringLiteral("Value"), DataSourceColumn::Kind::Text, true}},
        std::move(source), this);
    commandsTableView->setModel(model);
    // Sections 0 and 1 are the command and type columns, in the order given to the model; they
    // take the width of their contents and the value gets the rest. The sections exist only once
    // the model is set.
    commandsTableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    commandsTableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    commandsTableView->horizontalHeader()->setStretchLastSection(true);
    // Made after setModel, which brings a new selection model. The handler asks for the editor at
    // the time of the change and writes -1 when no row is current.
    connect(commandsTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, &lambdaScope,
            [this](const QModelIndex& current) {
                if (SerialCommandEditor* e = editor())
                    e->selectedRow = current.isValid() ? current.row() : -1;
            });
    // The callback stays with the editor, which may outlive the view, so it goes through a guarded
    // pointer that becomes null when the view is deleted.
    e.onReload = [view = QPointer<SerialView>(this)] {
        if (view)
            view->showEditor();
    };
    showEditor();
}

void SerialView::showEditor()
{
    const SerialCommandEditor* e = editor();
    if (!e)
        return;
    // The model is never null at this point, as it is made before showEditor is first called for a
    // controller. Rows come first and the selection last, so the selected row is looked up in the
    // refreshed table.
    model->reloadData();
    form.setChecked(QLatin1String(kSerialConcatenate), e->concatenate);
    form.setText(QLatin1String(kSerialSeparator), e->separator);
    // Set from the editor as well as in takeEdit, because loading an event changes the box without
    // a click on it.
    form.setEnabled(QLatin1String(kSerialSeparator), e->separatorEnabled);
    // A byte order the pop-up does not offer leaves its choice.
    if (form.items(QLatin1String(kSerialEndianness)).contains(e->endianness))
        form.selectItemWithTitle(QLatin1String(kSerialEndianness), e->endianness);
    selectEditorRow();
}

void SerialView::selectEditorRow()
{
    const SerialCommandEditor* e = editor();
    // A negative row means that none is selected, and the table is then left as it is.
    if (!e || e->selectedRow < 0)
        return;
    commandsTableView->selectRow(e->selectedRow);
}

void SerialView::addData()
{
    if (!controller)
        return;
    // The controller alters the editor only; the reload makes the table show the new row, which
    // has to be there before it can be selected.
    controller->addData();
    model->reloadData();
    selectEditorRow();
}

void SerialView::removeData()
{
    if (!controller)
        return;
    // Works on the editor's selectedRow, kept current by the selection's handler, and afterwards
    // selects whatever row the editor then names.
    controller->removeData();
    model->reloadData();
    selectEditorRow();
}

}  // namespace tp
