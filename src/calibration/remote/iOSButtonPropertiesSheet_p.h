#pragma once
// The button-properties sheet of a remote-control layout: the button's size (its diameter × 100),
// shape, code, shape colour, symbol and symbol colour. OK ends it with
// iOSRemoteControl::kPropertiesSheetOK, Cancel (or Escape) with kPropertiesSheetCancel. Its rows are
// declared as a form, which setValues fills and values reads back.

#include "calibration/remote/iOSRemoteControl_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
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
    void fillForm();
    void addRows(QFormLayout* rows);
    void selectTitle(const QString& popUp, const QString& title);
    // The slider moved: its position is shown beside it and taken as the size.
    void sizeMoved();

    SheetForm form;
    SheetBinder binder{form, nullptr};
    QSlider* slider = nullptr;
    QComboBox* shapes = nullptr;
    QLineEdit* code = nullptr;
    ColourWell* shapeColour = nullptr;
    QComboBox* symbols = nullptr;
    ColourWell* symbolColour = nullptr;
    QPushButton* ok;
    QPushButton* cancel;
    // The size as given, kept until the slider moves: the slider's whole steps would round it.
    double exactSize = 0.0;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
