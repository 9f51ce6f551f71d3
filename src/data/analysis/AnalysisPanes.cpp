#include "data/analysis/AnalysisPanes.h"
#include "widgets/controls/SmallControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {

QDoubleSpinBox* percentField()
{
    auto* field = new QDoubleSpinBox;
    field->setRange(0.0, 100.0);
    field->setDecimals(1);
    field->setSuffix(QStringLiteral(" %"));
    return field;
}

QDoubleSpinBox* secondsField()
{
    auto* field = new QDoubleSpinBox;
    field->setRange(0.0, 1000.0);
    field->setDecimals(3);
    field->setSingleStep(0.1);
    field->setSuffix(QStringLiteral(" s"));
    return field;
}

void setCurrent(QComboBox* combo, const QString& text)
{
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
}

void setItems(QComboBox* combo, const QStringList& items, const QString& current)
{
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown.append(combo->itemText(i));
    if (shown != items) {
        combo->clear();
        combo->addItems(items);
    }
    setCurrent(combo, current);
}

void setText(QPlainTextEdit* view, const QString& text)
{
    if (view->toPlainText() != text)
        view->setPlainText(text);
}

}  // namespace

FittingPropertiesView::FittingPropertiesView(AnalysisSettings& settings, QWidget* parent)
    : QWidget(parent), settings(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(makePerformanceGroup());
    layout->addWidget(makeBootstrapGroup());
    layout->addWidget(makeRTGroup());
    layout->addWidget(makeCustomGroup());
    layout->addStretch(1);
    show(settings);
    connectControls();
}

QGroupBox* FittingPropertiesView::makePerformanceGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Psychometric fit"));
    auto* form = new QFormLayout(box);
    fittingXYFunctions =
        popUp(nullptr, {"Weibull", "Cumulative Gaussian", "Logistic", "Right Gumbel", "Left Gumbel", "Cauchy"});
    fittingXYDirections = popUp(nullptr, {"Increasing", "Decreasing"});
    fittingMissRate = percentField();
    fittingChanceLevel = percentField();
    fittingCriterion = percentField();
    form->addRow(QStringLiteral("Function"), fittingXYFunctions);
    form->addRow(QStringLiteral("Direction"), fittingXYDirections);
    form->addRow(QStringLiteral("Miss rate"), fittingMissRate);
    form->addRow(QStringLiteral("Chance level"), fittingChanceLevel);
    form->addRow(QStringLiteral("Criterion"), fittingCriterion);
    return box;
}

QGroupBox* FittingPropertiesView::makeBootstrapGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Fit settings"));
    auto* form = new QFormLayout(box);
    bootstrapMethod = popUp(nullptr, {"None", "Standard", "Parametric Bootstrap", "Nonparametric Bootstrap"});
    bootstrapNbIterations = new QSpinBox;
    bootstrapNbIterations->setRange(0, 100000);
    bootstrapNbIterations->setSingleStep(100);
    bootstrapFitOfGoodness = popUp(nullptr, {"R", "RMSE", "ReducedChiSquared", "Q", "All"});
    bootstrapPrecision = popUp(nullptr, {"Standard Errors", "95% CIs", "99% CIs"});
    bootstrapWeighting = popUp(nullptr, {"None", "Standard Deviation", "Relative", "Poisson"});
    bootstrapStabilityCheck = new QCheckBox(QStringLiteral("Stability check"));
    bootstrapStartStopButton = new QPushButton(QStringLiteral("Fit"));
    bootstrapStartStopButton->setToolTip(QStringLiteral("Fit the chosen item with these settings; click again to stop"));
    bootstrapStartStopButton->setMinimumWidth(bootstrapStartStopButton->fontMetrics().horizontalAdvance(QStringLiteral("Stop")) + 40);
    bootstrapStartStopButton->setCheckable(true);
    customFittingProgressIndicator = new QProgressBar;
    customFittingProgressIndicator->setValue(0);
    customFittingProgressIndicator->hide();
    form->addRow(QStringLiteral("Method"), bootstrapMethod);
    form->addRow(QStringLiteral("Iterations"), bootstrapNbIterations);
    form->addRow(QStringLiteral("Goodness of fit"), bootstrapFitOfGoodness);
    form->addRow(QStringLiteral("Precision"), bootstrapPrecision);
    form->addRow(QStringLiteral("Weighting"), bootstrapWeighting);
    // The bar shows beside the button that stops the fit, only while a fit runs.
    auto* row = new QHBoxLayout;
    row->addWidget(bootstrapStabilityCheck, 1);
    row->addWidget(customFittingProgressIndicator, 1);
    row->addWidget(bootstrapStartStopButton);
    form->addRow(row);
    fittingMessage = new QLabel;
    fittingMessage->setObjectName(QStringLiteral("fittingMessage"));
    fittingMessage->setWordWrap(true);
    fittingMessage->hide();
    form->addRow(fittingMessage);
    return box;
}

