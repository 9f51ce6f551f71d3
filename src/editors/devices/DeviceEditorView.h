#pragma once
// What the device editor views shown in the designer's trigger tab and the device panes share: a
// view of the size it was made with, whose fields are rows of its form. Each change of a field's
// text is handed to the view's editor at once (takeEdit), for a trigger may be sent before the
// field's editing ends.

#include "model/services/IODeviceController.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

namespace tp {

class DeviceEditorView : public QWidget, public DevicePropertiesView, private FormObserver {
    Q_OBJECT

public:
    QSize defaultSize() const override { return creationSize; }
    QWidget* widget() override { return this; }
    QSize sizeHint() const override { return creationSize; }

protected:
    // A view of the given name and size, which stays its default size.
    DeviceEditorView(const QString& name, QSize size, QWidget* parent) : QWidget(parent), creationSize(size)
    {
        setObjectName(name);
        resize(size);
    }
    // The form's value of the control, into the view's editor.
    virtual void takeEdit(const QString& control) = 0;

    SheetForm form;
    SheetBinder binder{form, this};

private:
    void textFieldDidChange(SheetForm&, const QString& control) override { takeEdit(control); }
    void textFieldDidEndEditing(SheetForm&, const QString& control) override { takeEdit(control); }

    QSize creationSize;
};

}  // namespace tp
