/*
 * Builds the timeline's table and the form under it, and carries values between these controls and
 * the timeline logic. Edits go from a control's callback to a method of the logic; the logic
 * answers with signals, on which showControls rewrites the fields and the table is redrawn and its
 * name columns refitted. The showing flag is set while the fields are rewritten, so that stepper
 * and row-selection callbacks during that time are not taken for edits. Saving a movie is the one
 * preview choice handled here first, because the pane owns the save panel.
 */
#include "editors/timeline/TimelinePane.h"

#include "editors/base/BoundControl.h"
#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/composed/PopUpDelegate_p.h"
#include "editors/timeline/TimelineEventCell_p.h"
#include "editors/timeline/TimelineTableModel_p.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {
// The slider works in whole steps and the scale is a hundredth of its position: position 50 is
// stored as 0.5, a factor of about 3.16 as the scale is a log10. The range of -100 to 100 thus
// covers factors from 0.1 to 10.
constexpr int kSliderSteps = 100;
// The columns that show names: their narrowest (the width a short name takes) and widest.
struct NameColumn {
    const char* identifier;
    int narrowest;
};
constexpr NameColumn kNameColumns[] = {{"StimulusName", 90}, {"soaName", 80}};
constexpr int kWidestNameColumn = 220;
// The form's controls.
const QString kWholeDuration = QStringLiteral("timelineDuration");
const QString kWholeDurationStepper = QStringLiteral("timelineDurationStepper");
const QString kOnset = QStringLiteral("timelineOnset");
const QString kDuration = QStringLiteral("timelineStimDuration");
const QString kPreviewScale = QStringLiteral("timelinePreviewScale");
}

TimelinePane::TimelinePane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent), logic(designer), binder(new SheetBinder(form, nullptr, this))
{
    // The order of the steps below matters: the layout takes the table that makeTable creates,
    // connectControls needs the table's selection model and the preview pop-up, and showControls
    // writes to fields that makeFields has declared.
    logic.endEditing = [this] { commitTyping(); };
    makeTable();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table, 1);
    auto* fields = new QGridLayout;
    layout->addLayout(fields);
    makeFields(fields);
    connectControls();
    resize(620, 300);
    showControls();
    form.refuseUndeclaredNames();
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
    // The link choices are passed as a function rather than a fixed list because they name the
    // rows, which change when the timeline is filled again.
    table->setItemDelegateForColumn(TimelineTableModel::columnOf("soaName"),
                                    new PopUpDelegate([this] { return logic.linkChoices(); }, table));
    table->setItemDelegateForColumn(TimelineTableModel::columnOf("ModeName"),
                                    new PopUpDelegate([] { return TimelineDataSource::modeChoices(); }, table));
    QHeaderView* header = table->horizontalHeader();
    header->resizeSection(TimelineTableModel::columnOf("OrderName"), 28);
    header->resizeSection(TimelineTableModel::columnOf("DurationName"), 60);
    header->resizeSection(TimelineTableModel::columnOf("ModeName"), 48);
    fitNameColumns();
    // The other columns have set or fitted widths, so the time axis takes whatever width the table
    // has left.
    header->setSectionResizeMode(TimelineTableModel::columnOf("OnsetName"), QHeaderView::Stretch);
}

void TimelinePane::makeFields(QGridLayout* fields)
{
    steppers.define(kWholeDurationStepper, {0.0, 1.0e6, 0.5});
    FormRows rows(*binder, &steppers);
    rows.across(fields, 0, 0,
                {{.label = "Whole duration (s):",
                  .name = kWholeDuration,
                  .width = 50,
                  .maximumWidth = 80,
                  .stepper = kWholeDurationStepper,
                  .changed = [this] { logic.ChangeWholeDuration(form.text(kWholeDuration).toDouble()); },
                  .stepped =
                      [this] {
                          // showControls also sets the stepper; without this test, a value written
                          // by the logic could come back to it as a user's edit.
                          if (!showing)
                              logic.ChangeWholeDuration(steppers.value(kWholeDurationStepper));
                      }},
                 {.label = "Preview scale:",
                  .name = kPreviewScale,
                  .kind = FieldKind::Slider,
                  .changed = [this] { logic.timelinePreviewScale = form.text(kPreviewScale).toFloat() / kSliderSteps; },
                  .range = NumberRange{-kSliderSteps, kSliderSteps},
                  .tooltip = "Preview scale (log10 of the factor)"}});
    // The selected row's onset and duration share a cell, the preview pop-up the two after it.
    rows.across(fields, 1, 0, {{.label = "Onset (s):", .kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                                    return makeTimesRow(parent);
                                }}});
    previewMode = new QComboBox(this);
    // The first item serves as the pop-up's caption: connectControls returns to index 0 after each
    // choice.
    previewMode->addItems({tr("Preview"), QString::fromLatin1(TimelineDataSource::kOpenGLPreview),
                           QString::fromLatin1(TimelineDataSource::kSaveMovie)});
    fields->addWidget(previewMode, 1, 2, 1, 2);
    fields->setColumnStretch(3, 1);
    wholeDuration = boundControl<QLineEdit>(*binder, kWholeDuration);
}

