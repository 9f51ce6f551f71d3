#include "editors/devices/SerialView.h"

#include "devices/serial/SerialController.h"
#include "widgets/tables/DataSourceCellDelegate.h"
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
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

QString commandOf(const SerialCommandEditor& editor, int row)
{
    const QStringList commands = SerialCommandEditor::commandChoices();
    const int index = editor.objectValue(SerialCommandEditor::commandColumn(), row).toInt();
    return index >= 0 && index < commands.size() ? commands.at(index) : QString();
}

}  // namespace

SerialView::SerialView(QSize size, QWidget* parent) : QWidget(parent), creationSize(size)
{
    setObjectName(QStringLiteral("SerialView"));
    resize(size);
    commandsTableView = new QTableView(this);
    commandsTableView->setObjectName(QStringLiteral("commandsTableView"));
    commandsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    commandsTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    commandsTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                       | QAbstractItemView::EditKeyPressed);
    commandsTableView->verticalHeader()->hide();
    commandsTableView->setItemDelegate(new DataSourceCellDelegate(commandsTableView));

    add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("addData"));
    remove = new QPushButton(QStringLiteral("-"), this);
    remove->setObjectName(QStringLiteral("removeData"));
    for (QPushButton* button : {add, remove})
        button->setFixedWidth(32);
    concatenate = new QCheckBox(QStringLiteral("Concatenate, separator:"), this);
    concatenate->setObjectName(QStringLiteral("concatenateCheckBox"));
    separator = new QLineEdit(this);
    separator->setObjectName(QStringLiteral("concatenateSeparator"));
    separator->setMaximumWidth(60);
    endianness = new QComboBox(this);
    endianness->setObjectName(QStringLiteral("sendEndianness"));
    endianness->addItems(SerialCommandEditor::endiannessChoices());

    auto* controls = new QHBoxLayout();
    controls->addWidget(add);
    controls->addWidget(remove);
    controls->addSpacing(12);
    controls->addWidget(concatenate);
    controls->addWidget(separator);
    controls->addStretch();
    controls->addWidget(new QLabel(QStringLiteral("Byte order:"), this));
    controls->addWidget(endianness);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(commandsTableView);
    layout->addLayout(controls);

    connect(add, &QPushButton::clicked, this, &SerialView::addData);
    connect(remove, &QPushButton::clicked, this, &SerialView::removeData);
    connect(concatenate, &QCheckBox::toggled, &lambdaScope, [this](bool on) {
        if (SerialCommandEditor* e = editor()) {
            e->concatenate = on;
            controller->enableSeparator();
            separator->setEnabled(e->separatorEnabled);
        }
    });
    connect(separator, &QLineEdit::textChanged, &lambdaScope, [this](const QString& text) {
        if (SerialCommandEditor* e = editor())
            e->separator = text;
    });
    connect(endianness, &QComboBox::currentTextChanged, &lambdaScope, [this](const QString& title) {
        if (SerialCommandEditor* e = editor())
            e->endianness = title;
    });
    setEnabled(false);
}

SerialView::~SerialView() = default;

SerialCommandEditor* SerialView::editor() const
{
    return controller ? &controller->commandEditor() : nullptr;
}

void SerialView::setController(SerialController* newController)
{
    controller = newController;
    setEnabled(controller != nullptr);
    commandsTableView->setModel(nullptr);
    delete model;
    model = nullptr;
    if (!controller)
        return;
    SerialCommandEditor& e = controller->commandEditor();
    DataSourceTableModel::Source source;
    source.numberOfRows = [&e] { return e.numberOfRows(); };
    // A type that is not among its command's choices shows the first of them.
    source.objectValue = [&e](const QString& column, int row) {
        const Value value = e.objectValue(column, row);
        return column == SerialCommandEditor::typeColumn() ? Value(std::max(0, value.toInt())) : value;
    };
    source.setObjectValue = [&e](const Value& value, const QString& column, int row) {
        e.setObjectValue(value, column, row);
    };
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
    commandsTableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    commandsTableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    commandsTableView->horizontalHeader()->setStretchLastSection(true);
    connect(commandsTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, &lambdaScope,
            [this](const QModelIndex& current) {
                if (SerialCommandEditor* e = editor())
                    e->selectedRow = current.isValid() ? current.row() : -1;
            });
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
    model->reloadData();
    const QSignalBlocker blockBox(concatenate);
    const QSignalBlocker blockOrder(endianness);
    concatenate->setChecked(e->concatenate);
    separator->setText(e->separator);
    separator->setEnabled(e->separatorEnabled);
    endianness->setCurrentText(e->endianness);
    selectEditorRow();
}

void SerialView::selectEditorRow()
{
    const SerialCommandEditor* e = editor();
    if (!e || e->selectedRow < 0)
        return;
    commandsTableView->selectRow(e->selectedRow);
}

void SerialView::addData()
{
    if (!controller)
        return;
    controller->addData();
    model->reloadData();
    selectEditorRow();
}

void SerialView::removeData()
{
    if (!controller)
        return;
    controller->removeData();
    model->reloadData();
    selectEditorRow();
}

}  // namespace tp
