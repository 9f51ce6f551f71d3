#pragma once
// A pane's rows declared once, as data: each row's label, the form control it shows, the kind of
// control, its width, the stepper beside a field, the unit after it, its tooltip and what runs after
// the user's change. The builder makes each row's widgets, lays them out label by control in a grid
// or a form layout and binds them to the form through the binder, so a pane states what it shows
// and the form's logic what it means. A row whose control is truly special is a custom row with its
// own maker. Main thread only.

#include "widgets/forms/SheetSteppers.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>

class QFormLayout;
class QGridLayout;
class QObject;
class QValidator;
class QWidget;

namespace tp {

class FieldPartners;
class SheetBinder;
class ValueStepper;

enum class FieldKind {
    Text,      // a field holding its text as typed
    Number,    // a field for a number as typed (a value, a variable or an expression)
    Integer,   // the same, whose plain numbers are whole
    PopUp,     // the control's items, one selected
    ComboBox,  // an editable pop-up: its text is the control's text
    Check,     // a check box titled by the row's label
    Colour,    // a colour well: a click opens the colour chooser
    Custom,    // made by the row's own maker, which binds it
    SpinBox,         // a spin box over the range, with the row's decimals and step, its unit inside
    IntegerSpinBox,  // the same over whole numbers
    Slider,          // a horizontal slider over the whole positions of the range
    Lines,           // several lines of plain text, held as typed; each change typed runs the row's action
};

// The plain numbers a number field takes; a typed plain number outside is refused.
struct NumberRange {
    double minimum;
    double maximum;
};

struct FormRow {
    const char* label = nullptr;
    QString name = {};  // the form's control
    // The key of a dictionary the control holds and the key's default: a form's rows show, default
    // and store the dictionary from these (widgets/forms/FormKeys.h). A row with a key and no
    // control gives the key's default only: the sheet holds that key by other means.
    const char* key = nullptr;
    const char* initial = nullptr;
    int place = 0;  // where the sheet's window lays the row out: the sheet's own grouping of its table
    FieldKind kind = FieldKind::Text;
    int width = 0;                   // a field's or slider's least width, a pop-up's least characters; 0: its own
    int maximumWidth = 0;            // a field's most width, the row then kept at the left; 0: none
    bool fixedWidth = false;         // a field exactly `width` wide, neither narrower nor wider
    QString stepper = {};            // a stepper control of the form's steppers, beside the field
    std::function<void()> changed = {};  // after a choice, a check, a colour or the end of a field's editing
    std::function<void()> stepped = {};  // after a click on the stepper
    std::optional<NumberRange> range = {};
    const char* unit = nullptr;
    const char* tooltip = nullptr;
    int span = 1;  // in a grid, the columns the control spans
    std::function<QWidget*(QWidget* parent)> custom = {};
    std::function<QWidget*(QWidget* parent)> beside = {};  // a control after the row's own, in the next column
    int decimals = 0;    // a spin box's
    double step = 1.0;   // a spin box's single step
    bool indented = false;  // in a form layout, a check box or a row without a label under the fields
                            // rather than across the form
    bool readOnly = false;  // a field that only shows its text, passed over by the Tab key
    std::function<QValidator*(QObject* parent)> validator = {};  // what a field lets be typed, key by key
    std::optional<StepperRange> steps = {};  // the stepper's range, defined in the steppers as the row is made
    QString dial = {};      // an angle dial of the form beside the field (whole degrees, wrapping round)
    bool wholeSteps = false;             // a partnered stepper counts in whole numbers
    std::function<void()> turned = {};   // after the user turns the dial
    QString caption = {};   // a label the form words: it shows that control's text instead of the row's label
    int height = 0;  // the most height of a row of several lines; 0: its own
    // The control's name on the accessibility bus where its label alone does not say what it holds
    // (a row under the label of the row above, a unit beside it); otherwise the label names it.
    const char* accessibleName = nullptr;
};

class FormRows {
public:
    // The steppers are needed only by rows with a stepper. With partners, a field's stepper and dial
    // are its partners: they follow its leading number, and it follows them when the user moves them,
    // before the row's own action runs.
    explicit FormRows(SheetBinder& binder, SheetSteppers* steppers = nullptr, FieldPartners* partners = nullptr)
        : binder(binder), steppers(steppers), partners(partners)
    {
    }

    // Lays the rows out from the grid's row `first`: each label in `column` (right of nothing for a
    // check box), the control in the next column (or the next `span` columns), a control beside it
    // in the one after. Answers the row after the last.
    int add(QGridLayout* grid, int first, int column, std::initializer_list<FormRow> rows);
    int add(QGridLayout* grid, int first, int column, std::span<const FormRow> rows);
    // Lays the rows out side by side on the grid's row `line` from column `first`, each taking the
    // columns of its label, control and control beside. Answers the column after the last.
    int across(QGridLayout* grid, int line, int first, std::initializer_list<FormRow> rows);
    int across(QGridLayout* grid, int line, int first, std::span<const FormRow> rows);
    // Adds the rows to a form layout set on its widget (or within one that is): each label beside
    // its control, with the control beside it in the same field (right after a field kept at the
    // left). A row without a label, and a check box, span the form's width.
    void add(QFormLayout* form, std::initializer_list<FormRow> rows);
    void add(QFormLayout* form, std::span<const FormRow> rows);
    // The row's control, with its stepper and unit when it has them, in parent.
    QWidget* make(QWidget* parent, const FormRow& row);
    // The gap in pixels between a field and its stepper or unit; the style's when not set.
    void setStepperSpacing(int pixels) { stepperSpacing = pixels; }
    // In a grid, rows line up in columns: each label at the right of its column, a field's stepper and
    // dial each in a column of its own after it, at its left.
    void alignInColumns() { inColumns = true; }
    // Pop-ups drawn as the editors' panels draw theirs (MWGradientPopUpButton).
    void useGradientPopUps() { gradientPopUps = true; }

private:
    // One row's label, control and control beside on a grid's line; answers the column after them.
    int place(QGridLayout* grid, int line, int column, const FormRow& row);
    // The row's own control, by its kind.
    QWidget* makeControl(QWidget* parent, const FormRow& row);
    QWidget* makeField(QWidget* parent, const FormRow& row);
    QWidget* makePopUp(QWidget* parent, const FormRow& row);
    QWidget* makeNumberControl(QWidget* parent, const FormRow& row);
    ValueStepper* makeStepper(QWidget* parent, const FormRow& row);
    QWidget* makeDial(QWidget* parent, const FormRow& row);
    bool hasPartners(const FormRow& row) const { return partners && (!row.stepper.isEmpty() || !row.dial.isEmpty()); }

    SheetBinder& binder;
    SheetSteppers* steppers;
    FieldPartners* partners;
    int stepperSpacing = -1;
    bool inColumns = false;
    bool gradientPopUps = false;
};

}  // namespace tp
