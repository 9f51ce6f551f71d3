#include "editors/methods/ConstantStimuliLevelsPane.h"

#include "editors/methods/LevelsTableModel_p.h"
#include "widgets/controls/ValueStepper.h"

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

constexpr double kMostLevels = 100.0;

}  // namespace

ConstantStimuliLevelsPane::ConstantStimuliLevelsPane(QWidget* parent) : QWidget(parent)
{
    makeControls();
    layOutControls();
    connectControls();
    logic.setCountText(QStringLiteral("5"));
    logic.setStepperValue(5);
    logic.setMinimumText(QStringLiteral("0"));
    logic.setMaximumText(QStringLiteral("1"));
    showModel();
}

void ConstantStimuliLevelsPane::makeControls()
{
    spacingPopUp = new QComboBox(this);
    spacingPopUp->setObjectName(QStringLiteral("selectionLevel"));
    for (const LevelSpacingRow& row : kLevelSpacings)
        spacingPopUp->addItem(QString::fromLatin1(row.text));
    countField = new QLineEdit(this);
    countField->setObjectName(QStringLiteral("nbLevels"));
    countField->setValidator(new QIntValidator(2, int(kMostLevels), countField));
    countField->setMaximumWidth(60);
    countStepper = new ValueStepper(this);
    countStepper->setObjectName(QStringLiteral("nbLevelsStepper"));
    countStepper->setDecimals(0);
    // The generated spacings divide by the count less one: two levels at least.
    countStepper->setStepper(2.0, kMostLevels, 1.0, 5.0);
    minimumField = new QLineEdit(this);
    minimumField->setObjectName(QStringLiteral("minLevel"));
    maximumField = new QLineEdit(this);
    maximumField->setObjectName(QStringLiteral("maxLevel"));
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("levelsTableView"));
    levelsModel = new LevelsTableModel(logic, table);
    table->setModel(levelsModel);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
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
    for (QPushButton* button : {add, remove})
        button->setFixedSize(28, 24);
}

void ConstantStimuliLevelsPane::layOutControls()
{
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(2);
    countRow->addWidget(countField);
    countRow->addWidget(countStepper);
    countRow->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(tr("Spacing:"), spacingPopUp);
    form->addRow(tr("Levels:"), countRow);
    form->addRow(tr("Minimum:"), minimumField);
    form->addRow(tr("Maximum:"), maximumField);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* list = new QVBoxLayout;
    list->addWidget(table, 1);
    list->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(list, 1);
}

void ConstantStimuliLevelsPane::connectControls()
{
    connect(spacingPopUp, &QComboBox::activated, &lambdaScope, [this](int item) {
        logic.setSpacingItem(item);
        levelsChanged(LevelsSender::SpacingPopup);
    });
    connect(countField, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.setCountText(countField->text());
        levelsChanged(LevelsSender::CountField);
    });
    connect(countStepper, &ValueStepper::valueChanged, &lambdaScope, [this](double value) {
        logic.setStepperValue(int(value));
        levelsChanged(LevelsSender::CountStepper);
    });
    connect(minimumField, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.setMinimumText(minimumField->text());
        levelsChanged(LevelsSender::MinimumField);
    });
    connect(maximumField, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.setMaximumText(maximumField->text());
        levelsChanged(LevelsSender::MaximumField);
    });
    connect(add, &QPushButton::clicked, &lambdaScope, [this] {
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
        if (showing)
            return;
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        logic.selectRow(rows.isEmpty() ? -1 : rows.first().row());
    });
}

void ConstantStimuliLevelsPane::levelsChanged(LevelsSender sender)
{
    logic.updateLevels(sender);
    showModel();
}

ConstantStimuliLevelsPane::~ConstantStimuliLevelsPane()
{
    // A cell still being edited is committed while the logic its table writes to is alive; the
    // tables then let go of their models, which refer to it.
    hide();
    table->setModel(nullptr);
}

void ConstantStimuliLevelsPane::showModel()
{
    showing = true;
    spacingPopUp->setCurrentIndex(logic.getSpacingItem());
    if (countField->text() != logic.getCountText())
        countField->setText(logic.getCountText());
    {
        const QSignalBlocker blocker(countStepper);
        countStepper->setValue(logic.getStepperValue());
    }
    if (minimumField->text() != logic.getMinimumText())
        minimumField->setText(logic.getMinimumText());
    if (maximumField->text() != logic.getMaximumText())
        maximumField->setText(logic.getMaximumText());
    const LevelControls enabled = logic.enabledControls();
    minimumField->setEnabled(enabled.minimumField);
    maximumField->setEnabled(enabled.maximumField);
    add->setEnabled(enabled.addButton);
    remove->setEnabled(enabled.removeButton);
    table->setEnabled(enabled.levelsTable);
    levelsModel->reload();
    showSelection();
    showing = false;
}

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
    table->viewport()->update();
}

}  // namespace tp
