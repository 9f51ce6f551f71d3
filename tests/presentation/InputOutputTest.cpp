/*
 * Drives the input layer with scripted devices and a fake box controller, so that what is held
 * down and when is known exactly. A test registers devices in a table, creates an InputOutput from
 * it, polls with a mask of wanted buttons or keys, then asks whether and which input was pressed.
 * The naming calls work from the state the last poll left, so the order of poll, test and name
 * matters. The device table is shared and takes saved preferences, and its rules for defaults and
 * enabling are tested on tables of their own.
 */
#include "fakes/FakeInputDevices.h"
#include "model/files/Log.h"
#include "model/parameters/PresentationRecords.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::FakeBoxController;
using test::ScriptedDeviceTable;
using test::ScriptedSource;

// Key numbers of the USB HID keyboard page, the form in which the scripted sources state what is
// held.
constexpr int kUsageA = 4, kUsageB = 5, kUsageReturn = 40, kUsageEscape = 41, kUsageKeypadEnter = 88,
              kUsageKeypad0 = 98, kUsageDigit3 = 32;

TEST(ConvertButtonsStringToBits, NamesTheBitsOfEveryVocabulary)
{
    // Names are split at commas, trimmed, and their bits joined: left is 1 and middle 4, which
    // makes 5. The vocabularies overlap, so "TTL" and "Button 9" both mean 0x100. "Any Key" sets
    // all 16 bits whatever stands beside it, and names outside the vocabularies, such as "Button
    // 17", add nothing.
    const struct {
        const char* text;
        long bits;
    } cases[] = {
        {"Left Button , Middle Button", 5}, {"Key 2,TTL", 0x102},     {"Any Button", 31},
        {"Any Key,Key 1", 0xFFFF},          {"Key 1, Any Key", 0xFFFF}, {"Button 9", 0x100},
        {"Button 16", 0x8000},              {"TA", 0x200},            {"Top Button,Bottom Button", 24},
        {"Shoe, Button 17, Key 9", 0},      {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertButtonsStringToBits(QString::fromLatin1(c.text)), c.bits) << c.text;
}

TEST(InputOutputCreation, UnknownKindsAndMissingDevicesGiveNull)
{
    ScriptedDeviceTable table;
    table.add(HIDUsage::Mouse, "Mouse");
    LogCapture log;
    // An unknown kind and a known kind without a device both give null, but with different log
    // messages. A button box needs a controller, so a null one gives no object either.
    EXPECT_EQ(InputOutput::initWith("Trackball", QString(), -1), nullptr);
    EXPECT_TRUE(log.contains("Error in InputOutput initWith: Unknown deviceName 'Trackball'"));
    EXPECT_EQ(InputOutput::initWith("Keyboard", QString(), -1), nullptr);
    EXPECT_TRUE(log.contains("Could not find requested device (Keyboard)"));
    EXPECT_EQ(InputOutput::initDevice("Button Box", nullptr, 0), nullptr);
    EXPECT_NE(InputOutput::initWith("Mouse", QString(), -1), nullptr);
}

TEST(InputOutputCreation, DefaultDeviceWinsAndDescriptionAndIndexNarrowTheChoice)
{
    ScriptedDeviceTable table;
    // This is the shared table that initWith searches, so entries and preferences put here outlast
    // the objects created from it.
    InputDeviceTable& entries = inputDeviceTable();
    ScriptedSource& first = table.add(HIDUsage::GamePad, "GamePad", "First");
    ScriptedSource& second = table.add(HIDUsage::GamePad, "GamePad", "Second");
    // Each press names a button and the times between which it is held; an end of 1e9 keeps it
    // down for the whole test.
    first.presses = {{1, 0.0, 1e9}};
    second.presses = {{2, 0.0, 1e9}};

    // An empty description and index -1 ask for the default, which is the first pad because
    // nothing was saved. A description is matched against the product with its maker in brackets,
    // while getDeviceProduct gives the product alone. An index with no entry gives null.
    auto pad = InputOutput::initWith("Gamepad", QString(), -1);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getDeviceProduct(), "First");

    auto byName = InputOutput::initWith("Gamepad", "Second (Test)", -1);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getDeviceProduct(), "Second");
    EXPECT_EQ(InputOutput::initWith("Gamepad", QString(), 0)->getDeviceProduct(), "First");
    EXPECT_EQ(InputOutput::initWith("Gamepad", QString(), 5), nullptr);

    // The saved preferences make the second the default.
    entries.clear();
    // The preferences must be set before the devices are added again, since a device takes its
    // saved flags when it is added.
    entries.setSavedDevices(Array{Dictionary{{"DeviceType", "Gamepad"},
                                             {"DeviceProduct", "Second (Test)"},
                                             {"DeviceIndex", 1},
                                             {"DeviceEnabled", true},
                                             {"DeviceDefault", true}}});
    ScriptedDeviceTable again;
    again.add(HIDUsage::GamePad, "GamePad", "First");
    again.add(HIDUsage::GamePad, "GamePad", "Second");
    EXPECT_EQ(InputOutput::initWith("Gamepad", QString(), -1)->getDeviceProduct(), "Second");
    // Clears the preferences again, or later tests on the shared table would start with the second
    // pad as default.
    entries.setSavedDevices(Array{});
}

