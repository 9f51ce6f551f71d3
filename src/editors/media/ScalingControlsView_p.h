#pragma once
// The scaling controls of the image and movie panes: the width and height fields with their
// steppers, the unit matrix ("Deg", "Pix"), the mode pop-up ("Scale to:", "Crop to:"), the
// constrain check box and the reset button. They show MediaListFrame::scaling and hand every edit to
// the frame's scaling actions.

#include "model/services/ConnectionScope.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tp {

class MediaListFrame;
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
    MediaListFrame& frame;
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
