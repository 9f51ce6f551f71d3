/*
 * Completes, checks, shows and stores the display settings of an experiment: mode, calibration,
 * viewing geometry, background and presentation modes. completeDisplaySettings fills gaps in the
 * stored properties and words what it found; loadDisplayTab then puts them on the form, and
 * writeDisplayTab takes the form back into the properties. In between, a changed pop-up goes
 * through changeExperimentDisplaySettings and a typed geometry value through
 * geometryFieldDidEndEditing. Both work on shownGeometry, the exact values in force, and
 * shownTexts, the rounded texts in the fields; the two must change together, since a difference
 * between field and shownTexts means a value typed.
 */
#include "app/sheets/ExperimentDisplaySettings_p.h"

#include "app/sheets/ExperimentDisplayEnvironment.h"
#include "model/files/Log.h"
#include "model/numerics/ViewingGeometry.h"
#include "model/values/ValueStrings.h"
#include "presentation/gl/PresentationState.h"
#include "presentation/textures/BitsEncoding.h"
#include "runner/experiment/CalibrationSource.h"
#include "widgets/forms/FormKeys.h"
#include "widgets/forms/SheetForm.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace tp {

using namespace displaytab;

namespace {

const QString keyCalibrationName = QStringLiteral("CalibrationName");
// Stored as the calibration name when the display and resolution have no calibration to default
// to. loadDisplayTab reads it as not calibrated, the same as a missing name.
const QString undefinedCalibration = QStringLiteral("undefined");

// The mode keys, all six set together.
constexpr const char* modeKeys[] = {"DisplayIndex",        "ResolutionIndex", "DisplayWidth",
                                    "DisplayHeight",       "DisplayBitsPerPixel", "DisplayFrameRate"};
// The geometry keys, kept or removed together.
constexpr const char* geometryKeys[] = {"DisplayWidthMM", "DisplayHeightMM", "DisplayViewingDistance",
                                        "FOVWidthDeg",    "FOVHeightDeg",    "NyquistSF"};
// Each field is named on the accessibility bus by what it holds and its unit, the two fields of
// the field of view apart although one label stands before both.
FormRow geometryRow(const char* label, const char* name, const char* key, GeometryPlace place, const char* unit,
                    const char* accessibleName)
{
    return {.label = label, .name = QLatin1String(name), .key = key, .place = int(place), .kind = FieldKind::Number,
            .unit = unit, .accessibleName = accessibleName};
}

// The display's size comes from the chosen calibration's geometry (or the Display preferences
// without one): it is shown, not typed. The other fields are disabled without a geometry.
FormRow measuredRow(const char* label, const char* name, const char* key, const char* accessibleName)
{
    // Being read-only keeps the row out of enableDerivedFields, isGeometryField and the pass over
    // typed values in writeDisplayTab.
    FormRow row = geometryRow(label, name, key, GeometryPlace::Size, "mm", accessibleName);
    row.readOnly = true;
    row.tooltip = "Measured by the geometry calibration of the chosen calibration (Calibration panel, Geometry "
                  "tab), or the screen size of the Display preferences when it has none; it cannot be typed here.";
    return row;
}

// Ties each field to the stored key it shows, so declaring, filling and clearing the fields are
// loops over this table. Only geometryFieldDidEndEditing tells the fields apart by name: a new
// editable row would fall into its Nyquist formula unless given a branch there.
const FormRow geometryTable[] = {
    measuredRow("Width:", widthMM, "DisplayWidthMM", "Width (mm)"),
    measuredRow("Height:", heightMM, "DisplayHeightMM", "Height (mm)"),
    geometryRow("Viewing distance:", viewingDistance, "DisplayViewingDistance", GeometryPlace::Size, "mm",
                "Viewing distance (mm)"),
    geometryRow("Field of view:", widthFOV, "FOVWidthDeg", GeometryPlace::Angles, "deg (h)",
                "Horizontal field of view (deg)"),
    geometryRow("", heightFOV, "FOVHeightDeg", GeometryPlace::Angles, "deg (v)", "Vertical field of view (deg)"),
    geometryRow("Nyquist frequency:", nyquist, "NyquistSF", GeometryPlace::Angles, "cycles/deg",
                "Nyquist frequency (cycles/deg)"),
};

// The tab's controls that no row declares.
constexpr const char* displayControls[] = {displays,          resolutions,     calibrationName, displaysError,
                                           resolutionError,   calibrationError, calibrationReset, backgroundColor,
                                           backgroundLuminance, chromaticMode,  rendering,        cursorShown,
                                           useGPU};

// These titles are also the stored values of DisplayChromaticMode and the texts luminance compares
// with, so a changed title no longer matches experiments already stored. Their order matters too:
// initModePopUps inserts two more items at fixed positions.
constexpr const char* chromaticModeItems[] = {"RGB",
                                              "Achromatic",
                                              "Mono Bits++",
                                              "Color Bits++",
                                              "Mono 10.8 bits Bit-Stealing",
                                              "Mono 9.6 bits Bit-Stealing",
                                              "2x2 Dithering",
                                              "4x4 Dithering",
                                              "8x8 Dithering"};

// Six decimals, the form in which derived geometry values are stored: 347 becomes "347.000000",
// and the float nearest to 32.26 becomes "32.259998".
QString number(float value)
{
    return QString::asprintf("%f", double(value));
}

// The three keys in millimetres; readerText gives the remaining geometry keys two decimals.
bool isLengthKey(const QString& key)
{
    return key == QLatin1String("DisplayWidthMM") || key == QLatin1String("DisplayHeightMM")
           || key == QLatin1String("DisplayViewingDistance");
}

// A stored geometry value as a reader writes it: a length in millimetres to a hundredth at most
// ("347", "341.5"), an angle or a frequency to a hundredth ("32.26").
QString readerText(const QString& key, const QString& stored)
{
    bool ok = false;
    // Text that does not convert is shown as stored instead of as a zero.
    const float value = stored.toFloat(&ok);
    if (!ok)
        return stored;
    // A stored "32.259998" reads "32.26". The exact text stays in shownGeometry, so the rounding
    // never reaches the experiment.
    return isLengthKey(key) ? millimetresText(value) : QString::number(double(value), 'f', 2);
}

// A stored text that gives the value, within what a float's last digits hold, keeps its form: a
// value typed stays as typed when the others are derived from it.
bool agrees(const QString& stored, float value)
{
    bool ok = false;
    const float kept = stored.toFloat(&ok);
    // The tolerance grows with the value but never falls below 1e-5. For 347.002 it is about
    // 0.0035, so a stored "347" is kept; a derived 347.01 is too far from it and replaces it.
    return ok && std::fabs(kept - value) <= 1e-5f * std::max(1.0f, std::fabs(value));
}

// The stored mode as a resolution title. The calibrations are looked up and the resolution pop-up
// is selected by this text, so it has to match the titles titleOfMode makes.
QString resolutionOf(const Dictionary& properties)
{
    return resolutionString(properties.intValue(QStringLiteral("DisplayWidth")),
                            properties.intValue(QStringLiteral("DisplayHeight")),
                            properties.intValue(QStringLiteral("DisplayBitsPerPixel")),
                            properties.intValue(QStringLiteral("DisplayFrameRate")));
}

// Without a value the key is not written, so a reader finds it missing and not zero.
void storeOptional(Dictionary& properties, const char* key, std::optional<float> value)
{
    if (value)
        properties.setValue(QLatin1String(key), number(*value));
}

// The display index at the start of a mode text, -1 when it has none.
int displayOfMode(const QString& mode)
{
    bool ok = false;
    // "1;4;1920;1080;32;60" gives 1. The -1 for a text without a number lets callers skip the
    // entry.
    const int display = mode.section(QLatin1Char(';'), 0, 0).toInt(&ok);
    return ok ? display : -1;
}

// "0;3;1920;1080;32;60" becomes "1920 x 1080  32 bits  60 Hz", with two spaces before the bits and
// the rate. A text of fewer than six parts gives an empty title, which initResolutionComboBox
// leaves out.
QString titleOfMode(const QString& mode)
{
    const QStringList parts = mode.split(QLatin1Char(';'));
    if (parts.size() < 6)
        return {};
    return QStringLiteral("%1 x %2  %3 bits  %4 Hz").arg(parts[2], parts[3], parts[4], parts[5]);
}

// A mode entry offers the stored mode when it ends with its four values.
QString modeSuffix(const Dictionary& properties)
{
    // The leading semicolon makes the width match as a whole: ";920;1080;32;60" does not end a
    // mode of width 1920. The display and mode numbers are left out, since the mode number may
    // differ between computers.
    return QStringLiteral(";%1;%2;%3;%4")
        .arg(properties.stringValue(QStringLiteral("DisplayWidth")),
             properties.stringValue(QStringLiteral("DisplayHeight")),
             properties.stringValue(QStringLiteral("DisplayBitsPerPixel")),
             properties.stringValue(QStringLiteral("DisplayFrameRate")));
}

// The display on which the stored mode is offered: the stored display when it offers it, else the
// first display that does (in the list's order), else -1.
int displayOfferingMode(const QStringList& modes, const Dictionary& properties)
{
    const int stored = properties.intValue(QStringLiteral("DisplayIndex"));
    const QString suffix = modeSuffix(properties);
    int used = -1;
    // The stored display wins even when an earlier one offers the mode too, so the search goes on
    // after the first match. With the mode on displays 0 and 1, a stored 1 gives 1 and a stored 2
    // gives 0.
    for (const QString& mode : modes) {
        if (!mode.endsWith(suffix))
            continue;
        // The semicolon after the number keeps display 1 from matching an entry of display 10.
        if (mode.startsWith(QString::number(stored) + QLatin1Char(';')))
            return stored;
        if (used < 0)
            used = displayOfMode(mode);
    }
    return used;
}

}  // namespace