TEST(InputOutputMouse, MaskSelectsButtonsAndRightWinsTheAnyName)
{
    ScriptedDeviceTable table;
    ScriptedSource& source = table.add(HIDUsage::Mouse, "Mouse");
    auto mouse = InputOutput::initWith("Mouse", QString(), -1);
    ASSERT_NE(mouse, nullptr);

    source.presses = {{2, 0.0, 1e9}};  // right button held
    // The mask asks for the left button while the right one is held, so the poll finds nothing and
    // the reaction time stays at -1. Asking for any button afterwards does not help, because the
    // right button was never read.
    EXPECT_EQ(mouse->statusButton(1), 0);
    EXPECT_EQ(mouse->getRT(), -1.0);
    EXPECT_FALSE(mouse->wasMouseButtonPressed(31));
    float x = 0, y = 0;
    mouse->statusMousePosition(x, y);
    EXPECT_EQ(x, 100.0f);
    EXPECT_EQ(y, 200.0f);

    source.presses = {{1, 0.0, 1e9}, {2, 0.0, 1e9}};
    EXPECT_NE(mouse->statusButton(31), 0);
    EXPECT_GE(mouse->getRT(), 0.0);
    EXPECT_TRUE(mouse->wasMouseButtonPressed(31));
    // Both buttons are down and the mask 31 accepts any, so one name has to be chosen, and right
    // comes before left. A mask of a single bit names that button instead.
    EXPECT_EQ(mouse->whichMouseButtonPressed(), "Right Button");
    EXPECT_TRUE(mouse->wasMouseButtonPressed(1));
    EXPECT_EQ(mouse->whichMouseButtonPressed(), "Left Button");
    EXPECT_FALSE(mouse->wasMouseButtonPressed(4));
    // A failed test also clears the name, so a name from an earlier success cannot be taken for
    // the current one.
    EXPECT_TRUE(mouse->whichMouseButtonPressed().isNull());
    // The value 3 is neither a single button nor the "any" mask 31, so it is refused although both
    // its buttons are down.
    EXPECT_FALSE(mouse->wasMouseButtonPressed(3));
}

