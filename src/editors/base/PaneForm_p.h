#pragma once
// The form of an editor's pane. Each control is named by the key it holds: a number field as typed,
// with its stepper ("<key>Stepper") and angle dial ("<key>Dial") as partners that follow its leading
// number; a choice (a pop-up or a column of radio buttons) by its title. A pane that holds an
// event's keys states each field as one row of a table (its key, default, place and control); the
// table drives showing the defaults, loading and storing. A pane whose values live in a logic class
// ties each row to the logic's value instead: at each show the form takes the logic's values, and
// the user's edit gives the form's value back to the logic, runs the row's action, then the pane
// shows its logic again.

#include "model/services/ConnectionScope.h"
#include "model/values/KeyDefaults.h"
#include "model/values/PropertyList.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

class QDial;
class QFormLayout;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace tp {

class ValueStepper;
struct NumberControl;

// What a field row has beside its field.
struct FieldPartnering {
    std::optional<StepperRange> steps = {};  // a stepper over this range
    bool dial = false;                       // an angle dial
    bool whole = false;                      // the stepper counts in whole numbers
    const char* caption = nullptr;           // a label the pane words itself, named "<key>Caption"
};

// One field of a pane that holds an event's keys, as one row: the key (its control's name), the
// key's default, where the pane places it, and its control: a number field with its partners, or,
// with titles, a choice of them.
struct KeyedField {
    const char* key;
    const char* value;
    int place = 0;  // the pane's own grouping of its rows
    const char* label = nullptr;
    std::span<const char* const> titles = {};
    FieldPartnering partnering = {};
    int span = 1;  // the columns a choice's pop-up takes
};
using KeyedFields = std::span<const KeyedField>;

// The keys and defaults of a table of fields, for what reads a table of defaults.
template <std::size_t N>
constexpr std::array<KeyDefault, N> keyDefaultsOf(const KeyedField (&fields)[N])
{
    std::array<KeyDefault, N> defaults{};
    for (std::size_t i = 0; i < N; ++i)
        defaults[i] = {fields[i].key, fields[i].value};
    return defaults;
}

class PaneForm {
public:
    // shown runs after each edit of a row tied to a logic value.
    explicit PaneForm(std::function<void()> shown = {}) : shown(std::move(shown)) {}

    // The width of the stimulus editors' number fields.
    static constexpr int fieldWidth = 60;

    // The keys the pane's controls hold, with their defaults; a key whose control the pane does not
    // bind (one it keeps itself) is passed over.
    KeyDefaults keys = {};
    // The pane's table of fields, when it states its fields as one: the rows of a place come from it.
    KeyedFields table = {};
    int width = fieldWidth;

    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    FieldPartners partners{form, steppers};

    // ---- Rows of keys ----
    // A builder of the pane's rows, lined up in columns, its pop-ups drawn as the editors' panels draw them.
    FormRows rows();
    // A number field holding the key, with its partners.
    FormRow field(const char* label, const char* key, const FieldPartnering& partnering = {}) const;
    // A pop-up holding the key as one of its titles, the first selected to begin with.
    FormRow choice(const char* label, const char* key, const QStringList& titles, int span = 1);
    // The control holds the key as one of the titles, the first selected to begin with.
    void offer(const char* key, const QStringList& titles);
    void offer(const KeyedField& field);
    // The row of the table's field: its number field, or its pop-up of titles.
    FormRow row(const KeyedField& field);
    // The table's fields placed at place, in the table's order.
    std::vector<const KeyedField*> placed(int place) const;
    // The rows of the table's fields placed at place, in the table's order.
    std::vector<FormRow> placedRows(int place);
    // The table's number fields of the place laid out on the grid from its first line, each made by
    // the builder; answers the line after the last.
    int addPlaced(QGridLayout* grid, int place);

    // Each control shows its key's default, each partner following its field.
    void showDefaults();
    // Each control shows the event's value; a choice the event names but does not offer keeps its
    // selection.
    void show(const Dictionary& event);
    void showFields(const Dictionary& event);
    // Selects the title of the choice; false, keeping the selection, when it offers no such title.
    bool select(const char* key, const QString& title);
    // Each key takes its control's value: the fields' first, then the choices'.
    void write(Dictionary& event) const;

    // The control the builder made under the name; null for a name no row made.
    template <class Widget>
    Widget* widget(const QString& name) const
    {
        return qobject_cast<Widget*>(binder.widget(name));
    }
    // The field of the key, with its stepper and dial when asked for.
    void takeField(const char* key, QLineEdit*& field, ValueStepper** stepper = nullptr, QDial** dial = nullptr) const;
    static QString stepperOf(const char* key) { return QLatin1String(key) + QLatin1String("Stepper"); }
    static QString dialOf(const char* key) { return QLatin1String(key) + QLatin1String("Dial"); }

    // ---- Rows tied to a logic ----
    // A group box titled title in parent, its form layout holding the rows (the editors' 2 pixels
    // between a field and its stepper).
    QFormLayout* box(QWidget* parent, const QString& title, std::initializer_list<FormRow> rows);
    QFormLayout* box(QWidget* parent, const QString& title, std::span<const FormRow> rows);
    void add(QFormLayout* layout, std::span<const FormRow> rows);
    // A row's control made alone, for a pane that places it by hand: with its angle dial as a
    // partner that follows the field's angle (and the field the dial), at the style's spacing.
    QWidget* make(QWidget* parent, const FormRow& row);

    // A field 70 pixels wide at least with its stepper (the control name, and name + "Stepper")
    // showing a number control: a typed text or a step is kept in the control, then edited(stepped)
    // runs. The stepper is enabled with the field, or as stepperEnabled says.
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

    // Every tied control shows its logic value.
    void showTied();

private:
    bool isBound(const char* key) const { return binder.widget(QLatin1String(key)) != nullptr; }
    bool isChoice(const char* key) const { return !form.items(QLatin1String(key)).isEmpty(); }
    void showValue(const char* key, const QString& value);
    // The action, then the pane's show; nothing once the form is gone (a child of the pane still
    // signals while the pane is destroyed).
    std::function<void()> thenShown(std::function<void()> action);

    std::vector<std::function<void()>> shows;
    std::function<void()> shown;
    ConnectionScope scope;  // last: see ConnectionScope.h
};

}  // namespace tp
