#pragma once
// Every preference key the application object applies, registers, saves or resets: one row per
// key, holding the form in which it is stored, its default, what the application object does with
// it and, for a key the preferences window shows, its page, its label and its control (range,
// steps, items). The window's pages are made from the rows.

#include "model/settings/PreferenceNames.h"
#include "model/values/PropertyList.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace tp {

class UserDefaults;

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
    None,
    CheckBox,
    TextField,
    NumberField,  // a field with its stepper over the row's range, with the row's decimals
    PopUp,        // one of the row's items
    ColourWell,
    Slider,       // over the row's range in the row's steps
    Matrix,       // a column of radio buttons, one per item; the stored value is the selected row
    ComboBox,     // a list the preferences keep, shown and not edited
    External
};

// The pages of the preferences window that show rows of this table, in the window's order; the
// response, I/O and sound pages come with their panes.
enum class PreferencePage { None, Admin, Display, Reports, Timing, Misc };
inline constexpr const char* preferencePageIdentifiers[] = {"Admin", "Display", "Reports", "Timing", "Misc"};
constexpr const char* pageIdentifier(PreferencePage page)
{
    return page == PreferencePage::None ? nullptr : preferencePageIdentifiers[int(page) - 1];
}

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

// The function that makes a row's items from the user defaults, with whether one was given kept as a
// flag beside it: the table's compile-time checks read the flag, because a function's address may
// not be compared with null in a constant expression (a sanitizer's build refuses it).
struct PreferenceItemsFunction {
    using Make = QStringList (*)(const UserDefaults& prefs);
    constexpr PreferenceItemsFunction() = default;
    constexpr PreferenceItemsFunction(Make function) : make(function), given(true) {}
    constexpr explicit operator bool() const { return given; }
    QStringList operator()(const UserDefaults& prefs) const { return make(prefs); }

    Make make = nullptr;
    bool given = false;
};

struct PreferenceKey {
    const char* key;
    StoredForm form;
    PreferenceDefault byDefault;
    PreferenceControl control;
    unsigned handling;
    // Where the preferences window shows the key's control; a key of no page has none there.
    PreferencePage page = PreferencePage::None;
    const char* label = nullptr;
    // A number field's or a slider's range; a value outside a slider's shows, and counts, as the
    // nearest end.
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = 0;  // a number field's; 0 shows the whole part, the value its readers take
    int steps = 0;     // a slider's positions over its range
    // A pop-up's or a matrix's items: fixed titles separated by "|", or made from the user defaults
    // (which the feature switches may change) when the preferences are made.
    const char* titles = nullptr;
    PreferenceItemsFunction itemsFrom = {};
    // How a stored value reads, when an old or empty form of it means something else.
    Value (*readStored)(const Value& stored) = nullptr;
    // The feature switch without which the control is hidden.
    const char* shownWith = nullptr;

    constexpr bool has(PreferenceHandling h) const { return (handling & h) != 0; }
};

inline constexpr const char* opaqueBlack = "0.000000;0.000000;0.000000;1.000000";
inline constexpr const char* opaqueGrey = "0.500000;0.500000;0.500000;1.000000";

// The items of the pop-ups that list the system's named modes and colour spaces.
QStringList defaultRenderingItems(const UserDefaults& prefs);
QStringList defaultChromaticModeItems(const UserDefaults& prefs);
QStringList defaultColourSpaceItems(const UserDefaults& prefs);
// The old name of side-by-side stereo reads as the new one; a viewing distance of 0 as none.
Value stereoReadsAsSideBySide(const Value& stored);
Value zeroReadsAsNone(const Value& stored);

