/*
 * Lays out the coordinate pop-up and two label, field and stepper groups in a grid, and keeps them
 * in step with a CoordinateModel. Control names tie everything together: form, binder and steppers
 * are all addressed by the strings in namesOf. Each user action takes the same path: read the new
 * value from the form or steppers, pass it to the model, then call showModel to refill all the
 * controls from the result. The view therefore holds no position state of its own.
 */
#include "editors/visual/CoordinateView_p.h"

#include "editors/base/BoundControl.h"
#include "editors/visual/CoordinateModel_p.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tp {
namespace {

const QString kCoordinates = QStringLiteral("positionCoordinates");

// The form's controls of one position entry.
struct EntryNames {
    QString field;
    QString stepper;
    QString label;
};
// The entry must be 0 or 1, as it indexes a two-row array directly. Index 0 is the model's xr
// entry and 1 its ytheta entry.
const EntryNames& namesOf(int entry)
{
    static const EntryNames names[2] = {
        {QStringLiteral("positionXR"), QStringLiteral("positionXRStepper"), QStringLiteral("positionXRText")},
        {QStringLiteral("positionYTheta"), QStringLiteral("positionYThetaStepper"),
         QStringLiteral("positionYThetaText")}};
    return names[entry];
}

}  // namespace

// The typing handler gets a field name and turns it back into an entry index; a name other than
// the first field's counts as entry 1. The model is held by reference, so it must outlive the
// view.
CoordinateView::CoordinateView(CoordinateModel& model, QWidget* parent)
    : QWidget(parent),
      model(model),
      typing([this](const QString& field) { fieldEdited(field == namesOf(0).field ? 0 : 1); })
{
    for (const QString& title : CoordinateModel::coordinateTitles())
        form.addItem(kCoordinates, title);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    FormRows rows(binder, &steppers);
    rows.setStepperSpacing(2);
    rows.add(grid, 0, 0,
             {{.label = "Position:", .name = kCoordinates, .kind = FieldKind::PopUp, .changed = [this] {
                   // The title has to reach the model first, because selectCoordinateSpace works
                   // from the stored title. The member is written as this->model since the
                   // constructor's parameter of the same name hides it and is not captured.
                   this->model.selectCoordinates(form.titleOfSelectedItem(kCoordinates));
                   this->model.selectCoordinateSpace();
                   showModel();
               }, .span = 3}});
    // Each entry's label names what it holds in the chosen system.
    for (int e = 0; e < 2; ++e) {
        const EntryNames& names = namesOf(e);
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        binder.label(label, names.label);
        // Defined without limits for now; the showModel call at the end of the constructor
        // supplies the model's range.
        steppers.define(names.stepper, {});
        // Labels go to columns 0 and 2 and fields to 1 and 3, so entry 1 lands in columns 2 and 3.
        // Only the field columns stretch.
        grid->addWidget(label, 1, 2 * e);
        grid->addWidget(rows.make(this, {.name = names.field,
                                         .kind = FieldKind::Text,
                                         .width = 64,
                                         .stepper = names.stepper,
                                         .stepped =
                                             [this, e] {
                                                 this->model.setStepperValue(e, steppers.value(namesOf(e).stepper));
                                                 showModel();
                                             }}),
                        1, 2 * e + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    showModel();
    form.refuseUndeclaredNames();
}

QComboBox* CoordinateView::positionCoordinates() const
{
    return boundControl<QComboBox>(binder, kCoordinates);
}

QLineEdit* CoordinateView::positionField(int entry) const
{
    return boundControl<QLineEdit>(binder, namesOf(entry).field);
}

ValueStepper* CoordinateView::positionStepper(int entry) const
{
    return boundControl<ValueStepper>(binder, namesOf(entry).stepper);
}

QLabel* CoordinateView::positionLabel(int entry) const
{
    return boundControl<QLabel>(binder, namesOf(entry).label);
}

void CoordinateView::showModel()
{
    typing.forget();
    form.selectItemWithTitle(kCoordinates, model.selectedCoordinates());
    for (int e = 0; e < 2; ++e) {
        const CoordinateModel::Entry& entry = model.entry(e);
        const EntryNames& names = namesOf(e);
        form.setText(names.label, entry.label);
        form.setText(names.field, entry.text);
        // The range is redefined on each refresh because it depends on the system, and it precedes
        // the value it limits. Under Polar, entry 1 gets -360 to 360 in steps of 5.
        steppers.define(names.stepper, {entry.range.minimum, entry.range.maximum, entry.range.increment});
        steppers.setValue(names.stepper, entry.stepperValue);
        form.setEnabled(names.field, model.fieldsEnabled());
        form.setEnabled(names.stepper, model.fieldsEnabled());
    }
}

// The refresh afterwards is what moves the stepper to the value the model derived from the typed
// text.
void CoordinateView::fieldEdited(int e)
{
    model.setFieldText(e, form.text(namesOf(e).field));
    showModel();
}

}  // namespace tp
