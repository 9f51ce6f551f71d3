#pragma once
// What the element-list panes share in their widgets: the table of rows, the layout preview with
// its scale slider and the pane's layout around them, number fields beside their steppers, the
// display of a logic value in a control without echoing it back, the seconds-and-frames rows of a
// time, and the preview's context menu with its OpenGL preview and movie.

#include "editors/elements/ElementListFrame.h"

#include <QAbstractItemView>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QSlider;
class QTableWidget;
class QWidget;

namespace tp {

class CoordinateView;
class PreviewView;
class SavePreviewPanel;
class ValueStepper;

namespace elementpane {

// A pane's table columns: the identifier each shows (a row key, or one the member reads itself),
// and its header.
using TableColumns = std::span<const std::pair<const char*, const char*>>;
// The table of rows: whole rows selected, several at once, without row numbers.
QTableWidget* rowTable(QWidget* pane, TableColumns columns, QAbstractItemView::EditTriggers edits);
// The text of column c of row r (the row's dictionary given).
using CellText = std::function<QString(int r, const Dictionary& row, int c)>;
// Shows the frame's rows in the table without a signal: each cell's text, its flags where flags
// is given, the count in the first header, and the frame's selection.
void showRows(QTableWidget* table, const ElementListFrame& frame, const CellText& text,
              const std::function<Qt::ItemFlags(int c)>& flags = {});
// The rows selected in the table.
std::vector<int> selectedRows(const QTableWidget* table);

// The layout preview's scale slider: a move rescales the frame's preview, then calls shown.
QSlider* scaleSlider(QWidget* pane, ElementListFrame& frame, std::function<void()> shown);
// Lays the table, preview and slider out in the pane's left column; the pane adds its control
// columns to the row given back.
QHBoxLayout* layOutPane(QWidget* pane, QTableWidget* table, PreviewView* preview, QSlider* scale);

void showText(QLineEdit* field, const QString& text, bool enabled = true);
void showStepper(ValueStepper* stepper, double value, bool enabled = true);
// Selects the item of the title (none for an unknown title) without a signal.
void selectTitle(QComboBox* popUp, const QString& title);

// The user typed a text (the stepper value unset) or stepped to a value.
using NumberEdit = std::function<void(const QString& text, std::optional<double> stepped)>;
// An edit that stores the typed text or the stepped value in a text control with its stepper
// (any type with text and stepper), then calls changed(true) after a step, changed(false) after
// typing.
template <class Control, class Changed>
NumberEdit storeInto(Control& control, Changed changed)
{
    return [&control, changed](const QString& text, std::optional<double> stepped) {
        if (stepped)
            control.stepper = *stepped;
        else
            control.text = text;
        changed(stepped.has_value());
    };
}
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

// The "Lifetime" box: the lifetime's seconds and frames, then the lifetime modes and the dynamic
// modes offered, in the pane's order; a choice goes to its action.
struct LifetimeControls {
    TimeRow time;
    QComboBox* mode = nullptr;
    QComboBox* dynamicMode = nullptr;
};
using TitleChosen = std::function<void(const QString& title)>;
QGroupBox* lifetimeBox(QObject* owner, QWidget* parent, ElementListFrame& frame, LifetimeControls& made,
                       const QStringList& modes, const QStringList& dynamicModes, TitleChosen modeChosen,
                       TitleChosen dynamicModeChosen, std::function<void()> shown);
// The frame's lifetime and its two modes, shown without a signal.
void showLifetime(const LifetimeControls& controls, const ElementListFrame& frame);
// A choice kept as the title, then the pane's edit.
TitleChosen storeTitle(QString& title, std::function<void()> edited);
// The "Duration" box: the seconds and frames of the duration.
QGroupBox* durationBox(QObject* owner, QWidget* parent, ElementListFrame& frame, TimeRow& made,
                       std::function<void()> shown);

// "My Context Menu" with the OpenGL preview and the movie, set on the preview.
QMenu* previewMenu(QWidget* owner, PreviewView* preview, std::function<void()> doPreview,
                   std::function<void()> doSaveMovieAs);
// Calls shown after each edit of the view's position. The view tells the logic first (it connected
// first), so the pane then shows the new preview.
void watchPosition(QObject* owner, CoordinateView* view, std::function<void()> shown);
// The pending edit is taken, then the frame runs its OpenGL preview.
void runPreview(QWidget* pane, ElementListFrame& frame);
// The pending edit is taken, then the movie sheet opens; its end goes to the frame.
void saveMovieAs(QWidget* pane, SavePreviewPanel* panel, ElementListFrame& frame);
// The preview shows the items.
void showPreview(PreviewView* preview, const Array& items);

// Ends the typing in the focused field of the pane, so that a pending edit is taken first.
void commitTyping(QWidget* pane);

}  // namespace elementpane
}  // namespace tp
