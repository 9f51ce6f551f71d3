#pragma once
// The colour entry: a pop-up of the nine colour spaces (those outside the allowed list disabled),
// a page of three component fields per space, and the mark shown when a conversion found the
// calibration lacking, as rows of one form. Its logic is ColorSpaceModel, owned by the containing
// pane; showModel fills the form from the model, the user's edits go back to the model, then edited()
// tells the pane to show what changed.

#include "editors/visual/TypedEdits_p.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tp {

class ColorSpaceModel;

class ColorSpaceView : public QWidget {
    Q_OBJECT

public:
    ColorSpaceView(ColorSpaceModel& model, QWidget* parent = nullptr);

    // Shows the model's spaces, fields, enabled state and mark.
    void showModel();

    QComboBox* colorSpacePopUp() const;
    QLineEdit* componentField(int space, int component) const;
    QLabel* calibrationMissingMark() const;

Q_SIGNALS:
    void edited();

private:
    QStackedWidget* makePages();
    void selectColorSpace();
    void fieldEdited(const QString& field);

    ColorSpaceModel& model;
    SheetForm form;
    TypedEdits typing;
    SheetBinder binder{form, &typing};
};

}  // namespace tp