// Gives the geometry as stored texts, either with size and distance together or empty. Callers
// rely on this: an empty result means no geometry, and a present one may still lack an angle or
// the Nyquist frequency when that has no value.
Dictionary geometryKeysOf(const DisplayGeometry& geometry)
{
    Dictionary keys;
    // Written as "not above 0", so that a NaN is turned away along with zero and negative values.
    if (!(geometry.widthMM > 0.0f) || !(geometry.heightMM > 0.0f) || !(geometry.viewingDistanceMM > 0.0f))
        return keys;
    keys.setValue(QStringLiteral("DisplayWidthMM"), number(geometry.widthMM));
    keys.setValue(QStringLiteral("DisplayHeightMM"), number(geometry.heightMM));
    keys.setValue(QStringLiteral("DisplayViewingDistance"), number(geometry.viewingDistanceMM));
    storeOptional(keys, "FOVWidthDeg", geometry.widthDegrees());
    storeOptional(keys, "FOVHeightDeg", geometry.heightDegrees());
    storeOptional(keys, "NyquistSF", geometry.nyquist());
    return keys;
}

ExperimentDisplaySettings::ExperimentDisplaySettings(SheetForm& form, const ExperimentDisplayEnvironment& environment,
                                                     std::function<void(const QString&)> logWarning)
    : form(form), environment(environment), logWarning(std::move(logWarning))
{
    // The names have to be declared before the pop-ups are filled, and before the sheet's window
    // calls refuseUndeclaredNames on the form.
    declareRows(form, nullptr, geometryTable);
    for (const char* control : displayControls)
        form.declare(QLatin1String(control));
    initModePopUps(false);
}

std::span<const FormRow> ExperimentDisplaySettings::geometryRows()
{
    return geometryTable;
}

// Switches the four fields that can be typed into. They are on only while a geometry is shown,
// because a typed angle or frequency needs the display's size to give a distance.
void ExperimentDisplaySettings::enableDerivedFields(bool enabled)
{
    for (const FormRow& row : geometryTable)
        if (!row.readOnly)
            form.setEnabled(row.name, enabled);
}

// Rebuilds both pop-ups from scratch, so it can be called again when bitsSharp changes. The items
// are removed first, so a selection has to be made again afterwards.
void ExperimentDisplaySettings::initModePopUps(bool bitsSharp)
{
    form.removeAllItems(QLatin1String(chromaticMode));
    for (const char* mode : chromaticModeItems)
        form.addItem(QLatin1String(chromaticMode), QLatin1String(mode));
    if (bitsSharp) {
        // Positions 6 and 7 lie after "Mono 9.6 bits Bit-Stealing" and before "2x2 Dithering".
        // Items and marks are parallel lists, so each insertion is made in both, or the marks
        // would slip to other titles.
        FormControl& modes = form.control(QLatin1String(chromaticMode));
        modes.items.insert(6, QStringLiteral("Mono Bits#"));
        modes.marks.insert(6, ItemMark::Plain);
        modes.items.insert(7, QStringLiteral("Color Bits#"));
        modes.marks.insert(7, ItemMark::Plain);
    }
    form.removeAllItems(QLatin1String(rendering));
    // "Stereo" is not offered; loadDisplayTab shows a stored "Stereo" as "Side by Side Stereo".
    for (const RenderingModeName& mode : kRenderingModes)
        if (QLatin1String(mode.name) != QLatin1String("Stereo"))
            form.addItem(QLatin1String(rendering), QLatin1String(mode.name));
}

// Without a calibration source the list is empty, which callers treat like a mode that has no
// calibration.
QStringList ExperimentDisplaySettings::calibrationNames(int display, const QString& resolution) const
{
    CalibrationSource* source = environment.calibrations();
    return source ? source->LookForCalibrationEntries(display, resolution) : QStringList();
}