QGroupBox* FittingPropertiesView::makeRTGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Reaction times"));
    auto* form = new QFormLayout(box);
    RTbinwidth = new QSlider(Qt::Horizontal);
    RTbinwidth->setRange(1, 500);
    RTbinwidthTextfield = new QLineEdit;
    RTbinwidthTextfield->setReadOnly(true);
    RTbinwidthTextfield->setMaximumWidth(48);
    auto* binRow = new QHBoxLayout;
    binRow->addWidget(RTbinwidth, 1);
    binRow->addWidget(RTbinwidthTextfield);
    RTearliest = secondsField();
    RTlatest = secondsField();
    RTincludePostStimulus = new QCheckBox(QStringLiteral("Include post-stimulus responses"));
    fittingRTFunctions = popUp(nullptr, {"None", "Weibull Distribution"});
    form->addRow(QStringLiteral("Bin width (ms)"), binRow);
    form->addRow(QStringLiteral("Earliest"), RTearliest);
    form->addRow(QStringLiteral("Latest"), RTlatest);
    form->addRow(RTincludePostStimulus);
    form->addRow(QStringLiteral("Function"), fittingRTFunctions);
    return box;
}

QGroupBox* FittingPropertiesView::makeCustomGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Custom fit"));
    auto* form = new QFormLayout(box);
    customFittingXVariables = new QComboBox;
    customFittingYVariables = new QComboBox;
    customFittingSigmaVariables = new QComboBox;
    customFittingFunctions = new QComboBox;
    customFittingCurrentFunction = new QLineEdit;
    customFittingFExpression = new QPlainTextEdit;
    customFittingYExpression = new QPlainTextEdit;
    customFittingFExpression->setMaximumHeight(64);
    customFittingYExpression->setMaximumHeight(40);
    form->addRow(QStringLiteral("X"), customFittingXVariables);
    form->addRow(QStringLiteral("Y"), customFittingYVariables);
    form->addRow(QStringLiteral("σ"), customFittingSigmaVariables);
    form->addRow(QStringLiteral("Function"), customFittingFunctions);
    form->addRow(QStringLiteral("Name"), customFittingCurrentFunction);
    form->addRow(QStringLiteral("Model"), customFittingFExpression);
    form->addRow(QStringLiteral("y transform"), customFittingYExpression);
    return box;
}

void FittingPropertiesView::show(const AnalysisSettings& values)
{
    showing = true;
    setCurrent(bootstrapMethod, values.bootstrap.method);
    bootstrapNbIterations->setValue(values.bootstrap.iterations);
    setCurrent(bootstrapFitOfGoodness, values.bootstrap.goodnessOfFit);
    setCurrent(bootstrapPrecision, values.bootstrap.precision);
    setCurrent(bootstrapWeighting, values.bootstrap.weighting);
    bootstrapStabilityCheck->setChecked(values.bootstrap.stabilityCheck);
    setCurrent(fittingXYFunctions, values.fit.xyFunction);
    setCurrent(fittingXYDirections, values.fit.xyDirection);
    fittingMissRate->setValue(values.fit.missRate);
    fittingChanceLevel->setValue(values.fit.chanceLevel);
    fittingCriterion->setValue(values.fit.criterion);
    RTbinwidth->setValue(int(values.binWidth));
    RTbinwidthTextfield->setText(QString::number(int(values.binWidth)));
    RTearliest->setValue(values.rtWindow.earliest);
    RTlatest->setValue(values.rtWindow.latest);
    RTincludePostStimulus->setChecked(values.includePostStimulus);
    setCurrent(fittingRTFunctions, values.fit.rtFunction);
    showCustomFitting(values.custom);
    showing = false;
}

