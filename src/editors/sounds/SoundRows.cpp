/*
 * Builds a radio-button column and links it both ways with the form's control of the given name.
 */
#include "editors/sounds/SoundRows_p.h"

#include "editors/stimuli/controls/RadioMatrix.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

namespace tp {

RadioMatrix* boundRadioMatrix(SheetBinder& binder, const QString& name, QWidget* parent,
                              std::function<void()> chosen)
{
    SheetForm& form = binder.formModel();
    auto* matrix = new RadioMatrix(form.items(name), parent);
    binder.custom(matrix, name, [matrix](const FormControl& control) { matrix->selectRow(control.selected); });
    QObject::connect(matrix, &RadioMatrix::rowChosen, &binder, [&form, name, chosen](int row) {
        // The form takes the row before chosen runs, so a callback that reads the form gets the
        // new choice.
        form.selectItemAtIndex(name, row);
        if (chosen)
            chosen();
    });
    return matrix;
}

}  // namespace tp
