/*
 * Shows and edits the frame's scaling values, which the frame alone holds for good. An edit is
 * first copied from the form or stepper into frame.scaling or passed to a frame action. For sizes,
 * units and Reset, showFrame then writes the frame's values back to all the controls, so they show
 * what the frame made of the input.
 */
#include "editors/media/ScalingControlsView_p.h"

#include "editors/base/BoundControl.h"
#include "editors/media/MediaListFrame_p.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tp {

namespace {

// These names tie together a control, its form value and its stepper, so each must stay distinct
// and be used the same way in building, binding and showing.
constexpr const char* kScalingWidth = "scalingWidth";
constexpr const char* kScalingWidthStepper = "scalingWidthStepper";
constexpr const char* kScalingHeight = "scalingHeight";
constexpr const char* kScalingHeightStepper = "scalingHeightStepper";
constexpr const char* kScalingUnit = "scalingUnit";
constexpr const char* kScalingMode = "scalingMode";
constexpr const char* kScalingConstrain = "scalingConstrain";

}  // namespace

ScalingControlsView::ScalingControlsView(MediaListFrame& frame, QWidget* parent) : QWidget(parent), frame(frame)
{
    for (const QString& title : MediaListFrame::modeTitles())
        form.addItem(QLatin1String(kScalingMode), title);
    // Gives the pop-up a choice from the start, since showFrame leaves it alone when the frame's
    // mode title is not among the items.
    form.selectItemAtIndex(QLatin1String(kScalingMode), 0);
    for (const QString& title : MediaListFrame::unitTitles())
        form.addItem(QLatin1String(kScalingUnit), title);
    for (const char* stepper : {kScalingWidthStepper, kScalingHeightStepper})
        steppers.define(QLatin1String(stepper), {0.0, 100000.0, 1.0});
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FormRows rows(binder, &steppers);
    // Measured in the widget's own font, so the fields have room for four digits and six decimals.
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000.000000"));
    rows.add(layout, 1, 0,
             {sizeRow({"Width:", kScalingWidth, kScalingWidthStepper, &ScalingControls::widthText,
                       &ScalingControls::widthStepper, &MediaListFrame::updateWidthScaling},
                      fieldWidth),
              sizeRow({"Height:", kScalingHeight, kScalingHeightStepper, &ScalingControls::heightText,
                       &ScalingControls::heightStepper, &MediaListFrame::updateHeightScaling},
                      fieldWidth)});
    // Spans grid rows 1 and 2 beside the two sizes, as one unit serves both. The mode pop-up takes
    // row 0, Constrain and Reset row 3.
    layout->addWidget(makeUnitMatrix(), 1, 3, 2, 1);
    // The callbacks write this->frame because the constructor's parameter of the same name hides
    // the member, and only this is captured. The title has to be stored before updateModeScaling
    // is called.
    layout->addWidget(rows.make(this, {.name = kScalingMode,
                                       .kind = FieldKind::PopUp,
                                       .changed =
                                           [this] {
                                               this->frame.scaling.modeTitle =
                                                   form.titleOfSelectedItem(QLatin1String(kScalingMode));
                                               this->frame.updateModeScaling();
                                           }}),
                      0, 0, 1, 3);
    // Ticking the box only records the choice; no scaling action runs, and the sizes stay as they
    // are until one does.
    layout->addWidget(rows.make(this, {.label = "Constrain",
                                       .name = kScalingConstrain,
                                       .kind = FieldKind::Check,
                                       .changed =
                                           [this] {
                                               this->frame.scaling.constrain =
                                                   form.isChecked(QLatin1String(kScalingConstrain));
                                           }}),
                      3, 0, 1, 2);
    reset = new QPushButton(tr("Reset"), this);
    layout->addWidget(reset, 3, 2, 1, 2);
    layout->setColumnStretch(1, 1);
    // lambdaScope is the connection's context and, as the last member, is destroyed first. The
    // button is a child widget that lives on until the base destructor, so the lambda must be cut
    // off before the members it uses go.
    connect(reset, &QPushButton::clicked, &lambdaScope, [this] {
        this->frame.resetScaling();
        showFrame();
    });
    // The controls exist only once the rows above are made, so they are looked up by name here;
    // makeUnitMatrix has already set the unit matrix.
    width = boundControl<QLineEdit>(binder, QLatin1String(kScalingWidth));
    widthStep = boundControl<ValueStepper>(binder, QLatin1String(kScalingWidthStepper));
    height = boundControl<QLineEdit>(binder, QLatin1String(kScalingHeight));
    heightStep = boundControl<ValueStepper>(binder, QLatin1String(kScalingHeightStepper));
    mode = boundControl<QComboBox>(binder, QLatin1String(kScalingMode));
    constrain = boundControl<QCheckBox>(binder, QLatin1String(kScalingConstrain));
    showFrame();
    form.refuseUndeclaredNames();
}

