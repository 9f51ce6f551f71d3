#pragma once
// A pane reaches the controls its rows made through the binder that bound them, not by searching
// its children for a name.

#include "widgets/forms/SheetBinder.h"

#include <QWidget>

namespace tp {

// The widget of that kind bound to the form's control of that name (the last bound when several
// are); null when no row made one.
template <class Widget>
Widget* boundControl(const SheetBinder& binder, const QString& name)
{
    return qobject_cast<Widget*>(binder.widget(name));
}

}  // namespace tp
