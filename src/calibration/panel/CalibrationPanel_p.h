#pragma once
// What the calibration panel's files share: the rows of its pages that the form builder does not
// make alone (a colour well, a label), the filling of the form's pop-ups and the colorimeter names
// of the colour page's sources.

#include "widgets/forms/FormRows.h"

#include <QWidget>

namespace tp {
class SheetBinder;
class SheetForm;
}

namespace tp::panel {

// A colour well showing the form's control (its text the colour), at a fixed width when one is
// given; the user's colour is stored in the control, then changed runs.
FormRow colourWellRow(SheetBinder& binder, const char* label, const char* name, std::function<void()> changed,
                      int width = 0);
// A label showing the form's control's text.
FormRow labelRow(SheetBinder& binder, const char* label, const char* name, bool wordWrap = false);
// The pop-up offers the titles (the same ones are left alone) and selects one, or none when it
// has no such title.
void fillPopUp(SheetForm& form, const QString& name, const QStringList& titles, const QString& selected);

// The driver's device name of a source title of the colour page; empty for another title.
QString deviceNameOfTitle(const QString& title);
// Whether the drawer knows the device (it then has options and screen types).
bool isKnownDevice(const QString& name);
// The devices that may need a zero-calibration when plugged in.
bool needsZeroCalibration(const QString& name);

}  // namespace tp::panel
