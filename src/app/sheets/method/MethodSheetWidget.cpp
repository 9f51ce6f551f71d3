#include "app/sheets/method/MethodSheetWidget.h"

#include "app/designer/AppController.h"
#include "app/sheets/SheetControlBindings.h"
#include "app/sheets/method/MethodSheet.h"
#include "editors/methods/ConstantStimuliLevelsPane.h"
#include "editors/methods/TrialDesignPane.h"
#include "widgets/SheetBinder.h"
#include "widgets/ValueStepper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

using namespace methodtab;

MethodSheetWidget::MethodSheetWidget(AppController& designer, QWidget* parent)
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

QLineEdit* MethodSheetWidget::field(QWidget* parent, const char* name, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(width);
    binder().lineEdit(edit, QLatin1String(name));
    return edit;
}

QWidget* MethodSheetWidget::makeConstantTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    levels = new ConstantStimuliLevelsPane(page);
    layout->addWidget(levels, 1);

    auto* settings = new QWidget(page);
    auto* grid = new QGridLayout(settings);
    auto* variable = new QComboBox(settings);
    bindVariableComboBox(variable, designer, sheet.form(), QLatin1String(constantNameLevel));
    grid->addWidget(new QLabel(QStringLiteral("Level variable:"), settings), 0, 0);
    grid->addWidget(variable, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Trials per level:"), settings), 1, 0);
    grid->addWidget(field(settings, constantTrialsLevel), 1, 1);

    auto* fit = new QGroupBox(QStringLiteral("Psychometric Fit"), settings);
    auto* fitGrid = new QGridLayout(fit);
    auto* function = new QComboBox(fit);
    binder().comboBox(function, QLatin1String(constantFittingFunction),
                      [this] { sheet.updateConstantStimuliPsychometricFunction(); });
    auto* direction = new QComboBox(fit);
    binder().comboBox(direction, QLatin1String(constantFittingDirection));
    fitGrid->addWidget(new QLabel(QStringLiteral("Function:"), fit), 0, 0);
    fitGrid->addWidget(function, 0, 1);
    fitGrid->addWidget(new QLabel(QStringLiteral("Direction:"), fit), 1, 0);
    fitGrid->addWidget(direction, 1, 1);
    const struct {
        const char* label;
        const char* name;
    } percents[] = {{"Miss rate (%):", constantMissRate},
                    {"Chance level (%):", constantChanceLevel},
                    {"Criterion (%):", constantCriterion}};
    int row = 2;
    for (const auto& percent : percents) {
        fitGrid->addWidget(new QLabel(QLatin1String(percent.label), fit), row, 0);
        fitGrid->addWidget(field(fit, percent.name), row++, 1);
    }
    grid->addWidget(fit, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    layout->addWidget(settings);
    return page;
}

QWidget* MethodSheetWidget::makeStaircaseTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* variable = new QComboBox(page);
    bindVariableComboBox(variable, designer, sheet.form(), QLatin1String(staircaseNameLevel));
    grid->addWidget(new QLabel(QStringLiteral("Level variable:"), page), 0, 0);
    grid->addWidget(variable, 0, 1, 1, 3);

    // Left: the level and its bounds; right: the rule of the steps.
    const auto popUp = [this, page](const char* name, std::function<void()> chosen = {}) {
        auto* box = new QComboBox(page);
        binder().comboBox(box, QLatin1String(name), std::move(chosen));
        return box;
    };
    const auto pair = [this, page](const char* name, const char* stepperName) {
        auto* holder = new QWidget(page);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        QLineEdit* edit = field(holder, name, 60);
        connect(edit, &QLineEdit::editingFinished, &lambdaScope,
                [this, name] { sheet.updateCriterion(QLatin1String(name)); });
        auto* stepper = new ValueStepper(holder);
        binder().stepper(stepper, sheet.steppers(), QLatin1String(stepperName),
                    [this, stepperName] { sheet.updateCriterion(QLatin1String(stepperName)); });
        layout->addWidget(edit);
        layout->addWidget(stepper);
        return holder;
    };
    const struct {
        const char* label;
        QWidget* control;
        QWidget* beside;
    } left[] = {
        {"Initial value:", field(page, "methodStaircaseInitValue"), nullptr},
        {"Initial range:", field(page, "methodStaircaseRangeValue"), nullptr},
        {"Maximum:", field(page, staircaseMaximumValue), popUp(staircaseMaximumMode, [this] { sheet.updateStaircaseMaximum(); })},
        {"Minimum:", field(page, staircaseMinimumValue), popUp(staircaseMinimumMode, [this] { sheet.updateStaircaseMinimum(); })},
        {"Catch trials:", field(page, "methodStaircaseCatchProportion"), nullptr},
        {"First reversal:", field(page, "methodStaircaseFirstReversal"), nullptr},
        {"Last reversal:", field(page, "methodStaircaseLastReversal"), nullptr},
        {"Mean:", popUp("methodStaircaseMeanCalculation"), nullptr},
        {"Reversals counted:", popUp("methodStaircaseTroughsPeaks"), nullptr},
    };
    int row = 1;
    for (const auto& entry : left) {
        grid->addWidget(new QLabel(QLatin1String(entry.label), page), row, 0);
        grid->addWidget(entry.control, row, 1);
        if (entry.beside)
            grid->addWidget(entry.beside, row, 2);
        ++row;
    }
    const struct {
        const char* label;
        QWidget* control;
    } right[] = {
        {"Good answers per step down:", pair(staircaseNbGood, staircaseNbGoodStepper)},
        {"Wrong answers per step up:", pair(staircaseNbWrong, staircaseNbWrongStepper)},
        {"Step down before 1st reversal (%):", field(page, "methodStaircaseDecRateBeforeFirstReversal")},
        {"Step down after 1st reversal (%):", pair(staircaseDecRate, staircaseDecRateStepper)},
        {"Step up (%):", pair(staircaseIncRate, staircaseIncRateStepper)},
        {"Steps:", popUp(staircaseStepSize, [this] { sheet.updateCriterion(); })},
    };
    row = 1;
    for (const auto& entry : right) {
        grid->addWidget(new QLabel(QLatin1String(entry.label), page), row, 4);
        grid->addWidget(entry.control, row, 5);
        ++row;
    }
    QLineEdit* criterion = field(page, staircaseCriterion);
    criterion->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Converges to (% correct):"), page), row, 4);
    grid->addWidget(criterion, row, 5);
    grid->setColumnMinimumWidth(3, 16);
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(10, 1);
    return page;
}