std::optional<Dictionary> ExperimentDisplaySettings::calibration(const QString& name, int display,
                                                                 const QString& resolution) const
{
    CalibrationSource* source = environment.calibrations();
    return source ? source->RetrieveCalibration(name, display, resolution) : std::nullopt;
}

// ---- Completing and checking the stored settings ----

std::optional<QString> ExperimentDisplaySettings::setDefaultExperimentDisplaySettings(Dictionary properties)
{
    const bool glsl = environment.isGLSLEnabled();
    // The box is hidden without GLSL. With GLSL and the GPU switched on in the preferences it is
    // visible but disabled, so the experiment cannot choose otherwise.
    form.setVisible(QLatin1String(useGPU), glsl);
    if (glsl && environment.useGPUPreference())
        form.setEnabled(QLatin1String(useGPU), false);
    return completeDisplaySettings(properties, true);
}

// Completes a deep copy, so neither the caller's properties nor the tab changes, and drops the
// message. It counts on the Dictionary passed by value sharing its content with the copy returned
// here.
Dictionary ExperimentDisplaySettings::displaySettingsAsRun(const Dictionary& properties) const
{
    Dictionary copy = properties.deepMutableCopy();
    completeDisplaySettings(copy, false);
    return copy;
}

// Works in a fixed order, since each step reads what the one before may have set: the mode, then
// the calibration looked up for that mode, then the geometry from that calibration. Problems are
// collected as lines of one message while the work goes on. With showOnTab false the form is left
// untouched.
std::optional<QString> ExperimentDisplaySettings::completeDisplaySettings(Dictionary properties, bool showOnTab) const
{
    QString message = QStringLiteral("Some inconsistencies in display settings have been detected:");
    bool inconsistent = false;
    const auto addLine = [&](const QString& line) {
        message += QStringLiteral("\n\t") + line;
        inconsistent = true;
    };

    bool modeMissing = false;
    // One missing key is enough to replace all six. Keeping the others would join, for example, a
    // stored width with the height of the preferences' mode.
    for (const char* key : modeKeys)
        modeMissing = modeMissing || !properties.contains(QLatin1String(key));
    if (modeMissing) {
        addSelectedDisplayMode(properties);
        addLine(QStringLiteral("- missing resolution information was updated;"));
    }

    // Read only now, because addSelectedDisplayMode may just have set the display. A mode that is
    // not available is reported and stays stored.
    const int display = properties.intValue(QStringLiteral("DisplayIndex"));
    if (const std::optional<QString> line = unavailableModeLine(properties))
        addLine(*line);
    // A display without identification data has no name to compare with: that is no mismatch.
    const QString identity = environment.uniqueDisplayName(display);
    if (properties.contains(QStringLiteral("DisplayName")) && !identity.isNull()) {
        const QString expected = properties.stringValue(QStringLiteral("DisplayName"));
        if (expected != identity)
            addLine(QStringLiteral("- the calibration configuration '%1' does not apply to this display (expected "
                                   "display named '%2');")
                        .arg(properties.stringValue(keyCalibrationName), expected));
    }

    const QString resolution = resolutionOf(properties);
    if (!properties.contains(keyCalibrationName)) {
        // The first name found becomes the calibration. The line added below tells the user, as
        // the choice was not the experiment's own.
        const QStringList names = calibrationNames(display, resolution);
        if (showOnTab) {
            form.setVisible(QLatin1String(calibrationError), true);
            form.setEnabled(QLatin1String(calibrationReset), true);
        }
        if (names.isEmpty()) {
            properties.setValue(keyCalibrationName, undefinedCalibration);
            addLine(QStringLiteral("- cannot default to missing calibration;"));
        } else {
            properties.setValue(keyCalibrationName, names.first());
            addLine(QStringLiteral("- missing calibration (set by default to '%1');").arg(names.first()));
        }
        // The old geometry belonged to no known calibration. Without these keys completeGeometry
        // starts afresh, with the workstation's viewing distance as well.
        for (const char* key : geometryKeys)
            properties.remove(QLatin1String(key));
    } else if (!calibration(properties.stringValue(keyCalibrationName), display, resolution)) {
        if (showOnTab) {
            form.setVisible(QLatin1String(calibrationError), true);
            form.setEnabled(QLatin1String(calibrationReset), true);
        }
        // The unknown name is kept, so the calibration is found again if it returns. The geometry
        // below is then derived without a calibration record.
        addLine(QStringLiteral("- calibration named '%1' not found for the specified display/resolution;")
                    .arg(properties.stringValue(keyCalibrationName)));
    }

    // Looked up again, because the name may have been set only a few lines above.
    completeGeometry(properties, calibration(properties.stringValue(keyCalibrationName), display, resolution));

    // This and the two defaults below fill a missing key without adding a line, so settings that
    // lack nothing else still count as consistent.
    if (!properties.contains(QStringLiteral("DisplayBackgroundColor")))
        properties.setValue(QStringLiteral("DisplayBackgroundColor"), environment.defaultBackgroundColor());
    if (!properties.contains(QStringLiteral("DisplayChromaticMode")))
        properties.setValue(QStringLiteral("DisplayChromaticMode"), environment.defaultChromaticMode());
    if (!properties.contains(QStringLiteral("DisplayRendering")))
        properties.setValue(QStringLiteral("DisplayRendering"), environment.defaultRendering());

    // No value means there is nothing to tell the user, though defaults may have been filled in.
    if (!inconsistent)
        return std::nullopt;
    return message;
}

// An experiment made on another screen names a mode that no display here offers (or that only
// another display offers): the run could not switch to it.
std::optional<QString> ExperimentDisplaySettings::unavailableModeLine(const Dictionary& properties) const
{
    const QStringList modes = environment.displaymodesArray();
    // With no mode known there is nothing to judge by.
    if (modes.isEmpty())
        return std::nullopt;
    const int stored = properties.intValue(QStringLiteral("DisplayIndex"));
    // The stored display itself when it offers the mode, another display's number, or -1. With the
    // mode stored for display 1 but offered by display 0 alone, the last message below names both.
    const int offering = displayOfferingMode(modes, properties);
    if (offering == stored)
        return std::nullopt;
    const QString resolution = resolutionOf(properties);
    if (offering < 0)
        return QStringLiteral("- the display mode %1 of display %2 is not available on this computer's displays;")
            .arg(resolution)
            .arg(stored);
    return QStringLiteral("- the display mode %1 is not available on display %2 (display %3 offers it);")
        .arg(resolution)
        .arg(stored)
        .arg(offering);
}

