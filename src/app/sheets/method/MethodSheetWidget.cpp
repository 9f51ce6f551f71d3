#include "app/sheets/method/MethodSheetWidget.h"

#include "app/sheets/method/MethodSheet_p.h"
#include "app/sheets/SheetControlBindings_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "editors/methods/ConstantStimuliLevelsPane.h"
#include "editors/methods/TrialDesignPane.h"
#include "widgets/controls/ValueStepper.h"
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
    sheet.useEditors(&levels->model(), &design->dataSource());
    finishTabs();
    resize(sizeHint().expandedTo(QSize(720, 480)));
}

MethodSheetWidget::~MethodSheetWidget()
{
    sheet.useEditors(nullptr, nullptr);
}

void MethodSheetWidget::refresh()
{
    CategorySheetDialog::refresh();
    levels->showModel();
    design->showDataSource();
}

FormRows MethodSheetWidget::rows()
{
    return FormRows(binder(), &sheet.steppers());
}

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
    rows().add(grid, 0, 0,
               {levelVariableRow(constantNameLevel, 1),
                {.label = "Trials per level:", .name = constantTrialsLevel, .width = 70}});

    auto* fit = new QGroupBox(QStringLiteral("Psychometric Fit"), settings);
    auto* fitGrid = new QGridLayout(fit);
    rows().add(fitGrid, 0, 0,
               {{.label = "Function:", .name = constantFittingFunction, .kind = FieldKind::PopUp,
                 .changed = [this] { sheet.updateConstantStimuliPsychometricFunction(); }},
                {.label = "Direction:", .name = constantFittingDirection, .kind = FieldKind::PopUp},
                {.label = "Miss rate (%):", .name = constantMissRate, .width = 70},
                {.label = "Chance level (%):", .name = constantChanceLevel, .width = 70},
                {.label = "Criterion (%):", .name = constantCriterion, .width = 70}});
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

    // Left: the level and its bounds; right: the rule of the steps.
    const auto boundMode = [this](const char* name, void (MethodSheet::*update)()) {
        return [this, name, update](QWidget* parent) {
            return rows().make(parent, {.name = name, .kind = FieldKind::PopUp, .changed = [this, update] {
                                            (sheet.*update)();
                                        }});
        };
    };
    rows().add(grid, 1, 0,
               {{.label = "Initial value:", .name = "methodStaircaseInitValue", .width = 70},
                {.label = "Initial range:", .name = "methodStaircaseRangeValue", .width = 70},
                {.label = "Maximum:", .name = staircaseMaximumValue, .width = 70,
                 .beside = boundMode(staircaseMaximumMode, &MethodSheet::updateStaircaseMaximum)},
                {.label = "Minimum:", .name = staircaseMinimumValue, .width = 70,
                 .beside = boundMode(staircaseMinimumMode, &MethodSheet::updateStaircaseMinimum)},
                {.label = "Catch trials:", .name = "methodStaircaseCatchProportion", .width = 70},
                {.label = "First reversal:", .name = "methodStaircaseFirstReversal", .width = 70},
                {.label = "Last reversal:", .name = "methodStaircaseLastReversal", .width = 70},
                {.label = "Mean:", .name = "methodStaircaseMeanCalculation", .kind = FieldKind::PopUp},
                {.label = "Reversals counted:", .name = "methodStaircaseTroughsPeaks", .kind = FieldKind::PopUp}});

    // A field beside its stepper: either one moves the criterion the staircase converges to.
    const auto stepped = [this](const char* label, const char* name, const char* stepper) {
        return FormRow{.label = label, .name = name, .width = 60, .stepper = stepper,
                       .changed = [this, name] { sheet.updateCriterion(QLatin1String(name)); },
                       .stepped = [this, stepper] { sheet.updateCriterion(QLatin1String(stepper)); }};
    };
    rows().add(
        grid, 1, 4,
        {stepped("Good answers per step down:", staircaseNbGood, staircaseNbGoodStepper),
         stepped("Wrong answers per step up:", staircaseNbWrong, staircaseNbWrongStepper),
         {.label = "Step down before 1st reversal (%):", .name = "methodStaircaseDecRateBeforeFirstReversal",
          .width = 70},
         stepped("Step down after 1st reversal (%):", staircaseDecRate, staircaseDecRateStepper),
         stepped("Step up (%):", staircaseIncRate, staircaseIncRateStepper),
         {.label = "Steps:", .name = staircaseStepSize, .kind = FieldKind::PopUp,
          .changed = [this] { sheet.updateCriterion(); }},
         {.label = "Converges to (% correct):", .name = staircaseCriterion, .width = 70, .readOnly = true}});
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
    const int row =
        rows().add(grid, 1, 0,
                   {{.label = "Trials:", .name = "methodBayesianNbTrials", .width = 70},
                    {.label = "Training trials:", .name = "methodBayesianNbTraining", .width = 70},
                    {.label = "Function:", .name = "methodBayesianFittingFunction", .kind = FieldKind::PopUp},
                    {.label = "Direction:", .name = "methodBayesianFittingDirection", .kind = FieldKind::PopUp},
                    {.label = "Miss rate (%):", .name = "methodBayesianMissRate", .width = 70},
                    {.label = "Chance level (%):", .name = "methodBayesianChanceLevel", .width = 70},
                    {.label = "Criterion (%):", .name = "methodBayesianCriterion", .width = 70}});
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
        for (int c = 0; c < 3; ++c)
            rangesGrid->addWidget(cells.make(ranges, {.name = MethodSheet::bayesianCell(3 * r + c), .width = 60}),
                                  r + 1, c + 1);
    }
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
