#pragma once
// The scaling controls of the image and movie panes: the width and height fields with their
// steppers, the unit matrix ("Deg", "Pix"), the mode pop-up ("Scale to:", "Crop to:"), the
// constrain check box and the reset button. They are rows of a form filled from
// MediaListFrame::scaling; each edit goes to the frame's scaling actions.

#include "editors/media/MediaListFrame_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tp {

struct FormRow;
class RadioMatrix;
class ValueStepper;

class ScalingControlsView : public QWidget {
    Q_OBJECT

public:
    ScalingControlsView(MediaListFrame& frame, QWidget* parent = nullptr);

    // Shows the frame's scaling controls.
    void showFrame();

    QLineEdit* widthField() const { return width; }
    QLineEdit* heightField() const { return height; }
    ValueStepper* widthStepper() const { return widthStep; }
    ValueStepper* heightStepper() const { return heightStep; }
    RadioMatrix* unitMatrix() const { return unit; }
    QComboBox* modePopUp() const { return mode; }
    QCheckBox* constrainBox() const { return constrain; }
    QPushButton* resetButton() const { return reset; }

private:
    // A size's row: its field and stepper, where the frame keeps their values, and its update.
    struct ScalingSize {
        const char* label;
        const char* field;
        const char* stepper;
        QString ScalingControls::*text;
        double ScalingControls::*stepperValue;
        void (MediaListFrame::*update)(ScalingSender);
    };
    FormRow sizeRow(const ScalingSize& size, int fieldWidth);
    // After a size typed or stepped: the frame's rule for it, then the frame shown again.
    void sizeChanged(const ScalingSize& size, ScalingSender sender);
    RadioMatrix* makeUnitMatrix();

    MediaListFrame& frame;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    QLineEdit* width;
    ValueStepper* widthStep;
    QLineEdit* height;
    ValueStepper* heightStep;
    RadioMatrix* unit;
    QComboBox* mode;
    QCheckBox* constrain;
    QPushButton* reset;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
