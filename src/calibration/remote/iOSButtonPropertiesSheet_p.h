#pragma once
// The button-properties sheet of a remote-control layout: the button's size (its diameter × 100),
// shape, code, shape colour, symbol and symbol colour. OK ends it with
// iOSRemoteControl::kPropertiesSheetOK, Cancel (or Escape) with kPropertiesSheetCancel.

#include "calibration/remote/iOSRemoteControl_p.h"
#include "model/services/ConnectionScope.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tp {

class ColourWell;

class iOSButtonPropertiesSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "iOS Button Properties";

    explicit iOSButtonPropertiesSheet(QWidget* parent = nullptr);

    void setValues(const iOSButtonSheetValues& values);
    iOSButtonSheetValues values() const;

    QSlider* sizeSlider() const { return slider; }
    QComboBox* shapePopup() const { return shapes; }
    QLineEdit* codeField() const { return code; }
    ColourWell* shapeColourWell() const { return shapeColour; }
    QComboBox* symbolPopup() const { return symbols; }
    ColourWell* symbolColourWell() const { return symbolColour; }
    QPushButton* okButton() const { return ok; }
    QPushButton* cancelButton() const { return cancel; }

private:
    static void selectTitle(QComboBox* popup, const QString& title);

    QSlider* slider;
    QLabel* sizeText;
    QComboBox* shapes;
    QLineEdit* code;
    ColourWell* shapeColour;
    QComboBox* symbols;
    ColourWell* symbolColour;
    QPushButton* ok;
    QPushButton* cancel;
    // The size as given, kept until the slider moves: the slider's whole steps would round it.
    double exactSize = 0.0;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
