/*
 * Moves the values of a visual stimulus between the event dictionary, the working dictionary
 * visualProperties and the texts and steppers the pane shows. A constant table of modulation types
 * names the keys for each step, so the code branches on table fields more than on type names.
 * Loading runs from setViewWithProperties through updateVisualProperties to
 * updateGUIWithProperties; saving is getViewProperties. A user's edit is first stored by a setter
 * and then applied by updateStimulusParameter with the matching sender. Changes of type, colour
 * and strength meet in updateColorSpace, which stores them, refreshes the controls that did not
 * cause the change and asks for a preview.
 */
#include "editors/visual/VisualPropertiesModel_p.h"

#include "editors/base/DesignerServices.h"
#include "editors/visual/StimulusController_p.h"
#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/AppServices.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tp {

namespace {

using Type = VisualPropertiesModel::ModulationType;

// Name, working colour key, event colour key, strength key, default strength, luminance spaces,
// mode word, and the other side of a light/dark pair.
constexpr std::array<Type, 7> kModulationTypes{{
    {"Contrast", "ColorSpace", "ContrastColorSpace", "Contrast", "50.", false, "Contrast", nullptr, nullptr, nullptr},
    {"Light Contrast", "LightContrastColorSpace", "LightContrastColorSpace", "LightContrast", "100.", false,
     "Contrast", "DarkContrastColorSpace", "DarkContrast", "0."},
    {"Dark Contrast", "DarkContrastColorSpace", "DarkContrastColorSpace", "DarkContrast", "0.", false, "Contrast",
     "LightContrastColorSpace", "LightContrast", "100."},
    {"Luminance", "ColorSpace", "LuminanceColorSpace", "Luminance", "50.", true, "Luminance", nullptr, nullptr,
     nullptr},
    {"Light Luminance", "LightLuminanceColorSpace", "LightLuminanceColorSpace", "LightLuminance", "100.", true,
     "Luminance", "DarkLuminanceColorSpace", "DarkLuminance", "0."},
    {"Dark Luminance", "DarkLuminanceColorSpace", "DarkLuminanceColorSpace", "DarkLuminance", "0.", true,
     "Luminance", "LightLuminanceColorSpace", "LightLuminance", "100."},
    {"Custom", "ColorSpace", "ContrastColorSpace", "Contrast", nullptr, false, "Contrast", nullptr, nullptr, nullptr},
}};

constexpr std::array<const char*, 3> kContrastSpaces{"Achromatic", "LMS", "RGB"};
constexpr std::array<const char*, 8> kLuminanceSpaces{"Achromatic", "HSB", "RGB", "XYZ", "xyY", "Yu'v'", "L*a*b*", "L*u*v*"};
constexpr std::array<const char*, 8> kCustomSpaces{"RGB", "LMS", "XYZ", "xyY", "Yu'v'", "HSB", "L*a*b*", "L*u*v*"};

const QString kDuration = QStringLiteral("Duration");
const QString kModulationType = QStringLiteral("ModulationType");
const QString kContrastLuminanceType = QStringLiteral("ContrastLuminanceType");
const QString kColorSpace = QStringLiteral("ColorSpace");
// Index 0 is the coordinate system ("Cartesian" by default), 1 and 2 the two position values. The
// copying loops rely on this order, as do the defaults.
const std::array<QString, 3> kPositionKeys{QStringLiteral("PositionCoordinates"), QStringLiteral("PositionXR"),
                                           QStringLiteral("PositionYTheta")};

QString key(const char* text) { return QString::fromLatin1(text); }
// A null default strength is what marks the custom type, so a new table row without a default
// would also have its strength fixed at "0".
bool isCustom(const Type& type) { return type.defaultStrength == nullptr; }
// Duration and strength are texts that need not be a single number. Steppers follow a text that
// passes this test and otherwise keep their former value.
bool isPlainNumber(const QString& text) { return whatIsParameter(text) == SingleNumber; }

// The event keys of a type: its colour and strength, and the other side's for a light/dark pair.
QStringList eventKeysOf(const Type& type)
{
    // "Light Contrast" gives LightContrastColorSpace, LightContrast, DarkContrastColorSpace and
    // DarkContrast; plain "Contrast" gives just ContrastColorSpace and Contrast.
    QStringList keys{key(type.eventColourKey), key(type.strengthKey)};
    if (type.pairedColourKey)
        keys << key(type.pairedColourKey) << key(type.pairedStrengthKey);
    return keys;
}

// A deep copy, so that later changes to the event cannot reach into the working dictionary.
Value copied(const Value& value) { return value.deepMutableCopy(); }

}  // namespace

