#pragma once
// The editor of checkerboards ("Checkerboard" visual stimuli): Cartesian (rows and columns) or polar
// (rings and wedges), each axis a square wave or a sinusoid, with phases, shifts and, for the polar
// kind, a centre position. Values are kept as strings, text fields as typed.

#include "editors/stimuli/PatternStimulus.h"

#include <span>

class QDial;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tp {

class MWGradientPopUpButton;
class ValueStepper;

class CheckerboardStimulus : public PatternStimulus {
    Q_OBJECT

public:
    // The keys of a checkerboard event with their defaults, "TextureMode" apart.
    static std::span<const KeyDefault> keyDefaults();

    explicit CheckerboardStimulus(DesignerServices& designer, ScreenCount screenCount = screensOfTheDisplay,
                                  QWidget* parent = nullptr);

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

protected:
    // The board's type names and enables its rows; a new default pane keeps the words it had.
    void showRules(const Dictionary& event) override;

private:
    QGroupBox* buildBoard();
    QGroupBox* buildAxes();
    void applyCheckerType(const QString& type);
};

}  // namespace tp
