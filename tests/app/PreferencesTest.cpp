/*
 * Runs the preferences model against a real defaults file in a temporary home, without opening a
 * window. Most cases follow one path: a property list is put on disk, UserDefaults and Preferences
 * are built over it, the stored values are applied to the controls, and the result is read through
 * getters, control values, the store or the file itself. Saving and resetting go the other way,
 * from the controls back to the store. The later cases put ApplicationServices on top, which
 * answers for the process-wide appServices() while it lives. Values differ in form along the path:
 * a control can hold a row or a percentage where the getter gives a code or a factor.
 */
#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/shell/ApplicationServices_p.h"
#include "devices/network/NetStationController.h"
#include "devices/tables/DeviceTables.h"
#include "fakes/ManualDeviceTestTimers.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "model/values/PropertyListIO.h"
#include "presentation/text/PlatformFont.h"
#include "support/TestEnvironment.h"
#include "support/app/StoredPreferenceSamples.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include <memory>
#include <vector>

using namespace tp;
using tp::test::TemporaryHome;

namespace {

// Holds one simulated run of the program at a time. A test starts another run by calling start()
// or startAndApply() again, which replaces both objects while the temporary home and its file
// stay.
class PreferencesTest : public ::testing::Test {
protected:
    // A store with the given contents on disk, read as the application reads it at start-up.
    void start(const Dictionary& stored = {})
    {
        // Preferences is built on a reference to the UserDefaults, so it has to go first. Both are
        // gone before the file is written, so nothing of the previous run can be held in memory by
        // the next one.
        preferences.reset();
        prefs.reset();
        // An empty dictionary leaves the file as it is instead of clearing it. A second start()
        // without contents therefore reads what the earlier run left on disk, which is how the
        // round trips in this fixture work.
        if (!stored.isEmpty()) {
            // A failed assertion returns from this helper and not from the test, so the pointers
            // stay null after a failed write.
            ASSERT_TRUE(plist::writeFile(paths::userDefaultsFile(), stored));
        }
        prefs = std::make_unique<UserDefaults>();
        preferences = std::make_unique<Preferences>(*prefs);
    }
    // Does the two steps of a start in one call. Tests that must act between them, such as
    // attaching device tables or leaving the defaults unapplied, call start() and
    // setDefaultPrefs() themselves.
    void startAndApply(const Dictionary& stored = {})
    {
        start(stored);
        preferences->setDefaultPrefs();
    }
    // What the file on disk holds.
    static Dictionary onDisk() { return plist::readFile(paths::userDefaultsFile())->toDictionary(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // preferences go before the store they refer to, and the home directory goes after both.
    TemporaryHome home;
    std::unique_ptr<UserDefaults> prefs;
    std::unique_ptr<Preferences> preferences;
};

// The registered keys and the defaults they get when absent.
const std::pair<const char*, Value> registeredDefaults[] = {
    {"doBlankMainDisplay", false},
    {"BlankMainDisplayColor", "0.000000;0.000000;0.000000;1.000000"},
    {"BackgroundColor", "0.500000;0.500000;0.500000;1.000000"},
    {"CheckVideoTiming", 1.0},
    {"doCheckVideoTiming", true},
    {"doUseGPU", false},
    {"SuspendApps", false},
    {"SuspendPercentResources", 5.0},
};

}  // namespace

TEST_F(PreferencesTest, AnEmptyStoreGetsEveryDefault)
{
    startAndApply();
    const Preferences& p = *preferences;
    EXPECT_EQ(p.getDefaultFont(), "Times-Roman 36");
    EXPECT_EQ(p.getDefaultRendering(), "2D");
    EXPECT_EQ(p.getDefaultChromaticMode(), "RGB");
    EXPECT_EQ(p.getDefaultColorSpace(), "Achromatic");
    EXPECT_EQ(p.getDefaultPreviewSize(), 128);
    EXPECT_EQ(p.getNbDaysCalibrationWarning(), 30);
    // The control behind this getter holds a percentage above one frame: elsewhere in these tests
    // 25 gives 1.25 and 20 gives 1.2, so the default of 1.1 corresponds to 10.
    EXPECT_FLOAT_EQ(p.getPrecisionFrameDuration(), 1.1f);
    EXPECT_FLOAT_EQ(p.getRelativeIOTiming(), 0.5f);
    EXPECT_FLOAT_EQ(p.getSuspendPercentResources(), 5.0f);
    EXPECT_EQ(p.getCheckVideoTimingSecs(), 1);
    // The getter gives a code that is one less than the selected row: rows 0, 1 and 2 stand for
    // -1, 0 and 1. The default is row 1, hence code 0 here and 1 from the control below.
    EXPECT_EQ(p.getTheCreateEventsReport(), 0);
    EXPECT_EQ(p.controlValue("createEventsReport").toInt(), 1);
    // The blanking colour has a registered default, but the getter gives no colour while
    // doBlankMainDisplay is off.
    EXPECT_FALSE(p.getBlankingColor().has_value());
    EXPECT_EQ(p.getDefaultBackgroundColor(), (RGBAColor{0.5, 0.5, 0.5, 1.0}));
    EXPECT_FALSE(p.getUseGPU());
    EXPECT_FALSE(p.isUseGPUShown());
    EXPECT_FALSE(p.isSuspendingApps());
    EXPECT_TRUE(p.controlValue("SuspendedAppsList").toArray().isEmpty());
    for (const auto& [name, flag] : {std::pair{"VBLSyncing", p.getVBLSyncing()},
                                     {"RealtimePriority", p.getRealtimePriority()},
                                     {"KeepTexturesResident", p.getKeepTexturesResident()},
                                     {"autoChecking", p.getAutoChecking()},
                                     {"keepLogFiles", p.keepLogFiles()},
                                     {"presentationMode", p.getPresentationMode()},
                                     {"checkUpdates", p.controlValue("checkUpdates").toBool()}})
        EXPECT_TRUE(flag) << name;
    EXPECT_FALSE(p.saveTextDataFile());
    EXPECT_EQ(p.controlValue("ViewingDistance").toDouble(), 600.0);
    EXPECT_EQ(p.getSessionDataFolder(), paths::defaultDataFolder());

    // The registered keys are on disk with their defaults; nothing else was written.
    const Dictionary disk = onDisk();
    // The type is compared as well as the value, so that a number or flag written in another form
    // is noticed whatever Value's equality makes of it.
    for (const auto& [key, value] : registeredDefaults) {
        EXPECT_EQ(disk.value(key).type(), value.type()) << key;
        EXPECT_EQ(disk.value(key), value) << key;
    }
    // Together with the loop, the equal count proves that no unregistered key was written:
    // applying defaults to the controls must not by itself fill the file with them.
    EXPECT_EQ(disk.count(), qsizetype(std::size(registeredDefaults)));
}

TEST_F(PreferencesTest, TheVideoTimingCheckCountsOnlyWhileItsBoxIsOn)
{
    startAndApply();
    // The getter gives whole seconds and drops the fraction, so 3.7 counts as 3 and is not rounded
    // to 4.
    preferences->setControlValue("CheckVideoTiming", 3.7);
    EXPECT_EQ(preferences->getCheckVideoTimingSecs(), 3);
    preferences->setControlValue("doCheckVideoTiming", false);
    EXPECT_EQ(preferences->getCheckVideoTimingSecs(), 0);
    // The seconds can still be edited while the check is off. The new value is kept in the store,
    // as a real number although an integer was passed, but the getter goes on answering 0.
    preferences->setControlValue("CheckVideoTiming", 10);
    EXPECT_EQ(preferences->getCheckVideoTimingSecs(), 0);
    // Registered keys are edited in the user defaults themselves.
    EXPECT_EQ(prefs->objectForKey("CheckVideoTiming"), Value(10.0));
    EXPECT_EQ(prefs->objectForKey("doCheckVideoTiming"), Value(false));
}

TEST_F(PreferencesTest, AStoredStereoSelectsSideBySideAndSavesThatTitle)
{
    // "Stereo" is accepted as another name for the item "Side by Side Stereo". Saving writes the
    // title of the selected item, so the stored text changes on the first quit.
    startAndApply(Dictionary{{"Rendering", "Stereo"}});
    EXPECT_EQ(preferences->getDefaultRendering(), "Side by Side Stereo");
    preferences->savePrefs();
    EXPECT_EQ(prefs->objectForKey("Rendering"), Value("Side by Side Stereo"));
}

TEST_F(PreferencesTest, TitlesNoItemBearsSelectNothingAndStayStored)
{
    // None of these three titles is among the items on offer: "Mono Bits#" appears only with the
    // Bits# switch on. The pop-ups then have no selection and their getters give an empty string.
    startAndApply(Dictionary{{"ChromaticMode", "Mono Bits#"}, {"ColorSpace", "Munsell"}, {"Rendering", "Anaglyph"}});
    EXPECT_EQ(preferences->getDefaultChromaticMode(), "");
    EXPECT_EQ(preferences->getDefaultColorSpace(), "");
    // A pop-up without a selection must leave its key alone at a save. Writing the empty title
    // would lose a choice that can become valid again, as the second half of this test shows.
    preferences->savePrefs();
    EXPECT_EQ(prefs->objectForKey("ChromaticMode"), Value("Mono Bits#"));
    EXPECT_EQ(prefs->objectForKey("ColorSpace"), Value("Munsell"));

    // Once the Bits# modes are offered again, the stored mode is selected.
    prefs->setObject(true, "Bits#");
    // Called without contents, so the new run reads the file with both the switch just set and the
    // mode that the save preserved. The list of modes depends on that switch at start-up.
    start();
    preferences->setDefaultPrefs();
    EXPECT_EQ(preferences->getDefaultChromaticMode(), "Mono Bits#");
}

TEST_F(PreferencesTest, TheBitsSharpSwitchOffersItsModesAfterTheBitStealingOnes)
{
    startAndApply(Dictionary{{"Bits#", true}, {"ChromaticMode", "Mono Bits#"}});
    // Indexes count from zero. The last bit-stealing mode is at 5, so the two Bits# modes follow
    // at 6 and 7 and do not shift the positions of the modes before them.
    const QStringList items = preferences->popUpItems("ChromaticMode");
    EXPECT_EQ(items.indexOf("Mono Bits#"), 6);
    EXPECT_EQ(items.indexOf("Color Bits#"), 7);
    EXPECT_EQ(items.indexOf("Mono 9.6 bits Bit-Stealing"), 5);
    EXPECT_EQ(preferences->getDefaultChromaticMode(), "Mono Bits#");
}

TEST_F(PreferencesTest, EveryKindOfControlRoundTripsWithItsType)
{
    startAndApply();
    Preferences& p = *preferences;
    p.setControlValue("saveTextDataFile", true);                               // check box
    p.setControlValue("DefaultFont", "Helvetica-Bold 24");                    // text field
    // Text typed in a whole-number field is stored as an integer: "256" is expected on disk as
    // 256, with the integer type.
    p.setControlValue("PreviewSize", "256");                                  // whole-number field
    p.setControlValue("ColorSpace", "L*a*b*");                                // pop-up
    p.setControlValue("PrecisionFrameDuration", 25.0);                        // slider
    p.setControlValue("createEventsReport", 2);                               // matrix
    // The argument has the form of a list of running applications, one dictionary each. Only the
    // name under "App" is kept, so the disk holds a plain array of strings.
    p.addSuspendAppsList(Array{Dictionary{{"App", "Mail"}}});                 // combo box
    p.setControlValue("BackgroundColor", "0.123456;0.250000;0.750000;1.000000");  // colour well
    p.setControlValue("SuspendPercentResources", 12.5);                      // registered field
    p.setPresentationMode(false);                                             // designer button
    p.savePrefs();
    ASSERT_TRUE(prefs->synchronize());

    const Dictionary disk = onDisk();
    // The last two keys were not touched by this test. They are expected because a save writes the
    // current value of a control even when it is still the default, unlike the mere start in the
    // first test.
    const std::pair<const char*, Value> expected[] = {
        {"saveTextDataFile", true},
        {"DefaultFont", "Helvetica-Bold 24"},
        {"PreviewSize", 256},
        {"ColorSpace", "L*a*b*"},
        {"PrecisionFrameDuration", 25.0},
        {"createEventsReport", 2},
        {"SuspendedAppsList", Array{"Mail"}},
        {"BackgroundColor", "0.123456;0.250000;0.750000;1.000000"},
        {"SuspendPercentResources", 12.5},
        {"presentationMode", false},
        {"RelativeIOTiming", 0.5},
        {"ViewingDistance", 600.0},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(disk.value(key).type(), value.type()) << key;
        EXPECT_EQ(disk.value(key), value) << key;
    }

    // No contents are passed, so this run sees exactly the file checked above. The getters now
    // confirm that what was written can also be read back and converted: 25 becomes 1.25 frames,
    // and row 2 becomes code 1.
    startAndApply();
    EXPECT_TRUE(preferences->saveTextDataFile());
    EXPECT_EQ(preferences->getDefaultFont(), "Helvetica-Bold 24");
    EXPECT_EQ(preferences->getDefaultPreviewSize(), 256);
    EXPECT_EQ(preferences->getDefaultColorSpace(), "L*a*b*");
    EXPECT_FLOAT_EQ(preferences->getPrecisionFrameDuration(), 1.25f);
    EXPECT_EQ(preferences->getTheCreateEventsReport(), 1);
    EXPECT_EQ(preferences->controlValue("SuspendedAppsList").toArray(), Array{"Mail"});
    EXPECT_EQ(preferences->getDefaultBackgroundColor(), (RGBAColor{0.123456, 0.25, 0.75, 1.0}));
    EXPECT_FLOAT_EQ(preferences->getSuspendPercentResources(), 12.5f);
    EXPECT_FALSE(preferences->getPresentationMode());
}

// Walks the key table: every saved key, stored with a value other than its default, is what its
// control shows after a start and what the quit writes back, also when the program ends before the
// defaults are applied.
TEST_F(PreferencesTest, EverySavedKeyOfTheTableSurvivesAStartAndAQuit)
{
    // An empty start comes first because the sample values are worked out with the help of a
    // Preferences object that has nothing stored yet.
    start();
    const Dictionary stored = test::nonDefaultSavedValues(*preferences, preferenceKeys, [](const PreferenceKey&) { return true; });
    // Guards against an empty or nearly empty sample set, with which the loops below would pass
    // without checking anything.
    ASSERT_GT(stored.count(), 20);
    // Each round writes the same samples to disk again through start(stored), so the second does
    // not depend on what the first one saved. The second leaves out setDefaultPrefs(), the case in
    // which a save could overwrite stored choices with defaults.
    for (const bool applied : {true, false}) {
        SCOPED_TRACE(applied ? "defaults applied" : "quit before the defaults were applied");
        start(stored);
        if (applied)
            preferences->setDefaultPrefs();
        stored.forEach([&](const QString& key, const Value& value) {
            const PreferenceKey* row = findPreferenceKey(key);
            // Inside the lambda a failed assertion ends the call for this key alone, and the walk
            // goes on with the next one.
            ASSERT_NE(row, nullptr) << "no row has the key " << key.toStdString();
            EXPECT_NE(value, defaultValue(*row)) << key.toStdString();
            // The control may hold a value in another form than the file does, so it is converted
            // with the row's own rule before the comparison. This must hold in the round without
            // setDefaultPrefs() too.
            EXPECT_EQ(toStoredForm(*row, preferences->controlValue(*row)), value) << key.toStdString();
        });
        preferences->savePrefs();
        ASSERT_TRUE(prefs->synchronize());
        const Dictionary disk = onDisk();
        stored.forEach([&](const QString& key, const Value& value) {
            EXPECT_EQ(disk.value(key).type(), value.type()) << key.toStdString();
            EXPECT_EQ(disk.value(key), value) << key.toStdString();
        });
    }
}

// A key added to the table as one row is applied, saved and reset with no other edit.
TEST_F(PreferencesTest, ANewAppliedAndSavedCheckBoxKeepsItsStoredValueThroughAStartAndAQuit)
{
    // Works on a copy of the built-in table, so that the extra row exists for this test alone. The
    // three handling flags on it are what the applying, the saving and the reset below rely on.
    std::vector<PreferenceKey> table(preferenceKeys.begin(), preferenceKeys.end());
    table.push_back({.key = "plantedCheckBox", .form = StoredForm::Flag, .byDefault = PreferenceDefault::flag(false),
                     .control = PreferenceControl::CheckBox, .handling = Applied | Saved | Reset});
    // The reference is taken after the push_back, which may move the elements. Nothing may be
    // added to the vector after this point, or the reference would dangle.
    const PreferenceKey& planted = table.back();
    ASSERT_TRUE(plist::writeFile(paths::userDefaultsFile(), Dictionary{{"plantedCheckBox", true}}));
    // Builds the objects by hand because start() makes a Preferences over the built-in table,
    // which has no such row. Both pointers are still null here, so no order of destruction has to
    // be kept.
    prefs = std::make_unique<UserDefaults>();
    preferences = std::make_unique<Preferences>(*prefs, table);
    preferences->setDefaultPrefs();
    EXPECT_EQ(preferences->controlValue(planted), Value(true));
    preferences->savePrefs();
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_EQ(onDisk().value("plantedCheckBox"), Value(true));

    // False is this key's default. It is still written as a value and does not make the key
    // disappear from the file; only the reset below removes it.
    preferences->setControlValue(planted, false);
    preferences->savePrefs();
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_EQ(onDisk().value("plantedCheckBox"), Value(false));

    // The control is set to true without a save, so the false at the end can only come from
    // applying the default again and not from a value left in the control.
    preferences->setControlValue(planted, true);
    preferences->resetPrefs();
    EXPECT_FALSE(onDisk().contains("plantedCheckBox"));
    preferences->setDefaultPrefs();
    EXPECT_EQ(preferences->controlValue(planted), Value(false));
}

TEST_F(PreferencesTest, KeysOfLaterPanesAreWrittenBackAsReadWithoutLiveControllers)
{
    // The entry carries a "DeviceController", which stands for an object of the running program.
    // The save must drop that one key and keep the others of the entry.
    const Array serial{Dictionary{{"DeviceProduct", "RB-530"}, {"DeviceIndex", 0}, {"DeviceController", "live"}}};
    const Array input{Dictionary{{"DeviceType", "Keyboard"}, {"DeviceEnabled", true}}};
    startAndApply(Dictionary{{"Display", "Display #1 at 1920 x 1080  24 bits  60 Hz"},
                             {"MaxOutputVolume", 0.25},
                             {"ViewingDistance", 0},
                             {"serialDevices", serial},
                             {"inputDevices", input},
                             {"Passwd", QByteArray("secret")},
                             {"CustomFittingFunctions", Array{"a*x"}}});
    // No device tables or display are attached here, so the save has to give back what was read.
    // Absent keys differ: the volume gets its default of 1.0, while "Resolution" and "usbDevices"
    // stay absent, since there is nothing to write for them.
    preferences->savePrefs();
    EXPECT_EQ(prefs->objectForKey("Display"), Value("Display #1 at 1920 x 1080  24 bits  60 Hz"));
    EXPECT_FALSE(prefs->contains("Resolution"));
    EXPECT_EQ(prefs->objectForKey("MaxOutputVolume"), Value(0.25));
    EXPECT_EQ(prefs->objectForKey("MaxInputVolume"), Value(1.0));
    EXPECT_EQ(prefs->objectForKey("ViewingDistance"), Value(600.0));  // 0 counts as absent
    EXPECT_EQ(prefs->objectForKey("serialDevices"),
              Value(Array{Dictionary{{"DeviceProduct", "RB-530"}, {"DeviceIndex", 0}}}));
    EXPECT_FALSE(prefs->contains("usbDevices"));
    EXPECT_EQ(prefs->objectForKey("inputDevices"), Value(input));
    EXPECT_EQ(prefs->objectForKey("Passwd"), Value(QByteArray("secret")));
    EXPECT_EQ(prefs->objectForKey("CustomFittingFunctions"), Value(Array{"a*x"}));
}

TEST_F(PreferencesTest, DeviceTablesShowTheStoredListsAndGiveThemBackWithoutControllers)
{
    DeviceTables tables(std::make_unique<NetworkDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()),
                        std::make_unique<USBDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()),
                        std::make_unique<SerialDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()));
    start(Dictionary{{"networkDevices", Array{Dictionary{{"DeviceProduct", "NetStation"},
                                                         {"DeviceIP", "192.168.5.9"},
                                                         {"DevicePort", "4000"},
                                                         {"DeviceDefault", true},
                                                         {"DeviceController", "live"}}}}});
    // The tables have to be attached between the two steps of the start, because setDefaultPrefs()
    // is what hands the stored lists to them. Attached later, they would not show the stored
    // address.
    preferences->setDeviceTables(&tables);
    preferences->setDefaultPrefs();
    EXPECT_EQ(tables.network().getPropertiesForDevice("NetStation")->stringValue("DeviceIP"), "192.168.5.9");
    {
        // The services object answers for appServices() only within this block. The controller it
        // gives is the table's own object, compared by address.
        const ApplicationServices services(*preferences);
        EXPECT_EQ(appServices().getControllerForDevice("NetStation"), &tables.network().netStation());
        EXPECT_EQ(appServices().getPropertiesForDevice("NetStation")->stringValue("DevicePort"), "4000");
    }

    preferences->savePrefs();
    // With tables attached, the save takes the lists from them and not from the values read at the
    // start. All three keys are written, also the two that were not stored before.
    for (const auto& [key, table] : {std::pair<const char*, DeviceTable*>{"networkDevices", &tables.network()},
                                     {"usbDevices", &tables.usb()},
                                     {"serialDevices", &tables.serial()}}) {
        const Array stored = prefs->objectForKey(key).toArray();
        EXPECT_EQ(stored, table->getDevicesList()) << key;
        for (const Value& entry : stored)
            EXPECT_FALSE(entry.toDictionary().contains("DeviceController")) << key;
    }
    EXPECT_EQ(prefs->objectForKey("networkDevices").toArray().first().toDictionary().stringValue("DeviceIP"),
              "192.168.5.9");
}