// Finds a type by exact, case-sensitive name. The result points into the constant table, so it
// stays valid for the whole run and must not be deleted; it is null for an unknown name, which
// callers passing event data have to check.
const Type* VisualPropertiesModel::modulationType(const QString& name)
{
    for (const auto& type : kModulationTypes)
        if (name == QLatin1String(type.name))
            return &type;
    return nullptr;
}

// Keeps the table's order, which matters because the first enabled type serves as the fallback.
QStringList VisualPropertiesModel::allModulationTypes()
{
    QStringList names;
    for (const auto& type : kModulationTypes)
        names << key(type.name);
    return names;
}

QStringList VisualPropertiesModel::colourSpacesOf(const Type& type)
{
    QStringList names;
    auto add = [&](const auto& list) {
        for (const char* name : list)
            names << QString::fromUtf8(name);
    };
    // Custom has to be tested first: its luminanceSpaces flag is false, so it would otherwise get
    // the contrast list.
    if (isCustom(type))
        add(kCustomSpaces);
    else if (type.luminanceSpaces)
        add(kLuminanceSpaces);
    else
        add(kContrastSpaces);
    return names;
}

VisualPropertiesModel::VisualPropertiesModel(DesignerServices& designer) : designer(designer) {}

// setViewWithProperties rebuilds this on each load, so a changed default colour space takes effect
// with the next event. Users of the default get deep copies through defaultColour().
void VisualPropertiesModel::buildDefaultVector()
{
    defaultvector = Dictionary{{QStringLiteral("Name"), appServices().getDefaultColorSpace()},
                               {QStringLiteral("Val1"), QStringLiteral("1.0")},
                               {QStringLiteral("Val2"), QStringLiteral("1.0")},
                               {QStringLiteral("Val3"), QStringLiteral("1.0")}};
}

void VisualPropertiesModel::setDefaultGUI(StimulusController* controller,
                                          const std::optional<QStringList>& enabledTypes)
{
    // The last values must be collected into a fresh event before setViewWithProperties clears the
    // working dictionary. With no controller the event stays empty and receives the defaults
    // throughout.
    Dictionary event;
    if (controller)
        updateDictWithVisualProperties(event);
    setDefaultProperties(event);
    setViewWithProperties(event, enabledTypes, controller);
}

void VisualPropertiesModel::updateDictWithVisualProperties(Dictionary& event) const
{
    for (const QString& name : {kDuration, kPositionKeys[0], kPositionKeys[1], kPositionKeys[2]})
        if (visualProperties.contains(name))
            event.setValue(name, copied(visualProperties.value(name)));
    // Without a working type, as before the first load, duration and position are all there is to
    // hand over; setDefaultProperties can supply the rest.
    if (!visualProperties.contains(kModulationType))
        return;
    const QString typeName = visualProperties.stringValue(kModulationType);
    event.setValue(kContrastLuminanceType, typeName);
    const Type* type = modulationType(typeName);
    if (!type)
        return;
    // The key can change on the way out: the colour of "Luminance" is kept under ColorSpace but
    // goes to the event as LuminanceColorSpace. Paired types use one name on both sides.
    event.setValue(key(type->eventColourKey), copied(visualProperties.value(key(type->workingColourKey))));
    event.setValue(key(type->strengthKey),
                   isCustom(*type) ? Value(QStringLiteral("0")) : copied(visualProperties.value(key(type->strengthKey))));
    if (type->pairedColourKey) {
        event.setValue(key(type->pairedColourKey), copied(visualProperties.value(key(type->pairedColourKey))));
        event.setValue(key(type->pairedStrengthKey), copied(visualProperties.value(key(type->pairedStrengthKey))));
    }
}

