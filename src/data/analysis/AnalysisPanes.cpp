/*
 * Builds the panes in which analysis settings are chosen, and keeps their controls and the
 * settings record in step. Each row's callback reads its control through the form, writes the
 * value into the record and then calls one of the pane's callbacks, if set; percentages are the
 * exception, being handed on without being stored. In the other direction, show() and its helpers
 * write values into the form. The rows keep references into the record, so the record must outlive
 * the pane. Construction runs in a fixed order: fill the pop-ups, build the rows, look up the
 * controls, then show the record.
 */
#include "data/analysis/AnalysisPanes.h"

#include "widgets/forms/FormKeys.h"
#include "widgets/forms/FormRows.h"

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
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {

// The titles are also the values: the record stores the selected title as text, and show() finds
// the item again by that text. A renamed title therefore no longer matches records that hold the
// old one. The custom-fit pop-ups are not in this table, because their items change at run time.
const PopUpItems fittingPaneItems[] = {
    {"fittingXYFunctions", {"Weibull", "Cumulative Gaussian", "Logistic", "Right Gumbel", "Left Gumbel", "Cauchy"}},
    {"fittingXYDirections", {"Increasing", "Decreasing"}},
    {"bootstrapMethod", {"None", "Standard", "Parametric Bootstrap", "Nonparametric Bootstrap"}},
    {"bootstrapFitOfGoodness", {"R", "RMSE", "ReducedChiSquared", "Q", "All"}},
    {"bootstrapPrecision", {"Standard Errors", "95% CIs", "99% CIs"}},
    {"bootstrapWeighting", {"None", "Standard Deviation", "Relative", "Poisson"}},
    {"fittingRTFunctions", {"None", "Weibull Distribution"}},
};

const PopUpItems reversalPaneItems[] = {
    {"peakTroughReversals", {"Troughs", "Peaks", "Troughs & Peaks"}},
    {"meanComputation", {"Arithmetic", "Geometric"}},
};

// A number as a spin box's control holds it.
QString spinText(double value)
{
    // Ten significant digits without trailing zeros: 50.0 gives "50" and 2.5 gives "2.5".
    return QString::number(value, 'g', 10);
}

// Selects the title when the pop-up offers it; otherwise the pop-up keeps its choice.
void selectOfferedTitle(SheetForm& form, const QString& name, const QString& title)
{
    // A record can hold a title that is not among the items, for instance while a list has not
    // been filled yet. Nothing is selected then, and the record is not touched here.
    if (form.items(name).contains(title))
        form.selectItemWithTitle(name, title);
}

// The note beside the plot, wrapped, whose height follows its text at the width it is given: a
// form in a scroll area gives a spanning row the height of its text at another width, which cut a
// long note off at the top and the bottom.
class FittingMessageLabel final : public QLabel {
public:
    using QLabel::QLabel;

    void fitHeightToText()
    {
        // The height is computed for the present width, so it has to be worked out again whenever
        // the width or the text changes. resizeEvent covers the first case and showFittingMessage
        // the second.
        const int needed = heightForWidth(width());
        // A result of zero or less means the label has no height for this width. Skipping an
        // unchanged height avoids asking for another layout pass from within a resize.
        if (needed > 0 && needed != minimumHeight())
            setMinimumHeight(needed);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fitHeightToText();
    }
};

}  // namespace

