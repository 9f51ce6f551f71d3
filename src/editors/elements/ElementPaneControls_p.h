#pragma once
// What the element-list panes build alike: the pane's controls as a form whose rows show values of
// the pane's logic, the seconds-and-frames rows of a time, the "Lifetime" and "Duration" boxes, the
// display of a logic value in a special control without echoing it back, and the position views
// that redraw the preview.

#include "editors/elements/ElementListFrame.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <functional>
#include <initializer_list>
#include <vector>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace tp {

class CoordinateView;

namespace elementpane {

// A pane's controls as a form: the rows are made by the one builder and bound to the form by name,
// and each shows a value of the pane's logic. At each show the form takes the logic's values; the
// user's edit gives the form's value back to the logic and runs the row's action, then the pane
// shows its logic again.
class PaneForm {
public:
    explicit PaneForm(std::function<void()> shown) : shown(std::move(shown)) {}

    // A group box titled title in parent, its form layout holding the rows (the editors' 2 pixels
    // between a field and its stepper).
    QFormLayout* box(QWidget* parent, const QString& title, std::initializer_list<FormRow> rows);
    void add(QFormLayout* layout, std::initializer_list<FormRow> rows);
    // A row's control made alone, for a pane that places it by hand: with its angle dial as a
    // partner that follows the field's angle (and the field the dial), at the style's spacing.
    QWidget* make(QWidget* parent, const FormRow& row);

    // A field 70 pixels wide at least with its stepper (the form's control name, and name +
    // "Stepper") showing a number control: a typed text or a step is kept in the control, then
    // edited(stepped) runs. The stepper is enabled with the field, or as stepperEnabled says.
    FormRow number(const char* label, const char* name, NumberControl& control, StepperRange range,
                   std::function<void(bool stepped)> edited, const bool* stepperEnabled = nullptr);
    // A number field alone, 70 pixels wide at least, showing a number control's text (and enabled
    // state) or a text.
    FormRow field(const char* label, const char* name, NumberControl& control, std::function<void()> edited);
    FormRow field(const char* label, const char* name, QString& text, std::function<void()> edited,
                  const char* tooltip = nullptr);
    // A text field of its own width showing a text.
    FormRow text(const char* label, const char* name, QString& text, std::function<void()> edited = {});
    // A pop-up of the titles showing the logic's title (enabled as enabled says, when given); without
    // a label it stands under the fields.
    FormRow popUp(const char* label, const char* name, QString& title, const QStringList& titles,
                  std::function<void()> chosen, const bool* enabled = nullptr);
    // A row of the caller's making: show puts the logic's value into the form, the row's own actions
    // (a change, a step, a turn of its dial) take it back, each then followed by the pane's show.
    FormRow tie(FormRow row, std::function<void()> show);

    // Every control shows its logic value.
    void show();

    SheetForm& model() { return form; }
    SheetSteppers& stepperTable() { return steppers; }

private:
    // The action, then the pane's show; nothing once the form is gone (a child of the pane still
    // signals while the pane is destroyed).
    std::function<void()> thenShown(std::function<void()> action);

    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    FieldPartners partners{form, steppers};
    std::vector<std::function<void()>> shows;
    std::function<void()> shown;
    ConnectionScope scope;  // last: see ConnectionScope.h
};

// The "Lifetime" box: the lifetime's seconds and frames, then the lifetime modes and the dynamic
// modes offered, in the pane's order; a choice is kept in the list's title, then its action runs.
// The controls are named "LifetimeSecs", "LifetimeFrames", "LifetimeMode" and "DynamicMode".
QGroupBox* lifetimeBox(PaneForm& fields, QWidget* parent, ElementListFrame& list, const QStringList& modes,
                       const QStringList& dynamicModes, std::function<void()> modeChosen,
                       std::function<void()> dynamicModeChosen);
// The "Duration" box: the seconds and frames of the duration ("DurationSecs", "DurationFrames").
QGroupBox* durationBox(PaneForm& fields, QWidget* parent, ElementListFrame& list);

// A number field's edits go to the list as its typed or its stepped sender.
template <class List>
std::function<void(bool stepped)> edits(List& list, typename List::Sender typed, typename List::Sender stepped)
{
    return [&list, typed, stepped](bool step) { list.updateParameters(step ? stepped : typed); };
}
template <class List>
std::function<void()> edit(List& list, typename List::Sender sender)
{
    return [&list, sender] { list.updateParameters(sender); };
}

// A special control shows a logic value without a signal.
void showText(QLineEdit* field, const QString& text, bool enabled = true);
// Selects the item of the title (none for an unknown title) without a signal.
void selectTitle(QComboBox* popUp, const QString& title);

// Calls shown after each edit of the view's position. The view tells the logic first (it connected
// first), so the pane then shows the new preview.
void watchPosition(QObject* owner, CoordinateView* view, std::function<void()> shown);

}  // namespace elementpane
}  // namespace tp
