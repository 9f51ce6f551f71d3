#pragma once
// The editor of shapes ("Basic" visual stimuli): a regular polygon given by its number of sides and
// its radius or its side length, with orientation and aspect ratio, drawn filled, as points, as
// lines or as stippled lines. Its preview is drawn, not computed, and it has no GLSL preview. Values
// are kept as strings in the event, text fields as typed.

#include "editors/stimuli/DrawnStimulus.h"
#include "model/values/KeyDefaults.h"

#include <span>

class QDial;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace tp {

class MWGradientPopUpButton;
class ValueStepper;

class ShapeStimulus : public DrawnStimulus {
    Q_OBJECT

public:
    using KeyDefault = tp::KeyDefault;
    // The eleven keys of a shape event with their defaults.
    static std::span<const KeyDefault> keyDefaults();

    explicit ShapeStimulus(DesignerServices& designer, QWidget* parent = nullptr);

    // Resets the controls; the side field then shows the side of the default radius, while which
    // of the radius and side pairs is shown stays as it was (a loaded event or a change of size mode
    // decides it).
    void setDefaultGUI(bool all) override;
    void setDefault(Dictionary& event) override;
    void setProperties(Dictionary& event) override;
    // Writes both "Radius" and "SideSize", whichever mode is current.
    void getProperties(Dictionary& event) override;
    void updateStimulusParameter(QObject* sender) override { updateShapeParameter(sender); }
    // The action of every control of the pane; a control it does not know is logged ("Error:
    // unknown action for updateShapeParameter") and nothing is redrawn.
    void updateShapeParameter(QObject* sender);
    // The size-mode rule: shows the radius pair for "Radius" (mode 1) or the side pair otherwise
    // (mode 2); with convert, the shown field takes the other's size converted when that is one
    // plain number and the polygon has at least three sides.
    void updateRadiusSizeMode(bool convert);
    // The shape drawn over the designer's background into shapeView; with a file name also written
    // there as TIFF.
    void createShapePreview(int size, const QString& fileName) { createStimulusPreview(size, fileName); }
    // Frames drawn as the preview draws them, lines and points 25 times thinner.
    bool createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                            const QString& fileName) override;
    QStringList modulationTypes() const override;

    int radiusSizeMode() const { return currentRadiusSizeMode; }

    // ---- The controls, for the tests ----
    MWGradientPopUpButton* shapeType = nullptr;
    QLineEdit* shapeNbSides = nullptr;
    ValueStepper* shapeNbSidesStepper = nullptr;
    MWGradientPopUpButton* shapeRadiusSizeMode = nullptr;
    QLineEdit* shapeRadius = nullptr;
    ValueStepper* shapeRadiusStepper = nullptr;
    QLineEdit* shapeSideSize = nullptr;
    ValueStepper* shapeSideSizeStepper = nullptr;
    QLineEdit* shapeOrientation = nullptr;
    QDial* shapeOrientationSlider = nullptr;
    QLineEdit* shapeAspectRatio = nullptr;
    ValueStepper* shapeAspectRatioStepper = nullptr;
    MWGradientPopUpButton* shapeMode = nullptr;
    QLineEdit* shapeModeSize = nullptr;
    ValueStepper* shapeModeSizeStepper = nullptr;
    QLineEdit* shapeStippledPattern = nullptr;
    QLineEdit* shapeStippledScale = nullptr;
    ValueStepper* shapeStippledScaleStepper = nullptr;
    QLabel* shapeView = nullptr;
    QSlider* shapePreviewScale = nullptr;

protected:
    QImage drawPicture(int size, float magnification, const Dictionary& properties, const RGBAColor& background,
                       long* flags) override;

private:
    QGroupBox* buildShapeBox();
    QGroupBox* buildDrawingBox();
    void applyRadiusSizeModeChoice();
    // The drawing-mode rule for the selected mode.
    void applyDrawingMode();

    int currentRadiusSizeMode = 1;
};

}  // namespace tp