TEST(InputOutputGaming, RawPollStopsAtFirstPressedButtonAndRecordPollReadsAll)
{
    ScriptedDeviceTable table;
    ScriptedSource& source = table.add(HIDUsage::GamePad, "GamePad");
    LogCapture log;
    auto pad = InputOutput::initWith("Gamepad", QString(), -1);
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(log.contains("Gamepad/Joystick button #17 not supported"));

    source.presses = {{3, 0.0, 1e9}, {5, 0.0, 1e9}};
    // The raw poll reads buttons in ascending order and ends at the first one held, button 3. The
    // later call with true reads the rest as well, and only then can button 5 be found.
    EXPECT_NE(pad->statusButton(0xFFFF), 0);
    EXPECT_TRUE(pad->wasGamingButtonPressed(0xFFFF));
    EXPECT_EQ(pad->whichGamingButtonPressed(), "Button 3");
    EXPECT_FALSE(pad->wasGamingButtonPressed(1 << 4));  // button 5 not read

    EXPECT_NE(pad->statusButton(0xFFFF, true), 0);
    EXPECT_TRUE(pad->wasGamingButtonPressed(1 << 4));
    EXPECT_EQ(pad->whichGamingButtonPressed(), "Button 5");
    EXPECT_FALSE(pad->wasGamingButtonPressed(3));  // two bits name nothing

    LogCapture wrongKind;
    ScriptedDeviceTable keyboards;
    keyboards.add(HIDUsage::Keyboard, "Keyboard");
    // Polling a keyboard for buttons is answered with 0 and a log line, not with a crash or a
    // false press.
    EXPECT_EQ(InputOutput::initWith("Keyboard", QString(), -1)->statusButton(1), 0);
    EXPECT_TRUE(wrongKind.contains("Error in statusButton: device '6' is not a USB Mouse or a serial BBox!"));
}

TEST(InputOutputKeyboard, AcceptedKeysNoteEscapeWithoutCountingIt)
{
    ScriptedDeviceTable table;
    ScriptedSource& source = table.add(HIDUsage::Keyboard, "Keyboard");
    auto keyboard = InputOutput::initWith("Keyboard", QString(), -1);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->SupportAbortionThroughEscape());
    const auto keys = KeyboardEvent::createKeyboardEvent("a,b");
    ASSERT_NE(keys, nullptr);

    source.presses = {{kUsageEscape, 0.0, 1e9}};
    // Escape is not among the accepted keys, so the poll reports nothing and sets no reaction
    // time, yet it still raises the abort flag.
    EXPECT_EQ(keyboard->statusKeyboardwithAcceptedKeys(*keys, true), 0);
    EXPECT_TRUE(keyboard->IsExperimentAborting());
    EXPECT_EQ(keyboard->getRT(), -1.0);

    source.presses = {{kUsageB, 0.0, 1e9}, {kUsageEscape, 0.0, 1e9}};
    // With an accepted key down as well, the poll does count, and the name is that of the key and
    // not of Escape.
    EXPECT_NE(keyboard->statusKeyboardwithAcceptedKeys(*keys, true), 0);
    EXPECT_GE(keyboard->getRT(), 0.0);
    EXPECT_TRUE(keyboard->wasKeyboardKeyPressed(*keys));
    EXPECT_EQ(keyboard->whichKeyboardKeyPressed(), "b");

    // Only a raw poll that reads Escape released clears the abort flag.
    source.presses = {};
    keyboard->statusKeyboardwithAcceptedKeys(*keys, true);
    EXPECT_TRUE(keyboard->IsExperimentAborting());
    // Mask 64 asks for Escape. This poll finds it released, which clears the flag that the
    // accepted-keys poll above left standing.
    EXPECT_EQ(keyboard->statusKeyboard(64), 0);
    EXPECT_FALSE(keyboard->IsExperimentAborting());
}