FittingPropertiesView::FittingPropertiesView(AnalysisSettings& settings, QWidget* parent)
    : QWidget(parent), settings(settings)
{
    // The items come before the groups are built and before show() below, which can only select
    // titles that are already offered.
    fillPopUps(form, fittingPaneItems);
    form.setVisible(QStringLiteral("fittingMessage"), false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(makePerformanceGroup());
    layout->addWidget(makeBootstrapGroup());
    layout->addWidget(makeRTGroup());
    layout->addWidget(makeCustomGroup());
    layout->addStretch(1);
    // The lookup needs the controls that the four groups have just made, and show() needs the
    // lookup: through enableCustomFitting it uses the control pointers directly.
    findControls();
    show(settings);
    // This comes last, once the rows have declared their names; any name used from here on has to
    // be one of them.
    form.refuseUndeclaredNames();
}

FormRow FittingPropertiesView::titleRow(const char* label, const char* name, QString& into, std::function<void()> then)
{
    // The callback keeps the pointer `name` and a reference to `into`, not copies. The name must
    // be a string literal or live as long, and `into` must be a field of the record, not a local.
    // The title is stored before `then` runs, so whoever is told finds the new value in the
    // record.
    return {.label = label, .name = name, .kind = FieldKind::PopUp, .changed = [this, name, &into, then] {
                into = form.titleOfSelectedItem(QLatin1String(name));
                if (then)
                    then();
            }};
}

FormRow FittingPropertiesView::customPopUpRow(const char* label, const char* name, QString& into, AnalysisControl sender)
{
    // The sender tells the shared callback which of the pop-ups changed. The callback is tested
    // when the change happens, so it may be set after the pane is built.
    return titleRow(label, name, into, [this, sender] {
        if (onCustomFittingChanged)
            onCustomFittingChanged(sender);
    });
}

// The controller constrains a percentage before it is stored.
FormRow FittingPropertiesView::percentRow(const char* label, const char* name, AnalysisControl sender)
{
    return {.label = label,
            .name = name,
            .kind = FieldKind::SpinBox,
            .changed =
                [this, name, sender] {
                    // Only the field and its number are passed on; the record still holds the old
                    // percentage during this call. An entry of 2.5 arrives as 2.5, not as 0.025.
                    if (onPercentChanged)
                        onPercentChanged(sender, form.text(QLatin1String(name)).toDouble());
                },
            .range = NumberRange{0.0, 100.0},
            .unit = "%",
            .decimals = 1};
}

FormRow FittingPropertiesView::secondsRow(const char* label, const char* name, float& into)
{
    return {.label = label,
            .name = name,
            .kind = FieldKind::SpinBox,
            .changed =
                [this, name, &into] {
                    // Stored first, so that statistics recomputed in the callback use the new
                    // window.
                    into = form.text(QLatin1String(name)).toFloat();
                    if (onRTStatsChanged)
                        onRTStatsChanged();
                },
            .range = NumberRange{0.0, 1000.0},
            .unit = "s",
            .decimals = 3,
            .step = 0.1};
}

// A function's text: each change is stored and reported, but the form's own.
FormRow FittingPropertiesView::expressionRow(const char* label, const char* name, int height, QString& into,
                                             AnalysisControl sender)
{
    return {.label = label,
            .name = QLatin1String(name),
            .kind = FieldKind::Lines,
            .changed =
                [this, name, &into, sender] {
                    const QString text = form.text(QLatin1String(name));
                    // Two cases end here: text that show() is putting in, and text equal to what
                    // the record already holds. Without the first test, filling the form would be
                    // reported as if the user had typed.
                    if (showing || into == text)
                        return;
                    into = text;
                    if (onCustomTextChanged)
                        onCustomTextChanged(sender);
                },
            .height = height};
}

QGroupBox* FittingPropertiesView::makePerformanceGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Psychometric fit"), this);
    // Both pop-ups share this report; the percentages go through onPercentChanged instead.
    const auto fitting = [this] {
        if (onFittingChanged)
            onFittingChanged();
    };
    FormRows(binder).add(new QFormLayout(box),
                         {titleRow("Function", "fittingXYFunctions", settings.fit.xyFunction, fitting),
                          titleRow("Direction", "fittingXYDirections", settings.fit.xyDirection, fitting),
                          percentRow("Miss rate", "fittingMissRate", AnalysisControl::FittingMissRate),
                          percentRow("Chance level", "fittingChanceLevel", AnalysisControl::FittingChanceLevel),
                          percentRow("Criterion", "fittingCriterion", AnalysisControl::FittingCriterion)});
    return box;
}