void VisualPropertiesModel::setDefaultProperties(Dictionary& event)
{
    // This method can run before any view was loaded, for instance from setDefaultGUI on a new
    // model, when no default colour has been built yet.
    if (defaultvector.isEmpty())
        buildDefaultVector();
    // Values already in the event win; defaults fill gaps only.
    auto addMissing = [&](const QString& name, const Value& value) {
        if (!event.contains(name))
            event.setValue(name, value);
    };
    addMissing(kPositionKeys[0], QStringLiteral("Cartesian"));
    addMissing(kPositionKeys[1], QStringLiteral("0.0"));
    addMissing(kPositionKeys[2], QStringLiteral("0.0"));
    addMissing(kDuration, QStringLiteral("0.5"));

    if (!event.contains(kContrastLuminanceType)) {
        // Older events kept one colour under "ColorSpace" beside a "Contrast" or "Luminance".
        QString typeName = QStringLiteral("Contrast");
        // Contrast wins when both strengths or neither are present. An event with ColorSpace and
        // Luminance "30" ends up with LuminanceColorSpace, Luminance "30" and
        // ContrastLuminanceType "Luminance".
        if (!event.contains(QStringLiteral("Contrast")) && event.contains(QStringLiteral("Luminance")))
            typeName = QStringLiteral("Luminance");
        // The lookup needs no null check because both possible names are in the table.
        const QString colourKey = key(modulationType(typeName)->eventColourKey);
        if (event.contains(kColorSpace)) {
            event.setValue(colourKey, event.value(kColorSpace));
            event.remove(kColorSpace);
        }
        event.setValue(kContrastLuminanceType, typeName);
    }
    // An unknown type name is left as it stands and gets no colour or strength defaults.
    if (const Type* type = modulationType(event.stringValue(kContrastLuminanceType))) {
        addMissing(key(type->eventColourKey), defaultColour());
        // Custom carries no strength of its own, so "0" replaces even a value the event already
        // had.
        if (isCustom(*type))
            event.setValue(key(type->strengthKey), QStringLiteral("0"));
        else
            addMissing(key(type->strengthKey), QString::fromLatin1(type->defaultStrength));
        if (type->pairedColourKey) {
            addMissing(key(type->pairedColourKey), defaultColour());
            addMissing(key(type->pairedStrengthKey), QString::fromLatin1(type->pairedDefaultStrength));
        }
    }
    // updateVisualProperties calls back here when keys are missing. The mutual calls end after one
    // round, because by now a known type has all its keys and an unknown one makes that method
    // return early.
    updateVisualProperties(event);
}

// Loads the event into the working dictionary without touching the controls. The event is changed
// only when it is incomplete, through setDefaultProperties.
void VisualPropertiesModel::updateVisualProperties(Dictionary& event)
{
    if (!event.contains(kDuration))
        appLog(QStringLiteral("warning in updateVisualProperties: Duration key is missing!!!"));
    for (const QString& name : {kDuration, kPositionKeys[0], kPositionKeys[1], kPositionKeys[2]})
        if (event.contains(name))
            visualProperties.setValue(name, event.value(name));

    // An event without a type name is read directly if it has ColorSpace with Contrast or
    // Luminance, Contrast being tried first; the event then keeps its old keys. Otherwise
    // setDefaultProperties completes it and loads it through a second call of this method.
    if (!event.contains(kContrastLuminanceType)) {
        const bool hasColour = event.contains(kColorSpace);
        if (hasColour && event.contains(QStringLiteral("Contrast"))) {
            visualProperties.setValue(kModulationType, QStringLiteral("Contrast"));
            visualProperties.setValue(kColorSpace, event.value(kColorSpace));
            visualProperties.setValue(QStringLiteral("Contrast"), event.value(QStringLiteral("Contrast")));
        } else if (hasColour && event.contains(QStringLiteral("Luminance"))) {
            visualProperties.setValue(kModulationType, QStringLiteral("Luminance"));
            visualProperties.setValue(kColorSpace, event.value(kColorSpace));
            visualProperties.setValue(QStringLiteral("Luminance"), event.value(QStringLiteral("Luminance")));
        } else {
            setDefaultProperties(event);
        }
        return;
    }
    const QString typeName = event.stringValue(kContrastLuminanceType);
    visualProperties.setValue(kModulationType, typeName);
    const Type* type = modulationType(typeName);
    if (!type)
        return;
    const QStringList keys = eventKeysOf(*type);
    // One missing key is enough to have the event completed. The nested call then does the
    // loading, so this one must return.
    if (std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return !event.contains(k); })) {
        setDefaultProperties(event);
        return;
    }
    // Contrast, Luminance and Custom share the working key ColorSpace, so the colour survives a
    // switch between them, although the event keeps contrast and luminance colours under separate
    // keys.
    visualProperties.setValue(key(type->workingColourKey), event.value(key(type->eventColourKey)));
    visualProperties.setValue(key(type->strengthKey),
                              isCustom(*type) ? Value(QStringLiteral("0")) : event.value(key(type->strengthKey)));
    if (type->pairedColourKey) {
        visualProperties.setValue(key(type->pairedColourKey), event.value(key(type->pairedColourKey)));
        visualProperties.setValue(key(type->pairedStrengthKey), event.value(key(type->pairedStrengthKey)));
    }
}