TEST(InputOutputKeyboard, EscapeMaskReadsOnlyEscapeAndDigitEntryReadsTypedCharacters)
{
    ScriptedDeviceTable table;
    ScriptedSource& source = table.add(HIDUsage::Keyboard, "Keyboard");
    auto keyboard = InputOutput::initWith("Keyboard", QString(), -1);
    ASSERT_NE(keyboard, nullptr);

    source.presses = {{kUsageDigit3, 0.0, 1e9}, {kUsageReturn, 0.0, 1e9}};
    // 0x86 joins the bits 2, 4 and 128 and leaves out 64, the Escape bit. The poll picks up the
    // typed digit and Return together.
    EXPECT_NE(keyboard->statusKeyboard(0x86), 0);
    EXPECT_EQ(keyboard->GetDigitChar(), '3');
    EXPECT_TRUE(keyboard->IsReturnPressed());

    source.presses = {{kUsageEscape, 0.0, 1e9}};
    // Reading Escape alone must not wipe a digit typed just before, which a caller may not have
    // fetched yet.
    EXPECT_NE(keyboard->statusKeyboard(64), 0);
    EXPECT_EQ(keyboard->GetDigitChar(), '3');  // other states left as they were
    EXPECT_TRUE(keyboard->IsReturnPressed());

    const struct {
        int usage;
        char expected;
    } digits[] = {{kUsageKeypad0, '0'}, {kUsageKeypadEnter, 13}, {99, '.'}, {30, '1'}};
    for (const auto& d : digits) {
        source.presses = {{d.usage, 0.0, 1e9}};
        keyboard->statusKeyboard(0x86);
        EXPECT_EQ(keyboard->GetDigitChar(), d.expected) << d.usage;
    }
}

TEST(InputOutputKeyboard, KeypadsAnswerOnlyForTheKeypadGroup)
{
    ScriptedDeviceTable table;
    ScriptedSource& source = table.add(HIDUsage::Keypad, "Keypad");
    auto keypad = InputOutput::initWith("Keypad", QString(), -1);
    ASSERT_NE(keypad, nullptr);
    EXPECT_FALSE(keypad->SupportAbortionThroughEscape());
    // The script holds a letter too, which a keypad must not report. Mask 1 therefore finds
    // nothing, while mask 4, the keypad group, finds the zero.
    source.presses = {{kUsageKeypad0, 0.0, 1e9}, {kUsageA, 0.0, 1e9}};
    EXPECT_EQ(keypad->statusKeyboard(1), 0);
    EXPECT_NE(keypad->statusKeyboard(4), 0);
    const auto letters = KeyboardEvent::createKeyboardEvent("a");
    const auto zero = KeyboardEvent::createKeyboardEvent("0_keypad");
    EXPECT_EQ(keypad->statusKeyboardwithAcceptedKeys(*letters, true), 0);
    EXPECT_NE(keypad->statusKeyboardwithAcceptedKeys(*zero, true), 0);
    EXPECT_TRUE(keypad->wasKeyboardKeyPressed(*zero));
    // The name drops the "_keypad" ending that the key has in the list of accepted keys.
    EXPECT_EQ(keypad->whichKeyboardKeyPressed(), "0");
}

TEST(InputOutputBox, ModelsNameTheirInputs)
{
    const struct {
        const char* model;
        int held;
        long mask;
        long namingBits;
        const char* name;  // null: nothing named
    } cases[] = {
        {"LSC-400", 0x100, 0x100, 0x100, "TTL"},
        {"ioLabBox", 0x200, 0xFFFF, 0xFFFF, "TA"},
        {"RB-530", 0x4, 0xFFFF, 0xFFFF, nullptr},
        {"RB-530", 0x6, 31, 31, "Right Button"},
        {"RB-730", 0x80, 0xFFFF, 0x80, "Key 8"},
        {"Bits# CB6/CT6", 0x40, 0xFFFF, 0xFFFF, nullptr},
    };
    for (const auto& c : cases) {
        FakeBoxController controller;
        controller.modelID = c.model;
        controller.script = {{0.0, 1e9, c.held, 0.25}};
        auto box = InputOutput::initDevice("Button Box", &controller, 0);
        ASSERT_NE(box, nullptr);
        // The poll succeeds in each case, including those where nothing can be named: a press and
        // its time are recorded whether or not the model has a word for it.
        EXPECT_NE(box->statusButton(c.mask), 0) << c.model;
        EXPECT_EQ(box->getRT(), 0.25);
        EXPECT_EQ(box->wasBBoxButtonPressed(c.namingBits), c.name != nullptr) << c.model;
        EXPECT_EQ(box->whichBBoxButtonPressed(), c.name ? QString(c.name) : QString()) << c.model;
    }

    FakeBoxController unknown;
    unknown.modelID = "XR-1";
    unknown.script = {{0.0, 1e9, 1, 0.0}};
    auto box = InputOutput::initDevice("Button Box", &unknown, 0);
    // The poll comes before the log capture, so the message checked below belongs to the naming
    // call.
    box->statusButton(1);
    LogCapture log;
    EXPECT_FALSE(box->wasBBoxButtonPressed(1));
    EXPECT_TRUE(log.contains("Unknown ModelID in wasBBoxButtonPressed: XR-1"));
}

