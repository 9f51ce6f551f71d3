#pragma once
// The controls of a stimulus editor that each hold one key of the event as a string: a field as
// typed, with the stepper or dial that follows its leading number, and a choice (a pop-up or a
// column of radio buttons) by its title. A pane lists them once; showing the defaults, loading,
// storing and the partners' following all read the list.

#include "model/values/KeyDefaults.h"
#include "model/values/PropertyList.h"

#include <functional>
#include <vector>

class QDial;
class QLineEdit;
class QObject;

namespace tp {

class MWGradientPopUpButton;
class RadioMatrix;
class ValueStepper;

// A field and its partners: a stepper, a dial or both. The stepper of a count takes the integer
// part of the field's number and gives it whole numbers.
struct FieldKey {
    const char* key;
    QLineEdit* field;
    ValueStepper* stepper = nullptr;
    QDial* dial = nullptr;
    bool count = false;

    // The partners take the field's leading number, without sending their own actions.
    void partnersFollowField() const;
    // The field shows the stepper's value, and the dial follows the field.
    void followStepper() const;
    // The field shows the dial's angle, and the stepper follows the field.
    void followDial() const;
};

// A choice; its rule is what the user's choice changes in the pane beyond the stored title.
struct PopUpKey {
    const char* key;
    MWGradientPopUpButton* popUp;
    std::function<void()> rule = {};
};

struct MatrixKey {
    const char* key;
    RadioMatrix* matrix;
    std::function<void()> rule = {};
};

struct KeyedControls {
    std::vector<FieldKey> fields;
    std::vector<PopUpKey> popUps;
    std::vector<MatrixKey> matrices;

    // Each control shows its key's default, each partner following its field.
    void showDefaults(KeyDefaults defaults) const;
    // Each control shows the event's value; a choice the event names but does not offer keeps its
    // selection.
    void show(const Dictionary& event) const;
    void showFields(const Dictionary& event) const;
    // Each key takes its control's value. A column of radio buttons without a selected row writes
    // nothing and is logged, with the editor's name.
    void write(Dictionary& event, const char* editor) const;
    // The partners of the field, stepper or dial the user changed follow it.
    void followChange(const QObject* changed) const;
    std::vector<QDial*> dials() const;
};

}  // namespace tp
