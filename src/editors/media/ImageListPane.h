#pragma once
// The image-list pane of the designer's sheet: the table of pictures and folders with its add and
// remove buttons, the position view, the duration, the scaling controls, the presentation pop-up,
// the RSVP controls, the preview of the selected picture with its size, and the conversion palette
// (a floating tool window with the conversion pop-up, the contrast pop-up and the contrast field).
// Its logic is ImageListDataSource; the pane shows the logic's values after every change.

#include "editors/media/ImageListDataSource.h"
#include "model/services/ConnectionScope.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tp {

class CoordinateView;
class MediaListTable;
class PreviewPictureView;
class ScalingControlsView;
class ValueStepper;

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
    QWidget* buildSettings();
    void buildPalette();
    void commitTyping();

    ImageListDataSource logic;
    MediaListTable* table;
    QPushButton* add;
    QPushButton* remove;
    CoordinateView* coordinates;
    QLineEdit* duration;
    ValueStepper* durationStepper;
    ScalingControlsView* scalingView;
    QComboBox* presentation;
    QCheckBox* rsvp;
    QLineEdit* rsvpNumber;
    ValueStepper* rsvpStepper;
    QPushButton* paletteButton;
    QWidget* palette;
    QComboBox* conversion;
    QComboBox* contrastMode;
    QLineEdit* contrast;
    PreviewPictureView* preview;
    QLabel* size;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