void FittingPropertiesView::showCustomFitting(const CustomFitChoices& values)
{
    const bool wasShowing = showing;
    showing = true;
    setItems(customFittingXVariables, values.xChoices, values.xVariable);
    setItems(customFittingYVariables, values.yChoices, values.yVariable);
    setItems(customFittingSigmaVariables, values.sigmaChoices, values.sigmaVariable);
    setCurrent(customFittingFunctions, values.selectedFunction);
    if (customFittingCurrentFunction->text() != values.currentFunction)
        customFittingCurrentFunction->setText(values.currentFunction);
    setText(customFittingFExpression, values.fExpression);
    setText(customFittingYExpression, values.yExpression);
    enableCustomFitting(customFittingFunctions->isEnabled());
    showing = wasShowing;
}

void FittingPropertiesView::connectControls()
{
    const auto fitting = [this] {
        if (!showing && onFittingChanged)
            onFittingChanged();
    };
    const auto text = [](QComboBox* combo, QString& into, std::function<void()> then) {
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [&into, then](const QString& t) {
            into = t;
            then();
        });
    };
    const auto nothing = [] {};
    text(bootstrapMethod, settings.bootstrap.method, nothing);
    text(bootstrapFitOfGoodness, settings.bootstrap.goodnessOfFit, nothing);
    text(bootstrapPrecision, settings.bootstrap.precision, nothing);
    text(bootstrapWeighting, settings.bootstrap.weighting, nothing);
    connect(bootstrapNbIterations, &QSpinBox::valueChanged, &lambdaScope,
            [this](int v) { settings.bootstrap.iterations = v; });
    connect(bootstrapStabilityCheck, &QCheckBox::toggled, &lambdaScope,
            [this](bool on) { settings.bootstrap.stabilityCheck = on; });
    text(fittingXYFunctions, settings.fit.xyFunction, fitting);
    text(fittingXYDirections, settings.fit.xyDirection, fitting);
    const auto percent = [this](QDoubleSpinBox* field, AnalysisControl sender) {
        connect(field, &QDoubleSpinBox::valueChanged, &lambdaScope, [this, sender](double v) {
            if (!showing && onPercentChanged)
                onPercentChanged(sender, v);
        });
    };
    percent(fittingMissRate, AnalysisControl::FittingMissRate);
    percent(fittingChanceLevel, AnalysisControl::FittingChanceLevel);
    percent(fittingCriterion, AnalysisControl::FittingCriterion);
    connect(bootstrapStartStopButton, &QPushButton::toggled, &lambdaScope, [this](bool on) {
        bootstrapStartStopButton->setText(on ? QStringLiteral("Stop") : QStringLiteral("Fit"));
        if (onStartStop)
            onStartStop(on);
    });
    const auto rtGraph = [this](bool fromSlider) {
        if (!showing && onRTGraphChanged)
            onRTGraphChanged(fromSlider);
    };
    connect(RTbinwidth, &QSlider::valueChanged, &lambdaScope, [this, rtGraph](int v) {
        settings.binWidth = float(v);
        RTbinwidthTextfield->setText(QString::number(v));
        rtGraph(true);
    });
    connect(RTincludePostStimulus, &QCheckBox::toggled, &lambdaScope, [this, rtGraph](bool on) {
        settings.includePostStimulus = on;
        rtGraph(false);
    });
    text(fittingRTFunctions, settings.fit.rtFunction, [rtGraph] { rtGraph(false); });
    const auto rtStats = [this] {
        if (!showing && onRTStatsChanged)
            onRTStatsChanged();
    };
    connect(RTearliest, &QDoubleSpinBox::valueChanged, &lambdaScope, [this, rtStats](double v) {
        settings.rtWindow.earliest = float(v);
        rtStats();
    });
    connect(RTlatest, &QDoubleSpinBox::valueChanged, &lambdaScope, [this, rtStats](double v) {
        settings.rtWindow.latest = float(v);
        rtStats();
    });
    connectCustomControls();
}

