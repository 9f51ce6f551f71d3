#pragma once
// Every preference key the application object applies, registers, saves or resets, with the form
// in which it is stored, its default and the control that shows it.

#include "model/values/PropertyList.h"

#include <QString>

#include <algorithm>
#include <span>

namespace tp {

// How a value is written into the user defaults.
enum class StoredForm {
    Flag,         // boolean
    Text,         // text
    WholeNumber,  // integer
    Number,       // real
    ColourText,   // "%0.6f;%0.6f;%0.6f;%0.6f" text
    TextList,     // array of texts
    DeviceList,   // array of device entries
    Data,         // encrypted data
};

// The kind of control that shows a key; External keys belong to controls of other panes (device
// tables, volume sliders, display pop-ups, the designer's display-mode button). The device lists
// go through the device tables when the application has them; the other values are kept as stored
// until their panes exist.
enum class PreferenceControl {
    None, CheckBox, TextField, PopUp, ColourWell, Slider, Matrix, ComboBox, External
};

// How the application object treats a key.
enum PreferenceHandling : unsigned {
    ReadOnly = 0,
    Applied = 1,        // put into its control when the defaults are applied (its stored value, else
                        // its default)
    Saved = 2,          // written back from its control when the preferences are saved; only an
                        // applied key, so that what is saved is what was read or edited
    Registered = 4,     // its default is written when absent; its control edits the stored value
    Reset = 8,          // removed by a reset
    WrittenOnEdit = 16, // an applied key that is not saved: written as soon as its control changes
};

struct PreferenceDefault {
    enum class Kind { None, Flag, Number, Text, EmptyList } kind = Kind::None;
    double numeric = 0.0;
    const char* literal = nullptr;

    static constexpr PreferenceDefault none() { return {}; }
    static constexpr PreferenceDefault flag(bool on) { return {Kind::Flag, on ? 1.0 : 0.0, nullptr}; }
    static constexpr PreferenceDefault number(double value) { return {Kind::Number, value, nullptr}; }
    static constexpr PreferenceDefault text(const char* value) { return {Kind::Text, 0.0, value}; }
    static constexpr PreferenceDefault emptyList() { return {Kind::EmptyList, 0.0, nullptr}; }
};

struct PreferenceKey {
    const char* key;
    StoredForm form;
    PreferenceDefault byDefault;
    PreferenceControl control;
    unsigned handling;

