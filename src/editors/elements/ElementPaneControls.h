#pragma once
// What the element-list panes share in their widgets: number fields beside their steppers, the
// display of a logic value in a control without echoing it back, the seconds-and-frames rows of a
// time, and the preview's context menu.

#include "editors/elements/ElementListFrame.h"

#include <functional>
#include <optional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QMenu;
class QWidget;

namespace tp {

class PreviewView;
class ValueStepper;

namespace elementpane {

QLineEdit* numberField(QWidget* parent);
// A field with its stepper on one row.
QWidget* withStepper(QLineEdit* field, ValueStepper* stepper, QWidget* parent);

void showText(QLineEdit* field, const QString& text, bool enabled = true);
void showStepper(ValueStepper* stepper, double value, bool enabled = true);
// Selects the item of the title (none for an unknown title) without a signal.
void selectTitle(QComboBox* popUp, const QString& title);

// The user typed a text (the stepper value unset) or stepped to a value.
using NumberEdit = std::function<void(const QString& text, std::optional<double> stepped)>;
// Adds a labelled field and stepper to the form; each edit calls edit, then shown.
void addNumberRow(QObject* owner, QFormLayout* form, const char* label, QLineEdit*& field, ValueStepper*& stepper,
                  double maximum, double increment, NumberEdit edit, std::function<void()> shown);

// The seconds and frames controls of one time.
struct TimeRow {
    QLineEdit* secs = nullptr;
    ValueStepper* secsStepper = nullptr;
    QLineEdit* frames = nullptr;
    ValueStepper* framesStepper = nullptr;
};
// Adds the two rows of a time; an edit goes to the frame's lifetime or duration.
TimeRow addTimeRows(QObject* owner, QFormLayout* form, ElementListFrame& frame, bool lifetime,
                    std::function<void()> shown);
void showTime(const TimeRow& row, const TimeControls& time, float frameDuration);

// "My Context Menu" with the OpenGL preview and the movie, set on the preview.
QMenu* previewMenu(QWidget* owner, PreviewView* preview, std::function<void()> doPreview,
                   std::function<void()> doSaveMovieAs);
// The preview shows the items.
void showPreview(PreviewView* preview, const Array& items);

// Ends the typing in the focused field of the pane, so that a pending edit is taken first.
void commitTyping(QWidget* pane);

}  // namespace elementpane
}  // namespace tp