std::optional<QString> ExperimentDisplaySettings::modeOfferedByNoDisplay(const Dictionary& properties) const
{
    // Unlike unavailableModeLine, this passes a mode that another display offers. An empty mode
    // list again counts as unknown and reports nothing.
    const QStringList modes = environment.displaymodesArray();
    if (modes.isEmpty() || displayOfferingMode(modes, properties) >= 0)
        return std::nullopt;
    return resolutionOf(properties);
}

// The display, resolution, calibration and viewing geometry chosen in the Display preferences, for an
// experiment that has no display mode.
void ExperimentDisplaySettings::addSelectedDisplayMode(Dictionary properties) const
{
    // Has to come before currentCalibration is asked below, or the name could belong to a mode the
    // manager held earlier.
    environment.useSelectionInCalibrations();
    // The zeros stand if the title yields no numbers.
    int width = 0, height = 0, bits = 0, rate = 0;
    getResolutionDetails(environment.selectedResolution(), &width, &height, &bits, &rate);
    properties.setValue(QStringLiteral("DisplayIndex"), QString::number(environment.selectedDisplayIndex()));
    properties.setValue(QStringLiteral("ResolutionIndex"), QString::number(environment.selectedResolutionIndex()));
    properties.setValue(QStringLiteral("DisplayWidth"), QString::number(width));
    properties.setValue(QStringLiteral("DisplayHeight"), QString::number(height));
    properties.setValue(QStringLiteral("DisplayBitsPerPixel"), QString::number(bits));
    properties.setValue(QStringLiteral("DisplayFrameRate"), QString::number(rate));
    // Without a current calibration a name already stored stays, and completeDisplaySettings
    // checks it against the new mode.
    if (const std::optional<Dictionary> current = environment.currentCalibration())
        properties.setValue(keyCalibrationName, current->stringValue(QStringLiteral("Name")));
    // The preferences' size and distance; a measured calibration replaces the size as the settings
    // are completed.
    const QSizeF screen = environment.screenSize();
    // The old keys go first, because the new geometry may be empty or lack some of them, and a
    // leftover would describe the former screen.
    for (const char* key : geometryKeys)
        properties.remove(QLatin1String(key));
    properties.addEntries(geometryKeysOf(displayGeometry(float(screen.width()), float(screen.height()), width, height,
                                                         environment.viewingDistance(), Dictionary())));
}

void ExperimentDisplaySettings::completeGeometry(Dictionary properties,
                                                 const std::optional<Dictionary>& calibrationRecord) const
{
    // Empty without a record or without a geometry calibration in it; displayGeometry then has
    // only the screen size to work from.
    const Dictionary square =
        calibrationRecord ? calibrationRecord->dictionaryValue(QStringLiteral("GeometryCalibration")) : Dictionary();
    float widthMM = properties.floatValue(QStringLiteral("DisplayWidthMM"));
    float heightMM = properties.floatValue(QStringLiteral("DisplayHeightMM"));
    // Without a calibration and without a size there is nothing to derive a geometry from.
    if (!calibrationRecord && !(widthMM > 0.0f && heightMM > 0.0f)) {
        // Removes the angles and the distance along with the size, so that no part of a geometry
        // is left without the rest.
        for (const char* key : geometryKeys)
            properties.remove(QLatin1String(key));
        return;
    }
    // The screen the experiment runs on is this computer's: a size it stored is a copy of what a
    // calibration or a screen gave when it was completed, and goes with them.
    const QSizeF screen = environment.screenSizeOf(properties.intValue(QStringLiteral("DisplayIndex")));
    // Both sides must be known. A screen of 597 by 336 mm replaces a stored 347 by 195 mm, while
    // (0, 0) leaves the stored size as the starting point.
    if (screen.width() > 0.0 && screen.height() > 0.0) {
        widthMM = float(screen.width());
        heightMM = float(screen.height());
    }
    // Zero, which stands for no usable distance here, falls back on the workstation's viewing
    // distance.
    const float storedDistance = properties.floatValue(QStringLiteral("DisplayViewingDistance"));
    const DisplayGeometry geometry =
        displayGeometry(widthMM, heightMM, properties.intValue(QStringLiteral("DisplayWidth")),
                        properties.intValue(QStringLiteral("DisplayHeight")),
                        storedDistance > 0.0f ? storedDistance : environment.viewingDistance(), square);
    const Dictionary derived = geometryKeysOf(geometry);
    for (const char* name : geometryKeys) {
        const QString key = QLatin1String(name);
        // Tested before the viewing distance is spared: when no geometry can be derived at all,
        // the stored distance is removed as well.
        if (!derived.contains(key)) {
            properties.remove(key);
            continue;
        }
        // The viewing distance is the experimenter's own.
        if (key == QLatin1String("DisplayViewingDistance") && storedDistance > 0.0f)
            continue;
        // Rewriting only what disagrees keeps the user's own form of a number and leaves
        // consistent settings unchanged when they are completed again.
        if (!agrees(properties.stringValue(key), derived.floatValue(key)))
            properties.setValue(key, derived.value(key));
    }
}

// ---- The pop-ups ----

void ExperimentDisplaySettings::initDisplayComboBox(const QStringList& modes, int display, const QString& resolution)
{
    form.removeAllItems(QLatin1String(displays));
    for (const QString& mode : modes) {
        // Many modes share a display, so a title is added once. Entries "0;...", "0;..." and
        // "1;..." give "Main/Internal (0)" and "External (1)".
        const int n = displayOfMode(mode);
        if (n < 0)
            continue;
        const QString title =
            n == 0 ? QStringLiteral("Main/Internal (%1)").arg(n) : QStringLiteral("External (%1)").arg(n);
        if (!form.items(QLatin1String(displays)).contains(title))
            form.addItem(QLatin1String(displays), title);
    }
    // The display number serves as the item's position, here and when writeDisplayTab stores the
    // selection. This needs a mode list that names displays 0, 1, 2 and so on in order.
    form.selectItemAtIndex(QLatin1String(displays), display);
    initResolutionComboBox(modes, display, resolution);
}

void ExperimentDisplaySettings::initResolutionComboBox(const QStringList& modes, int display,
                                                       const QString& resolution)
{
    // Lists one display's resolutions, each once even when several mode numbers share it.
    form.removeAllItems(QLatin1String(resolutions));
    for (const QString& mode : modes) {
        if (displayOfMode(mode) != display)
            continue;
        const QString title = titleOfMode(mode);
        if (title.isEmpty() || form.items(QLatin1String(resolutions)).contains(title))
            continue;
        const QStringList names = calibrationNames(display, title);
        // Red means no calibration, Blue means calibrations of which none can be retrieved
        // unexpired, and Plain means at least one that can. One good record settles it, so the
        // search stops there.
        ItemMark mark = ItemMark::Red;
        if (!names.isEmpty()) {
            mark = ItemMark::Blue;
            for (const QString& name : names) {
                const std::optional<Dictionary> record = calibration(name, display, title);
                if (record && !environment.isCalibrationExpired(*record)) {
                    mark = ItemMark::Plain;
                    break;
                }
            }
        }
        form.addItem(QLatin1String(resolutions), title, mark);
    }
    form.selectItemWithTitle(QLatin1String(resolutions), resolution);
}

