/*
 * Builds the tabbed dialog in which a method sheet is edited, with a tab for constant stimuli,
 * staircase, Bayesian, trial design and help text. Most rows come as data from MethodSheet::rows
 * for a given place; the tab makers attach callbacks to some of them, and FormRows turns them into
 * controls on a grid. Those callbacks lead back into the sheet, which updates the values that
 * depend on the edited one. Two tabs also create panes whose model and data source are handed to
 * the sheet, so the tabs must be built before that handover, and the destructor takes both back.
 */
#include "app/sheets/method/MethodSheetWidget.h"

#include "app/sheets/method/MethodSheet_p.h"
#include "app/sheets/SheetControlBindings_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "editors/methods/ConstantStimuliLevelsPane.h"
#include "editors/methods/TrialDesignPane.h"
#include "model/files/ProgramFaults.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormKeys.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

using namespace methodtab;

MethodSheetWidget::MethodSheetWidget(SheetsHost& designer, QWidget* parent)
    : CategorySheetDialog(designer, designer.methodSheet().form(), QStringLiteral("Method"), helpTag, parent),
      sheet(designer.methodSheet())
{
    setObjectName(QStringLiteral("methodSheet"));
    tabView()->setObjectName(QStringLiteral("methodTabView"));
    lockButton()->setObjectName(QStringLiteral("lockingMethodButton"));
    addTab(makeConstantTab(), QStringLiteral("Constant Stimuli"));
    addTab(makeStaircaseTab(), QStringLiteral("Staircase"));
    addTab(makeBayesianTab(), QStringLiteral("Bayesian"));
    addTab(makeTrialDesignTab(), QStringLiteral("Trial Design"));
    addTab(makeExamplesTab(), QStringLiteral("Examples"));
    // Both pointers are set by makeConstantTab and makeTrialDesignTab, so this line must stay
    // below the addTab calls.
    sheet.useEditors(&levels->model(), &design->dataSource());
    finishTabs();
    // Measured once the tabs are filled, so the hint counts their content; 720 by 480 is the lower
    // limit in each direction.
    resize(sizeHint().expandedTo(QSize(720, 480)));
}

MethodSheetWidget::~MethodSheetWidget()
{
    // A destructor's body runs before Qt deletes the child widgets, so the panes still exist while
    // the sheet is told to drop them.
    sheet.useEditors(nullptr, nullptr);
}

// The two panes are created directly and not through the binder, so each is asked to show its data
// after the base class has refreshed.
void MethodSheetWidget::refresh()
{
    CategorySheetDialog::refresh();
    levels->showModel();
    design->showDataSource();
}

// Each call gives a new FormRows by value, but all of them share the dialog's binder and the
// sheet's steppers.
FormRows MethodSheetWidget::rows()
{
    return FormRows(binder(), &sheet.steppers());
}

// The field name goes to the combo box maker and not into the row, because a Custom row gets its
// control from that maker.
FormRow MethodSheetWidget::levelVariableRow(const char* name, int span)
{
    return {.label = "Level variable:",
            .kind = FieldKind::Custom,
            .span = span,
            .custom = variableComboBoxMaker(designer, sheet.form(), name)};
}

QWidget* MethodSheetWidget::makeConstantTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    levels = new ConstantStimuliLevelsPane(page);
    layout->addWidget(levels, 1);

    auto* settings = new QWidget(page);
    auto* grid = new QGridLayout(settings);
    // The level variable goes in first so that it heads the rows that the sheet supplies.
    std::vector<FormRow> trials{levelVariableRow(constantNameLevel, 1)};
    for (const FormRow& row : MethodSheet::rows(MethodPlace::ConstantTrials))
        trials.push_back(row);
    rows().add(grid, 0, 0, trials);

    auto* fit = new QGroupBox(QStringLiteral("Psychometric Fit"), settings);
    auto* fitGrid = new QGridLayout(fit);
    std::vector<FormRow> fitRows = MethodSheet::rows(MethodPlace::ConstantFit);
    // Only the row of the fitting function gets a callback; the loop takes rows by reference so
    // that the change reaches the list added below.
    for (FormRow& row : fitRows)
        if (row.name == QLatin1String(constantFittingFunction))
            row.changed = [this] { sheet.updateConstantStimuliPsychometricFunction(); };
    rows().add(fitGrid, 0, 0, fitRows);
    // The box has the fixed grid row 2 and the stretch row 3, so a longer list of trial rows needs
    // both numbers moved.
    grid->addWidget(fit, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    layout->addWidget(settings);
    return page;
}