QWidget* MethodSheetWidget::makeBayesianTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* variable = new QComboBox(page);
    bindVariableComboBox(variable, designer, sheet.form(), QLatin1String(bayesianNameLevel));
    grid->addWidget(new QLabel(QStringLiteral("Level variable:"), page), 0, 0);
    grid->addWidget(variable, 0, 1, 1, 3);
    const struct {
        const char* label;
        const char* name;
        bool popUp;
    } controls[] = {{"Trials:", "methodBayesianNbTrials", false},
                    {"Training trials:", "methodBayesianNbTraining", false},
                    {"Function:", "methodBayesianFittingFunction", true},
                    {"Direction:", "methodBayesianFittingDirection", true},
                    {"Miss rate (%):", "methodBayesianMissRate", false},
                    {"Chance level (%):", "methodBayesianChanceLevel", false},
                    {"Criterion (%):", "methodBayesianCriterion", false}};
    int row = 1;
    for (const auto& entry : controls) {
        QWidget* control = nullptr;
        if (entry.popUp) {
            auto* box = new QComboBox(page);
            binder().comboBox(box, QLatin1String(entry.name));
            control = box;
        } else {
            control = field(page, entry.name);
        }
        grid->addWidget(new QLabel(QLatin1String(entry.label), page), row, 0);
        grid->addWidget(control, row++, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Level spacing:"), page), row, 0, Qt::AlignTop);
    grid->addWidget(binder().radioMatrix(page, QLatin1String(bayesianSelectionLevel), {}), row, 1);

    auto* ranges = new QGroupBox(QStringLiteral("Parameter Grid"), page);
    auto* rangesGrid = new QGridLayout(ranges);
    const char* columns[] = {"Minimum", "Maximum", "Samples"};
    const char* rows[] = {"Threshold:", "Slope:", "Level:"};
    for (int c = 0; c < 3; ++c)
        rangesGrid->addWidget(new QLabel(QLatin1String(columns[c]), ranges), 0, c + 1);
    for (int r = 0; r < 3; ++r) {
        rangesGrid->addWidget(new QLabel(QLatin1String(rows[r]), ranges), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto* cell = new QLineEdit(ranges);
            cell->setMinimumWidth(60);
            binder().lineEdit(cell, MethodSheet::bayesianCell(3 * r + c));
            rangesGrid->addWidget(cell, r + 1, c + 1);
        }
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
    auto* mixing = new QCheckBox(QStringLiteral("Mix the conditions"), conditions);
    binder().checkBox(mixing, QLatin1String(blockMixingConditions));
    connect(mixing, &QCheckBox::clicked, &lambdaScope, [this] { sheet.updateMixingConditions(); });
    conditionsLayout->addWidget(mixing);
    conditionsLayout->addWidget(binder().radioMatrix(conditions, QLatin1String(blockConditionOrder), {}));
    conditionsLayout->addWidget(binder().radioMatrix(conditions, QLatin1String(blockInterleavedConditions), {}));
    column->addWidget(conditions);
    auto* trials = new QGroupBox(QStringLiteral("Trial Order"), orders);
    auto* trialsLayout = new QVBoxLayout(trials);
    trialsLayout->addWidget(binder().radioMatrix(trials, QLatin1String(blockTrialOrder), {}));
    auto* keep = new QCheckBox(QStringLiteral("Keep the trial sequence"), trials);
    binder().checkBox(keep, QLatin1String(blockKeepTrialSequential));
    trialsLayout->addWidget(keep);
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