QGroupBox* FittingPropertiesView::makeBootstrapGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Fit settings"), this);
    BootstrapChoices& bootstrap = settings.bootstrap;
    // The pop-ups get an empty `then`, and the iterations callback has no report either: changes
    // in this group are only stored in the record, and no callback of the pane runs.
    FormRows(binder).add(
        new QFormLayout(box),
        {titleRow("Method", "bootstrapMethod", bootstrap.method, {}),
         {.label = "Iterations",
          .name = "bootstrapNbIterations",
          .kind = FieldKind::IntegerSpinBox,
          .changed = [this] { settings.bootstrap.iterations = form.text(QStringLiteral("bootstrapNbIterations")).toInt(); },
          .range = NumberRange{0, 100000},
          .step = 100},
         titleRow("Goodness of fit", "bootstrapFitOfGoodness", bootstrap.goodnessOfFit, {}),
         titleRow("Precision", "bootstrapPrecision", bootstrap.precision, {}),
         titleRow("Weighting", "bootstrapWeighting", bootstrap.weighting, {}),
         {.kind = FieldKind::Custom, .custom = [this](QWidget* parent) { return makeFitRow(parent); }},
         {.kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
              // The label must be of this class, because showFittingMessage casts the bound
              // control back to it. Word wrap is what makes its height depend on its width.
              auto* message = new FittingMessageLabel(parent);
              message->setWordWrap(true);
              binder.label(message, QStringLiteral("fittingMessage"));
              return message;
          }}});
    return box;
}

// The stability check, and the bar beside the button that stops the fit, shown only while a fit runs.
QWidget* FittingPropertiesView::makeFitRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FormRows(binder).make(row, {.label = "Stability check",
                                                  .name = "bootstrapStabilityCheck",
                                                  .kind = FieldKind::Check,
                                                  .changed =
                                                      [this] {
                                                          settings.bootstrap.stabilityCheck = form.isChecked(
                                                              QStringLiteral("bootstrapStabilityCheck"));
                                                      }}),
                      1);
    // The bar and the button are kept in their members here, since they are not bound by name and
    // findControls does not look them up.
    customFittingProgressIndicator = new QProgressBar(row);
    customFittingProgressIndicator->setValue(0);
    customFittingProgressIndicator->hide();
    layout->addWidget(customFittingProgressIndicator, 1);
    bootstrapStartStopButton = new QPushButton(QStringLiteral("Fit"), row);
    bootstrapStartStopButton->setToolTip(QStringLiteral("Fit the chosen item with these settings; click again to stop"));
    // The width leaves room for the longer word, so the button does not change size when its text
    // goes from "Fit" to "Stop".
    bootstrapStartStopButton->setMinimumWidth(
        bootstrapStartStopButton->fontMetrics().horizontalAdvance(QStringLiteral("Stop")) + 40);
    bootstrapStartStopButton->setCheckable(true);
    layout->addWidget(bootstrapStartStopButton);
    // The scope object is the context of the connection. As the last member it is destroyed first,
    // which cuts the connection before the form and the binder go away.
    connect(bootstrapStartStopButton, &QPushButton::toggled, &lambdaScope, [this](bool on) {
        // The signal follows the checked state, so the text always matches what the next click
        // does: checked shows "Stop", unchecked shows "Fit". A change made from code would arrive
        // here too, which is why setFittingButton blocks it.
        bootstrapStartStopButton->setText(on ? QStringLiteral("Stop") : QStringLiteral("Fit"));
        if (onStartStop)
            onStartStop(on);
    });
    return row;
}

QGroupBox* FittingPropertiesView::makeRTGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Reaction times"), this);
    // The rows below capture this small function by value, because it is a local and their
    // callbacks run long after this method has returned.
    const auto rtGraph = [this](bool fromSlider) {
        if (onRTGraphChanged)
            onRTGraphChanged(fromSlider);
    };
    FormRows(binder).add(
        new QFormLayout(box),
        {{.label = "Bin width (ms)",
          .name = "RTbinwidth",
          .kind = FieldKind::Slider,
          .changed =
              [this, rtGraph] {
                  // The slider's value goes to two places: the record, as a float, and the
                  // read-only field beside it, which has no callback of its own. At 25 the field
                  // shows "25" and binWidth becomes 25. The range starts at 1, so the slider
                  // cannot give a bin of zero width.
                  const QString width = form.text(QStringLiteral("RTbinwidth"));
                  settings.binWidth = width.toFloat();
                  form.setText(QStringLiteral("RTbinwidthTextfield"), width);
                  rtGraph(true);
              },
          .range = NumberRange{1, 500},
          .beside =
              [this](QWidget* parent) {
                  return FormRows(binder).make(
                      parent, {.name = "RTbinwidthTextfield", .maximumWidth = 48, .readOnly = true});
              }},
         secondsRow("Earliest", "RTearliest", settings.rtWindow.earliest),
         secondsRow("Latest", "RTlatest", settings.rtWindow.latest),
         {.label = "Include post-stimulus responses",
          .name = "RTincludePostStimulus",
          .kind = FieldKind::Check,
          .changed =
              [this, rtGraph] {
                  settings.includePostStimulus = form.isChecked(QStringLiteral("RTincludePostStimulus"));
                  rtGraph(false);
              }},
         titleRow("Function", "fittingRTFunctions", settings.fit.rtFunction, [rtGraph] { rtGraph(false); })});
    return box;
}

