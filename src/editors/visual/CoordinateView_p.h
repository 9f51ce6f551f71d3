#pragma once
// The position entry: the coordinate system pop-up ("Cartesian", "Polar", "Mouse-Driven"), the two
// position fields with their labels and steppers, as rows of one form. Its logic is
// CoordinateModel, owned by whoever embeds the view: showModel fills the form from the model, and
// every change the user makes reaches the model and its data source.

#include "editors/visual/TypedEdits_p.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tp {

class CoordinateModel;
class ValueStepper;

class CoordinateView : public QWidget {
    Q_OBJECT

public:
    CoordinateView(CoordinateModel& model, QWidget* parent = nullptr);

    void showModel();

    QComboBox* positionCoordinates() const;
    QLineEdit* positionField(int entry) const;
    ValueStepper* positionStepper(int entry) const;
    QLabel* positionLabel(int entry) const;

private:
    void fieldEdited(int entry);

    CoordinateModel& model;
    SheetForm form;
    TypedEdits typing;
    SheetBinder binder{form, &typing};
    SheetSteppers steppers{form};
};

}  // namespace tp
