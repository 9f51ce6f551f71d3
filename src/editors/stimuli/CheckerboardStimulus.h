#pragma once
// The editor of checkerboards ("Checkerboard" visual stimuli): Cartesian (rows and columns) or polar
// (rings and wedges), each axis a square wave or a sinusoid, with phases, shifts and, for the polar
// kind, a centre position. Values are kept as strings, text fields as typed.

#include "editors/stimuli/KeyedControls_p.h"
#include "editors/stimuli/ShaderStimulus.h"
#include "model/services/ConnectionScope.h"
#include "model/values/KeyDefaults.h"

#include <span>

class QDial;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tp {

class MWGradientPopUpButton;
class ValueStepper;

class CheckerboardStimulus : public ShaderStimulus {
    Q_OBJECT

public:
    using KeyDefault = tp::KeyDefault;
    // The keys of a checkerboard event with their defaults, "TextureMode" apart.
    static std::span<const KeyDefault> keyDefaults();

    explicit CheckerboardStimulus(DesignerServices& designer, ScreenCount screenCount = screensOfTheDisplay,
                                  QWidget* parent = nullptr);

    void setDefaultGUI(bool all) override;
    void setDefault(Dictionary& event) override;
    void setProperties(Dictionary& event) override;
    void getProperties(Dictionary& event) override;
    void createStimulusPreview(int size, const QString& fileName) override;
    bool createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                            const QString& fileName) override;
    void updateGLSLPreview(float size, float scaling, bool fullScreen) override;
    void enableContinuousPreview(bool continuous) override;
    QStringList modulationTypes() const override;

    // ---- The controls, for the tests ----
    MWGradientPopUpButton* stimType = nullptr;
    QLabel* stimRingRowText = nullptr;
    QLabel* stimColumnWedgeText = nullptr;
    QLineEdit* stimNbRowRings = nullptr;
    ValueStepper* stimNbRowRingsStepper = nullptr;
    QLineEdit* stimNbColumnWedges = nullptr;
    ValueStepper* stimNbColumnWedgesStepper = nullptr;
    QLineEdit* stimRingRowSize = nullptr;
    ValueStepper* stimRingRowSizeStepper = nullptr;
    QLineEdit* stimColumnWedgeSize = nullptr;
    ValueStepper* stimColumnWedgeSizeStepper = nullptr;
    QLineEdit* stimRingRowPos = nullptr;
    ValueStepper* stimRingRowPosStepper = nullptr;
    QLineEdit* stimColumnWedgePos = nullptr;
    ValueStepper* stimColumnWedgePosStepper = nullptr;
    QDial* stimColumnWedgePosSlider = nullptr;
    QLineEdit* stimRXPhase = nullptr;
    QDial* stimRXPhaseSlider = nullptr;
    QLineEdit* stimThetaYPhase = nullptr;
    QDial* stimThetaYPhaseSlider = nullptr;
    MWGradientPopUpButton* stimShiftMode = nullptr;
    QLineEdit* stimRXShift = nullptr;
    QDial* stimRXShiftSlider = nullptr;
    QLineEdit* stimThetaYShift = nullptr;
    QDial* stimThetaYShiftSlider = nullptr;
    MWGradientPopUpButton* stimRXAxisModulation = nullptr;
    MWGradientPopUpButton* stimThetaYAxisModulation = nullptr;

private:
    void buildControls();
    QGroupBox* buildBoard();
    QGroupBox* buildAxes();
    void registerActions();
    void pairCount(QLineEdit* field, ValueStepper* stepper);
    void pairPosition();
    void applyCheckerType(const QString& type);
    void syncDials();

    std::vector<FieldKey> fields;
    std::vector<PopUpKey> popUps;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