TEST_F(PreferencesTest, ResetThenApplyRestoresTheDefaultsAndKeepsWhatAResetSpares)
{
    const Dictionary kept{{"Passwd", QByteArray("secret")},
                          {"NbDaysCalibrationWarning", 7},
                          {"checkUpdates", false},
                          {"version", "1.0.0 (build 9)"},
                          {"CheckUpdateAtStartup", true},
                          {"GLSL", true},
                          {"IshiharaFeature", true}};
    // A deep copy, so that adding the entries to be reset leaves the expected dictionary as it was
    // for the comparison at the end.
    Dictionary stored = kept.deepMutableCopy();
    stored.addEntries(Dictionary{{"DefaultFont", "Courier 12"},
                                 {"doUseGPU", true},
                                 {"BackgroundColor", "1.000000;0.000000;0.000000;1.000000"},
                                 {"createEventsReport", 0},
                                 {"defaultdirectory", "/data/sessions"},
                                 {"defaultcalibration", "Lab monitor"},
                                 {"PreferencesTab", 3},
                                 {"serialDevices", Array{Dictionary{{"DeviceProduct", "Pad"}}}}});
    startAndApply(stored);
    // Stored row 0 gives code -1. Checking it first proves that the stored value took effect, so
    // the 0 found after the reset is a real change.
    ASSERT_EQ(preferences->getTheCreateEventsReport(), -1);

    preferences->resetPrefs();
    // Looked at between the reset and the new apply, when the file shows the effect of the reset
    // alone. There is no synchronize() call, so resetPrefs() has to bring the removal to disk
    // itself.
    for (const char* key : {"DefaultFont", "doUseGPU", "BackgroundColor", "createEventsReport",
                            "defaultdirectory", "defaultcalibration", "PreferencesTab", "serialDevices"})
        EXPECT_FALSE(onDisk().contains(key)) << key;
    preferences->setDefaultPrefs();

    EXPECT_EQ(preferences->getDefaultFont(), "Times-Roman 36");
    EXPECT_FALSE(preferences->getUseGPU());
    EXPECT_EQ(preferences->getDefaultBackgroundColor(), (RGBAColor{0.5, 0.5, 0.5, 1.0}));
    EXPECT_EQ(preferences->getTheCreateEventsReport(), 0);
    EXPECT_EQ(preferences->getSessionDataFolder(), paths::defaultDataFolder());
    EXPECT_EQ(preferences->getNbDaysCalibrationWarning(), 7);
    EXPECT_FALSE(preferences->controlValue("checkUpdates").toBool());
    const Dictionary disk = onDisk();
    // Covers the spared keys on disk after both steps: neither the reset may remove them nor the
    // apply replace them with defaults.
    kept.forEach([&](const QString& key, const Value& value) { EXPECT_EQ(disk.value(key), value) << key.toStdString(); });
}

