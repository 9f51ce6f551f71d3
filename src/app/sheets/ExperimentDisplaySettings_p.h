#pragma once
// The "Display" tab of the experiment sheet: the display, mode and calibration an experiment runs
// with, its viewing geometry, background colour, chromatic and rendering modes. It completes and
// checks an experiment's stored display settings (also before every run and preview), builds the
// tab's pop-ups from the display modes and the calibrations, keeps the geometry consistent while the
// experimenter edits it, and shows the background's expected luminance. It works on the sheet's
// form model (SheetForm), so every rule runs without a widget. Main thread only.

#include "model/values/PropertyList.h"
#include "widgets/forms/FormRows.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

namespace tp {

class ExperimentDisplayEnvironment;
class SheetForm;
struct DisplayGeometry;

// The names of the tab's controls in the form model.
namespace displaytab {
inline constexpr const char* displays = "experimentDisplays";
inline constexpr const char* resolutions = "experimentResolutions";
inline constexpr const char* calibrationName = "experimentCalibrationName";
inline constexpr const char* widthFOV = "experimentWidthCal";
inline constexpr const char* heightFOV = "experimentHeightCal";
inline constexpr const char* widthMM = "experimentMMWidthCal";
inline constexpr const char* heightMM = "experimentMMHeightCal";
inline constexpr const char* viewingDistance = "experimentViewingDist";
inline constexpr const char* nyquist = "experimentNyquistSF";
inline constexpr const char* displaysError = "experimentDisplaysError";
inline constexpr const char* resolutionError = "experimentResolutionError";
inline constexpr const char* calibrationError = "experimentCalibrationError";
inline constexpr const char* calibrationReset = "experimentCalibrationReset";
inline constexpr const char* backgroundColor = "experimentBackgroundColor";
inline constexpr const char* backgroundLuminance = "experimentBackgroundLuminance";
inline constexpr const char* chromaticMode = "experimentChromaticMode";
inline constexpr const char* rendering = "experimentRendering";
inline constexpr const char* cursorShown = "experimentCursorShown";
inline constexpr const char* useGPU = "experimentUseGPU";
}  // namespace displaytab

// Where the window lays out a row of the viewing geometry: the display's size and the viewing
// distance, then the angles and the frequency they give.
enum class GeometryPlace { None, Size, Angles };

class ExperimentDisplaySettings {
public:
    // The geometry keys, each one row: its field (a read-only one shows what the calibration
    // measured), label and unit. The six are kept or replaced together.
    static std::span<const FormRow> geometryRows();

    // Which pop-up sent changeExperimentDisplaySettings.
    enum class Sender { Display, Resolution, Calibration };
    // The luminance shown when no luminance model applies.
    static constexpr const char* unknownLuminance = "???";

    // Declares the tab's controls in the form. Warnings go to the designer log through logWarning.
    ExperimentDisplaySettings(SheetForm& form, const ExperimentDisplayEnvironment& environment,
                              std::function<void(const QString&)> logWarning);

    // The chromatic-mode and rendering pop-ups' items; with bitsSharp the two Bits# modes are
    // offered at positions 6 and 7.
    void initModePopUps(bool bitsSharp);

    // Completes and checks the display keys of an experiment's properties; the message lists the
    // inconsistencies found, none when there were none.
    std::optional<QString> setDefaultExperimentDisplaySettings(Dictionary properties);
    // A copy of an experiment's properties with its display keys completed as a run completes
    // them, for a description of what a run would show; the properties and the tab are left alone.
    Dictionary displaySettingsAsRun(const Dictionary& properties) const;
    // The resolution title of a completed experiment's display mode when none of this computer's
    // displays offers it; none when one does, or when no mode is known to judge by.
    std::optional<QString> modeOfferedByNoDisplay(const Dictionary& properties) const;

    void initDisplayComboBox(const QStringList& modes, int display, const QString& resolution);
    void initResolutionComboBox(const QStringList& modes, int display, const QString& resolution);

    // The tab's part of filling and writing back the experiment sheet. The geometry the tab shows is
    // written whenever it shows one, whether or not a calibration is chosen; a field typed into and
    // not yet confirmed is confirmed first.
    void loadDisplayTab(const Dictionary& properties);
    void writeDisplayTab(Dictionary properties);

    void changeExperimentDisplaySettings(Sender sender);
    void resetExperimentDisplaySettings();
    void setDefaultExperimentDisplaySettingsGUI();
    void backgroundColorChanged();

    // The end-of-editing rule of the four editable geometry fields; false for any other control. A
    // field confirmed as it was shown changes nothing; a typed value that gives no geometry is
    // refused with its reason in the designer log, and the field shows the value in force again.
    bool geometryFieldDidEndEditing(const QString& control);
    static bool isGeometryField(const QString& control);

private:
    // The completion of setDefaultExperimentDisplaySettings; showOnTab marks a missing calibration
    // on the tab.
    std::optional<QString> completeDisplaySettings(Dictionary properties, bool showOnTab) const;
    // The message line of a stored display mode that the stored display does not offer here.
    std::optional<QString> unavailableModeLine(const Dictionary& properties) const;
    QStringList calibrationNames(int display, const QString& resolution) const;
    std::optional<Dictionary> calibration(const QString& name, int display, const QString& resolution) const;
    void fillCalibrationPopUp(int display, const QString& resolution);
    void addSelectedDisplayMode(Dictionary properties) const;
    // The screen's size is this computer's for the display (a calibration's measured square, else
    // the Display preferences' or the display's own size), never one an experiment stored from a
    // calibration since removed or from another screen; the angles and the frequency follow it at
    // the experiment's own viewing distance (the preferences' where it has none). A stored key that
    // agrees with them keeps its text.
    void completeGeometry(Dictionary properties, const std::optional<Dictionary>& calibrationRecord) const;
    // Shows the geometry of a display and mode with a calibration's square at a distance.
    void showGeometry(int display, const QString& resolution, const Dictionary& geometryCalibration, float distance);
    // Shows the six keys as a reader writes them and keeps their stored texts for the write-back.
    void showGeometryRows(const Dictionary& geometry);
    // The tab shows no geometry: its derived fields are disabled and nothing of it is written.
    void forgetGeometry();
    // The distance the tab shows, else the Display preferences'.
    float shownDistance() const;
    // The luminance, or none with why it is unknown.
    std::optional<QString> luminance(QString& why) const;
    // The fields of the geometry that follow the viewing distance.
    void enableDerivedFields(bool enabled);
    // A geometry key's value as the tab holds it (exact, not as shown).
    float geometryValue(const char* key) const;

    SheetForm& form;
    const ExperimentDisplayEnvironment& environment;
    std::function<void(const QString&)> logWarning;
    // The six keys of the geometry shown ("%f" texts, as stored); empty when none is shown.
    Dictionary shownGeometry;
    // The text each geometry field was last given or confirmed with.
    QHash<QString, QString> shownTexts;
};

// The six stored geometry keys ("DisplayWidthMM", "DisplayHeightMM", "DisplayViewingDistance",
// "FOVWidthDeg", "FOVHeightDeg", "NyquistSF") of a display geometry as "%f" texts; a key that cannot
// be derived is absent, and none is given without a size and a distance.
Dictionary geometryKeysOf(const DisplayGeometry& geometry);

}  // namespace tp