    constexpr bool has(PreferenceHandling h) const { return (handling & h) != 0; }
};

inline constexpr const char* opaqueBlack = "0.000000;0.000000;0.000000;1.000000";
inline constexpr const char* opaqueGrey = "0.500000;0.500000;0.500000;1.000000";

// The rows in the order in which the defaults are applied. The row is the one place that says what
// happens to a key: applying, registering, saving and resetting each walk this table.
namespace preferencetable {
using enum StoredForm;
using enum PreferenceControl;
using D = PreferenceDefault;

inline constexpr PreferenceKey rows[] = {
    {"doBlankMainDisplay", Flag, D::flag(false), CheckBox, Registered | Reset},
    {"BlankMainDisplayColor", ColourText, D::text(opaqueBlack), ColourWell, Registered | Reset},
    {"BackgroundColor", ColourText, D::text(opaqueGrey), ColourWell, Registered | Reset},
    {"Rendering", Text, D::text("2D"), PopUp, Applied | Saved | Reset},
    {"ChromaticMode", Text, D::text("RGB"), PopUp, Applied | Saved | Reset},
    {"ColorSpace", Text, D::text("Achromatic"), PopUp, Applied | Saved | Reset},
    {"DefaultFont", Text, D::text("Times-Roman 36"), TextField, Applied | Saved | Reset},
    {"PreviewSize", WholeNumber, D::number(128), TextField, Applied | Saved | Reset},
    {"CheckVideoTiming", Number, D::number(1.0), TextField, Registered | Reset},
    {"doCheckVideoTiming", Flag, D::flag(true), CheckBox, Registered | Reset},
    {"NbDaysCalibrationWarning", WholeNumber, D::number(30), TextField, Applied | WrittenOnEdit},
    {"doUseGPU", Flag, D::flag(false), CheckBox, Registered | Reset},
    {"SuspendApps", Flag, D::flag(false), CheckBox, Registered | Reset},
    {"SuspendedAppsList", TextList, D::emptyList(), ComboBox, Applied | Saved | Reset},
    {"SuspendPercentResources", Number, D::number(5.0), TextField, Registered | Reset},
    {"RelativeIOTiming", Number, D::number(0.5), Slider, Applied | Saved | Reset},
    {"PrecisionFrameDuration", Number, D::number(10), Slider, Applied | Saved | Reset},
    {"VBLSyncing", Flag, D::flag(true), CheckBox, Applied | Saved | Reset},
    {"RealtimePriority", Flag, D::flag(true), CheckBox, Applied | Saved | Reset},
    {"KeepTexturesResident", Flag, D::flag(true), CheckBox, Applied | Saved | Reset},
    {"createEventsReport", WholeNumber, D::number(1), Matrix, Applied | Saved | Reset},
    {"keepLogFiles", Flag, D::flag(true), CheckBox, Applied | Saved | Reset},
    {"saveTextDataFile", Flag, D::flag(false), CheckBox, Applied | Saved | Reset},
    {"presentationMode", Flag, D::flag(true), External, Applied | Saved | Reset | WrittenOnEdit},
    {"autoChecking", Flag, D::flag(true), CheckBox, Applied | Saved | Reset},
    {"checkUpdates", Flag, D::flag(true), CheckBox, Applied | WrittenOnEdit},
    {"MaxOutputVolume", Number, D::number(1.0), External, Applied | Saved | Reset},
    {"MaxInputVolume", Number, D::number(1.0), External, Applied | Saved | Reset},
    // A stored 0 counts as absent.
    {"ViewingDistance", Number, D::number(600), External, Applied | Saved | Reset},
    // The first item of the display and resolution pop-ups when absent.
    {"Display", Text, D::none(), External, Applied | Saved | Reset},
    {"Resolution", Text, D::none(), External, Applied | Saved | Reset},
    {"serialDevices", DeviceList, D::none(), External, Applied | Saved | Reset},
    {"usbDevices", DeviceList, D::none(), External, Applied | Saved | Reset},
    {"networkDevices", DeviceList, D::none(), External, Applied | Saved | Reset},
    // The input-device list of the application: its response page takes the applied list.
    {"inputDevices", DeviceList, D::none(), External, Applied | Saved | Reset},
    // An old encrypted lock password, which the lock reads once and removes (PreferenceLock).
    {"Passwd", Data, D::none(), None, ReadOnly},
    {"version", Text, D::none(), None, ReadOnly},
    {"CheckUpdateAtStartup", Flag, D::flag(false), None, ReadOnly},
    // The data folder; its readers supply the default.
    {"defaultdirectory", Text, D::none(), None, Reset},
    {"defaultcalibration", Text, D::none(), None, Reset},
    // Kept by the windows' own bindings.
    {"PreferencesTab", WholeNumber, D::none(), None, Reset},
    {"CalibrationPropertiesTab", WholeNumber, D::none(), None, Reset},
    {"CreateSubjectFolders", Flag, D::none(), None, Reset},
    {"BlankMainDisplay", Flag, D::none(), None, Reset},
    // Feature switches: no window edits them, absent counts as off.
    {"GLSL", Flag, D::flag(false), None, ReadOnly},
    {"Bits#", Flag, D::flag(false), None, ReadOnly},
    {"AnalyzerFeature", Flag, D::flag(false), None, ReadOnly},
    {"iOSFeature", Flag, D::flag(false), None, ReadOnly},
    {"IshiharaFeature", Flag, D::flag(false), None, ReadOnly},
};
}  // namespace preferencetable

inline constexpr std::span<const PreferenceKey> preferenceKeys = preferencetable::rows;

// A key that is saved but never applied would be written at quit from a control that never showed
// its stored value: its default would replace what the user chose.
constexpr bool everySavedKeyIsApplied(std::span<const PreferenceKey> rows)
{
    return std::ranges::all_of(rows, [](const PreferenceKey& row) { return !row.has(Saved) || row.has(Applied); });
}
static_assert(everySavedKeyIsApplied(preferencetable::rows));

// The range of a slider; a value outside it shows, and counts, as the nearest end.
struct SliderRange {
    const char* key;
    double minimum;
    double maximum;
};
inline constexpr SliderRange sliderRanges[] = {
    {"RelativeIOTiming", 0.0, 1.0},       // a fraction of a frame
    {"PrecisionFrameDuration", 0.0, 100.0},  // percent of a frame
};

// The row of a key, or null for a key of no row.
const PreferenceKey* findPreferenceKey(const QString& key, std::span<const PreferenceKey> rows = preferenceKeys);
const SliderRange* findSliderRange(const QString& key);
// The default of a row as a value of its stored form; null when it has none.
Value defaultValue(const PreferenceKey& row);
// A value converted to the stored form of a row (a list of texts, a number, a flag...).
Value toStoredForm(const PreferenceKey& row, const Value& value);

}  // namespace tp