// The rows, page by page in the order each page shows them, then the keys of other panes and
// those no window edits. Applying, registering, saving and resetting each walk this table; no
// key's handling depends on another's.
namespace preferencetable {
using enum StoredForm;
using enum PreferenceControl;
using PreferencePage::Admin, PreferencePage::Display, PreferencePage::Reports, PreferencePage::Timing,
    PreferencePage::Misc;
using D = PreferenceDefault;

inline constexpr PreferenceKey rows[] = {
    {.key = "NbDaysCalibrationWarning", .form = WholeNumber, .byDefault = D::number(30), .control = NumberField,
     .handling = Applied | WrittenOnEdit, .page = Admin, .label = "Calibrations expire after (days)",
     .maximum = 3650},

    {.key = "doBlankMainDisplay", .form = Flag, .byDefault = D::flag(false), .control = CheckBox,
     .handling = Registered | Reset, .page = Display, .label = "Blank the main display during runs"},
    {.key = "BlankMainDisplayColor", .form = ColourText, .byDefault = D::text(opaqueBlack), .control = ColourWell,
     .handling = Registered | Reset, .page = Display, .label = "Blanking colour"},

    {.key = "keepLogFiles", .form = Flag, .byDefault = D::flag(true), .control = CheckBox,
     .handling = Applied | Saved | Reset, .page = Reports, .label = "Keep a log file of each recorded session"},
    {.key = "saveTextDataFile", .form = Flag, .byDefault = D::flag(false), .control = CheckBox,
     .handling = Applied | Saved | Reset, .page = Reports, .label = "Also write the session data as text"},
    // The row selected, not the events-report option it gives (Preferences::setTheCreateEventsReport).
    {.key = "createEventsReport", .form = WholeNumber, .byDefault = D::number(1), .control = Matrix,
     .handling = Applied | Saved | Reset, .page = Reports, .label = "Events report",
     .titles = "No events report|Written when the session ends|Written as the session runs"},

    {.key = "VBLSyncing", .form = Flag, .byDefault = D::flag(true), .control = CheckBox,
     .handling = Applied | Saved | Reset, .page = Timing, .label = "Synchronise buffer swaps with the vertical blank"},
    {.key = "RealtimePriority", .form = Flag, .byDefault = D::flag(true), .control = CheckBox,
     .handling = Applied | Saved | Reset, .page = Timing, .label = "Real-time priority during runs"},
    {.key = "KeepTexturesResident", .form = Flag, .byDefault = D::flag(true), .control = CheckBox,
     .handling = Applied | Saved | Reset, .page = Timing, .label = "Keep textures resident"},
    // Percent of a frame.
    {.key = "PrecisionFrameDuration", .form = Number, .byDefault = D::number(10), .control = Slider,
     .handling = Applied | Saved | Reset, .page = Timing, .label = "Late-frame tolerance (% of a frame)",
     .maximum = 100.0, .steps = 1000},
    // A fraction of a frame.
    {.key = "RelativeIOTiming", .form = Number, .byDefault = D::number(0.5), .control = Slider,
     .handling = Applied | Saved | Reset, .page = Timing, .label = "I/O timing (fraction of a frame)",
     .maximum = 1.0, .steps = 1000},
    {.key = "doCheckVideoTiming", .form = Flag, .byDefault = D::flag(true), .control = CheckBox,
     .handling = Registered | Reset, .page = Timing, .label = "Check the video timing when a run opens the display"},
    {.key = "CheckVideoTiming", .form = Number, .byDefault = D::number(1.0), .control = NumberField,
     .handling = Registered | Reset, .page = Timing, .label = "Video timing check (s)", .maximum = 60},
    {.key = "SuspendApps", .form = Flag, .byDefault = D::flag(false), .control = CheckBox,
     .handling = Registered | Reset, .page = Timing, .label = "Suspend other applications during runs"},
    {.key = "SuspendPercentResources", .form = Number, .byDefault = D::number(5.0), .control = NumberField,
     .handling = Registered | Reset, .page = Timing, .label = "Above processor or memory use (%)", .maximum = 100,
     .decimals = 1},
    {.key = "SuspendedAppsList", .form = TextList, .byDefault = D::emptyList(), .control = ComboBox,
     .handling = Applied | Saved | Reset, .page = Timing, .label = "Suspended applications"},

    {.key = "Rendering", .form = Text, .byDefault = D::text("2D"), .control = PopUp,
     .handling = Applied | Saved | Reset, .page = Misc, .label = "Rendering", .itemsFrom = defaultRenderingItems,
     .readStored = stereoReadsAsSideBySide},
    {.key = "ChromaticMode", .form = Text, .byDefault = D::text("RGB"), .control = PopUp,
     .handling = Applied | Saved | Reset, .page = Misc, .label = "Chromatic mode",
     .itemsFrom = defaultChromaticModeItems},
    {.key = "ColorSpace", .form = Text, .byDefault = D::text("Achromatic"), .control = PopUp,
     .handling = Applied | Saved | Reset, .page = Misc, .label = "Colour space", .itemsFrom = defaultColourSpaceItems},
    {.key = "BackgroundColor", .form = ColourText, .byDefault = D::text(opaqueGrey), .control = ColourWell,
     .handling = Registered | Reset, .page = Misc, .label = "Background colour"},
    {.key = "DefaultFont", .form = Text, .byDefault = D::text("Times-Roman 36"), .control = TextField,
     .handling = Applied | Saved | Reset, .page = Misc, .label = "Font"},
    {.key = "PreviewSize", .form = WholeNumber, .byDefault = D::number(128), .control = TextField,
     .handling = Applied | Saved | Reset, .page = Misc, .label = "Preview size (pixels)"},
    {.key = "doUseGPU", .form = Flag, .byDefault = D::flag(false), .control = CheckBox,
     .handling = Registered | Reset, .page = Misc, .label = "Render shader stimuli on the graphics processor",
     .shownWith = preference::shadingLanguage},
    {.key = "autoChecking", .form = Flag, .byDefault = D::flag(true), .control = CheckBox,
     .handling = Applied | Saved | Reset, .page = Misc, .label = "Check the structure of selected experiments"},

    // Updates come from the distribution's packages and no update can be checked from here, so no
    // page shows this choice.
    {.key = "checkUpdates", .form = Flag, .byDefault = D::flag(true), .control = CheckBox,
     .handling = Applied | WrittenOnEdit},

    {.key = "presentationMode", .form = Flag, .byDefault = D::flag(true), .control = External,
     .handling = Applied | Saved | Reset | WrittenOnEdit},
    {.key = "MaxOutputVolume", .form = Number, .byDefault = D::number(1.0), .control = External,
     .handling = Applied | Saved | Reset},
    {.key = "MaxInputVolume", .form = Number, .byDefault = D::number(1.0), .control = External,
     .handling = Applied | Saved | Reset},
    {.key = "ViewingDistance", .form = Number, .byDefault = D::number(600), .control = External,
     .handling = Applied | Saved | Reset, .readStored = zeroReadsAsNone},
    // The first item of the display and resolution pop-ups when absent.
    {.key = "Display", .form = Text, .byDefault = D::none(), .control = External, .handling = Applied | Saved | Reset},
    {.key = "Resolution", .form = Text, .byDefault = D::none(), .control = External,
     .handling = Applied | Saved | Reset},
    {.key = preference::serialDevices, .form = DeviceList, .byDefault = D::none(), .control = External,
     .handling = Applied | Saved | Reset},
    {.key = preference::usbDevices, .form = DeviceList, .byDefault = D::none(), .control = External,
     .handling = Applied | Saved | Reset},
    {.key = preference::networkDevices, .form = DeviceList, .byDefault = D::none(), .control = External,
     .handling = Applied | Saved | Reset},
    // The input-device list of the application: its response page takes the applied list.
    {.key = "inputDevices", .form = DeviceList, .byDefault = D::none(), .control = External,
     .handling = Applied | Saved | Reset},
    // An old encrypted lock password, which the lock reads once and removes (PreferenceLock).
    {.key = preference::oldPassword, .form = Data, .byDefault = D::none(), .control = None, .handling = ReadOnly},
    {.key = preference::version, .form = Text, .byDefault = D::none(), .control = None, .handling = ReadOnly},
    {.key = preference::checkUpdateAtStartup, .form = Flag, .byDefault = D::flag(false), .control = None,
     .handling = ReadOnly},
    // The data folder; its readers supply the default.
    {.key = preference::defaultDirectory, .form = Text, .byDefault = D::none(), .control = None, .handling = Reset},
    {.key = preference::defaultCalibration, .form = Text, .byDefault = D::none(), .control = None, .handling = Reset},
    // Kept by the windows' own bindings.
    {.key = preference::preferencesTab, .form = WholeNumber, .byDefault = D::none(), .control = None,
     .handling = Reset},
    {.key = "CalibrationPropertiesTab", .form = WholeNumber, .byDefault = D::none(), .control = None,
     .handling = Reset},
    {.key = "CreateSubjectFolders", .form = Flag, .byDefault = D::none(), .control = None, .handling = Reset},
    {.key = "BlankMainDisplay", .form = Flag, .byDefault = D::none(), .control = None, .handling = Reset},
    // Feature switches: no window edits them, absent counts as off.
    {.key = preference::shadingLanguage, .form = Flag, .byDefault = D::flag(false), .control = None,
     .handling = ReadOnly},
    {.key = preference::bitsSharp, .form = Flag, .byDefault = D::flag(false), .control = None, .handling = ReadOnly},
    {.key = preference::analyzerFeature, .form = Flag, .byDefault = D::flag(false), .control = None,
     .handling = ReadOnly},
    {.key = preference::iOSFeature, .form = Flag, .byDefault = D::flag(false), .control = None, .handling = ReadOnly},
    {.key = preference::ishiharaFeature, .form = Flag, .byDefault = D::flag(false), .control = None,
     .handling = ReadOnly},
};

// Not a constant expression: a key looked up at compile time that no row has calls it, which the
// compiler refuses.
inline void noPreferenceRowHasThisKey() {}

consteval const PreferenceKey& rowWithKey(std::string_view key)
{
    for (const PreferenceKey& row : rows)
        if (std::string_view(row.key) == key)
            return row;
    noPreferenceRowHasThisKey();
    return rows[0];
}
}  // namespace preferencetable

