/*
 * Builds a form for one event and a table of its keys, and keeps both in step with the editor that
 * the controller owns. Typed text goes from a field through takeEdit into the editor, while
 * showEditor copies the editor's values back into the form and the table. The table works on the
 * editor through the callbacks of a model that setController makes anew for the controller it is
 * given. Without a controller the view is disabled, and edits and key changes do nothing.
 */
#include "editors/devices/NetStationView.h"

#include "devices/network/NetStationController.h"
#include "devices/network/NetStationEvents.h"
#include "editors/base/BoundControl.h"
#include "editors/devices/DeviceViewParts_p.h"
#include "widgets/controls/CustomTextFieldFormatter.h"
#include "widgets/forms/FormRows.h"
#include "widgets/tables/DataSourceTableModel.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

// The code and a key's name go to the station as four characters.
constexpr int kFourCharacters = 4;

// These names are the link between a control, its value in the form and the branch of takeEdit
// that stores it; a new field needs all three.
constexpr const char* kStationCode = "codeField";
constexpr const char* kStationLabel = "labelField";
constexpr const char* kStationDuration = "durationField";
constexpr const char* kStationDescription = "descriptionField";

}  // namespace

NetStationView::NetStationView(QSize size, QWidget* parent)
    : DeviceEditorView(QStringLiteral("NetStationView"), size, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The rows go into the page first, so the event's fields stand above the key table.
    makeEventRows(layout);
    keys = deviceview::rowsTable("keyTableView", this);
    add = deviceview::rowButton("+", "addKey", this);
    remove = deviceview::rowButton("-", "removeKey", this);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addWidget(keys, 1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &NetStationView::addKey);
    connect(remove, &QPushButton::clicked, this, &NetStationView::removeKey);
    // The view stays disabled until setController gives it an editor to work on.
    setEnabled(false);
    // Comes after all the controls are made, since making them is what gives the form their names.
    form.refuseUndeclaredNames();
}

// The code with the duration beside it, the label and the description.
void NetStationView::makeEventRows(QVBoxLayout* page)
{
    auto* rows = new QFormLayout();
    page->addLayout(rows);
    // The code row's callback makes two controls, the code and the duration, so all four have to
    // exist before the lookups below.
    FormRows(binder).add(rows, {{.label = "Code:",
                                 .kind = FieldKind::Custom,
                                 .custom = [this](QWidget* parent) { return makeCodeRow(parent); }},
                                {.label = "Label:", .name = kStationLabel},
                                // The description's text reaches the editor at each change, as the fields' do.
                                {.label = "Description:",
                                 .name = kStationDescription,
                                 .kind = FieldKind::Lines,
                                 .changed = [this] { takeEdit(QLatin1String(kStationDescription)); },
                                 .height = 48}});
    code = boundControl<QLineEdit>(binder, QLatin1String(kStationCode));
    label = boundControl<QLineEdit>(binder, QLatin1String(kStationLabel));
    duration = boundControl<QLineEdit>(binder, QLatin1String(kStationDuration));
    description = boundControl<QPlainTextEdit>(binder, QLatin1String(kStationDescription));
}

// The code of four characters at most, then the duration in milliseconds.
QWidget* NetStationView::makeCodeRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    FormRows rows(binder);
    // The control is made without a label of its own, as the outer row already carries "Code:".
    // The cast result is used unchecked, so this row has to stay a line edit.
    auto* codeField = qobject_cast<QLineEdit*>(rows.make(row, {.name = kStationCode}));
    auto* formatter = new CustomTextFieldFormatter(codeField);
    formatter->setMaximumLength(kFourCharacters);
    // The formatter serves as the field's validator, which is how the limit of four characters is
    // applied while typing.
    codeField->setValidator(formatter);
    layout->addWidget(codeField);
    layout->addSpacing(12);
    auto* durationRow = new QFormLayout();
    layout->addLayout(durationRow);
    rows.add(durationRow, {{.label = "Duration (ms):", .name = kStationDuration}});
    auto* durationField = boundControl<QLineEdit>(binder, QLatin1String(kStationDuration));
    // Accepts 0 to 1,000,000,000 with at most three decimals, so a fourth decimal cannot be typed.
    // The field owns the validator.
    durationField->setValidator(new QDoubleValidator(0.0, 1e9, 3, durationField));
    layout->addStretch();
    for (QLineEdit* field : {codeField, durationField}) {
        field->setMinimumWidth(60);
        field->setMaximumWidth(80);
    }
    return row;
}