QWidget* TimelinePane::makeTimesRow(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    FormRows rows(*binder);
    // Builds one time field and ties it to the method of the logic that takes its edits. The
    // changed callback runs long after this function has returned, so it copies name and change;
    // rows is used only while the field is built. The text is passed on unconverted because a time
    // may be a variable or an expression.
    const auto time = [this, &rows, holder](const QString& name, void (TimelineDataSource::*change)(const QString&)) {
        return rows.make(holder, {.name = name,
                                  .width = 60,
                                  .maximumWidth = 90,
                                  .changed = [this, name, change] { (logic.*change)(form.text(name)); }});
    };
    row->addWidget(time(kOnset, &TimelineDataSource::ChangeOnsetName));
    row->addWidget(new QLabel(tr("Duration (s):"), holder));
    row->addWidget(time(kDuration, &TimelineDataSource::ChangeDurationName));
    row->addStretch();
    onset = boundControl<QLineEdit>(*binder, kOnset);
    duration = boundControl<QLineEdit>(*binder, kDuration);
    return holder;
}

void TimelinePane::connectControls()
{
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, &lambdaScope,
            [this](const QModelIndex& current) {
                // An invalid current index has row -1, the same value the logic uses at the start
                // for no selection.
                if (!showing)
                    logic.selectRow(current.row());
            });
    connect(&logic, &TimelineDataSource::selectionCleared, &lambdaScope, [this] { table->clearSelection(); });
    connect(&logic, &TimelineDataSource::controlsChanged, this, &TimelinePane::showControls);
    connect(&logic, &TimelineDataSource::tableReloaded, table->viewport(), qOverload<>(&QWidget::update));
    // The model connected itself to tableReloaded when makeTable created it, and Qt calls slots in
    // the order of connection, so the model has already taken over a new row count when the
    // columns are measured.
    connect(&logic, &TimelineDataSource::tableReloaded, &lambdaScope, [this] { fitNameColumns(); });
    // The activated signal comes only from the user's choice, also when the same item is chosen
    // twice, so the reset to index 0 does not call this again. The title has to be read before
    // that reset.
    connect(previewMode, &QComboBox::activated, &lambdaScope, [this] {
        const QString title = previewMode->currentText();
        previewMode->setCurrentIndex(0);
        if (title == QLatin1String(TimelineDataSource::kSaveMovie))
            doSaveOpenGLMovieAs();
        else
            logic.selectPreviewMode(title);
    });
}

// Fits the name columns to their contents and then clamps them: a stimulus column measured at 300
// pixels becomes 220, one at 50 becomes 90. The texts of both columns are remembered in
// fittedTexts, and a reload that leaves them unchanged returns early, which keeps a width set by
// hand. An empty table is fitted each time.
void TimelinePane::fitNameColumns()
{
    QStringList texts;
    for (int row = 0; row < logic.numberOfRows(); ++row)
        for (const NameColumn& name : kNameColumns)
            texts << logic.objectValue(QLatin1String(name.identifier), row).toString();
    if (texts == fittedTexts && !texts.isEmpty())
        return;
    fittedTexts = texts;
    QHeaderView* header = table->horizontalHeader();
    for (const NameColumn& name : kNameColumns) {
        const int column = TimelineTableModel::columnOf(name.identifier);
        table->resizeColumnToContents(column);
        header->resizeSection(column, std::clamp(header->sectionSize(column), name.narrowest, kWidestNameColumn));
    }
}

TimelinePane::~TimelinePane()
{
    // The table's cell and pop-ups read the timeline, a member that would go before the children.
    delete table;
}

void TimelinePane::showControls()
{
    showing = true;
    form.setText(kWholeDuration, logic.timelineDuration);
    steppers.setValue(kWholeDurationStepper, logic.timelineDurationStepper);
    form.setText(kOnset, logic.timelineOnset);
    form.setText(kDuration, logic.timelineStimDuration);
    form.setEnabled(kDuration, logic.stimDurationEnabled);
    form.setEnabled(kOnset, logic.onsetEnabled);
    showing = false;
}

// Taking the focus away makes a line edit report that editing has finished, which passes on a
// half-typed value. Focus outside this pane is left alone.
void TimelinePane::commitTyping()
{
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void TimelinePane::doSaveOpenGLMovieAs()
{
    // Typing is ended first so that a value still being edited reaches the timeline before the
    // movie is set up.
    commitTyping();
    savePanel->setMovieMode();
    openSavePreviewPanel();
}

void TimelinePane::openSavePreviewPanel()
{
    // The panel is hidden before the logic gets its choices, and the end code is passed on
    // unexamined, so telling acceptance from cancelling is left to the logic.
    beginSheet(savePanel, window(), [this](int code) {
        savePanel->hide();
        logic.savepreviewSheetDidEnd(savePanel->choices(), code);
    });
}

}  // namespace tp