void ExperimentDisplaySettings::fillCalibrationPopUp(int display, const QString& resolution)
{
    // Adds the names without marks and selects nothing; loadDisplayTab selects the stored name
    // afterwards. changeExperimentDisplaySettings fills the same pop-up itself, to mark expired
    // calibrations.
    form.removeAllItems(QLatin1String(calibrationName));
    for (const QString& name : calibrationNames(display, resolution))
        form.addItem(QLatin1String(calibrationName), name);
}

// ---- Loading and writing the tab ----

void ExperimentDisplaySettings::loadDisplayTab(const Dictionary& properties)
{
    form.setText(QLatin1String(backgroundColor), properties.stringValue(QStringLiteral("DisplayBackgroundColor")));
    form.selectItemWithTitle(QLatin1String(chromaticMode),
                             properties.stringValue(QStringLiteral("DisplayChromaticMode")));
    // The pop-up does not offer "Stereo", so the stored title is translated before it is selected.
    // writeDisplayTab then stores the new title.
    QString renderingTitle = properties.stringValue(QStringLiteral("DisplayRendering"));
    if (renderingTitle == QLatin1String("Stereo"))
        renderingTitle = QStringLiteral("Side by Side Stereo");
    form.selectItemWithTitle(QLatin1String(rendering), renderingTitle);
    form.setChecked(QLatin1String(cursorShown), properties.boolValue(QStringLiteral("DisplayCursor")));
    form.setChecked(QLatin1String(useGPU), properties.boolValue(QStringLiteral("UseGPU")));

    const QString name = properties.stringValue(keyCalibrationName);
    const bool calibrated = properties.contains(keyCalibrationName) && name != undefinedCalibration;
    // The stored geometry is shown as it is, not derived again. This also sets shownGeometry, from
    // which the branches below take the experiment's viewing distance.
    if (calibrated) {
        showGeometryRows(properties);
        enableDerivedFields(true);
    } else {
        forgetGeometry();
    }

    const QStringList modes = environment.displaymodesArray();
    const int storedDisplay = properties.intValue(QStringLiteral("DisplayIndex"));
    const QString resolution = resolutionOf(properties);
    // The stored display, another one that offers the mode, or -1. An empty mode list gives -1 too
    // and leads to the preferences' settings below.
    const int used = displayOfferingMode(modes, properties);
    const bool otherDisplay = used >= 0 && used != storedDisplay;
    if (used >= 0) {
        initDisplayComboBox(modes, used, resolution);
        form.setVisible(QLatin1String(displaysError), otherDisplay);
        form.setVisible(QLatin1String(resolutionError), false);
        if (otherDisplay)
            logWarning(QStringLiteral("Warning: The requested display number is not available. It has been set to the "
                                      "first display available with a compatible resolution!"));
        // Filled for the display in use, which may not be the stored one. The stored calibration
        // is selected by name, and if that display lacks it nothing new is chosen.
        fillCalibrationPopUp(used, resolution);
        form.selectItemWithTitle(QLatin1String(calibrationName), name);
        // Moved to another display, the tab shows that display's size.
        if (otherDisplay && calibrated) {
            const std::optional<Dictionary> record = calibration(name, used, resolution);
            showGeometry(used, resolution,
                         record ? record->dictionaryValue(QStringLiteral("GeometryCalibration")) : Dictionary(),
                         shownDistance());
        }
    } else {
        // Only the tab changes here: the experiment keeps its mode until the sheet is confirmed. The
        // tab shows all of the new screen's settings, never its mode with another screen's size.
        logWarning(QStringLiteral("Warning: the requested resolution (%1) is not available for the specified display "
                                  "(%2). The Display tab shows the display, resolution and calibration of the "
                                  "Display Preferences with this screen's size; the experiment takes them when its "
                                  "settings are confirmed.")
                       .arg(resolution)
                       .arg(storedDisplay));
        environment.useSelectionInCalibrations();
        initDisplayComboBox(modes, environment.selectedDisplayIndex(), environment.selectedResolution());
        // Sent as a change of resolution, since Sender::Display would drop the preferences'
        // resolution for the first in the list. The viewing distance loaded above carries over
        // when a calibration is found.
        changeExperimentDisplaySettings(Sender::Resolution);
        form.setVisible(QLatin1String(resolutionError), true);
        // Has to follow changeExperimentDisplaySettings, which disables the reset button when it
        // finds a calibration.
        form.setEnabled(QLatin1String(calibrationReset), true);
    }
    // Comes last because the luminance is computed from the calibration, resolution and chromatic
    // mode now selected.
    backgroundColorChanged();
}