void NetStationView::takeEdit(const QString& control)
{
    // A change of text can come while no controller is set; there is then nowhere to store it.
    NetStationEventEditor* e = editor();
    if (!e)
        return;
    // Only the named control's value is copied, so the editor's other values stay as they are. A
    // duration that does not read as a number, such as an emptied field, is stored as 0.
    const QString text = form.text(control);
    if (control == QLatin1String(kStationCode))
        e->code = text;
    else if (control == QLatin1String(kStationLabel))
        e->label = text;
    else if (control == QLatin1String(kStationDuration))
        e->duration = text.toDouble();
    else if (control == QLatin1String(kStationDescription))
        e->description = text;
}

NetStationView::~NetStationView() = default;

NetStationEventEditor* NetStationView::editor() const
{
    // Asked of the controller at each use, so a change of controller needs no second pointer to be
    // updated.
    return controller ? &controller->eventEditor() : nullptr;
}

void NetStationView::setController(NetStationController* newController)
{
    controller = newController;
    setEnabled(controller != nullptr);
    // The table lets go of the old model before it is deleted. The pointer is then cleared, so
    // that a null controller leaves the view with an empty table and no model.
    keys->setModel(nullptr);
    delete model;
    model = nullptr;
    if (!controller)
        return;
    // The callbacks below hold a reference to this editor, not a copy, so the controller has to
    // live for as long as it is set here.
    NetStationEventEditor& e = controller->eventEditor();
    DataSourceTableModel::Source source;
    source.numberOfRows = [&e] { return e.numberOfRows(); };
    source.objectValue = [&e](const QString& column, int row) { return e.objectValue(column, row); };
    source.setObjectValue = [&e](const Value& value, const QString& column, int row) {
        e.setObjectValue(value, column, row);
    };
    // Type is the only pop-up column, so the choices need not look at the column or the row.
    source.choices = [](const QString&, int) { return netStationKeyTypes(); };
    // The last number of the first column limits a key's name to the same length as the code; the
    // value column has no such limit.
    model = new DataSourceTableModel(
        {{NetStationEventEditor::keyNameColumn(), QStringLiteral("Key"), DataSourceColumn::Kind::Text, true,
          kFourCharacters},
         {NetStationEventEditor::typeNameColumn(), QStringLiteral("Type"), DataSourceColumn::Kind::PopUp, true},
         {NetStationEventEditor::valueNameColumn(), QStringLiteral("Value"), DataSourceColumn::Kind::Text, true}},
        std::move(source), this);
    keys->setModel(model);
    keys->horizontalHeader()->setStretchLastSection(true);
    // Setting a model gives the table a new selection model, so this connection is made after
    // setModel and again for each controller. No current row is stored as -1, the value
    // selectEditorRow takes as nothing to select.
    connect(keys->selectionModel(), &QItemSelectionModel::currentRowChanged, &lambdaScope,
            [this](const QModelIndex& current) {
                if (NetStationEventEditor* e = editor())
                    e->selectedRow = current.isValid() ? current.row() : -1;
            });
    // The editor belongs to the controller and may outlive the view; the guarded pointer turns a
    // later reload into nothing instead of a call on a deleted view.
    e.onReload = [view = QPointer<NetStationView>(this)] {
        if (view)
            view->showEditor();
    };
    showEditor();
}

void NetStationView::showEditor()
{
    const NetStationEventEditor* e = editor();
    if (!e)
        return;
    // A controller that is set always has a model here, because setController makes the model
    // before its first call of this method. The rows are reloaded first, so that the selection at
    // the end is made among the current ones.
    model->reloadData();
    form.setText(QLatin1String(kStationCode), e->code);
    form.setText(QLatin1String(kStationLabel), e->label);
    form.setText(QLatin1String(kStationDuration), QString::number(e->duration));
    form.setText(QLatin1String(kStationDescription), e->description);
    selectEditorRow();
}

void NetStationView::selectEditorRow()
{
    const NetStationEventEditor* e = editor();
    // Row numbers start at 0; with -1 the table's selection is left alone.
    if (e && e->selectedRow >= 0)
        keys->selectRow(e->selectedRow);
}

void NetStationView::addKey()
{
    if (!controller)
        return;
    // The controller changes the editor's rows, the model then reads them again, and last the row
    // that the editor names is selected. Selecting before the reload could ask for a row the table
    // does not have yet.
    controller->addKey();
    model->reloadData();
    selectEditorRow();
}

void NetStationView::removeKey()
{
    if (!controller)
        return;
    // The row to remove is not passed: the editor knows it from selectedRow, which the selection's
    // handler keeps up to date.
    controller->removeKey();
    model->reloadData();
    selectEditorRow();
}

}  // namespace tp
