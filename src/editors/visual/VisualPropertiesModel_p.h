#pragma once
// The visual properties pane without its widgets: the duration, position, modulation type, colour
// and strength that every visual stimulus shares. It keeps a working dictionary of these values,
// completes and migrates event dictionaries, writes the values back into the event, keeps the
// designer told of the event duration, asks the stimulus editor for a fresh preview after each
// change, lowers an overflowing strength to the largest that fits the display and shows the colour
// resolution the chromatic mode allows. It contains the colour entry (ColorSpaceModel, whose owner
// it is) and the position entry (CoordinateModel). VisualProperties shows these values and hands
// the user's edits back. Main thread only.

#include "editors/visual/ColorSpaceModel_p.h"
#include "editors/visual/CoordinateModel_p.h"
#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class CalibrationController;
class DesignerServices;
class StimulusController;

class VisualPropertiesModel : public ColorSpaceOwner {
public:
    // One modulation type: where its colour and strength are kept, which colour spaces and mode
    // word it gives the colour entry, and its default strength (none for "Custom"). The light and
    // dark types name the other side of their pair, whose keys travel with them.
    struct ModulationType {
        const char* name;
        const char* workingColourKey;
        const char* eventColourKey;
        const char* strengthKey;
        const char* defaultStrength;
        bool luminanceSpaces;
        const char* modeWord;
        const char* pairedColourKey;
        const char* pairedStrengthKey;
        const char* pairedDefaultStrength;
    };
    static const ModulationType* modulationType(const QString& name);
    static QStringList allModulationTypes();
    static QStringList colourSpacesOf(const ModulationType& type);

    // The controls whose action is updateStimulusParameter.
    enum class Sender { ModulationPopUp, StrengthStepper, StrengthField, DurationField, DurationStepper, Other };

    explicit VisualPropertiesModel(DesignerServices& designer);

    // ---- What the editors and the designer call ----
    // Resets the pane for a new event; with a controller the values last shown carry over; without
    // a list every type is allowed.
    void setDefaultGUI(StimulusController* controller, const std::optional<QStringList>& enabledModulationTypes);
    // Completes and migrates the event's keys, then loads it.
    void setDefaultProperties(Dictionary& event);
    void updateVisualProperties(Dictionary& event);
    void setViewWithProperties(Dictionary& event, const std::optional<QStringList>& enabledModulationTypes,
                               StimulusController* controller);
    void getViewProperties(Dictionary& event);
    void updateDictWithVisualProperties(Dictionary& event) const;
    void setOverflowIndicator(bool shown) { overflowShown = shown; }
    CalibrationController* getCalibrationController();

    // ---- The user's edits ----
    void chooseModulationType(const QString& title);
    void setStrengthFieldText(const QString& text) { strengthText = text; }
    void setStrengthStepperValue(double value);
    void setDurationFieldText(const QString& text) { durationText = text; }
    void setDurationStepperValue(double value);
    void updateStimulusParameter(Sender sender);
    void fixOverflow();
    // After the designer toggled the attached window.
    void attachedPropertiesToggled() { updateColorSpaceResolution(); }

    // ---- Steps, open for tests ----
    void updateColorSpace(const std::optional<Dictionary>& colour, const std::optional<QString>& type,
                          const std::optional<QString>& strength, bool doUpdate = true);
    void syncWithCustomModulationType();
    void updateColorSpaceResolution();

    // ---- ColorSpaceOwner ----
    void updateWithColorSpaceView(bool doUpdate) override;
    void updateColorSpaceViewWithLengthInfo(float lengthInfo) override;
    QString getContrastLuminanceType() const override { return selectedType; }
    QString lengthInfoText() const override { return strengthText; }
    void setLengthInfoText(const QString& text) override { strengthText = text; }
    void resetLengthInfoBackground() override { ++strengthBackgroundResets; }

    // ---- The controls' state ----
    ColorSpaceModel& colorspaceView() { return colourEntry; }
    CoordinateModel& coordinateView() { return coordinates; }
    const Dictionary& workingProperties() const { return visualProperties; }
    QStringList getEnabledModulationTypes() const { return enabledModulationTypes; }
    bool validateMenuItem(const QString& title) const { return enabledModulationTypes.contains(title); }
    QString durationFieldText() const { return durationText; }
    double durationStepperValue() const { return durationStepper; }
    QString strengthFieldText() const { return strengthText; }
    QString strengthPlaceholder() const { return placeholder; }
    double strengthStepperValue() const { return strengthStepper; }
    bool strengthEnabled() const { return strengthControlsEnabled; }
    bool isOverflowShown() const { return overflowShown; }
    QString resolutionLabel() const { return csResolutionLabel; }
    QString resolutionText() const { return csResolutionText; }
    QString bitsText() const { return bitsResolutionText; }
    int strengthBackgroundResets = 0;

    static constexpr double kStrengthMinimum = 0.0;
    static constexpr double kStrengthMaximum = 100.0;

private:
    void buildDefaultVector();
    Dictionary defaultColour() const { return defaultvector.deepMutableCopy(); }
    void updateGUIWithProperties();
    void showStrength(const QString& text);

    DesignerServices& designer;
    ColorSpaceModel colourEntry{*this};
    CoordinateModel coordinates;
    StimulusController* stimulusController = nullptr;
    QStringList enabledModulationTypes = allModulationTypes();
    Dictionary visualProperties;
    Dictionary defaultvector;

    QString selectedType;
    QString durationText;
    double durationStepper = 0.0;
    QString strengthText;
    QString placeholder;
    double strengthStepper = 0.0;
    bool strengthControlsEnabled = true;
    bool overflowShown = false;
    QString csResolutionLabel;
    QString csResolutionText;
    QString bitsResolutionText;
};

}  // namespace tp