TEST(InputOutputBox, TimerAlarmAndFlushGoToTheController)
{
    FakeBoxController controller;
    auto box = InputOutput::initDevice("Button Box", &controller, 0);
    EXPECT_GE(box->initInputTimer(), 0.0);
    box->initTrialAlarm(0.5);
    box->flushInputEvents();
    // Each call must reach the controller exactly once, and the alarm period must arrive
    // unchanged.
    EXPECT_EQ(controller.timerResets, 1);
    EXPECT_EQ(controller.alarmPeriod, 0.5);
    EXPECT_EQ(controller.flushes, 1);

    WaitGenericInputEvent input;
    // Device 3 sends the request to the button box naming, and 31 accepts any of its buttons. The
    // script holds bit 16, which is "Bottom Button".
    input.theDevice = 3;
    input.Event.whichButton = 31;
    controller.script = {{0.0, 1e9, 16, 0.1}};
    box->statusButton(31);
    LogCapture log;
    EXPECT_EQ(box->whichInputPressed(input), "Bottom Button");
    // whichInputPressed writes a line of its own for each call, which is why the frame loop uses
    // pressedInputName, tested next.
    EXPECT_EQ(log.lines(), QStringList{"whichInputPressed"});
}

// The frame loop names a response in the frame it came: from fixed names, with the box's model
// looked up once when its timer starts, and without a log line.
TEST(InputOutputBox, NamingInAFrameReadsNoDeviceInformationAndLogsNothing)
{
    FakeBoxController controller;
    auto box = InputOutput::initDevice("Button Box", &controller, 0);
    box->initInputTimer();
    // Starting the timer reads the device information once. The count is compared again after
    // three frames, so a lookup made while naming would show.
    EXPECT_EQ(controller.infoReads, 1);
    WaitGenericInputEvent input;
    input.theDevice = 3;
    input.Event.whichButton = 31;
    controller.script = {{0.0, 1e9, 2, 0.1}};
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        box->statusButton(31);
        const char* name = box->pressedInputName(input);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "Right Button");
    }
    EXPECT_EQ(controller.infoReads, 1);
    EXPECT_TRUE(log.lines().isEmpty());
    // Bit 2 is held and 4 is asked for, so there is no name, and the answer is a null pointer and
    // not empty text.
    input.Event.whichButton = 4;
    EXPECT_EQ(box->pressedInputName(input), nullptr);
}