// Loads an event into the pane. The event may come back changed: its type can be replaced and
// missing keys added.
void VisualPropertiesModel::setViewWithProperties(Dictionary& event, const std::optional<QStringList>& enabledTypes,
                                                  StimulusController* controller)
{
    stimulusController = controller;
    enabledModulationTypes = enabledTypes ? *enabledTypes : allModulationTypes();
    // Starting empty keeps colours and strengths of the previous event's type from leaking into
    // this one.
    visualProperties = Dictionary();
    buildDefaultVector();
    // An empty list skips this check. Otherwise a type outside the list gives way to the first
    // allowed one: with the list {"Contrast"}, a "Luminance" event becomes "Contrast" and missing
    // contrast keys are filled in below, while its luminance keys stay in the event.
    if (!enabledModulationTypes.isEmpty() &&
        !enabledModulationTypes.contains(event.stringValue(kContrastLuminanceType))) {
        appLog(QStringLiteral("modulationType '%1' Not Found amongst: %2")
                   .arg(selectedType, describe(Array(std::vector<Value>(enabledModulationTypes.begin(),
                                                                         enabledModulationTypes.end())))));
        selectedType = enabledModulationTypes.first();
        event.setValue(kContrastLuminanceType, selectedType);
    }
    // The order matters: the controls are filled from the working dictionary, which must be loaded
    // first.
    updateVisualProperties(event);
    updateGUIWithProperties();
}

void VisualPropertiesModel::updateGUIWithProperties()
{
    coordinates.setViewWithProperties(visualProperties);
    if (!visualProperties.contains(kDuration))
        appLog(QStringLiteral("warning in updateGUIWithProperties: Duration key is missing!!!"));
    durationText = visualProperties.stringValue(kDuration);
    // For a text that is no plain number the stepper keeps its value, while the designer still
    // receives the text itself.
    if (isPlainNumber(durationText))
        durationStepper = doubleValueOf(durationText);
    designer.setEventDuration(durationText);
    const QString working = visualProperties.stringValue(kModulationType);
    // The test for an empty list also guards first() below, which needs at least one entry.
    if (enabledModulationTypes.contains(working) || enabledModulationTypes.isEmpty())
        selectedType = working;
    else
        selectedType = enabledModulationTypes.first();
    placeholder = QStringLiteral("%1 (%)").arg(working);
    syncWithCustomModulationType();
    // No colour and no strength are passed, which tells updateColorSpace to show the stored ones
    // in the controls.
    updateColorSpace(std::nullopt, selectedType, std::nullopt);
}

void VisualPropertiesModel::getViewProperties(Dictionary& event)
{
    // A pane that was never loaded still gives the event a duration, here "1".
    if (visualProperties.isEmpty()) {
        appLog(QStringLiteral("getViewProperties: VisualProperties needs to be initialized"));
        visualProperties.setValue(kDuration, QStringLiteral("1"));
    }
    // The position entry has to deliver its values before the loop below takes the position keys
    // from the working dictionary.
    coordinates.getViewProperties(visualProperties);
    if (!visualProperties.contains(kDuration))
        appLog(QStringLiteral("warning in getViewProperties: Duration key is missing!!!"));
    for (const QString& name : {kDuration, kPositionKeys[0], kPositionKeys[1], kPositionKeys[2]})
        event.setValue(name, visualProperties.value(name));
    // Without a known type the event receives duration and position, and its colour and strength
    // keys stay untouched.
    const Type* type = modulationType(visualProperties.stringValue(kModulationType));
    if (!type)
        return;
    // The single-colour types write their colour under their own event key below, so a leftover
    // ColorSpace from the older layout is dropped.
    if (!type->pairedColourKey)
        event.remove(kColorSpace);
    event.setValue(kContrastLuminanceType, key(type->name));
    event.setValue(key(type->eventColourKey), visualProperties.value(key(type->workingColourKey)));
    event.setValue(key(type->strengthKey),
                   isCustom(*type) ? Value(QStringLiteral("0")) : visualProperties.value(key(type->strengthKey)));
    if (type->pairedColourKey) {
        event.setValue(key(type->pairedColourKey), visualProperties.value(key(type->pairedColourKey)));
        event.setValue(key(type->pairedStrengthKey), visualProperties.value(key(type->pairedStrengthKey)));
    }
}