void FittingPropertiesView::connectCustomControls()
{
    CustomFitChoices& custom = settings.custom;
    const auto popUpChanged = [this](QComboBox* combo, QString& into, AnalysisControl sender) {
        connect(combo, &QComboBox::currentTextChanged, &lambdaScope, [this, &into, sender](const QString& t) {
            if (showing)
                return;
            into = t;
            if (onCustomFittingChanged)
                onCustomFittingChanged(sender);
        });
    };
    popUpChanged(customFittingXVariables, custom.xVariable, AnalysisControl::CustomFittingXVariables);
    popUpChanged(customFittingYVariables, custom.yVariable, AnalysisControl::CustomFittingYVariables);
    popUpChanged(customFittingSigmaVariables, custom.sigmaVariable, AnalysisControl::CustomFittingSigmaVariables);
    popUpChanged(customFittingFunctions, custom.selectedFunction, AnalysisControl::CustomFittingFunctions);
    connect(customFittingCurrentFunction, &QLineEdit::editingFinished, &lambdaScope, [this] {
        if (showing || settings.custom.currentFunction == customFittingCurrentFunction->text())
            return;
        settings.custom.currentFunction = customFittingCurrentFunction->text();
        if (onCustomFittingChanged)
            onCustomFittingChanged(AnalysisControl::CustomFittingCurrentFunction);
    });
    const auto textChanged = [this](QPlainTextEdit* view, QString& into, AnalysisControl sender) {
        connect(view, &QPlainTextEdit::textChanged, &lambdaScope, [this, view, &into, sender] {
            if (showing || into == view->toPlainText())
                return;
            into = view->toPlainText();
            if (onCustomTextChanged)
                onCustomTextChanged(sender);
        });
    };
    textChanged(customFittingFExpression, custom.fExpression, AnalysisControl::CustomFittingFExpression);
    textChanged(customFittingYExpression, custom.yExpression, AnalysisControl::CustomFittingYExpression);
}

void FittingPropertiesView::enableFittingSettings(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{bootstrapMethod, bootstrapNbIterations, bootstrapFitOfGoodness,
                                                      bootstrapWeighting, bootstrapPrecision, bootstrapStabilityCheck})
        w->setEnabled(enabled);
}

void FittingPropertiesView::enablePerformanceFitting(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{fittingXYFunctions, fittingXYDirections, fittingMissRate,
                                                      fittingChanceLevel, fittingCriterion})
        w->setEnabled(enabled);
}

void FittingPropertiesView::enableRTFitting(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{RTbinwidth, RTbinwidthTextfield, RTearliest, RTlatest,
                                                      RTincludePostStimulus, fittingRTFunctions})
        w->setEnabled(enabled);
}

void FittingPropertiesView::enableCustomFitting(bool enabled)
{
    customFittingFunctions->setEnabled(enabled);
    customFittingCurrentFunction->setEnabled(enabled);
    // Within the group, the variables wait for a function and only the user's own functions are
    // edited.
    const bool variables = enabled && settings.custom.variablesEnabled;
    const bool editable = enabled && settings.custom.functionEditable;
    for (QWidget* w : std::initializer_list<QWidget*>{customFittingXVariables, customFittingYVariables,
                                                      customFittingSigmaVariables})
        w->setEnabled(variables);
    customFittingCurrentFunction->setReadOnly(!editable);
    customFittingFExpression->setReadOnly(!editable);
    customFittingYExpression->setReadOnly(!editable);
}