// A size's field, and its stepper in the column beside; a change of either is the frame's to scale.
FormRow ScalingControlsView::sizeRow(const ScalingSize& size, int fieldWidth)
{
    // Both callbacks capture size by value: the descriptions are temporaries of the constructor
    // and are gone by the time the user edits anything. The member pointers in it let width and
    // height share this code.
    return {.label = size.label,
            .name = size.field,
            .width = fieldWidth,
            .changed =
                [this, size] {
                    const QString text = form.text(QLatin1String(size.field));
                    // A reported change that leaves the frame's text as it was stops here, so the
                    // frame's rule does not run again over its own result.
                    if (frame.scaling.*size.text == text)
                        return;
                    frame.scaling.*size.text = text;
                    sizeChanged(size, ScalingSender::Field);
                },
            .beside = [this, size](QWidget* parent) {
                auto* stepper = new ValueStepper(parent);
                binder.stepper(stepper, steppers, QLatin1String(size.stepper), [this, size] {
                    // The stepper's value goes to its own member and the text is not touched here;
                    // the field catches up when the frame is shown again.
                    frame.scaling.*size.stepperValue = steppers.value(QLatin1String(size.stepper));
                    sizeChanged(size, ScalingSender::Stepper);
                });
                return stepper;
            }};
}

// When the update runs, only one of the size's text and stepper value is new, and sender tells the
// frame which. All controls are shown afterwards, since the update may alter more than the value
// edited.
void ScalingControlsView::sizeChanged(const ScalingSize& size, ScalingSender sender)
{
    (frame.*size.update)(sender);
    showFrame();
}

// The units of both sizes, a matrix of their titles.
RadioMatrix* ScalingControlsView::makeUnitMatrix()
{
    // Units travel as a row index, the same number showFrame selects from unitRow, so the matrix
    // order must match the frame's unit titles.
    unit = boundRadioMatrix(binder, QLatin1String(kScalingUnit), this, [this] {
        frame.updateUnitScaling(form.indexOfSelectedItem(QLatin1String(kScalingUnit)));
        showFrame();
    });
    return unit;
}

// Copies in one direction only, from the frame to the controls, so input not yet stored in the
// frame would be overwritten; the callbacks therefore store it first.
void ScalingControlsView::showFrame()
{
    const ScalingControls& shown = frame.scaling;
    form.setText(QLatin1String(kScalingWidth), shown.widthText);
    form.setText(QLatin1String(kScalingHeight), shown.heightText);
    steppers.setValue(QLatin1String(kScalingWidthStepper), shown.widthStepper);
    steppers.setValue(QLatin1String(kScalingHeightStepper), shown.heightStepper);
    form.selectItemAtIndex(QLatin1String(kScalingUnit), shown.unitRow);
    // A mode the pop-up does not offer leaves its choice.
    if (form.items(QLatin1String(kScalingMode)).contains(shown.modeTitle))
        form.selectItemWithTitle(QLatin1String(kScalingMode), shown.modeTitle);
    form.setChecked(QLatin1String(kScalingConstrain), shown.constrain);
}

}  // namespace tp
