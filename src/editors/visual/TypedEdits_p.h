#pragma once
// The end of a field's editing, taken only when the user typed in the field since its form last
// showed its logic: a text the form set, or a field left as it was, is no edit. The form's binder
// reports the typing to it as the form's observer. Main thread only.

#include "widgets/forms/SheetForm.h"

#include <QSet>
#include <QString>

#include <functional>
#include <utility>

namespace tp {

class TypedEdits : public FormObserver {
public:
    using Ended = std::function<void(const QString& control)>;
    explicit TypedEdits(Ended ended) : ended(std::move(ended)) {}

    void textFieldDidChange(SheetForm&, const QString& control) override { typed.insert(control); }
    void textFieldDidEndEditing(SheetForm&, const QString& control) override
    {
        if (typed.remove(control))
            ended(control);
    }

    // Ends the editing of every field still being typed in.
    void endTyping()
    {
        const QSet<QString> pending = std::exchange(typed, {});
        for (const QString& control : pending)
            ended(control);
    }
    // The form shows its logic again: what was typed and not ended is dropped.
    void forget() { typed.clear(); }

private:
    Ended ended;
    QSet<QString> typed;
};

}  // namespace tp
