#include "editors/devices/NetStationView.h"

#include "devices/network/NetStationController.h"
#include "devices/network/NetStationEvents.h"
#include "widgets/controls/CustomTextFieldFormatter.h"
#include "widgets/tables/DataSourceCellDelegate.h"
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
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

// The code and a key's name go to the station as four characters.
constexpr int kFourCharacters = 4;

}  // namespace

NetStationView::NetStationView(QSize size, QWidget* parent) : QWidget(parent), creationSize(size)
{
    setObjectName(QStringLiteral("NetStationView"));
    resize(size);
    code = new QLineEdit(this);
    code->setObjectName(QStringLiteral("codeField"));
    auto* formatter = new CustomTextFieldFormatter(code);
    formatter->setMaximumLength(kFourCharacters);
    code->setValidator(formatter);
    code->setMinimumWidth(60);
    code->setMaximumWidth(80);
    label = new QLineEdit(this);
    label->setObjectName(QStringLiteral("labelField"));
    duration = new QLineEdit(this);
    duration->setObjectName(QStringLiteral("durationField"));
    duration->setValidator(new QDoubleValidator(0.0, 1e9, 3, duration));
    duration->setMinimumWidth(60);
    duration->setMaximumWidth(80);
    description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("descriptionField"));
    description->setFixedHeight(48);

    keys = new QTableView(this);
    keys->setObjectName(QStringLiteral("keyTableView"));
    keys->setSelectionBehavior(QAbstractItemView::SelectRows);
    keys->setSelectionMode(QAbstractItemView::SingleSelection);
    keys->verticalHeader()->hide();
    keys->setItemDelegate(new DataSourceCellDelegate(keys));
    add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("addKey"));
    remove = new QPushButton(QStringLiteral("-"), this);
    remove->setObjectName(QStringLiteral("removeKey"));
    for (QPushButton* button : {add, remove})
        button->setFixedWidth(32);

    auto* codeRow = new QHBoxLayout();
    codeRow->addWidget(code);
    codeRow->addSpacing(12);
    auto* durationForm = new QFormLayout();
    durationForm->addRow(QStringLiteral("Duration (ms):"), duration);
    codeRow->addLayout(durationForm);
    codeRow->addStretch();
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Code:"), codeRow);
    form->addRow(QStringLiteral("Label:"), label);
    form->addRow(QStringLiteral("Description:"), description);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(form);
    layout->addWidget(keys, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &NetStationView::addKey);
    connect(remove, &QPushButton::clicked, this, &NetStationView::removeKey);
    connect(code, &QLineEdit::textChanged, &lambdaScope, [this](const QString& text) {
        if (NetStationEventEditor* e = editor())
            e->code = text;
    });
    connect(label, &QLineEdit::textChanged, &lambdaScope, [this](const QString& text) {
        if (NetStationEventEditor* e = editor())
            e->label = text;
    });
    connect(duration, &QLineEdit::textChanged, &lambdaScope, [this](const QString& text) {
        if (NetStationEventEditor* e = editor())
            e->duration = text.toDouble();
    });
    connect(description, &QPlainTextEdit::textChanged, &lambdaScope, [this] {
        if (NetStationEventEditor* e = editor())
            e->description = description->toPlainText();
    });
    setEnabled(false);
}

NetStationView::~NetStationView() = default;

NetStationEventEditor* NetStationView::editor() const
{
    return controller ? &controller->eventEditor() : nullptr;
}

void NetStationView::setController(NetStationController* newController)
{
    controller = newController;
    setEnabled(controller != nullptr);
    keys->setModel(nullptr);
    delete model;
    model = nullptr;
    if (!controller)
        return;
    NetStationEventEditor& e = controller->eventEditor();
    DataSourceTableModel::Source source;
    source.numberOfRows = [&e] { return e.numberOfRows(); };
    source.objectValue = [&e](const QString& column, int row) { return e.objectValue(column, row); };
    source.setObjectValue = [&e](const Value& value, const QString& column, int row) {
        e.setObjectValue(value, column, row);
    };
    source.choices = [](const QString&, int) { return netStationKeyTypes(); };
    model = new DataSourceTableModel(
        {{NetStationEventEditor::keyNameColumn(), QStringLiteral("Key"), DataSourceColumn::Kind::Text, true,
          kFourCharacters},
         {NetStationEventEditor::typeNameColumn(), QStringLiteral("Type"), DataSourceColumn::Kind::PopUp, true},
         {NetStationEventEditor::valueNameColumn(), QStringLiteral("Value"), DataSourceColumn::Kind::Text, true}},
        std::move(source), this);
    keys->setModel(model);
    keys->horizontalHeader()->setStretchLastSection(true);
    connect(keys->selectionModel(), &QItemSelectionModel::currentRowChanged, &lambdaScope,
            [this](const QModelIndex& current) {
                if (NetStationEventEditor* e = editor())
                    e->selectedRow = current.isValid() ? current.row() : -1;
            });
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
    model->reloadData();
    code->setText(e->code);
    label->setText(e->label);
    duration->setText(QString::number(e->duration));
    const QSignalBlocker block(description);
    description->setPlainText(e->description);
    selectEditorRow();
}

void NetStationView::selectEditorRow()
{
    const NetStationEventEditor* e = editor();
    if (e && e->selectedRow >= 0)
        keys->selectRow(e->selectedRow);
}

void NetStationView::addKey()
{
    if (!controller)
        return;
    controller->addKey();
    model->reloadData();
    selectEditorRow();
}

void NetStationView::removeKey()
{
    if (!controller)
        return;
    controller->removeKey();
    model->reloadData();
    selectEditorRow();
}

}  // namespace tp