inline constexpr std::span<const PreferenceKey> preferenceKeys = preferencetable::rows;

// A preference as the program names it: a key written in the code compiles only when a row of the
// table has it, and a row names itself. Nothing else makes one, so it always has its row.
class KnownPreference {
public:
    consteval KnownPreference(const char* key) : known(&preferencetable::rowWithKey(key)) {}
    constexpr KnownPreference(const PreferenceKey& row) : known(&row) {}

    const PreferenceKey& row() const { return *known; }
    QLatin1String key() const { return QLatin1String(known->key); }
    // Whether a row, of this table or of a copy of it, has this key.
    bool isKeyOf(const PreferenceKey& other) const { return std::string_view(other.key) == known->key; }

private:
    const PreferenceKey* known;
};

// ---- What the compiler checks of the table ----

constexpr bool everyKeyIsSpelledOnce(std::span<const PreferenceKey> rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (std::string_view(rows[i].key) == rows[j].key)
                return false;
    return true;
}
static_assert(everyKeyIsSpelledOnce(preferencetable::rows));

// The names that code outside the table uses (model/settings/PreferenceNames.h) are rows of it.
constexpr bool everyNameIsARow(std::span<const PreferenceKey> rows, std::span<const char* const> names)
{
    return std::ranges::all_of(names, [rows](std::string_view name) {
        return std::ranges::any_of(rows, [name](const PreferenceKey& row) { return name == row.key; });
    });
}
static_assert(everyNameIsARow(preferencetable::rows, preference::allNames));