QWidget* MethodSheetWidget::makeStaircaseTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    rows().add(grid, 0, 0, {levelVariableRow(staircaseNameLevel, 3)});

    // Left: the level and its bounds, each bound's mode beside its value; right: the rule of the steps.
    const struct {
        const char* value;
        const char* mode;
        // A pointer to member lets one loop serve both bounds, each with its own update.
        void (MethodSheet::*update)();
    } bounds[] = {{staircaseMaximumValue, staircaseMaximumMode, &MethodSheet::updateStaircaseMaximum},
                  {staircaseMinimumValue, staircaseMinimumMode, &MethodSheet::updateStaircaseMinimum}};
    const std::vector<FormRow> modes = MethodSheet::rows(MethodPlace::StaircaseBounds);
    std::vector<FormRow> level = MethodSheet::rows(MethodPlace::StaircaseLevel);
    for (FormRow& row : level)
        for (const auto& bound : bounds) {
            if (row.name != QLatin1String(bound.value))
                continue;
            // A mode that no row of the bounds holds leaves its value alone on its line.
            const FormRow* mode = rowOf(modes, QLatin1String(bound.mode));
            if (!mode) {
                reportProgramFault(QStringLiteral("MethodSheetWidget"),
                                   QStringLiteral("no row holds the mode %1 of the bound %2")
                                       .arg(QLatin1String(bound.mode), QLatin1String(bound.value)));
                continue;
            }
            // The mode row and the update are copied because the lists they come from end with
            // this function. The lambda is mutable since it sets the callback on its own copy. For
            // example, the maximum's value gets the maximum's mode beside it, and changing that
            // mode calls updateStaircaseMaximum.
            row.beside = [this, mode = *mode, update = bound.update](QWidget* parent) mutable {
                mode.changed = [this, update] { (sheet.*update)(); };
                return rows().make(parent, mode);
            };
        }
    rows().add(grid, 1, 0, level);

    // A field beside its stepper, and the step's kind: each moves the criterion the staircase converges to.
    std::vector<FormRow> steps = MethodSheet::rows(MethodPlace::StaircaseSteps);
    for (FormRow& row : steps) {
        // Typing and stepping report different names, the field's or the stepper's, so the sheet
        // can tell which control moved. A pop-up without a stepper passes no name, and other rows
        // get no callback.
        if (!row.stepper.isEmpty()) {
            row.changed = [this, name = row.name] { sheet.updateCriterion(name); };
            row.stepped = [this, stepper = row.stepper] { sheet.updateCriterion(stepper); };
        } else if (row.kind == FieldKind::PopUp) {
            row.changed = [this] { sheet.updateCriterion(); };
        }
    }
    rows().add(grid, 1, 4, steps);
    // Column 3 keeps at least 16 pixels between the level rows, which start at column 0, and the
    // step rows, which start at column 4.
    grid->setColumnMinimumWidth(3, 16);
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(10, 1);
    return page;
}

