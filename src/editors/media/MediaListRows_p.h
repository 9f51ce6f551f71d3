#pragma once
// What the media lists' panes build alike: the movie and sound lists' Add... and Remove buttons
// under the list and the rows their settings end with, the order of presentation and the duration
// (shown only: the list's entries give it); the image and text lists' duration with its stepper;
// and the pop-up of the order of presentation they all have. The rows are rows of the pane's form.

class QFormLayout;
class QHBoxLayout;
class QPushButton;
class QString;

namespace tp {

struct FormRow;
class FieldPartners;
class FormRows;
class MediaListFrame;
class SheetBinder;
class SheetForm;
class SheetSteppers;

// The two buttons, left-aligned on a row.
QHBoxLayout* addAndRemoveButtons(QPushButton*& add, QPushButton*& remove);

// The pop-up of the presentation modes, the chosen one going to mode.
FormRow presentationRow(const char* label, SheetForm& form, QString& mode);
// Selects the mode when the pop-up offers it; otherwise the pop-up keeps its choice.
void showOfferedPresentation(SheetForm& form, const QString& mode);

// The "Duration:" row of a frame's list: the duration as typed, which the frame shows, and a
// stepper, its partner when made by rows with partners: it follows the field's leading number and
// sets it when clicked.
FormRow frameDurationRow(MediaListFrame& frame, SheetForm& form, SheetSteppers& steppers);
void showFrameDuration(const MediaListFrame& frame, SheetForm& form, FieldPartners& partners);

// Adds the "Order:" and "Duration (s):" rows to the form layout, made by rows and bound by binder;
// a choice of order goes to order (the list's presentation mode).
void addOrderAndDuration(FormRows& rows, QFormLayout* layout, SheetBinder& binder, SheetSteppers& steppers,
                         QString& order);
void showOrderAndDuration(SheetForm& form, SheetSteppers& steppers, const QString& order,
                          const QString& durationText, double durationStepper);
// The same for a list that holds its presentation mode and its duration's text and stepper value.
template <class List>
void showOrderAndDuration(SheetForm& form, SheetSteppers& steppers, const List& list)
{
    showOrderAndDuration(form, steppers, list.presentationMode, list.durationText, list.durationStepper);
}

}  // namespace tp
