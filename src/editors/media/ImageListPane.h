#pragma once
// The image-list pane of the designer's sheet: the table of pictures and folders with its add and
// remove buttons, the position view, the duration, the scaling controls, the presentation pop-up,
// the RSVP controls, the preview of the selected picture with its size, and the conversion palette
// (a floating tool window with the conversion pop-up, the contrast pop-up and the contrast field).
// Its logic is ImageListDataSource; the controls are rows of the pane's form, which shows the
// logic's values after every change.

#include "editors/media/ImageListDataSource.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tp {

class CoordinateView;
struct FormRow;
class MediaListTable;
class PreviewPictureView;
class ScalingControlsView;

class ImageListPane : public QWidget {
    Q_OBJECT
public:
    explicit ImageListPane(DesignerServices& designer, QWidget* parent = nullptr);
    ~ImageListPane() override;

    ImageListDataSource& dataSource() { return logic; }
    // Shows the logic's controls and preview.
    void showLogic();
    // Shows or hides the conversion palette.
    void toggleConversionPalette();

    // ---- The controls, for the tests ----
    MediaListTable* tableView() const { return table; }
    QPushButton* addButton() const { return add; }
    QPushButton* removeButton() const { return remove; }
    QLineEdit* durationField() const { return duration; }
    ScalingControlsView* scalingControls() const { return scalingView; }
    QComboBox* presentationPopUp() const { return presentation; }
    QCheckBox* rsvpBox() const { return rsvp; }
    QLineEdit* rsvpField() const { return rsvpNumber; }
    QWidget* conversionPalette() const { return palette; }
    QComboBox* conversionPopUp() const { return conversion; }
    QComboBox* contrastPopUp() const { return contrastMode; }
    QLineEdit* contrastField() const { return contrast; }
    PreviewPictureView* previewView() const { return preview; }
    QLabel* sizeLabel() const { return size; }

private:
    void fillForm();
    QWidget* buildSettings();
    QWidget* makeRSVPRow(QWidget* parent);
    void buildPalette();
    FormRow conversionPopUpRow(const char* label, const char* name, QString& into,
                               ImageListDataSource::ConversionSender sender);
    void commitTyping();
    void selectOfferedTitle(const char* name, const QString& title);

    ImageListDataSource logic;
    MediaListTable* table;
    QPushButton* add;
    QPushButton* remove;
    CoordinateView* coordinates;
    QLineEdit* duration;
    ScalingControlsView* scalingView;
    QComboBox* presentation;
    QCheckBox* rsvp;
    QLineEdit* rsvpNumber;
    QPushButton* paletteButton;
    QWidget* palette;
    QComboBox* conversion;
    QComboBox* contrastMode;
    QLineEdit* contrast;
    PreviewPictureView* preview;
    QLabel* size;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    FieldPartners partners{form, steppers};
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
