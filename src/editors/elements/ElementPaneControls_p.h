#pragma once
// What the element-list panes build alike on their form (its rows tied to the pane's logic): the
// rows of the key fields, the seconds-and-frames rows of a time, the "Lifetime" and "Duration"
// boxes, the display of a logic value in a special control without echoing it back, and the
// position views that redraw the preview.

#include "editors/base/PaneForm_p.h"
#include "editors/elements/ElementKeys_p.h"
#include "editors/elements/ElementListFrame.h"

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

// The "Lifetime" box: the lifetime's seconds and frames, then the lifetime modes and the dynamic
// modes offered, in the pane's order; a choice is kept in the list's title, then its action runs.
// The controls are named "LifetimeSecs", "LifetimeFrames", "LifetimeMode" and "DynamicMode".
QGroupBox* lifetimeBox(PaneForm& fields, QWidget* parent, ElementListFrame& list, const QStringList& modes,
                       const QStringList& dynamicModes, std::function<void()> modeChosen,
                       std::function<void()> dynamicModeChosen);
// The "Duration" box: the seconds and frames of the duration ("DurationSecs", "DurationFrames").
QGroupBox* durationBox(PaneForm& fields, QWidget* parent, ElementListFrame& list);

// The rows of the list's key fields, in its table's order: each a number field with its stepper,
// its edits going to the list.
template <class List>
std::vector<FormRow> keyFieldRows(PaneForm& fields, List& list)
{
    std::vector<FormRow> rows;
    for (const ElementKey<List>& entry : List::keyTable())
        if (const KeyField& field = entry.field; field.label)
            rows.push_back(fields.number(field.label, entry.key, list.keyField(entry.key),
                                         {field.minimum, field.maximum, field.increment},
                                         [&list, key = entry.key](bool stepped) { list.updateKeyField(key, stepped); }));
    return rows;
}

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