TEST(InputDeviceTable, KeepsEveryDeviceAtItsPlaceAndTakesSavedChoices)
{
    InputDeviceTable table;
    table.setSavedDevices(Array{Dictionary{{"DeviceType", "Gamepad"},
                                           {"DeviceProduct", "Pad (Maker)"},
                                           {"DeviceIndex", 0},
                                           {"DeviceEnabled", false},
                                           {"DeviceDefault", true}}});
    HIDDeviceRecord record;
    ASSERT_TRUE(table.addInputDevice("GamePad", "Pad (Maker)", &record));
    // The device was added as "GamePad" but is stored as "Gamepad", the spelling used in the saved
    // choices; without this the saved entry would not be found.
    EXPECT_EQ(table.entries().at(0).toDictionary().stringValue("DeviceType"), "Gamepad");
    HIDDeviceRecord* out = nullptr;
    // The saved choice disabled this device, so it has a row but is not handed out. Its default
    // flag is kept all the same, since saved flags are taken as they stand.
    EXPECT_FALSE(table.getValidInputDeviceAtIndex(0, out));
    EXPECT_TRUE(table.isDeviceDefaultAtIndex(0));

    // More devices than the old fixed table had places: each record stays at its entry's place.
    std::vector<HIDDeviceRecord> mice(24);
    for (HIDDeviceRecord& mouse : mice)
        ASSERT_TRUE(table.addInputDevice("Mouse", "Mouse (Maker)", &mouse));
    EXPECT_EQ(table.getInputDeviceCount(), 25);
    for (int i = 1; i < 25; ++i) {
        // Row 0 is the pad, so mouse i - 1 stands at row i, and the stored DeviceIndex equals the
        // row.
        ASSERT_TRUE(table.getValidInputDeviceAtIndex(unsigned(i), out));
        EXPECT_EQ(out, &mice[std::size_t(i - 1)]);
        EXPECT_EQ(table.entries().at(i).toDictionary().intValue("DeviceIndex"), i);
    }
    // With 25 entries the last valid row is 24; a row past the end is answered with false.
    EXPECT_FALSE(table.getValidInputDeviceAtIndex(25, out));
    EXPECT_FALSE(table.isDeviceDefaultAtIndex(25));
}

TEST(InputDeviceTable, EditsKeepOneEnabledDefaultPerType)
{
    InputDeviceTable table;
    table.setSavedDevices(Array{Dictionary{{"DeviceType", "Keyboard"},
                                           {"DeviceProduct", "Keys (A)"},
                                           {"DeviceIndex", 0},
                                           {"DeviceEnabled", true},
                                           {"DeviceDefault", true}},
                                Dictionary{{"DeviceType", "Keyboard"},
                                           {"DeviceProduct", "Keys (B)"},
                                           {"DeviceIndex", 1},
                                           {"DeviceEnabled", false}}});
    // One record serves all three rows, since this test looks at the flags and not at the devices.
    HIDDeviceRecord record;
    table.addInputDevice("Keyboard", "Keys (A)", &record);
    table.addInputDevice("Keyboard", "Keys (B)", &record);
    table.addInputDevice("Mouse", "Mouse (C)", &record);
    // Fetches the entry afresh on each call, so the flags seen are those after the latest edit.
    // The pair is enabled first, then default.
    const auto flags = [&](int row) {
        const Dictionary entry = table.entries().at(row).toDictionary();
        return std::pair(entry.boolValue("DeviceEnabled"), entry.boolValue("DeviceDefault"));
    };
    // A saved device comes up as it was saved; the mouse, never saved and the first of its type,
    // comes up enabled and the default of its type.
    EXPECT_EQ(flags(0), std::pair(true, true));
    EXPECT_EQ(flags(1), std::pair(false, false));
    EXPECT_EQ(flags(2), std::pair(true, true));

    // The second keyboard made default: the first loses its default, the second is enabled.
    EXPECT_TRUE(table.setObjectValue(true, "DeviceDefault", 1));
    EXPECT_EQ(flags(0), std::pair(true, false));
    EXPECT_EQ(flags(1), std::pair(true, true));
    EXPECT_EQ(flags(2), std::pair(true, true));
    // Disabling the default clears its default.
    EXPECT_TRUE(table.setObjectValue(false, "DeviceEnabled", 1));
    EXPECT_EQ(flags(1), std::pair(false, false));
    // Clearing a default changes that flag only; other columns and rows are ignored.
    table.setObjectValue(true, "DeviceDefault", 2);
    EXPECT_TRUE(table.setObjectValue(false, "DeviceDefault", 2));
    EXPECT_EQ(flags(2), std::pair(true, false));
    // The return value tells whether the edit was accepted: a column other than the two flags is
    // refused, and so is row 3, one past the last.
    EXPECT_FALSE(table.setObjectValue("Other", "DeviceProduct", 0));
    EXPECT_FALSE(table.setObjectValue(true, "DeviceDefault", 3));
    EXPECT_EQ(table.entries().at(0).toDictionary().stringValue("DeviceProduct"), "Keys (A)");
}

