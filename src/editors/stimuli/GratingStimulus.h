#pragma once
// The editor of contrast stimuli ("Advanced" visual stimuli): a grating, radial or angular grating,
// noise field or mask as carrier, windowed by a full-field, hard-edged or Gaussian envelope. Every
// value is kept as a string in the event; text fields hold parameters as typed, each with a stepper
// or a dial that follows its leading number.

#include "editors/stimuli/PatternStimulus.h"

#include <QHash>

#include <span>

class QGroupBox;
class QStackedWidget;

namespace tp {

class MWGradientPopUpButton;
class RadioMatrix;

class GratingStimulus : public PatternStimulus {
    Q_OBJECT

public:
    // The keys of a grating event with their defaults, "TextureMode" apart.
    static std::span<const KeyDefault> keyDefaults();

    explicit GratingStimulus(DesignerServices& designer, ScreenCount screenCount = screensOfTheDisplay,
                             QWidget* parent = nullptr);

    // ---- The controls, for the tests ----
    MWGradientPopUpButton* stimType = nullptr;
    QStackedWidget* stimCarrierShapeTabView = nullptr;
    QGroupBox* stimCarrierOrientationBox = nullptr;
    RadioMatrix* stimEnvelopType = nullptr;
    QWidget* stimFullfieldEnvelopeBox = nullptr;

    // The page of the carrier controls shown: "Grating", "Noise" or "Mask".
    QString selectedCarrierTab() const;

protected:
    // The rules of the carrier shape and of the envelope.
    void applyDefaultRules() override;
    void showRules(const Dictionary& event) override;

private:
    void buildControls();
    QWidget* buildCarrierPages();
    QWidget* buildGratingPage();
    QWidget* buildEnvelope();
    void selectCarrierTab(const QString& name);
    // The carrier-shape rule, from the pop-up and from a loaded event.
    void applyCarrierShape(const QString& shape);
    void showCarrierShape(const QString& shape);
    // The envelope rule, from the matrix (values change) and from a loaded event (they do not).
    void applyEnvelopeType(int row);
    void showEnvelopeType(const QString& type);
    void setSigmaEnabled(bool enabled);

    QHash<QString, QWidget*> carrierPages;
};

}  // namespace tp