void ExperimentDisplaySettings::writeDisplayTab(Dictionary properties)
{
    // A value typed and not yet confirmed (the sheet's OK pressed from the field) is confirmed now.
    for (const FormRow& row : geometryTable)
        if (!row.readOnly && form.text(row.name).trimmed() != shownTexts.value(row.name))
            geometryFieldDidEndEditing(row.name);
    // From here on the form is only read. The pass above had to come first, because it can still
    // change shownGeometry and the texts of the fields.
    properties.setValue(QStringLiteral("DisplayBackgroundColor"), form.text(QLatin1String(backgroundColor)));
    properties.setValue(QStringLiteral("DisplayChromaticMode"), form.titleOfSelectedItem(QLatin1String(chromaticMode)));
    properties.setValue(QStringLiteral("DisplayRendering"), form.titleOfSelectedItem(QLatin1String(rendering)));
    properties.setValue(QStringLiteral("DisplayCursor"), form.isChecked(QLatin1String(cursorShown)));
    properties.setValue(QStringLiteral("UseGPU"), form.isChecked(QLatin1String(useGPU)));
    // Without a selection the stored name stays, so a calibration that is merely absent here is
    // not lost from the experiment.
    if (form.indexOfSelectedItem(QLatin1String(calibrationName)) >= 0)
        properties.setValue(keyCalibrationName, form.titleOfSelectedItem(QLatin1String(calibrationName)));
    // The geometry shown is the one confirmed, also without a calibration chosen (one removed since
    // the experiment named it): a distance typed there is kept, exact, not the text shown.
    if (!shownGeometry.isEmpty())
        for (const char* name : geometryKeys) {
            const QString key = QLatin1String(name);
            // The exact values are written, not the field texts, and a key without a value is
            // removed. An empty shownGeometry leaves the stored geometry as it was.
            if (shownGeometry.contains(key))
                properties.setValue(key, shownGeometry.value(key));
            else
                properties.remove(key);
        }
    // A pop-up without a selection (a display list that offers nothing) keeps the stored mode.
    if (form.indexOfSelectedItem(QLatin1String(displays)) >= 0)
        properties.setValue(QStringLiteral("DisplayIndex"),
                            QString::number(form.indexOfSelectedItem(QLatin1String(displays))));
    if (form.indexOfSelectedItem(QLatin1String(resolutions)) >= 0)
        properties.setValue(QStringLiteral("ResolutionIndex"),
                            QString::number(form.indexOfSelectedItem(QLatin1String(resolutions))));
    // Empty parts are skipped because the title has double spaces, which would shift the
    // positions. "1920 x 1080  32 bits  60 Hz" gives 1920, x, 1080, 32, bits, 60, Hz, so the
    // numbers stand at 0, 2, 3 and 5.
    const QStringList words =
        form.titleOfSelectedItem(QLatin1String(resolutions)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "W x H  B bits  R Hz"
    if (words.size() >= 6) {
        properties.setValue(QStringLiteral("DisplayWidth"), words[0]);
        properties.setValue(QStringLiteral("DisplayHeight"), words[2]);
        properties.setValue(QStringLiteral("DisplayBitsPerPixel"), words[3]);
        properties.setValue(QStringLiteral("DisplayFrameRate"), words[5]);
    }
}

// ---- Changes made on the tab ----

void ExperimentDisplaySettings::changeExperimentDisplaySettings(Sender sender)
{
    int n = form.indexOfSelectedItem(QLatin1String(displays));
    const QStringList modes = environment.displaymodesArray();
    // Changes run downwards: a display refills resolutions and calibrations, a resolution refills
    // calibrations, and a calibration refills neither but brings its own geometry and chromatic
    // mode.
    bool cascade = sender != Sender::Calibration;
    if (sender == Sender::Display) {
        if (n == -1) {
            logWarning(QStringLiteral("Warning: The requested display number was not available. It has been reset to "
                                      "the Display Preferences!"));
            form.setVisible(QLatin1String(displaysError), true);
            n = environment.selectedDisplayIndex();
            initDisplayComboBox(modes, n, environment.selectedResolution());
        }
        appLog(QStringLiteral("availableModes: %1").arg(modes.join(QStringLiteral(", "))));
        // The old resolution may not exist on the new display, so the list is refilled and its
        // first entry taken.
        initResolutionComboBox(modes, n, QString());
        form.selectItemAtIndex(QLatin1String(resolutions), 0);
    }
    // Read only after the refill above, so that it belongs to the display now selected.
    const QString resolution = form.titleOfSelectedItem(QLatin1String(resolutions));
    if (cascade) {
        const QStringList names = calibrationNames(n, resolution);
        form.removeAllItems(QLatin1String(calibrationName));
        // Without a calibration no geometry is shown and its fields are disabled. The return
        // leaves the calibration pop-up empty, so writeDisplayTab keeps the stored name.
        if (names.isEmpty()) {
            logWarning(QStringLiteral("Warning: There is no calibration for the specified display/resolution!"));
            form.setVisible(QLatin1String(calibrationError), true);
            form.setEnabled(QLatin1String(calibrationReset), true);
            forgetGeometry();
            backgroundColorChanged();
            return;
        }
        // A name whose record cannot be retrieved is not offered. An expired calibration is
        // offered in red, and it is selected if it comes first.
        for (const QString& name : names)
            if (const std::optional<Dictionary> record = calibration(name, n, resolution))
                form.addItem(QLatin1String(calibrationName), name,
                             environment.isCalibrationExpired(*record) ? ItemMark::Red : ItemMark::Plain);
        form.selectItemAtIndex(QLatin1String(calibrationName), 0);
        form.setVisible(QLatin1String(calibrationError), false);
        form.setEnabled(QLatin1String(calibrationReset), false);
    }
    // Looked up from the pop-up and not from the names above, since this also serves a calibration
    // the user chose.
    const std::optional<Dictionary> record =
        calibration(form.titleOfSelectedItem(QLatin1String(calibrationName)), n, resolution);
    // Where the subject sits does not change with the display: the distance the tab shows stays.
    const float distance = shownDistance();
    // Has to follow the reading of the distance, which comes from shownGeometry. Without a record
    // the fields then stay empty instead of showing the former calibration's values.
    forgetGeometry();
    if (record) {
        showGeometry(n, resolution, record->dictionaryValue(QStringLiteral("GeometryCalibration")), distance);
        // The chromatic mode the gamma was measured in is taken over when the pop-up offers it.
        // Otherwise the user's choice stays, as it would for "Mono Bits#" while initModePopUps has
        // not added it.
        const QString mode = record->dictionaryValue(QStringLiteral("GammaCalibration"))
                                 .stringValue(QStringLiteral("ChromaticMode"));
        if (!mode.isEmpty() && form.items(QLatin1String(chromaticMode)).contains(mode))
            form.selectItemWithTitle(QLatin1String(chromaticMode), mode);
    }
    backgroundColorChanged();
}

// Derives the whole geometry for a display from its screen size, the resolution's pixels, the
// distance and the calibration. If no valid geometry results, the tab is cleared and its fields
// disabled, so old values never stand beside the new mode.
void ExperimentDisplaySettings::showGeometry(int display, const QString& resolution,
                                             const Dictionary& geometryCalibration, float distance)
{
    int width = 0, height = 0;
    getResolutionDetails(resolution, &width, &height, nullptr, nullptr);
    const QSizeF screen = environment.screenSizeOf(display);
    const Dictionary geometry = geometryKeysOf(displayGeometry(float(screen.width()), float(screen.height()), width,
                                                               height, distance, geometryCalibration));
    if (geometry.isEmpty()) {
        forgetGeometry();
        return;
    }
    showGeometryRows(geometry);
    enableDerivedFields(true);
}

// Sets shownGeometry, the field texts and shownTexts in one pass, which keeps the three in step. A
// key that is missing empties its field. The fields are not enabled here; the caller does that.
void ExperimentDisplaySettings::showGeometryRows(const Dictionary& geometry)
{
    // Emptied before the argument is read, so a caller must not pass shownGeometry itself.
    shownGeometry = Dictionary();
    for (const FormRow& row : geometryTable) {
        const QString key = QLatin1String(row.key);
        QString text;
        if (geometry.contains(key)) {
            shownGeometry.setValue(key, geometry.stringValue(key));
            text = readerText(key, geometry.stringValue(key));
        }
        form.setText(row.name, text);
        shownTexts.insert(row.name, text);
    }
}

// The counterpart of showGeometryRows: clears the exact values and both sets of texts, so that the
// emptied fields do not look like values typed, and disables the fields.
void ExperimentDisplaySettings::forgetGeometry()
{
    shownGeometry = Dictionary();
    for (const FormRow& row : geometryTable) {
        form.setText(row.name, QString());
        shownTexts.insert(row.name, QString());
    }
    enableDerivedFields(false);
}

// The distance in force on the tab, or the workstation's when none is shown. Once forgetGeometry
// has run it gives the workstation's.
float ExperimentDisplaySettings::shownDistance() const
{
    const float shown = shownGeometry.floatValue(QStringLiteral("DisplayViewingDistance"));
    return shown > 0.0f ? shown : environment.viewingDistance();
}

void ExperimentDisplaySettings::resetExperimentDisplaySettings()
{
    // The preferences' viewing distance too.
    forgetGeometry();
    // The calibration manager takes up the preferences' mode before the pop-ups ask it for
    // calibrations, so that a mode without one has its "Default" by then.
    environment.useSelectionInCalibrations();
    initDisplayComboBox(environment.displaymodesArray(), environment.selectedDisplayIndex(),
                        environment.selectedResolution());
    // Keeps the preferred resolution just selected, then picks its first calibration and derives
    // the geometry from it.
    changeExperimentDisplaySettings(Sender::Resolution);
}

// Puts the preferences' display, resolution, colour and modes on the form. Unlike
// resetExperimentDisplaySettings it does not run the cascade, so the calibration pop-up, the
// geometry and the luminance stay as they were.
void ExperimentDisplaySettings::setDefaultExperimentDisplaySettingsGUI()
{
    environment.useSelectionInCalibrations();
    initDisplayComboBox(environment.displaymodesArray(), environment.selectedDisplayIndex(),
                        environment.selectedResolution());
    form.setText(QLatin1String(backgroundColor), environment.defaultBackgroundColor());
    form.selectItemWithTitle(QLatin1String(chromaticMode), environment.defaultChromaticMode());
    form.selectItemWithTitle(QLatin1String(rendering), environment.defaultRendering());
}

// ---- Geometry fields ----

bool ExperimentDisplaySettings::isGeometryField(const QString& control)
{
    const FormRow* row = rowOf(geometryTable, control);
    // True for the viewing distance, the two angles and the Nyquist frequency; the measured width
    // and height are not typed.
    return row && !row->readOnly;
}

float ExperimentDisplaySettings::geometryValue(const char* key) const
{
    return shownGeometry.floatValue(QLatin1String(key));
}

// The four editable fields describe one unknown, the viewing distance, as the display's size is
// fixed. A typed value is therefore solved for the distance, and the other fields are derived from
// that. Returns false only for a control that is no editable geometry field; a refused value was
// handled too and gives true.
bool ExperimentDisplaySettings::geometryFieldDidEndEditing(const QString& control)
{
    const FormRow* row = rowOf(geometryTable, control);
    if (!row || row->readOnly)
        return false;
    const QString typedText = form.text(control).trimmed();
    // Confirmed as shown (a Return, the focus passing through): the value in force stays, exact.
    if (typedText == shownTexts.value(control))
        return true;
    int pixels = 0;
    // Only the width in pixels is needed, for the size of one pixel in the Nyquist formulas. It
    // stays 0 when no resolution is selected.
    getResolutionDetails(form.titleOfSelectedItem(QLatin1String(resolutions)), &pixels, nullptr, nullptr, nullptr);
    const float W = geometryValue("DisplayWidthMM");
    const float H = geometryValue("DisplayHeightMM");
    bool isNumber = false;
    const float typed = typedText.toFloat(&isNumber);
    const bool angle = control == QLatin1String(widthFOV) || control == QLatin1String(heightFOV);
    const float length = control == QLatin1String(heightFOV) ? H : W;
    // Turns a full angle in degrees into half of it in radians. A field of view then gives length
    // / (2 tan(half)): a width of 400 mm at 90 degrees has tan 45 = 1 and so a distance of 200 mm.
    const float halfTurn = std::numbers::pi_v<float> / 360.0f;
    QString refusal;
    // At the Nyquist frequency f one pixel spans 1 / (2f) degrees, which is pi / (360 f) radians.
    // With 400 mm over 1600 pixels a pixel is 0.25 mm; at 20 cycles/deg it spans 0.025 degrees,
    // which gives a distance of about 573 mm.
    std::optional<float> distance;
    // The order matters: the value is known to be a finite number above 0 before it is compared or
    // divided by. An angle of 180 degrees would need a half angle of 90, where the tangent has no
    // finite value.
    if (!isNumber || !std::isfinite(typed))
        refusal = QStringLiteral("is not a number");
    else if (!(typed > 0.0f))
        refusal = QStringLiteral("is not above 0");
    else if (angle && typed >= 180.0f)
        refusal = QStringLiteral("is not below 180 degrees");
    else if (control != QLatin1String(viewingDistance) && (!(length > 0.0f) || pixels <= 0))
        refusal = QStringLiteral("gives no viewing distance without the display's size");
    else if (control == QLatin1String(viewingDistance))
        distance = typed;
    else if (angle)
        distance = length / (2.0f * std::tan(typed * halfTurn));
    else
        distance = W / (float(pixels) * std::tan(std::numbers::pi_v<float> / (360.0f * typed)));
    // Catches results no earlier test foresees. A Nyquist frequency of 0.004 makes the pixel's
    // angle exceed a quarter turn, so the tangent and with it the distance turn negative.
    if (refusal.isEmpty() && (!distance || !(*distance > 0.0f) || !std::isfinite(*distance)))
        refusal = QStringLiteral("gives no viewing distance");
    if (!refusal.isEmpty()) {
        const QString kept = shownTexts.value(control);
        logWarning(QStringLiteral("Warning: the %1 typed on the Display tab, '%2', %3: the tab keeps %4.")
                       .arg(QString::fromLatin1(row->accessibleName).toLower(), typedText, refusal,
                            kept.isEmpty() ? QStringLiteral("no value") : kept));
        // Only the field's text goes back. shownGeometry and shownTexts were not touched, so the
        // earlier values remain in force.
        form.setText(control, kept);
        return true;
    }
    const float d = *distance;
    // A copy is needed because showGeometryRows empties shownGeometry before it reads its
    // argument. The width and height carry over unchanged.
    Dictionary next = shownGeometry.deepMutableCopy();
    // A value that cannot be derived removes its key, so that no angle from the former distance
    // remains.
    const auto put = [&next](const char* key, std::optional<float> value) {
        if (value && std::isfinite(*value))
            next.setValue(QLatin1String(key), number(*value));
        else
            next.remove(QLatin1String(key));
    };
    put("DisplayViewingDistance", d);
    // Here and in the next two lines the typed quantity is stored as typed, not recomputed from
    // the distance, where rounding could alter its last digits.
    put("FOVWidthDeg", control == QLatin1String(widthFOV) ? typed : fieldOfViewDegrees(W, d));
    put("FOVHeightDeg", control == QLatin1String(heightFOV) ? typed : fieldOfViewDegrees(H, d));
    // Without pixels or a width there is no pixel size, so the Nyquist frequency is removed.
    put("NyquistSF", control == QLatin1String(nyquist) ? std::optional<float>(typed)
                     : pixels > 0 && W > 0.0f      ? nyquistFrequency(W / float(pixels), d)
                                                    : std::nullopt);
    showGeometryRows(next);
    // The field typed into keeps the text typed.
    form.setText(control, typedText);
    // Kept equal to the field, since showGeometryRows recorded the rounded text. Otherwise a typed
    // "600.0" would differ from the recorded text and be taken as a new entry by writeDisplayTab.
    shownTexts.insert(control, typedText);
    return true;
}

// ---- Expected luminance of the background ----

void ExperimentDisplaySettings::backgroundColorChanged()
{
    QString why;
    // Recomputed from the form alone, so it has to run after the pop-ups and the colour have their
    // new values. The reason is filled in only when there is no luminance.
    const std::optional<QString> shown = luminance(why);
    form.setText(QLatin1String(backgroundLuminance), shown.value_or(QLatin1String(unknownLuminance)));
    // "???" says nothing by itself: its tip says what the luminance needs.
    form.setToolTip(QLatin1String(backgroundLuminance),
                    shown ? QString() : QStringLiteral("The expected luminance is unknown: %1.").arg(why));
}

// Predicts the luminance by adding up what the calibration measured for the guns the chromatic
// mode drives. The mode decides which reading sets are needed, and each must hold a gamma fit.
// Every way out without a number goes through unknown, so the tip always has a reason to show.
std::optional<QString> ExperimentDisplaySettings::luminance(QString& why) const
{
    // Why the sheet shows no luminance, said on the log and in the tip in the experimenter's terms.
    const auto unknown = [&why](const QString& reason) -> std::optional<QString> {
        why = reason;
        appLog(QStringLiteral("The expected background luminance is unknown: %1").arg(reason));
        return std::nullopt;
    };
    // Preset to 0, so that components the colour text does not supply count as dark.
    float r = 0, g = 0, b = 0, a = 0;
    getComponentsfromString(form.text(QLatin1String(backgroundColor)), r, g, b, a);
    const QString name = form.titleOfSelectedItem(QLatin1String(calibrationName));
    const QString resolution = form.titleOfSelectedItem(QLatin1String(resolutions));
    if (name.isEmpty() || resolution.isEmpty())
        return unknown(QStringLiteral("no calibration or no resolution is chosen"));
    // Looked up by the selected item's position as the display number, as writeDisplayTab stores
    // it.
    const std::optional<Dictionary> record =
        calibration(name, form.indexOfSelectedItem(QLatin1String(displays)), resolution);
    const Dictionary sets = record ? record->dictionaryValue(QStringLiteral("GammaCalibration"))
                                         .dictionaryValue(QStringLiteral("ReadingSets"))
                                   : Dictionary();
    // A calibration that was not found and one without reading sets end here alike.
    if (sets.isEmpty())
        return unknown(QStringLiteral("the calibration '%1' holds no gamma measurement").arg(name));
    // The presence of FitParams is what counts as a fit; the luminance range itself is read from
    // Correction.
    const auto fitted = [&](const char* set) {
        return sets.dictionaryValue(QLatin1String(set))
            .dictionaryValue(QStringLiteral("FitData"))
            .contains(QStringLiteral("FitParams"));
    };
    // Linear between the darkest and the brightest luminance of a set: with MinLum 0.5 and MaxLum
    // 80.5, a level of 0.5 gives 40.5.
    const auto range = [&](const char* set, float level) {
        const Dictionary correction =
            sets.dictionaryValue(QLatin1String(set)).dictionaryValue(QStringLiteral("Correction"));
        const float low = correction.floatValue(QStringLiteral("MinLum"));
        const float high = correction.floatValue(QStringLiteral("MaxLum"));
        return low + (high - low) * level;
    };
    // The reading sets the mode needs that hold no gamma fit.
    const auto unfitted = [&](std::initializer_list<const char*> needed) {
        QStringList missing;
        for (const char* set : needed)
            if (!fitted(set))
                missing << QLatin1String(set);
        return missing;
    };
    const auto noFit = [&](const QStringList& missing) {
        return unknown(
            QStringLiteral("the calibration '%1' holds no gamma fit of %2").arg(name, missing.join(QStringLiteral(", "))));
    };
    // The light of the three guns adds up, so their ranges are summed, each at its own level. All
    // three fits are checked first, and the reason names every set that lacks one.
    const auto threeGuns = [&](float red, float green, float blue) -> std::optional<QString> {
        if (const QStringList missing = unfitted({"R", "G", "B"}); !missing.isEmpty())
            return noFit(missing);
        return QString::asprintf("%f", double(range("R", red) + range("G", green) + range("B", blue)));
    };
    const QString mode = form.titleOfSelectedItem(QLatin1String(chromaticMode));
    // The dithering modes, "2x2", "4x4" and "8x8", are matched by their common ending and treated
    // like RGB.
    if (mode == QLatin1String("RGB") || mode.endsWith(QLatin1String(" Dithering")))
        return threeGuns(r, g, b);
    if (mode == QLatin1String("Achromatic")) {
        // One set named "RGB" is read at the mean of the three components, so the separate gun
        // fits are not needed here.
        if (const QStringList missing = unfitted({"RGB"}); !missing.isEmpty())
            return noFit(missing);
        return QString::asprintf("%f", double(range("RGB", (r + g + b) * 0.33333334f)));
    }
    // The scheme is passed on to bitStealingColor; 0 marks a mode that is neither of the two
    // bit-stealing ones.
    const int scheme = mode == QLatin1String("Mono 9.6 bits Bit-Stealing")    ? 5
                     : mode == QLatin1String("Mono 10.8 bits Bit-Stealing") ? 4
                                                                               : 0;
    if (scheme != 0) {
        float levels[3] = {0, 0, 0};
        // Bit stealing starts from a grey, the mean of the components, and spreads it over the
        // three guns. The levels may differ from gun to gun, so the sum needs the fits of R, G and
        // B and not the one of "RGB".
        bitStealingColor((r + g + b) / 3.0f, levels, scheme);
        return threeGuns(levels[0], levels[1], levels[2]);
    }
    // The Bits++ and Bits# modes end here, as does a pop-up without a selected mode.
    return unknown(QStringLiteral("the chromatic mode '%1' has no luminance model").arg(mode));
}

}  // namespace tp