void FittingPropertiesView::resetCustomFittingProperties()
{
    const bool wasShowing = showing;
    showing = true;
    customFittingXVariables->clear();
    customFittingYVariables->clear();
    customFittingSigmaVariables->clear();
    customFittingCurrentFunction->clear();
    customFittingFExpression->clear();
    customFittingYExpression->clear();
    enableCustomFitting(false);
    showing = wasShowing;
}

void FittingPropertiesView::setCustomFunctionItems(const QStringList& items)
{
    const bool wasShowing = showing;
    showing = true;
    customFittingFunctions->clear();
    for (const QString& item : items) {
        if (item.isEmpty())
            customFittingFunctions->insertSeparator(customFittingFunctions->count());
        else
            customFittingFunctions->addItem(item);
    }
    setCurrent(customFittingFunctions, settings.custom.selectedFunction);
    showing = wasShowing;
}

void FittingPropertiesView::showFittingProgress(bool shown, int maximum)
{
    customFittingProgressIndicator->setRange(0, std::max(0, maximum));
    customFittingProgressIndicator->setValue(0);
    customFittingProgressIndicator->setVisible(shown);
}

void FittingPropertiesView::setFittingProgress(int value)
{
    customFittingProgressIndicator->setValue(std::min(value, customFittingProgressIndicator->maximum()));
}

void FittingPropertiesView::showFittingMessage(const QString& message)
{
    fittingMessage->setText(message);
    fittingMessage->setVisible(!message.isEmpty());
}

void FittingPropertiesView::setFittingButton(bool on)
{
    const QSignalBlocker quiet(bootstrapStartStopButton);
    bootstrapStartStopButton->setChecked(on);
    bootstrapStartStopButton->setText(on ? QStringLiteral("Stop") : QStringLiteral("Fit"));
}

ReversalPropertiesView::ReversalPropertiesView(ReversalChoices& choices, bool withReversalChoice, QWidget* parent)
    : QWidget(parent), choices(choices)
{
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(withReversalChoice ? QStringLiteral("Staircase analysis")
                                                 : QStringLiteral("Adjustment analysis"));
    auto* form = new QFormLayout(box);
    peakTroughReversals = popUp(nullptr, {"Troughs", "Peaks", "Troughs & Peaks"});
    meanComputation = popUp(nullptr, {"Arithmetic", "Geometric"});
    showReversals = new QCheckBox(QStringLiteral("Show reversals"));
    showOriginalEstimation = new QPushButton(QStringLiteral("Original Estimation"));
    if (withReversalChoice) {
        form->addRow(QStringLiteral("Reversals"), peakTroughReversals);
    } else {
        // An adjustment has no troughs and peaks to choose from: the pop-up stays the view's, hidden.
        peakTroughReversals->setParent(box);
        peakTroughReversals->hide();
    }
    form->addRow(QStringLiteral("Mean"), meanComputation);
    form->addRow(showReversals);
    form->addRow(showOriginalEstimation);
    layout->addWidget(box);
    layout->addStretch(1);
    show(choices);
    const auto changed = [this](int control) {
        if (!showing && onChanged)
            onChanged(control);
    };
    connect(peakTroughReversals, &QComboBox::currentTextChanged, &lambdaScope, [this, changed](const QString& t) {
        this->choices.peakTroughReversals = t;
        changed(0);
    });
    connect(meanComputation, &QComboBox::currentTextChanged, &lambdaScope, [this, changed](const QString& t) {
        this->choices.meanComputation = t;
        changed(1);
    });
    connect(showReversals, &QCheckBox::toggled, &lambdaScope, [this, changed](bool on) {
        this->choices.showReversals = on;
        changed(2);
    });
    connect(showOriginalEstimation, &QPushButton::clicked, &lambdaScope, [changed] { changed(3); });
}

void ReversalPropertiesView::show(const ReversalChoices& values)
{
    showing = true;
    setCurrent(peakTroughReversals, values.peakTroughReversals);
    setCurrent(meanComputation, values.meanComputation);
    showReversals->setChecked(values.showReversals);
    showing = false;
}

}  // namespace tp