// Stores the values given and completes the rest. An absent colour or strength means two things:
// the stored value is kept, and its control is refreshed from it. A value that is given came from
// its control, which is therefore not rewritten. Typing "30" for "Contrast" thus stores Contrast
// "30", leaves the field alone, shows the stored colour again and requests a preview.
void VisualPropertiesModel::updateColorSpace(const std::optional<Dictionary>& colour,
                                             const std::optional<QString>& typeName,
                                             const std::optional<QString>& strength, bool doUpdate)
{
    // The type must be stored first, since it decides which keys the colour and strength below go
    // to.
    if (typeName)
        visualProperties.setValue(kModulationType, *typeName);
    const Type* type = modulationType(visualProperties.stringValue(kModulationType));
    if (!type)
        return;
    const QString colourKey = key(type->workingColourKey);
    const QString strengthKey = key(type->strengthKey);
    if (colour)
        visualProperties.setValue(colourKey, *colour);
    if (!visualProperties.contains(colourKey))
        visualProperties.setValue(colourKey, defaultColour());
    // For Custom a strength passed by the caller is ignored.
    if (isCustom(*type)) {
        visualProperties.setValue(strengthKey, QStringLiteral("0"));
    } else {
        if (strength)
            visualProperties.setValue(strengthKey, *strength);
        if (!visualProperties.contains(strengthKey))
            visualProperties.setValue(strengthKey, QString::fromLatin1(type->defaultStrength));
    }
    // Both sides of a pair must exist, because they are written to the event together. Choosing
    // "Light Contrast" for the first time gives LightContrast "100." and DarkContrast "0.". A
    // given colour is deep-copied for the other side so that the two can differ later; values
    // already there are kept.
    if (type->pairedColourKey) {
        if (!visualProperties.contains(key(type->pairedColourKey)))
            visualProperties.setValue(key(type->pairedColourKey), colour ? Value(colour->deepMutableCopy())
                                                                         : Value(defaultColour()));
        if (!visualProperties.contains(key(type->pairedStrengthKey)))
            visualProperties.setValue(key(type->pairedStrengthKey),
                                      strength ? *strength : QString::fromLatin1(type->pairedDefaultStrength));
    }
    if (!strength) {
        if (isCustom(*type))
            placeholder = QStringLiteral("%1 (%)").arg(QLatin1String(type->modeWord));
        else
            showStrength(visualProperties.stringValue(strengthKey));
    }
    if (!colour) {
        colourEntry.setViewWithProperties(visualProperties.dictionaryValue(colourKey), colourSpacesOf(*type),
                                          QLatin1String(type->modeWord));
        // With luminance spaces the colour entry's updateLuminance takes over, and the preview
        // request below is not reached.
        if (type->luminanceSpaces) {
            colourEntry.updateLuminance();
            return;
        }
    }
    if (doUpdate && stimulusController)
        stimulusController->updateStimulusPreview();
}

// Only the stepper is clamped: "150" stays in the field as typed while the stepper stands at 100.
void VisualPropertiesModel::showStrength(const QString& text)
{
    strengthText = text;
    if (isPlainNumber(text))
        strengthStepper = std::clamp(doubleValueOf(text), kStrengthMinimum, kStrengthMaximum);
}

// Reads selectedType, so a new choice must be stored before this is called. Custom turns off the
// strength controls and passes the same flag to the colour entry.
void VisualPropertiesModel::syncWithCustomModulationType()
{
    strengthControlsEnabled = selectedType != QLatin1String("Custom");
    colourEntry.enableTrichromaticParameters(strengthControlsEnabled);
}

// The title is taken unchecked; validateMenuItem tells whether it is enabled.
void VisualPropertiesModel::chooseModulationType(const QString& title)
{
    selectedType = title;
    updateStimulusParameter(Sender::ModulationPopUp);
}

// Limits the value to 0 to 100, so 130 becomes 100. The text and the working dictionary follow
// only when updateStimulusParameter runs with StrengthStepper.
void VisualPropertiesModel::setStrengthStepperValue(double value)
{
    strengthStepper = std::clamp(value, kStrengthMinimum, kStrengthMaximum);
}

// Negative durations become 0; there is no upper limit.
void VisualPropertiesModel::setDurationStepperValue(double value) { durationStepper = std::max(value, 0.0); }

