#pragma once
// What the movie and sound lists' panes build alike: the Add... and Remove buttons under the list,
// and the rows their settings end with, the order of presentation and the duration (shown only:
// the list's entries give it).

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QPushButton;
class QString;

namespace tp {

class ValueStepper;

// The two buttons, left-aligned on a row.
QHBoxLayout* addAndRemoveButtons(QPushButton*& add, QPushButton*& remove);

struct OrderAndDuration {
    QComboBox* order = nullptr;
    QLineEdit* duration = nullptr;
    ValueStepper* durationStepper = nullptr;
};
// Adds the "Order:" and "Duration (s):" rows to the form; a choice of order goes to order (the list's
// presentation mode) while scope lives.
OrderAndDuration addOrderAndDuration(QFormLayout* form, QObject* scope, QString& order);
void showOrderAndDuration(const OrderAndDuration& rows, const QString& order, const QString& durationText,
                          double durationStepper);
// The same for a list that holds its presentation mode and its duration's text and stepper value.
template <class List>
void showOrderAndDuration(const OrderAndDuration& rows, const List& list)
{
    showOrderAndDuration(rows, list.presentationMode, list.durationText, list.durationStepper);
}

}  // namespace tp
