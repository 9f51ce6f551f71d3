#pragma once
// The editor of pseudo-isochromatic plates ("Ishihara" visual stimuli): the plate and target sizes,
// the shade variations of their disks, the target (a digit, a number, a form, an optotype, custom
// symbols in a font or an image), the outline of the field and the condition the plate is meant
// for, which is stored and shown only. Its preview is painted at 256 pixels.

#include "editors/stimuli/DrawnStimulus.h"
#include "editors/visual/StimulusController_p.h"
#include "model/services/ConnectionScope.h"
#include "model/values/KeyDefaults.h"

#include <span>

class QFont;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tp {

class MWGradientPopUpButton;
class ValueStepper;

class IshiharaStimulus : public DrawnStimulus, public CoordinateSpaceClient {
    Q_OBJECT

public:
    using KeyDefault = tp::KeyDefault;
    // The plate keys that always get a default ("TargetFont" takes the application's default font).
    static std::span<const KeyDefault> keyDefaults();
    static constexpr int kPreviewSize = 256;

    explicit IshiharaStimulus(DesignerServices& designer, QWidget* parent = nullptr);
    ~IshiharaStimulus() override;

    void setDefaultGUI(bool all) override;
    void setDefault(Dictionary& event) override;
    void setProperties(Dictionary& event) override;
    // "Target" is "Single Digit" when nothing is selected; an "Image" target without a chosen file
    // writes neither "ImageName" nor "ImagePath".
    void getProperties(Dictionary& event) override;
    void updateStimulusParameter(QObject* sender) override;
    // The plate over the designer's background at 10^scale (the plate fills the picture at scale
    // 1), shown in the preview and, with a file name, written there as TIFF.
    void createPreview(int size, const QString& fileName) { createStimulusPreview(size, fileName); }
    // A plate is still: its save sheet writes images only.
    bool createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                            const QString& fileName) override;
    QStringList modulationTypes() const override;

    // Asks for the target's image in the pictures folder; openPanelDidEnd receives the answer.
    void selectImage();
    void openPanelDidEnd(int returnCode, const QString& path);
    // Opens the font panel on the font of the font field; a font the system does not have is
    // replaced by the default font's name at the same size, in the field too.
    void chooseFont();
    // The font panel's choice: "name size" into the font field, and a new preview.
    void changeFont(const QFont& font);
    // A position change needs no new plate.
    void updateCoordinateSpace(CoordinateModel& view) override { (void)view; }

    QString imagePath() const { return chosenImagePath; }
    QFontDialog* fontPanel() const { return fontDialog; }

    // ---- The controls, for the tests ----
    MWGradientPopUpButton* stimCondition = nullptr;
    MWGradientPopUpButton* stimBackground = nullptr;
    MWGradientPopUpButton* stimTarget = nullptr;
    QLineEdit* groundSize = nullptr;
    ValueStepper* groundSizeStepper = nullptr;
    QLineEdit* targetSize = nullptr;
    ValueStepper* targetSizeStepper = nullptr;
    QLineEdit* groundVar = nullptr;
    ValueStepper* groundVarStepper = nullptr;
    QLineEdit* targetVar = nullptr;
    ValueStepper* targetVarStepper = nullptr;
    QLineEdit* targetFontSize = nullptr;
    QLineEdit* targetCustomSymbols = nullptr;
    QPushButton* selectFontButton = nullptr;
    QLabel* stimPreview = nullptr;
    QSlider* stimPreviewScale = nullptr;

protected:
    QImage drawPicture(int size, float magnification, const Dictionary& properties, const RGBAColor& background,
                       long* flags) override;

private:
    QGroupBox* buildPlate();
    QGroupBox* buildTarget();
    // The target's title; the first when none is selected.
    QString targetTitle() const;
    // Shows the symbols field for "Custom" and "Image", and the font controls for every target
    // drawn in a font.
    void showTargetControls(const QString& target);

    QString chosenImagePath;
    QFontDialog* fontDialog = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
