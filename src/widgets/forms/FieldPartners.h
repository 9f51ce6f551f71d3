#pragma once
// The partners of a form's fields: a stepper, an angle dial or both beside a field that holds a
// value as typed (a number, a variable, a list, an expression). The partners follow the field's
// leading number, and the field follows a partner the user moves. All of it runs on the form model
// (the steppers' values among its controls), so a pane's rules and its tests need no widget. Main
// thread only.

#include <QHash>
#include <QString>
#include <QStringList>

namespace tp {

class SheetForm;
class SheetSteppers;

struct Partners {
    QString stepper = {};     // a stepper of the form's steppers; none when empty
    QString dial = {};        // a dial of whole degrees whose control text is its position; none when empty
    bool wholeSteps = false;  // the stepper takes the whole part of the field's number, the field its whole value
};

class FieldPartners {
public:
    FieldPartners(SheetForm& form, SheetSteppers& steppers) : form(form), steppers(steppers) {}

    void pair(const QString& field, const Partners& partners);
    bool isPaired(const QString& field) const { return partners.contains(field); }

    // The stepper takes the field's leading number (0 when it starts with none). The dial takes a
    // plain number's angle, the field then showing that angle as the dial reads it, in (-180, 180];
    // anything else (a variable, a list, an expression) disables the dial.
    void followField(const QString& field);
    // Every paired field's partners follow it.
    void followFields();
    // The field shows the stepper's value, and the dial follows the field.
    void followStepper(const QString& field);
    // The field shows the dial's angle, and the stepper follows the field.
    void followDial(const QString& field);
    // The dials of the paired fields.
    QStringList dials() const;

    // The leading number of a text ("2.5 deg" 2.5, "[SF]" 0), 0 when it starts with none.
    static double leadingNumber(const QString& text);

private:
    SheetForm& form;
    SheetSteppers& steppers;
    QHash<QString, Partners> partners;
    QStringList order;  // the fields in the order they were paired
};

}  // namespace tp