// Applies the control value that a setter stored just before: the sender says which one is the
// source, and the matching text or stepper is derived from it.
void VisualPropertiesModel::updateStimulusParameter(Sender sender)
{
    switch (sender) {
    case Sender::ModulationPopUp:
        // The resolution comes last because its text depends on the newly selected type and on the
        // maximum contrast.
        syncWithCustomModulationType();
        placeholder = QStringLiteral("%1 (%)").arg(selectedType);
        visualProperties.setValue(kModulationType, selectedType);
        updateColorSpace(std::nullopt, selectedType, std::nullopt);
        updateColorSpaceResolution();
        break;
    case Sender::StrengthField:
        // The text is stored as typed, without the stepper's limits.
        if (isPlainNumber(strengthText))
            setStrengthStepperValue(doubleValueOf(strengthText));
        updateColorSpace(std::nullopt, std::nullopt, strengthText);
        break;
    case Sender::StrengthStepper:
        strengthText = QString::asprintf("%.3f", strengthStepper);
        updateColorSpace(std::nullopt, std::nullopt, strengthText);
        break;
    case Sender::DurationField:
        // The dictionary gets the text as typed, before it is reformatted: "0.5" is stored, while
        // the field and the designer get "0.500".
        visualProperties.setValue(kDuration, durationText);
        if (isPlainNumber(durationText)) {
            durationStepper = doubleValueOf(durationText);
            durationText = QString::asprintf("%.3f", durationStepper);
        }
        designer.setEventDuration(durationText);
        break;
    case Sender::DurationStepper:
        durationText = QString::asprintf("%.3f", durationStepper);
        visualProperties.setValue(kDuration, durationText);
        designer.setEventDuration(durationText);
        break;
    case Sender::Other: break;
    }
}

void VisualPropertiesModel::fixOverflow()
{
    // The maximum is a fraction: 0.8 sets the stepper to 80, and the StrengthStepper case turns
    // that into the text "80.000" and stores it.
    setStrengthStepperValue(getMaximumContrast() * 100.0);
    // Cleared before the update, so that an indicator raised while the preview refreshes is not
    // wiped out.
    overflowShown = false;
    updateStimulusParameter(Sender::StrengthStepper);
}

void VisualPropertiesModel::updateColorSpaceResolution()
{
    csResolutionLabel = QStringLiteral("%1 Resolution:").arg(selectedType);
    // The largest level follows the chromatic mode: 1023, 4095 and 16383 correspond to 10, 12 and
    // 14 bits, and other modes count as 8 bits.
    int largest = 255;
    switch (designer.getChromaticMode()) {
    case 6: largest = 1023; break;
    case 7: largest = 4095; break;
    case 8: largest = 16383; break;
    default: break;
    }
    const float bits = std::log(float(largest + 1)) / std::log(2.0f);
    bitsResolutionText = QString::asprintf("%.1f", bits);
    const double maximum = getMaximumContrast();
    // Contrast types spread twice the maximum over the number of levels, other types the maximum
    // over the largest level. With a maximum of 1 and 8 bits that is 200 / 256, shown as "0.781 %
    // (8.0 bits)", against 100 / 255, shown as "0.392 % (8.0 bits)". "Custom" does not end in
    // "Contrast" and uses the second form.
    const double step = selectedType.endsWith(QLatin1String("Contrast")) ? maximum * 100.0 * 2.0 / (largest + 1)
                                                                         : maximum * 100.0 / largest;
    csResolutionText = QString::asprintf("%.3f %% (%.1f bits)", step, bits);
}

void VisualPropertiesModel::updateWithColorSpaceView(bool doUpdate)
{
    // Passing both colour and strength keeps updateColorSpace from writing back into the colour
    // entry, where the change came from. The type stays as stored, and doUpdate decides about the
    // preview.
    updateColorSpace(colourEntry.getViewProperties(), std::nullopt, strengthText, doUpdate);
}

void VisualPropertiesModel::updateColorSpaceViewWithLengthInfo(float lengthInfo)
{
    // A strength that is not a plain number is the user's own expression and must not be
    // overwritten by a computed one.
    if (!isPlainNumber(strengthText))
        return;
    // The text shows the full value and the stepper the limited one: 120 gives "120.000" and 100.
    // The working dictionary is not changed here; updateWithColorSpaceView later passes this text
    // on.
    strengthText = QString::asprintf("%.3f", lengthInfo);
    setStrengthStepperValue(lengthInfo);
}

CalibrationController* VisualPropertiesModel::getCalibrationController()
{
    return designer.getCalibrationController();
}

}  // namespace tp