TEST_F(PreferencesTest, CalibrationAgeUpdateChoiceAndDisplayModeAreWrittenWhenChanged)
{
    startAndApply();
    // These three changes go to the store at once, and this test never calls savePrefs(). The
    // typed "45" is stored as the integer 45.
    preferences->setControlValue("NbDaysCalibrationWarning", "45");
    preferences->setCheckUpdates(false);
    // The display mode is kept even when the program ends without its orderly quit.
    preferences->setPresentationMode(false);
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_EQ(onDisk().value("NbDaysCalibrationWarning"), Value(45));
    EXPECT_EQ(onDisk().value("checkUpdates"), Value(false));
    EXPECT_EQ(onDisk().value("presentationMode"), Value(false));
    EXPECT_EQ(preferences->getNbDaysCalibrationWarning(), 45);

    // The argument is read from the file before start() drops the old objects and writes the same
    // contents back, so this is a plain restart on what was kept.
    startAndApply(onDisk());
    EXPECT_FALSE(preferences->getPresentationMode());
}

TEST_F(PreferencesTest, ColoursAreColourTextsAndAnythingElseStoredGivesTheDefault)
{
    // The stored value is a byte array, not a colour text. Applying replaces it with the
    // registered default, both for the getter and in the store, so the bytes do not come back at
    // the next start.
    startAndApply(Dictionary{{"BlankMainDisplayColor", QByteArray("archived colour object")}, {"doBlankMainDisplay", true}});
    EXPECT_EQ(preferences->getBlankingColor(), (RGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(prefs->objectForKey("BlankMainDisplayColor"), Value("0.000000;0.000000;0.000000;1.000000"));

    preferences->setControlValue("BlankMainDisplayColor", setStringfromColor(RGBAColor{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(preferences->getBlankingColor(), (RGBAColor{0.1, 0.2, 0.3, 0.4}));
    // Switching the box off is enough to give no colour, even with a colour of its own chosen just
    // before.
    preferences->setControlValue("doBlankMainDisplay", false);
    EXPECT_FALSE(preferences->getBlankingColor().has_value());
}

TEST_F(PreferencesTest, AnInvalidEventsReportRowIsLoggedAndThePreviousCodeKept)
{
    startAndApply();
    const std::pair<int, int> rows[] = {{0, -1}, {2, 1}, {1, 0}};
    for (const auto& [row, code] : rows) {
        preferences->setTheCreateEventsReport(row);
        EXPECT_EQ(preferences->getTheCreateEventsReport(), code) << row;
    }
    // Leaves the code at 1, which differs from the initial 0. The check after the two invalid rows
    // can then tell a code that was kept from one that was set back.
    preferences->setTheCreateEventsReport(2);
    LogCapture log;
    preferences->setTheCreateEventsReport(3);
    preferences->setTheCreateEventsReport(-1);
    EXPECT_EQ(preferences->getTheCreateEventsReport(), 1);
    EXPECT_EQ(log.lines(), (QStringList{"Error in setCreateEventsReport: 3 is not a valid option!",
                                        "Error in setCreateEventsReport: -1 is not a valid option!"}));

    // A stored row that names no option selects none, which is logged the same way.
    log.clear();
    // A new Preferences starts with code 0, and the invalid row leaves that in place. The control
    // shows -1, no selection, and this is why the message names -1 and not the stored 5.
    startAndApply(Dictionary{{"createEventsReport", 5}});
    EXPECT_EQ(preferences->controlValue("createEventsReport").toInt(), -1);
    EXPECT_EQ(preferences->getTheCreateEventsReport(), 0);
    EXPECT_TRUE(log.contains("-1 is not a valid option!"));
}

TEST_F(PreferencesTest, OnlyMonochromeModesMakeTheColourSpaceAchromatic)
{
    // The switch is needed for "Mono Bits#" and "Color Bits#" to be among the items, otherwise
    // choosing them would select nothing.
    startAndApply(Dictionary{{"Bits#", true}});
    const std::pair<const char*, bool> modes[] = {
        {"Achromatic", true},  {"Mono Bits++", true},  {"Mono Bits#", true},
        {"Mono 9.6 bits Bit-Stealing", true}, {"Mono 10.8 bits Bit-Stealing", true},
        {"RGB", false}, {"Color Bits++", false}, {"Color Bits#", false},
        {"2x2 Dithering", false}, {"4x4 Dithering", false}, {"8x8 Dithering", false},
    };
    for (const auto& [mode, achromatic] : modes) {
        // The colour space is put back to RGB in each round. Without this, an "Achromatic" set by
        // a previous mode would remain and the colour modes could not be told apart from the
        // monochrome ones.
        preferences->setControlValue("ColorSpace", "RGB");
        preferences->setControlValue("ChromaticMode", mode);
        preferences->changeChromaticPrefs();
        EXPECT_EQ(preferences->getDefaultColorSpace(), achromatic ? "Achromatic" : "RGB") << mode;
    }
}

TEST_F(PreferencesTest, SmallActions)
{
    startAndApply();
    Preferences& p = *preferences;

    // The argument is a multiple of 128 pixels, so 3 gives 384.
    p.changePreviewSizePrefs(3);
    EXPECT_EQ(p.getDefaultPreviewSize(), 384);

    // Adding merges into the list: the second "Mail" is dropped, and the entry without an "App" is
    // skipped. The next call adds "Music" after it and again ignores "Mail", giving Mail, Music in
    // order of first appearance.
    p.addSuspendAppsList(Array{Dictionary{{"App", "Mail"}}, Dictionary{{"App", "Mail"}}, Dictionary{{"pid", 12}}});
    p.addSuspendAppsList(Array{Dictionary{{"App", "Music"}}, Dictionary{{"App", "Mail"}}});
    EXPECT_EQ(p.controlValue("SuspendedAppsList").toArray(), (Array{"Mail", "Music"}));

    // Sliders stop at their ends.
    p.setControlValue("RelativeIOTiming", 1.5);
    EXPECT_FLOAT_EQ(p.getRelativeIOTiming(), 1.0f);

    // The second argument is the panel's result. With 0 the path is ignored although one is given;
    // with 1 it becomes the data folder and is written to the store at once.
    p.pathChosenInPanel(home.file("cancelled"), 0);
    EXPECT_EQ(p.getSessionDataFolder(), paths::defaultDataFolder());
    p.pathChosenInPanel(home.file("sessions"), 1);
    EXPECT_EQ(p.getSessionDataFolder(), home.file("sessions"));
    EXPECT_EQ(prefs->objectForKey("defaultdirectory"), Value(home.file("sessions")));

    p.setPrefsObject(Array{"style"}, "GraphStyles");
    EXPECT_EQ(p.getPrefsForKey("GraphStyles"), Value(Array{"style"}));
    // A null value removes the key instead of storing an empty entry.
    p.setPrefsObject(Value(), "GraphStyles");
    EXPECT_FALSE(prefs->contains("GraphStyles"));
}

TEST_F(PreferencesTest, TheFontChooserStartsOnTheDefaultFontOrOnTimes)
{
    startAndApply();
    // "Times-Roman" is known through the system's font configuration, so it stays.
    const QFont times = preferences->chooseFont();
    EXPECT_EQ(preferences->getDefaultFont(), "Times-Roman 36");
    EXPECT_EQ(times.pointSize(), 36);
    // What is shown and used is the family the system draws for "Times", not the stored name.
    EXPECT_EQ(times.family(), QFontInfo(QFont("Times")).family());
    EXPECT_EQ(preferences->drawnDefaultFontFamily(), times.family());
    EXPECT_TRUE(QFontDatabase::families().contains(times.family())) << times.family().toStdString();

    // A name that cannot be found replaces the whole text, size included: the result is "Times
    // 36", not Times at the 20 points asked for.
    preferences->setControlValue("DefaultFont", "NoSuchFontAnywhere 20");
    const QFont fallback = preferences->chooseFont();
    EXPECT_EQ(preferences->getDefaultFont(), "Times 36");
    EXPECT_EQ(fallback.pointSize(), 36);

    // The rest needs an installed font to choose. Which one it is depends on the machine, so the
    // expected text is worked out from the chosen font and not written down.
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no font installed";
    QFont chosen(families.first());
    chosen.setBold(true);
    chosen.setPointSize(18);
    preferences->changeFont(chosen);
    const QString text = preferences->getDefaultFont();
    EXPECT_EQ(text, platformFontName(chosen) + " 18");
    // The stored text is a name, a space and a size. The name part must have no space of its own,
    // even if the family name has one.
    EXPECT_FALSE(getFontNamefromString(text).contains(' '));
    // The text names a font the text renderer finds again, bold.
    const std::optional<QFont> found = platformFont(getFontNamefromString(text), 18);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->family(), chosen.family());
    EXPECT_TRUE(found->bold());
}

TEST_F(PreferencesTest, TheApplicationServicesAnswerFromThePreferences)
{
    startAndApply(Dictionary{{"GLSL", true}, {"inputDevices", Array{Dictionary{{"DeviceType", "Mouse"}}}}});
    {
        const ApplicationServices services(*preferences);
        AppServices& answers = appServices();
        // Creating the object is enough to make it the one that appServices() returns, and the
        // calls below go through that base class reference.
        EXPECT_EQ(&answers, &services);
        EXPECT_EQ(answers.getDefaultFont(), "Times-Roman 36");
        EXPECT_TRUE(answers.isGLSLEnabled());
        using Switch = bool (AppServices::*)() const;
        // The switches share one signature, so pointers to the member functions let one loop check
        // that each is off at first and follows its key as soon as it is set, without a restart.
        for (const auto& [key, isOn] : {std::pair<const char*, Switch>{"LabJack", &AppServices::isLabJackEnabled},
                                        {"ActiveWire", &AppServices::isActiveWireEnabled},
                                        {"Bits#", &AppServices::isBitsSharpEnabled}}) {
            EXPECT_FALSE((answers.*isOn)()) << key;
            answers.setPrefsObject(true, key);
            EXPECT_TRUE((answers.*isOn)()) << key;
        }
        EXPECT_EQ(answers.getSavedInputDevices().count(), 1);
        EXPECT_EQ(answers.getDefaultDirectory(), paths::defaultDataFolder());
        preferences->setControlValue("VBLSyncing", false);
        // This interface gives the two flags as the numbers 0 and 1, where Preferences gives them
        // as booleans.
        EXPECT_EQ(answers.getVBLSyncing(), 0);
        EXPECT_EQ(answers.getRealtimePriority(), 1);
        // From here on the values are changed in the preferences after the services were created,
        // which shows that the answers are read at each call and not copied at the start. Row 0
        // gives code -1, and 20 percent gives 1.2 frames.
        preferences->setControlValue("createEventsReport", 0);
        EXPECT_EQ(answers.getTheCreateEventsReport(), -1);
        preferences->setControlValue("PrecisionFrameDuration", 20.0);
        preferences->setControlValue("RelativeIOTiming", 0.25);
        preferences->setControlValue("doCheckVideoTiming", false);
        preferences->setControlValue("doBlankMainDisplay", true);
        EXPECT_FLOAT_EQ(answers.getPrecisionFrameDuration(), 1.2f);
        EXPECT_FLOAT_EQ(answers.getRelativeIOTiming(), 0.25f);
        EXPECT_EQ(answers.getCheckVideoTimingSecs(), 0);
        EXPECT_EQ(answers.getBlankingColor(), (RGBAColor{0, 0, 0, 1}));
        preferences->setControlValue("SuspendApps", true);
        preferences->setControlValue("saveTextDataFile", true);
        EXPECT_TRUE(answers.isSuspendingApps());
        EXPECT_FLOAT_EQ(answers.getSuspendPercentResources(), 5.0f);
        EXPECT_TRUE(answers.saveTextDataFile());
        EXPECT_FALSE(answers.getUseGPU());
        preferences->setControlValue("doUseGPU", true);
        EXPECT_TRUE(answers.getUseGPU());
        answers.addSuspendAppsList(Array{Dictionary{{"App", "Mail"}}});
        EXPECT_EQ(preferences->controlValue("SuspendedAppsList").toArray(), Array{"Mail"});
        answers.setRunningStatus(true);
        EXPECT_TRUE(preferences->getRunningStatus());
        // Without device tables no device is known.
        EXPECT_EQ(answers.getControllerForDevice("NetStation"), nullptr);
        EXPECT_FALSE(answers.getPropertiesForDevice("NetStation").has_value());
        answers.setPrefsObject("Lab monitor", "defaultcalibration");
        EXPECT_EQ(answers.getPrefsForKey("defaultcalibration"), Value("Lab monitor"));
    }
    // With the block left, the services object is gone and appServices() answers like a plain
    // AppServices again. A test that kept the object alive would affect whatever asks afterwards.
    EXPECT_EQ(appServices().getDefaultFont(), AppServices().getDefaultFont());
}

TEST_F(PreferencesTest, TheEditorsReadPreviewSizeAndColourSpaceThroughTheApplicationServices)
{
    startAndApply(Dictionary{{"PreviewSize", 384}, {"ColorSpace", "L*a*b*"}});
    {
        const ApplicationServices services(*preferences);
        EXPECT_EQ(appServices().getDefaultPreviewSize(), 384);
        EXPECT_EQ(appServices().getDefaultColorSpace(), "L*a*b*");
    }
    // Without the application the defaults answer; a display without a rate counts as 60 Hz.
    EXPECT_EQ(appServices().getDefaultPreviewSize(), 128);
    EXPECT_EQ(appServices().getDefaultColorSpace(), "Achromatic");
    // The rate stays 0, meaning unknown, while the frame duration uses 60 Hz in its place, which
    // avoids a division by zero.
    EXPECT_EQ(appServices().displayHZ(), 0);
    EXPECT_FLOAT_EQ(appServices().displayFrameDuration(), 1.0f / 60.0f);
    EXPECT_EQ(appServices().getValidInputDevicesList(), QStringList{"Button Box"});
}
