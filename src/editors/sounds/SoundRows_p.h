#pragma once
// The rows the sound panes share: the noise colour as a column of radio buttons, shown by the
// form's control of that name and handing the user's choice back to it.

#include <QString>

#include <functional>

class QWidget;

namespace tp {

class RadioMatrix;
class SheetBinder;

// The column titled by the control's items; a click selects its row, then runs chosen.
RadioMatrix* boundRadioMatrix(SheetBinder& binder, const QString& name, QWidget* parent,
                              std::function<void()> chosen);

}  // namespace tp
