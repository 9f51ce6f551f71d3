#include "editors/timeline/TimelinePane.h"

#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/composed/PopUpDelegate_p.h"
#include "editors/timeline/TimelineEventCell_p.h"
#include "editors/timeline/TimelineTableModel_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {
constexpr int kSliderSteps = 100;
}

TimelinePane::TimelinePane(DesignerServices& designer, QWidget* parent) : QWidget(parent), logic(designer)
{
    logic.endEditing = [this] { commitTyping(); };
    makeTable();
    makeFields();
    connectControls();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table, 1);
    layout->addLayout(layOutFields());
    resize(620, 300);
    showControls();
}

void TimelinePane::makeTable()
{
    savePanel = new SavePreviewPanel(this);
    model = new TimelineTableModel(logic, this);
    table = new QTableView(this);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    cell = new TimelineEventCell(logic, table);
    table->setItemDelegateForColumn(TimelineTableModel::columnOf("OnsetName"), cell);
    table->setItemDelegateForColumn(TimelineTableModel::columnOf("soaName"),
                                    new PopUpDelegate([this] { return logic.linkChoices(); }, table));
    table->setItemDelegateForColumn(TimelineTableModel::columnOf("ModeName"),
                                    new PopUpDelegate([] { return TimelineDataSource::modeChoices(); }, table));
    QHeaderView* header = table->horizontalHeader();
    header->resizeSection(TimelineTableModel::columnOf("OrderName"), 28);
    header->resizeSection(TimelineTableModel::columnOf("StimulusName"), 90);
    header->resizeSection(TimelineTableModel::columnOf("DurationName"), 60);
    header->resizeSection(TimelineTableModel::columnOf("soaName"), 80);
    header->resizeSection(TimelineTableModel::columnOf("ModeName"), 48);
    header->setSectionResizeMode(TimelineTableModel::columnOf("OnsetName"), QHeaderView::Stretch);
}

void TimelinePane::makeFields()
{
    wholeDuration = new QLineEdit(this);
    wholeDuration->setMinimumWidth(50);
    wholeDuration->setMaximumWidth(80);
    wholeDurationStepper = new ValueStepper(this);
    wholeDurationStepper->setStepper(0.0, 1.0e6, 0.5, logic.timelineDurationStepper);
    onset = new QLineEdit(this);
    onset->setMinimumWidth(60);
    onset->setMaximumWidth(90);
    duration = new QLineEdit(this);
    duration->setMinimumWidth(60);
    duration->setMaximumWidth(90);
    previewScale = new QSlider(Qt::Horizontal, this);
    previewScale->setRange(-kSliderSteps, kSliderSteps);
    previewScale->setToolTip(tr("Preview scale (log10 of the factor)"));
    previewMode = new QComboBox(this);
    previewMode->addItems({tr("Preview"), QString::fromLatin1(TimelineDataSource::kOpenGLPreview),
                           QString::fromLatin1(TimelineDataSource::kSaveMovie)});
}

void TimelinePane::connectControls()
{
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, &lambdaScope,
            [this](const QModelIndex& current) {
                if (!showing)
                    logic.selectRow(current.row());
            });
    connect(&logic, &TimelineDataSource::selectionCleared, &lambdaScope, [this] { table->clearSelection(); });
    connect(&logic, &TimelineDataSource::controlsChanged, this, &TimelinePane::showControls);
    connect(&logic, &TimelineDataSource::tableReloaded, table->viewport(), qOverload<>(&QWidget::update));
    connect(wholeDuration, &QLineEdit::editingFinished, &lambdaScope,
            [this] { logic.ChangeWholeDuration(wholeDuration->text().toDouble()); });
    connect(wholeDurationStepper, &QDoubleSpinBox::valueChanged, &lambdaScope, [this](double value) {
        if (!showing)
            logic.ChangeWholeDuration(value);
    });
    connect(onset, &QLineEdit::editingFinished, &lambdaScope, [this] { logic.ChangeOnsetName(onset->text()); });
    connect(duration, &QLineEdit::editingFinished, &lambdaScope,
            [this] { logic.ChangeDurationName(duration->text()); });
    connect(previewScale, &QSlider::valueChanged, &lambdaScope,
            [this](int value) { logic.timelinePreviewScale = float(value) / float(kSliderSteps); });
    connect(previewMode, &QComboBox::activated, &lambdaScope, [this] {
        const QString title = previewMode->currentText();
        previewMode->setCurrentIndex(0);
        if (title == QLatin1String(TimelineDataSource::kSaveMovie))
            doSaveOpenGLMovieAs();
        else
            logic.selectPreviewMode(title);
    });
}

QGridLayout* TimelinePane::layOutFields()
{
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(tr("Whole duration (s):"), this), 0, 0);
    auto* wholeRow = new QHBoxLayout;
    wholeRow->addWidget(wholeDuration);
    wholeRow->addWidget(wholeDurationStepper);
    wholeRow->addStretch();
    fields->addLayout(wholeRow, 0, 1);
    fields->addWidget(new QLabel(tr("Preview scale:"), this), 0, 2);
    fields->addWidget(previewScale, 0, 3);
    fields->addWidget(new QLabel(tr("Onset (s):"), this), 1, 0);
    auto* timesRow = new QHBoxLayout;
    timesRow->addWidget(onset);
    timesRow->addWidget(new QLabel(tr("Duration (s):"), this));
    timesRow->addWidget(duration);
    timesRow->addStretch();
    fields->addLayout(timesRow, 1, 1);
    fields->addWidget(previewMode, 1, 2, 1, 2);
    fields->setColumnStretch(3, 1);
    return fields;
}

TimelinePane::~TimelinePane()
{
    // The table's cell and pop-ups read the timeline, a member that would go before the children.
    delete table;
}

void TimelinePane::showControls()
{
    showing = true;
    wholeDuration->setText(logic.timelineDuration);
    wholeDurationStepper->setValue(logic.timelineDurationStepper);
    onset->setText(logic.timelineOnset);
    duration->setText(logic.timelineStimDuration);
    duration->setEnabled(logic.stimDurationEnabled);
    onset->setEnabled(logic.onsetEnabled);
    showing = false;
}

void TimelinePane::commitTyping()
{
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void TimelinePane::doSaveOpenGLMovieAs()
{
    commitTyping();
    savePanel->setMovieMode();
    openSavePreviewPanel();
}

void TimelinePane::openSavePreviewPanel()
{
    beginSheet(savePanel, window(), [this](int code) {
        savePanel->hide();
        logic.savepreviewSheetDidEnd(savePanel->choices(), code);
    });
}

}  // namespace tp
