#pragma once
// The names of the preferences that code outside the application's preference table reads or writes
// (through the user defaults or the application services): a misspelt name does not compile. The
// table (app/preferences/PreferenceKeys_p.h) spells these rows with the same names, and the compiler
// checks that each one is a row of it. The keys that other subsystems keep in the same user defaults
// for themselves are named here too, and checked to be no row: the application object neither
// applies, saves nor resets them.

namespace tp::preference {

// The data folder; its readers supply the default.
inline constexpr char defaultDirectory[] = "defaultdirectory";
inline constexpr char defaultCalibration[] = "defaultcalibration";
// The page the preferences window shows.
inline constexpr char preferencesTab[] = "PreferencesTab";
// The version of the last completed first start, and whether to check for updates at start.
inline constexpr char version[] = "version";
inline constexpr char checkUpdateAtStartup[] = "CheckUpdateAtStartup";
// An old encrypted lock password, which the lock reads once and removes.
inline constexpr char oldPassword[] = "Passwd";
// The device lists of the device tables.
inline constexpr char serialDevices[] = "serialDevices";
inline constexpr char usbDevices[] = "usbDevices";
inline constexpr char networkDevices[] = "networkDevices";
// Feature switches: absent counts as off.
inline constexpr char shadingLanguage[] = "GLSL";
inline constexpr char bitsSharp[] = "Bits#";
inline constexpr char analyzerFeature[] = "AnalyzerFeature";
inline constexpr char iOSFeature[] = "iOSFeature";
inline constexpr char ishiharaFeature[] = "IshiharaFeature";

// Every name above, which the table checks against its rows.
inline constexpr const char* allNames[] = {
    defaultDirectory, defaultCalibration, preferencesTab,  version,         checkUpdateAtStartup,
    oldPassword,      serialDevices,      usbDevices,      networkDevices,  shadingLanguage,
    bitsSharp,        analyzerFeature,    iOSFeature,      ishiharaFeature,
};

// ---- Kept by their own subsystems ----

// The drawers' contents (the designer's log and report, the analysis window's tables, the
// calibration panel's parts) in windows of their own: a feature switch, absent counts as off.
inline constexpr char detachDrawers[] = "DetachDrawers";
// The folder that exported sets go to.
inline constexpr char defaultSetDirectory[] = "defaultsetdirectory";
// The analysis window's user-defined fitting functions.
inline constexpr char customFittingFunctions[] = "CustomFittingFunctions";

// Every name of this group, which the table checks to be none of its rows.
inline constexpr const char* keptByTheirSubsystems[] = {detachDrawers, defaultSetDirectory, customFittingFunctions};

}  // namespace tp::preference
