#pragma once
// The two observers every control of every property sheet reports to: the end of editing (a
// "Duration (s)" field sets the edited event's duration, a variable-name combo box declares its
// variable, the experiment's geometry fields keep the viewing geometry consistent) and a change of
// text (a response-input combo box of the procedure sheet replaces one entry of its input list).
// Controls are named as in the sheets' form models. Main thread only.

#include "widgets/forms/SheetForm.h"

#include <QString>

namespace tp {

class SheetsHost;
class ExperimentDisplaySettings;

class SheetObservers : public FormObserver {
public:
    // The placeholder of the fields that hold an event's duration.
    static constexpr const char* durationPlaceholder = "Duration (s)";

    SheetObservers(SheetsHost& designer, ExperimentDisplaySettings& experimentDisplay,
                   const SheetForm& experimentForm);

    void textFieldDidEndEditing(SheetForm& form, const QString& control) override;
    void textFieldDidChange(SheetForm& form, const QString& control) override;

private:
    SheetsHost& designer;
    ExperimentDisplaySettings& experimentDisplay;
    const SheetForm& experimentForm;
};

}  // namespace tp