QGroupBox* FittingPropertiesView::makeCustomGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Custom fit"), this);
    // A reference, not a copy: the rows below keep references to its fields, which must be those
    // of the record itself.
    CustomFitChoices& custom = settings.custom;
    using Control = AnalysisControl;
    FormRows(binder).add(
        new QFormLayout(box),
        {customPopUpRow("X", "customFittingXVariables", custom.xVariable, Control::CustomFittingXVariables),
         customPopUpRow("Y", "customFittingYVariables", custom.yVariable, Control::CustomFittingYVariables),
         customPopUpRow("σ", "customFittingSigmaVariables", custom.sigmaVariable, Control::CustomFittingSigmaVariables),
         customPopUpRow("Function", "customFittingFunctions", custom.selectedFunction, Control::CustomFittingFunctions),
         {.label = "Name",
          .name = "customFittingCurrentFunction",
          .changed =
              [this] {
                  const QString name = form.text(QStringLiteral("customFittingCurrentFunction"));
                  // The same two tests as in expressionRow, so that filling the form is not
                  // reported as a rename, nor is an edit that leaves the name as it was.
                  if (showing || settings.custom.currentFunction == name)
                      return;
                  settings.custom.currentFunction = name;
                  if (onCustomFittingChanged)
                      onCustomFittingChanged(AnalysisControl::CustomFittingCurrentFunction);
              }},
         expressionRow("Model", "customFittingFExpression", 64, custom.fExpression, Control::CustomFittingFExpression),
         expressionRow("y transform", "customFittingYExpression", 40, custom.yExpression,
                       Control::CustomFittingYExpression)});
    return box;
}

void FittingPropertiesView::findControls()
{
    // The binder answers a name it has no control for with a stand-in, after reporting the slip.
    const auto find = [this]<class Widget>(Widget*& control, const char* name) {
        // The widget type is deduced from the member passed in, so a member's declared type must
        // fit the kind of its row, for example QDoubleSpinBox for a percentage and QSpinBox for
        // the iterations.
        control = binder.bound<Widget>(QLatin1String(name));
    };
    find(bootstrapMethod, "bootstrapMethod");
    find(bootstrapNbIterations, "bootstrapNbIterations");
    find(bootstrapFitOfGoodness, "bootstrapFitOfGoodness");
    find(bootstrapPrecision, "bootstrapPrecision");
    find(bootstrapWeighting, "bootstrapWeighting");
    find(bootstrapStabilityCheck, "bootstrapStabilityCheck");
    find(fittingMessage, "fittingMessage");
    find(fittingXYFunctions, "fittingXYFunctions");
    find(fittingXYDirections, "fittingXYDirections");
    find(fittingMissRate, "fittingMissRate");
    find(fittingChanceLevel, "fittingChanceLevel");
    find(fittingCriterion, "fittingCriterion");
    find(RTbinwidth, "RTbinwidth");
    find(RTbinwidthTextfield, "RTbinwidthTextfield");
    find(RTearliest, "RTearliest");
    find(RTlatest, "RTlatest");
    find(RTincludePostStimulus, "RTincludePostStimulus");
    find(fittingRTFunctions, "fittingRTFunctions");
    find(customFittingXVariables, "customFittingXVariables");
    find(customFittingYVariables, "customFittingYVariables");
    find(customFittingSigmaVariables, "customFittingSigmaVariables");
    find(customFittingFunctions, "customFittingFunctions");
    find(customFittingCurrentFunction, "customFittingCurrentFunction");
    find(customFittingFExpression, "customFittingFExpression");
    find(customFittingYExpression, "customFittingYExpression");
}