// A new account has no saved choices: its first device of each type must answer, or no experiment
// made on it has a response device. A choice the user saved, even "not default", stands.
TEST(InputDeviceTable, ADeviceNeverSavedIsTheDefaultOnlyOfATypeWithoutOne)
{
    const Dictionary savedKeysA{{"DeviceType", "Keyboard"}, {"DeviceProduct", "Keys (A)"}, {"DeviceIndex", 0},
                                {"DeviceEnabled", true},    {"DeviceDefault", false}};
    const Dictionary savedKeysBDefault{{"DeviceType", "Keyboard"}, {"DeviceProduct", "Keys (B)"}, {"DeviceIndex", 1},
                                       {"DeviceEnabled", true},    {"DeviceDefault", true}};
    struct Case {
        const char* name;
        Array saved;
        std::vector<bool> defaults;  // of Keys (A), Keys (B), Mouse (C), Mouse (D)
    };
    // In the second case the saved "not default" of Keys (A) stands, so the unsaved Keys (B) takes
    // the place. In the third, Keys (A) is added while no keyboard in the table is default yet,
    // and must still hold back because the saved choices give that place to Keys (B).
    const Case cases[] = {
        {"nothing saved", Array{}, {true, false, true, false}},
        {"first keyboard saved as not default", Array{savedKeysA}, {false, true, true, false}},
        {"second keyboard saved as default", Array{savedKeysBDefault}, {false, true, true, false}},
    };
    for (const Case& c : cases) {
        InputDeviceTable table;
        table.setSavedDevices(c.saved);
        HIDDeviceRecord record;
        table.addInputDevice("Keyboard", "Keys (A)", &record);
        table.addInputDevice("Keyboard", "Keys (B)", &record);
        table.addInputDevice("Mouse", "Mouse (C)", &record);
        table.addInputDevice("Mouse", "Mouse (D)", &record);
        for (unsigned row = 0; row < 4; ++row)
            EXPECT_EQ(table.isDeviceDefaultAtIndex(row), c.defaults[row]) << c.name << ", row " << row;
    }
}

TEST(HIDDevices, MisrecognisedDevicesAreCorrected)
{
    HIDDeviceRecord keypad;
    keypad.usage = HIDUsage::Keyboard;
    keypad.vendorID = 0x05A4;
    keypad.productID = 0x9840;
    EXPECT_EQ(GuessTrueDeviceUsage(keypad), HIDUsage::Keypad);
    EXPECT_EQ(GuessTrueDeviceName(keypad), "Keypad");
    // Vendor and product must both match for the correction. With the vendor changed by one, the
    // usage the device reported is kept.
    keypad.vendorID = 0x05A5;
    EXPECT_EQ(GuessTrueDeviceUsage(keypad), HIDUsage::Keyboard);
    EXPECT_EQ(GuessTrueDeviceName(keypad), "Keyboard");
    HIDDeviceRecord pad;
    pad.vendorID = 0x046D;
    pad.productID = 0xC216;
    EXPECT_TRUE(isMisrecognizedGamepad(pad));
    // Page 1 with usage 5 is the game pad of the USB HID tables. The name comes out as "GamePad",
    // the spelling the device table turns into "Gamepad".
    EXPECT_EQ(HIDGetUsageName(1, 5), "GamePad");
}

}  // namespace
}  // namespace tp
