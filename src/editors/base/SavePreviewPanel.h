#pragma once
// The preview save sheet that every editor able to save previews owns: the user chooses a still
// image or a movie, its size, and for a movie its frame rate, codec and quality, then picks the
// file. The panel saves nothing itself: it ends its sheet with 1 once a file has been chosen
// ("Save...") or with 0 ("Cancel"), and the owner reads the choices back (the getters below) and
// writes the picture or the movie.
//
// The owner picks the mode, then opens the panel as a sheet on its window:
//     panel.setMovieMode();
//     beginSheet(&panel, window, [this](int code) { savePreviewSheetDidEnd(code); });
// The choices and their rules are SavePreviewSettings; this is their view, whose controls are rows
// of a form that the panel fills from the settings. Main thread only.

#include "editors/base/SavePreviewSettings_p.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tp {

struct FormRow;
class MWGradientPopUpButton;

class SavePreviewPanel : public QDialog {
    Q_OBJECT

public:
    explicit SavePreviewPanel(QWidget* parent = nullptr);

    // ---- The choices (SavePreviewSettings) ----
    int getPreviewSize() const { return settings.getPreviewSize(); }
    int getPreviewFramerate() const { return settings.getPreviewFramerate(); }
    QString getPreviewFileName() const { return settings.getPreviewFileName(); }
    QString getPreviewCodec() const { return settings.getPreviewCodec(); }
    std::optional<long> getPreviewQuality() const { return settings.getPreviewQuality(); }
    bool getImageMode() const { return settings.getImageMode(); }
    void setImageMode();
    void setMovieModeWithSize(QSizeF size, bool enableSize, int withFrameRate, bool enableRate);
    void setMovieMode();
    const SavePreviewSettings& choices() const { return settings; }

    // ---- The panel's actions ----
    // The size stepper's value changed: the width follows it, the height keeps the proportion.
    void updateSize(int newWidth);
    // Asks for the file (of type "tiff" or "mov") on this panel; with a file chosen the panel ends
    // with 1, without one it stays up.
    void selectSaveName();
    void savePanelDidEnd(int returnCode, const QString& path);
    // Ends the panel with 0.
    void cancelSave();

    // ---- The controls, for the tests ----
    QSpinBox* previewSizeStepper() const { return sizeStepper; }
    QLineEdit* previewWidth() const { return widthField; }
    QLineEdit* previewHeight() const { return heightField; }
    QSpinBox* previewFramerate() const { return frameRateStepper; }
    MWGradientPopUpButton* previewCodec() const { return codecButton; }
    MWGradientPopUpButton* previewQuality() const { return qualityButton; }
    QPushButton* saveButton() const { return chooseButton; }
    QPushButton* cancelButton() const { return dismissButton; }

private:
    void buildControls();
    QWidget* makeSizeRow(QWidget* parent);
    FormRow popUpRow(const char* label, const char* name, void (SavePreviewSettings::*select)(const QString&));
    // Shows the settings in the controls.
    void showSettings();

    SavePreviewSettings settings;
    QLineEdit* widthField;
    QLineEdit* heightField;
    QSpinBox* sizeStepper;
    QSpinBox* frameRateStepper;
    MWGradientPopUpButton* codecButton;
    MWGradientPopUpButton* qualityButton;
    QPushButton* chooseButton;
    QPushButton* dismissButton;
    SheetForm form;
    SheetBinder binder{form, nullptr};
};

}  // namespace tp