// The keys that other subsystems keep for themselves are no row: a reset leaves them, and nothing
// here writes them.
constexpr bool noNameIsARow(std::span<const PreferenceKey> rows, std::span<const char* const> names)
{
    return std::ranges::none_of(names, [rows](std::string_view name) {
        return std::ranges::any_of(rows, [name](const PreferenceKey& row) { return name == row.key; });
    });
}
static_assert(noNameIsARow(preferencetable::rows, preference::keptByTheirSubsystems));

// A key that is saved but never applied would be written at quit from a control that never showed
// its stored value: its default would replace what the user chose.
constexpr bool everySavedKeyIsApplied(std::span<const PreferenceKey> rows)
{
    return std::ranges::all_of(rows, [](const PreferenceKey& row) { return !row.has(Saved) || row.has(Applied); });
}
static_assert(everySavedKeyIsApplied(preferencetable::rows));

constexpr bool isSwitch(std::span<const PreferenceKey> rows, std::string_view key)
{
    return std::ranges::any_of(rows, [key](const PreferenceKey& row) {
        return key == row.key && row.form == StoredForm::Flag && row.handling == ReadOnly;
    });
}

// A row the window shows has a label and a control the window makes, with what that control needs:
// a range, steps, items; the feature switch that shows it is a row of its own.
constexpr bool isShownWhole(std::span<const PreferenceKey> table, const PreferenceKey& row)
{
    using enum PreferenceControl;
    if (row.page == PreferencePage::None)
        return !row.label && !row.shownWith;
    if (!row.label || row.control == None || row.control == External)
        return false;
    if (row.shownWith && !isSwitch(table, row.shownWith))
        return false;
    const bool listed = row.titles || row.itemsFrom;
    switch (row.control) {
    case NumberField: return row.maximum > row.minimum;
    case Slider: return row.maximum > row.minimum && row.steps > 0;
    case PopUp: return listed;
    case Matrix: return row.titles != nullptr;
    default: return !listed;
    }
}
constexpr bool everyShownRowIsWhole(std::span<const PreferenceKey> rows)
{
    return std::ranges::all_of(rows, [rows](const PreferenceKey& row) { return isShownWhole(rows, row); });
}
// The sanitizers stop the compiler from taking a name's address for non-null at compile time, so
// this check is made by the ordinary build alone: the table is the same in both.
#ifndef __SANITIZE_ADDRESS__
static_assert(everyShownRowIsWhole(preferencetable::rows));
#endif

// The row of a key named at run time (a test's walk, a stored key), or null for a key of no row.
const PreferenceKey* findPreferenceKey(const QString& key, std::span<const PreferenceKey> rows = preferenceKeys);
// The default of a row as a value of its stored form; null when it has none.
Value defaultValue(const PreferenceKey& row);
// A value converted to the stored form of a row (a list of texts, a number, a flag...).
Value toStoredForm(const PreferenceKey& row, const Value& value);
// A pop-up's or a matrix's items.
QStringList itemsOf(const PreferenceKey& row, const UserDefaults& prefs);

}  // namespace tp