void FittingPropertiesView::showTitle(const char* name, const QString& title)
{
    selectOfferedTitle(form, QLatin1String(name), title);
}

void FittingPropertiesView::show(const AnalysisSettings& values)
{
    // While this is set, the callbacks of the custom name and the two expressions return at once.
    // Those are the rows that test it.
    showing = true;
    showTitle("bootstrapMethod", values.bootstrap.method);
    form.setText(QStringLiteral("bootstrapNbIterations"), QString::number(values.bootstrap.iterations));
    showTitle("bootstrapFitOfGoodness", values.bootstrap.goodnessOfFit);
    showTitle("bootstrapPrecision", values.bootstrap.precision);
    showTitle("bootstrapWeighting", values.bootstrap.weighting);
    form.setChecked(QStringLiteral("bootstrapStabilityCheck"), values.bootstrap.stabilityCheck);
    showTitle("fittingXYFunctions", values.fit.xyFunction);
    showTitle("fittingXYDirections", values.fit.xyDirection);
    form.setText(QStringLiteral("fittingMissRate"), spinText(values.fit.missRate));
    form.setText(QStringLiteral("fittingChanceLevel"), spinText(values.fit.chanceLevel));
    form.setText(QStringLiteral("fittingCriterion"), spinText(values.fit.criterion));
    // The slider takes whole milliseconds, so the fraction is cut off, not rounded: 12.7 is shown
    // as 12. The field gets the same text, so the two agree.
    const QString binWidth = QString::number(int(values.binWidth));
    form.setText(QStringLiteral("RTbinwidth"), binWidth);
    form.setText(QStringLiteral("RTbinwidthTextfield"), binWidth);
    form.setText(QStringLiteral("RTearliest"), spinText(values.rtWindow.earliest));
    form.setText(QStringLiteral("RTlatest"), spinText(values.rtWindow.latest));
    form.setChecked(QStringLiteral("RTincludePostStimulus"), values.includePostStimulus);
    showTitle("fittingRTFunctions", values.fit.rtFunction);
    showCustomFitting(values.custom);
    showing = false;
}

void FittingPropertiesView::showCustomFitting(const CustomFitChoices& values)
{
    // The old state is put back at the end instead of false, because show() calls this halfway
    // through its own work and still needs the flag afterwards.
    const bool wasShowing = showing;
    showing = true;
    const auto showChoices = [this](const char* name, const QStringList& items, const QString& current) {
        const QString control = QLatin1String(name);
        // The list is rebuilt only when it differs, so a pop-up with the same items is not emptied
        // and filled again for each refresh. The current title is selected in either case.
        if (form.items(control) != items) {
            form.removeAllItems(control);
            for (const QString& item : items)
                form.addItem(control, item);
        }
        selectOfferedTitle(form, control, current);
    };
    showChoices("customFittingXVariables", values.xChoices, values.xVariable);
    showChoices("customFittingYVariables", values.yChoices, values.yVariable);
    showChoices("customFittingSigmaVariables", values.sigmaChoices, values.sigmaVariable);
    showTitle("customFittingFunctions", values.selectedFunction);
    form.setText(QStringLiteral("customFittingCurrentFunction"), values.currentFunction);
    form.setText(QStringLiteral("customFittingFExpression"), values.fExpression);
    form.setText(QStringLiteral("customFittingYExpression"), values.yExpression);
    // The enabled state of the function pop-up stands for that of the whole group. Passing it back
    // in keeps the group on or off as it was, while the variables and the read-only state follow
    // the record anew. After resetCustomFittingProperties the group thus stays off until it is
    // enabled explicitly.
    enableCustomFitting(form.isEnabled(QStringLiteral("customFittingFunctions")));
    showing = wasShowing;
}

