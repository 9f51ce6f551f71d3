#pragma once
// Every preference key the application object applies, registers, saves or resets, with the form
// in which it is stored, its default and the control that shows it.

#include "model/values/PropertyList.h"

#include <QString>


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
// tables, volume sliders, display pop-ups, the designer's display-mode button), whose values are
// kept as stored until those panes exist.
enum class PreferenceControl { None, CheckBox, TextField, PopUp, ColourWell, Slider, Matrix, ComboBox, External };

// How the application object treats a key.
enum PreferenceHandling : unsigned {
    ReadOnly = 0,
    Applied = 1,        // put into its control when the defaults are applied
    Saved = 2,          // written back from its control when the preferences are saved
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

    bool has(PreferenceHandling h) const { return (handling & h) != 0; }
};

inline constexpr const char* opaqueBlack = "0.000000;0.000000;0.000000;1.000000";
inline constexpr const char* opaqueGrey = "0.500000;0.500000;0.500000;1.000000";

inline constexpr PreferenceKey preferenceKeys[] = {
    {"doBlankMainDisplay", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::CheckBox, Registered | Reset},
    {"BlankMainDisplayColor", StoredForm::ColourText, PreferenceDefault::text(opaqueBlack), PreferenceControl::ColourWell, Registered | Reset},
    {"BackgroundColor", StoredForm::ColourText, PreferenceDefault::text(opaqueGrey), PreferenceControl::ColourWell, Registered | Reset},
    {"Rendering", StoredForm::Text, PreferenceDefault::text("2D"), PreferenceControl::PopUp, Applied | Saved | Reset},
    {"ChromaticMode", StoredForm::Text, PreferenceDefault::text("RGB"), PreferenceControl::PopUp, Applied | Saved | Reset},
    {"ColorSpace", StoredForm::Text, PreferenceDefault::text("Achromatic"), PreferenceControl::PopUp, Applied | Saved | Reset},
    {"DefaultFont", StoredForm::Text, PreferenceDefault::text("Times-Roman 36"), PreferenceControl::TextField, Applied | Saved | Reset},
    {"PreviewSize", StoredForm::WholeNumber, PreferenceDefault::number(128), PreferenceControl::TextField, Applied | Saved | Reset},
    {"CheckVideoTiming", StoredForm::Number, PreferenceDefault::number(1.0), PreferenceControl::TextField, Registered | Reset},
    {"doCheckVideoTiming", StoredForm::Flag, PreferenceDefault::flag(true), PreferenceControl::CheckBox, Registered | Reset},
    {"NbDaysCalibrationWarning", StoredForm::WholeNumber, PreferenceDefault::number(30), PreferenceControl::TextField, Applied | WrittenOnEdit},
    {"doUseGPU", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::CheckBox, Registered | Reset},
    {"SuspendApps", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::CheckBox, Registered | Reset},
    {"SuspendedAppsList", StoredForm::TextList, PreferenceDefault::emptyList(), PreferenceControl::ComboBox, Applied | Saved | Reset},
    {"SuspendPercentResources", StoredForm::Number, PreferenceDefault::number(5.0), PreferenceControl::TextField, Registered | Reset},
    {"RelativeIOTiming", StoredForm::Number, PreferenceDefault::number(0.5), PreferenceControl::Slider, Applied | Saved | Reset},
    {"PrecisionFrameDuration", StoredForm::Number, PreferenceDefault::number(10), PreferenceControl::Slider, Applied | Saved | Reset},
    {"VBLSyncing", StoredForm::Flag, PreferenceDefault::flag(true), PreferenceControl::CheckBox, Applied | Saved | Reset},
    {"RealtimePriority", StoredForm::Flag, PreferenceDefault::flag(true), PreferenceControl::CheckBox, Applied | Saved | Reset},
    {"KeepTexturesResident", StoredForm::Flag, PreferenceDefault::flag(true), PreferenceControl::CheckBox, Applied | Saved | Reset},
    {"createEventsReport", StoredForm::WholeNumber, PreferenceDefault::number(1), PreferenceControl::Matrix, Applied | Saved | Reset},
    {"keepLogFiles", StoredForm::Flag, PreferenceDefault::flag(true), PreferenceControl::CheckBox, Applied | Saved | Reset},
    {"saveTextDataFile", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::CheckBox, Applied | Saved | Reset},
    {"presentationMode", StoredForm::Flag, PreferenceDefault::flag(true), PreferenceControl::External, Applied | Saved | Reset},
    {"autoChecking", StoredForm::Flag, PreferenceDefault::flag(true), PreferenceControl::CheckBox, Applied | Saved | Reset},
    {"checkUpdates", StoredForm::Flag, PreferenceDefault::flag(true), PreferenceControl::CheckBox, Applied | WrittenOnEdit},
    {"MaxOutputVolume", StoredForm::Number, PreferenceDefault::number(1.0), PreferenceControl::External, Applied | Saved | Reset},
    {"MaxInputVolume", StoredForm::Number, PreferenceDefault::number(1.0), PreferenceControl::External, Applied | Saved | Reset},
    // A stored 0 counts as absent.
    {"ViewingDistance", StoredForm::Number, PreferenceDefault::number(600), PreferenceControl::External, Applied | Saved | Reset},
    // The first item of the display and resolution pop-ups when absent.
    {"Display", StoredForm::Text, PreferenceDefault::none(), PreferenceControl::External, Applied | Saved | Reset},
    {"Resolution", StoredForm::Text, PreferenceDefault::none(), PreferenceControl::External, Applied | Saved | Reset},
    {"serialDevices", StoredForm::DeviceList, PreferenceDefault::none(), PreferenceControl::External, Applied | Saved | Reset},
    {"usbDevices", StoredForm::DeviceList, PreferenceDefault::none(), PreferenceControl::External, Applied | Saved | Reset},
    {"networkDevices", StoredForm::DeviceList, PreferenceDefault::none(), PreferenceControl::External, Applied | Saved | Reset},
    // The input-device list of the application, written back as it was read.
    {"inputDevices", StoredForm::DeviceList, PreferenceDefault::none(), PreferenceControl::External, Saved | Reset},
    {"Passwd", StoredForm::Data, PreferenceDefault::none(), PreferenceControl::None, ReadOnly},
    {"version", StoredForm::Text, PreferenceDefault::none(), PreferenceControl::None, ReadOnly},
    {"CheckUpdateAtStartup", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::None, ReadOnly},
    // The data folder; its readers supply the default.
    {"defaultdirectory", StoredForm::Text, PreferenceDefault::none(), PreferenceControl::None, Reset},
    {"defaultcalibration", StoredForm::Text, PreferenceDefault::none(), PreferenceControl::None, Reset},
    // Kept by the windows' own bindings.
    {"PreferencesTab", StoredForm::WholeNumber, PreferenceDefault::none(), PreferenceControl::None, Reset},
    {"CalibrationPropertiesTab", StoredForm::WholeNumber, PreferenceDefault::none(), PreferenceControl::None, Reset},
    {"CreateSubjectFolders", StoredForm::Flag, PreferenceDefault::none(), PreferenceControl::None, Reset},
    {"BlankMainDisplay", StoredForm::Flag, PreferenceDefault::none(), PreferenceControl::None, Reset},
    // Feature switches: no window edits them, absent counts as off.
    {"GLSL", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::None, ReadOnly},
    {"Bits#", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::None, ReadOnly},
    {"AnalyzerFeature", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::None, ReadOnly},
    {"iOSFeature", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::None, ReadOnly},
    {"IshiharaFeature", StoredForm::Flag, PreferenceDefault::flag(false), PreferenceControl::None, ReadOnly},
};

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
const PreferenceKey* findPreferenceKey(const QString& key);
const SliderRange* findSliderRange(const QString& key);
// The default of a row as a value of its stored form; null when it has none.
Value defaultValue(const PreferenceKey& row);
// A value converted to the stored form of a row (a list of texts, a number, a flag...).
Value toStoredForm(const PreferenceKey& row, const Value& value);

}  // namespace tp