QWidget* MethodSheetWidget::makeBayesianTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    rows().add(grid, 0, 0, {levelVariableRow(bayesianNameLevel, 3)});
    // The returned row places what follows, so the spacing choice and the stretch move down by
    // themselves when the sheet supplies more rows.
    const int row = rows().add(grid, 1, 0, MethodSheet::rows(MethodPlace::Bayesian));
    grid->addWidget(new QLabel(QStringLiteral("Level spacing:"), page), row, 0, Qt::AlignTop);
    grid->addWidget(binder().radioMatrix(page, QLatin1String(bayesianSelectionLevel), {}), row, 1);

    auto* ranges = new QGroupBox(QStringLiteral("Parameter Grid"), page);
    auto* rangesGrid = new QGridLayout(ranges);
    const char* columns[] = {"Minimum", "Maximum", "Samples"};
    const char* rowTitles[] = {"Threshold:", "Slope:", "Level:"};
    for (int c = 0; c < 3; ++c)
        rangesGrid->addWidget(new QLabel(QLatin1String(columns[c]), ranges), 0, c + 1);
    FormRows cells(binder());
    for (int r = 0; r < 3; ++r) {
        rangesGrid->addWidget(new QLabel(QLatin1String(rowTitles[r]), ranges), r + 1, 0);
        // Cells are numbered row by row from 0 to 8, and bayesianCell must follow the same order.
        // The slope's maximum has r = 1 and c = 1, so it is cell 4, shown at grid row 2, column 2,
        // as the titles take row 0 and column 0.
        for (int c = 0; c < 3; ++c)
            rangesGrid->addWidget(cells.make(ranges, {.name = MethodSheet::bayesianCell(3 * r + c), .width = 60}),
                                  r + 1, c + 1);
    }
    // Spanning rows 1 to 6 spreads the box's height over the rows on its left instead of
    // stretching one of them.
    grid->addWidget(ranges, 1, 3, 6, 1, Qt::AlignTop);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(row + 1, 1);
    return page;
}

QWidget* MethodSheetWidget::makeTrialDesignTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    design = new TrialDesignPane(page);
    layout->addWidget(design, 1);

    auto* orders = new QWidget(page);
    auto* column = new QVBoxLayout(orders);
    auto* conditions = new QGroupBox(QStringLiteral("Condition Order"), orders);
    auto* conditionsLayout = new QVBoxLayout(conditions);
    // This local hides the member function rows() for the rest of the method and is built without
    // the steppers.
    FormRows rows(binder());
    conditionsLayout->addWidget(rows.make(conditions, {.label = "Mix the conditions",
                                                       .name = QLatin1String(blockMixingConditions),
                                                       .kind = FieldKind::Check,
                                                       .changed = [this] { sheet.updateMixingConditions(); }}));
    conditionsLayout->addWidget(binder().radioMatrix(conditions, QLatin1String(blockConditionOrder), {}));
    conditionsLayout->addWidget(binder().radioMatrix(conditions, QLatin1String(blockInterleavedConditions), {}));
    column->addWidget(conditions);
    auto* trials = new QGroupBox(QStringLiteral("Trial Order"), orders);
    auto* trialsLayout = new QVBoxLayout(trials);
    trialsLayout->addWidget(binder().radioMatrix(trials, QLatin1String(blockTrialOrder), {}));
    trialsLayout->addWidget(rows.make(trials, {.label = "Keep the trial sequence",
                                               .name = QLatin1String(blockKeepTrialSequential),
                                               .kind = FieldKind::Check}));
    column->addWidget(trials);
    column->addStretch();
    layout->addWidget(orders);
    return page;
}

// This page holds fixed text only, so the descriptions must be edited by hand when a tab changes
// its meaning.
QWidget* MethodSheetWidget::makeExamplesTab()
{
    return makeTextPage(
        QStringLiteral("A method sets the level of its variable trial by trial and runs the procedures below it.\n\n"
                       "Constant Stimuli: fixed levels, each presented a set number of times in random order.\n"
                       "Staircase: the level steps down after good answers and up after wrong ones, and the "
                       "threshold is the mean of the last reversals.\n"
                       "Bayesian: each level is chosen from the posterior of a psychometric function over a grid.\n"
                       "Trial Design: conditions of variable values, each run for its number of trials.\n\n"
                       "Hold Control and click a tab to change the kind of this method."));
}

}  // namespace tp