void FittingPropertiesView::enableControls(std::initializer_list<const char*> names, bool enabled)
{
    for (const char* name : names)
        form.setEnabled(QLatin1String(name), enabled);
}

void FittingPropertiesView::enableFittingSettings(bool enabled)
{
    enableControls({"bootstrapMethod", "bootstrapNbIterations", "bootstrapFitOfGoodness", "bootstrapWeighting",
                "bootstrapPrecision", "bootstrapStabilityCheck"},
               enabled);
}

void FittingPropertiesView::enablePerformanceFitting(bool enabled)
{
    enableControls({"fittingXYFunctions", "fittingXYDirections", "fittingMissRate", "fittingChanceLevel",
                "fittingCriterion"},
               enabled);
}

void FittingPropertiesView::enableRTFitting(bool enabled)
{
    enableControls({"RTbinwidth", "RTbinwidthTextfield", "RTearliest", "RTlatest", "RTincludePostStimulus",
                "fittingRTFunctions"},
               enabled);
}

void FittingPropertiesView::enableCustomFitting(bool enabled)
{
    enableControls({"customFittingFunctions", "customFittingCurrentFunction"}, enabled);
    // Within the group, the variables wait for a function and only the user's own functions are
    // edited.
    const bool variables = enabled && settings.custom.variablesEnabled;
    // The two flags come from the pane's own record, not from the values given to
    // showCustomFitting. With the group enabled, variablesEnabled true and functionEditable false,
    // the variable pop-ups can be used, but the name and both expressions can only be read.
    const bool editable = enabled && settings.custom.functionEditable;
    enableControls({"customFittingXVariables", "customFittingYVariables", "customFittingSigmaVariables"}, variables);
    customFittingCurrentFunction->setReadOnly(!editable);
    // The expressions are made read-only rather than disabled, so their text can still be selected
    // and copied.
    customFittingFExpression->setReadOnly(!editable);
    customFittingYExpression->setReadOnly(!editable);
}

void FittingPropertiesView::resetCustomFittingProperties()
{
    const bool wasShowing = showing;
    // The flag keeps the cleared name and expressions from being stored: the record still has its
    // texts after the form has been emptied, and a later show() can bring them back.
    showing = true;
    for (const char* name : {"customFittingXVariables", "customFittingYVariables", "customFittingSigmaVariables"})
        form.removeAllItems(QLatin1String(name));
    for (const char* name : {"customFittingCurrentFunction", "customFittingFExpression", "customFittingYExpression"})
        form.setText(QLatin1String(name), QString());
    // This also switches off the function pop-up, whose items are left in place;
    // setCustomFunctionItems is what replaces them.
    enableCustomFitting(false);
    showing = wasShowing;
}

void FittingPropertiesView::setCustomFunctionItems(const QStringList& items)
{
    const QString functions = QStringLiteral("customFittingFunctions");
    form.removeAllItems(functions);
    for (const QString& item : items)
        form.addItem(functions, item);
    // Emptying the pop-up lost its selection, so the record's function is selected again. If the
    // new list lacks it, the pop-up keeps whatever choice it has.
    showTitle("customFittingFunctions", settings.custom.selectedFunction);
}

void FittingPropertiesView::showFittingProgress(bool shown, int maximum)
{
    // A negative maximum is taken as 0. A progress bar whose range is 0 to 0 shows a busy
    // indicator instead of a share of the work, which suits a fit of unknown length.
    customFittingProgressIndicator->setRange(0, std::max(0, maximum));
    customFittingProgressIndicator->setValue(0);
    customFittingProgressIndicator->setVisible(shown);
}

void FittingPropertiesView::setFittingProgress(int value)
{
    // QProgressBar ignores a value beyond its range, so a count that runs over is capped: 105 with
    // a maximum of 100 fills the bar instead of leaving it at its last value.
    customFittingProgressIndicator->setValue(std::min(value, customFittingProgressIndicator->maximum()));
}

void FittingPropertiesView::showFittingMessage(const QString& message)
{
    form.setText(QStringLiteral("fittingMessage"), message);
    form.setVisible(QStringLiteral("fittingMessage"), !message.isEmpty());
    // A new text at the same width causes no resize event, so the height is adjusted here, after
    // the text is in place.
    static_cast<FittingMessageLabel*>(fittingMessage)->fitHeightToText();
}

