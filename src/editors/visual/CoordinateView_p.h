#pragma once
// The position entry: the coordinate system pop-up ("Cartesian", "Polar", "Mouse-Driven"), the two
// position fields with their labels and steppers. Its logic is CoordinateModel, owned by whoever
// embeds the view; every change reaches the model's data source.

#include "model/services/ConnectionScope.h"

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

    QComboBox* positionCoordinates() const { return popUp; }
    QLineEdit* positionField(int entry) const { return fields[entry]; }
    ValueStepper* positionStepper(int entry) const { return steppers[entry]; }
    QLabel* positionLabel(int entry) const { return labels[entry]; }

private:
    void fieldEdited(int entry);

    CoordinateModel& model;
    QComboBox* popUp;
    QLineEdit* fields[2];
    ValueStepper* steppers[2];
    QLabel* labels[2];
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
