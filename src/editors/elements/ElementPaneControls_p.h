#pragma once
// What the element-list panes build alike on their form (its rows tied to the pane's logic): the
// rows of the keys of the list's table, the seconds-and-frames rows of a time, the "Lifetime" and
// "Duration" boxes, and the position views that redraw the preview.

#include "editors/base/PaneForm_p.h"
#include "editors/elements/ElementKeys_p.h"
#include "editors/elements/ElementListFrame.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

class QFormLayout;
class QGroupBox;
class QWidget;

namespace tp {

class CoordinateView;

namespace elementpane {

// The "Lifetime" box: the lifetime's seconds and frames ("LifetimeSecs", "LifetimeFrames"), then
// the member's rows of its modes.
QGroupBox* lifetimeBox(PaneForm& fields, QWidget* parent, ElementListFrame& list, std::span<const FormRow> modes);
// The "Duration" box: the seconds and frames of the duration ("DurationSecs", "DurationFrames").
QGroupBox* durationBox(PaneForm& fields, QWidget* parent, ElementListFrame& list);

// The rows of the list's keys the pane shows at place, in its table's order, each made as its
// control says and tied to the key's control; an edit goes to edited(key, stepped).
template <class List, class Edited>
std::vector<FormRow> placedRows(PaneForm& fields, List& list, ElementKeys<List> keys, int place, Edited edited)
{
    std::vector<FormRow> rows;
    for (const ElementKey<List>& entry : keys) {
        const ElementField& field = entry.field;
        if (field.control == ElementControl::None || field.place != place)
            continue;
        const char* key = entry.key;
        const auto typed = [edited, key] { edited(key, false); };
        const bool* enabled = entry.enabledBy ? &(list.*entry.enabledBy) : nullptr;
        NumberControl* number = numberOf(list, entry);
        QString& text = *textOf(list, entry);
        switch (field.control) {
        case ElementControl::NumberStepper:
            rows.push_back(fields.number(field.label, key, *number, {field.minimum, field.maximum, field.increment},
                                         [edited, key](bool stepped) { edited(key, stepped); }, enabled));
            break;
        case ElementControl::Number: {
            // A member's number control carries its enabled state; the frame's keeps its text.
            FormRow row = entry.number ? fields.field(field.label, key, *number, typed)
                                       : fields.field(field.label, key, text, typed);
            row.tooltip = field.tooltip;
            rows.push_back(std::move(row));
            break;
        }
        case ElementControl::Text:
            rows.push_back(fields.text(field.label, key, text, typed));
            break;
        case ElementControl::PopUp: {
            QStringList titles;
            for (const char* title : field.titles)
                titles.append(QString::fromUtf8(title));
            rows.push_back(fields.popUp(field.label, key, text, titles, typed, enabled));
            break;
        }
        case ElementControl::None: break;
        }
    }
    return rows;
}
template <class List>
std::vector<FormRow> placedRows(PaneForm& fields, List& list, int place)
{
    return placedRows(fields, list, List::keyTable(), place,
                      [&list](const char* key, bool stepped) { list.updateKey(key, stepped); });
}

// Calls shown after each edit of the view's position. The view tells the logic first (it connected
// first), so the pane then shows the new preview.
void watchPosition(QObject* owner, CoordinateView* view, std::function<void()> shown);

}  // namespace elementpane
}  // namespace tp