void FittingPropertiesView::setFittingButton(bool on)
{
    // With signals blocked, setting the state from code does not run onStartStop, which would
    // start or stop a fit. The toggled handler is skipped as a whole, so the text has to be set
    // here as well.
    const QSignalBlocker quiet(bootstrapStartStopButton);
    bootstrapStartStopButton->setChecked(on);
    bootstrapStartStopButton->setText(on ? QStringLiteral("Stop") : QStringLiteral("Fit"));
}

ReversalPropertiesView::ReversalPropertiesView(ReversalChoices& choices, bool withReversalChoice, QWidget* parent)
    : QWidget(parent), choices(choices)
{
    fillPopUps(form, reversalPaneItems);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(withReversalChoice ? QStringLiteral("Staircase analysis")
                                                 : QStringLiteral("Adjustment analysis"),
                              this);
    auto* rowsLayout = new QFormLayout(box);
    FormRows rows(binder);
    // The row is described once for both panes, as the code after the branch looks the pop-up up
    // by name in either case. The fields are reached through this->choices because the parameter
    // has the same name; both refer to the caller's record.
    const FormRow reversals = choiceRow("Reversals", "peakTroughReversals", this->choices.peakTroughReversals, 0);
    if (withReversalChoice) {
        rows.add(rowsLayout, {reversals});
    } else {
        // An adjustment has no troughs and peaks to choose from: the pop-up stays the view's, hidden.
        form.setVisible(QStringLiteral("peakTroughReversals"), false);
        // Made as a child of the box but not added to its layout, so it takes up no row.
        rows.make(box, reversals);
    }
    rows.add(rowsLayout, {choiceRow("Mean", "meanComputation", this->choices.meanComputation, 1),
                          {.label = "Show reversals",
                           .name = "showReversals",
                           .kind = FieldKind::Check,
                           .changed =
                               [this] {
                                   this->choices.showReversals = form.isChecked(QStringLiteral("showReversals"));
                                   report(2);
                               }},
                          {.kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                               auto* button = new QPushButton(QStringLiteral("Original Estimation"), parent);
                               button->setObjectName(QStringLiteral("showOriginalEstimation"));
                               // The button has no value to store, so a click is only reported. As
                               // in the fitting pane, the scope object ends the connection before
                               // the other members are destroyed.
                               connect(button, &QPushButton::clicked, &lambdaScope, [this] { report(3); });
                               showOriginalEstimation = button;
                               return button;
                           }}});
    layout->addWidget(box);
    layout->addStretch(1);
    peakTroughReversals = binder.bound<QComboBox>(QStringLiteral("peakTroughReversals"));
    meanComputation = binder.bound<QComboBox>(QStringLiteral("meanComputation"));
    showReversals = binder.bound<QCheckBox>(QStringLiteral("showReversals"));
    // The pop-ups must have their items by now, or the stored titles would not be found.
    show(choices);
    form.refuseUndeclaredNames();
}

FormRow ReversalPropertiesView::choiceRow(const char* label, const char* name, QString& into, int control)
{
    // The record is updated before the report, so the receiver can read the new choice from it.
    // `into` must be a field of the record, since the callback keeps a reference to it.
    return {.label = label, .name = name, .kind = FieldKind::PopUp, .changed = [this, name, &into, control] {
                into = form.titleOfSelectedItem(QLatin1String(name));
                report(control);
            }};
}

void ReversalPropertiesView::report(int control)
{
    // The callback may be unset, as it is during construction; the change is then stored without
    // being reported.
    if (onChanged)
        onChanged(control);
}

void ReversalPropertiesView::show(const ReversalChoices& values)
{
    // A stored title that the pop-up does not offer leaves its choice as it is.
    selectOfferedTitle(form, QStringLiteral("peakTroughReversals"), values.peakTroughReversals);
    selectOfferedTitle(form, QStringLiteral("meanComputation"), values.meanComputation);
    form.setChecked(QStringLiteral("showReversals"), values.showReversals);
}

}  // namespace tp
