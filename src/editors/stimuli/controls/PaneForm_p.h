#pragma once
// The form of a stimulus editor's pane. Each control that holds one key of the event as a string is
// named by its key: a number field as typed, with its stepper ("<key>Stepper") and angle dial
// ("<key>Dial") as partners that follow its leading number; a choice (a pop-up or a column of radio
// buttons) by its title. The pane declares its rows with FormRows through the row makers here;
// showing the defaults, loading and storing read the pane's table of keys.

#include "editors/stimuli/controls/RadioMatrix.h"
#include "model/values/KeyDefaults.h"
#include "model/values/PropertyList.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QStringList>

class QDial;
class QLineEdit;

#include <optional>

namespace tp {
class ValueStepper;
}

namespace tp::stimuluspane {

// The width of the editors' number fields.
constexpr int fieldWidth = 60;

// What a field row has beside its field.
struct FieldPartnering {
    std::optional<StepperRange> steps = {};  // a stepper over this range
    bool dial = false;                       // an angle dial
    bool whole = false;                      // the stepper counts in whole numbers
    const char* caption = nullptr;           // a label the pane words itself, named "<key>Caption"
};

class PaneForm {
public:
    // The keys the pane's controls hold, with their defaults; a key whose control the pane does not
    // bind (one it keeps itself) is passed over.
    KeyDefaults keys = {};
    int width = fieldWidth;

    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    FieldPartners partners{form, steppers};

    // A builder of the pane's rows, lined up in columns, its pop-ups drawn as the editors' panels draw them.
    FormRows rows();
    // A number field holding the key, with its partners.
    FormRow field(const char* label, const char* key, const FieldPartnering& partnering = {}) const;
    // A pop-up holding the key as one of its titles, the first selected to begin with.
    FormRow choice(const char* label, const char* key, const QStringList& titles, int span = 1);
    // A column of radio buttons holding the key as one of its titles, the first selected to begin with.
    RadioMatrix* matrix(const char* key, const QStringList& titles, QWidget* parent);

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

    template <class Widget>
    Widget* widget(const QString& name) const
    {
        return qobject_cast<Widget*>(binder.widget(name));
    }
    // The field of the key, with its stepper and dial when asked for.
    void takeField(const char* key, QLineEdit*& field, ValueStepper** stepper = nullptr, QDial** dial = nullptr) const;
    static QString stepperOf(const char* key) { return QLatin1String(key) + QLatin1String("Stepper"); }
    static QString dialOf(const char* key) { return QLatin1String(key) + QLatin1String("Dial"); }

private:
    bool isBound(const char* key) const { return binder.widget(QLatin1String(key)) != nullptr; }
    bool isChoice(const char* key) const { return !form.items(QLatin1String(key)).isEmpty(); }
    void showValue(const char* key, const QString& value);
};

}  // namespace tp::stimuluspane
