#pragma once
// The three property panes of the analysis window, each bound to the analysis settings record:
// the fitting pane (bootstrap settings, performance fit, reaction-time histogram and fit, custom
// fit), the staircase pane and the adjustment pane. Each declares its controls as rows of a form;
// a control's change is stored in the record at once and reported through the pane's callbacks;
// show() puts the record's values back into the form, which its controls show. Main thread only.

#include "data/fitting/AnalysisSettings_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tp {

struct FormRow;

class FittingPropertiesView : public QWidget {
    Q_OBJECT

public:
    explicit FittingPropertiesView(AnalysisSettings& settings, QWidget* parent = nullptr);

    // The performance-fit fields changed; the bin-width slider moved (true) or another
    // reaction-time control changed (false); the reaction-time window changed (statistics again).
    std::function<void()> onFittingChanged;
    std::function<void(bool fromSlider)> onRTGraphChanged;
    std::function<void()> onRTStatsChanged;
    // A percentage field changed (the field and its value, not yet stored: the controller
    // constrains it); the start/stop button toggled; a custom-fit pop-up or the name field changed;
    // a custom-fit text edited (the settings hold the new text).
    std::function<void(AnalysisControl sender, double value)> onPercentChanged;
    std::function<void(bool on)> onStartStop;
    std::function<void(AnalysisControl sender)> onCustomFittingChanged;
    std::function<void(AnalysisControl view)> onCustomTextChanged;

    void show(const AnalysisSettings& values);
    void enableFittingSettings(bool enabled);
    void enablePerformanceFitting(bool enabled);
    void enableRTFitting(bool enabled);
    void enableCustomFitting(bool enabled);
    // The custom group emptied: no variables, no function text.
    void resetCustomFittingProperties();
    void setCustomFunctionItems(const QStringList& items);
    // The fit progress bar shown from 0 to maximum, or stopped, at 0 and hidden; its value.
    void showFittingProgress(bool shown, int maximum);
    void setFittingProgress(int value);
    void setFittingButton(bool on);
    // Why no fit started, shown under the fit button; empty hides it.
    void showFittingMessage(const QString& message);

    QComboBox* bootstrapMethod = nullptr;
    QSpinBox* bootstrapNbIterations = nullptr;
    QComboBox* bootstrapFitOfGoodness = nullptr;
    QComboBox* bootstrapPrecision = nullptr;
    QComboBox* bootstrapWeighting = nullptr;
    QCheckBox* bootstrapStabilityCheck = nullptr;
    QPushButton* bootstrapStartStopButton = nullptr;
    QLabel* fittingMessage = nullptr;
    QComboBox* fittingXYFunctions = nullptr;
    QComboBox* fittingXYDirections = nullptr;
    QDoubleSpinBox* fittingMissRate = nullptr;
    QDoubleSpinBox* fittingChanceLevel = nullptr;
    QDoubleSpinBox* fittingCriterion = nullptr;
    QSlider* RTbinwidth = nullptr;
    QLineEdit* RTbinwidthTextfield = nullptr;
    QDoubleSpinBox* RTearliest = nullptr;
    QDoubleSpinBox* RTlatest = nullptr;
    QCheckBox* RTincludePostStimulus = nullptr;
    QComboBox* fittingRTFunctions = nullptr;
    QComboBox* customFittingXVariables = nullptr;
    QComboBox* customFittingYVariables = nullptr;
    QComboBox* customFittingSigmaVariables = nullptr;
    QComboBox* customFittingFunctions = nullptr;
    QLineEdit* customFittingCurrentFunction = nullptr;
    QPlainTextEdit* customFittingFExpression = nullptr;
    QPlainTextEdit* customFittingYExpression = nullptr;
    QProgressBar* customFittingProgressIndicator = nullptr;

private:
    QGroupBox* makeBootstrapGroup();
    QGroupBox* makePerformanceGroup();
    QGroupBox* makeRTGroup();
    QGroupBox* makeCustomGroup();
    QWidget* makeFitRow(QWidget* parent);
    void findControls();
    // A pop-up whose title is stored in `into`, then `then` runs.
    FormRow titleRow(const char* label, const char* name, QString& into, std::function<void()> then);
    FormRow customPopUpRow(const char* label, const char* name, QString& into, AnalysisControl sender);
    FormRow percentRow(const char* label, const char* name, AnalysisControl sender);
    FormRow secondsRow(const char* label, const char* name, float& into);
    FormRow expressionRow(const char* label, const char* name, int height, QString& into, AnalysisControl sender);
    void showCustomFitting(const CustomFitChoices& values);
    void showTitle(const char* name, const QString& title);
    void enableControls(std::initializer_list<const char*> names, bool enabled);

    AnalysisSettings& settings;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    bool showing = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

// The staircase pane (reversals used, mean, reversals shown, original estimation) or, without the
// reversal choice, the adjustment pane.
class ReversalPropertiesView : public QWidget {
    Q_OBJECT

public:
    ReversalPropertiesView(ReversalChoices& choices, bool withReversalChoice, QWidget* parent = nullptr);

    // Which control changed: 0 reversals used, 1 mean, 2 reversals shown, 3 original estimation.
    std::function<void(int control)> onChanged;
    void show(const ReversalChoices& values);

    QComboBox* peakTroughReversals = nullptr;
    QComboBox* meanComputation = nullptr;
    QCheckBox* showReversals = nullptr;
    QPushButton* showOriginalEstimation = nullptr;

private:
    // A pop-up whose title is stored in `into`; the change is reported as `control`.
    FormRow choiceRow(const char* label, const char* name, QString& into, int control);
    void report(int control);

    ReversalChoices& choices;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
