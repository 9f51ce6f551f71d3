/*
 * Checks how a procedure is tied to an input device and how an answer is read back from it.
 * Binding turns a device name and a list of input names into settings on the trial (kind, index,
 * and a key set or button mask) and one entry for each response alternative. After the device has
 * been polled with the trial's accepted inputs, inputSelectedInterval compares what was pressed
 * with those entries in order and returns the number of the alternative, counted from 1, or 0.
 * Scripted sources take the place of the hardware, so presses are set by the tests. Faulty
 * bindings must leave an error code on the procedure and an error in the run.
 */
#include "fakes/FakeInputDevices.h"
#include "fakes/ScriptedProcedureServices.h"
#include "model/files/Log.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/methods/ProbeProcedure.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::FakeBoxController;
using test::ProbeProcedure;
using test::ScriptedDeviceTable;
using test::ScriptedProcedureServices;
using test::ScriptedSource;

// HID usage codes of the keys, as a keyboard or keypad reports them. The scripted presses use
// these numbers, while bindings use key names.
constexpr int kUsageA = 4, kUsageB = 5, kUsageKeypad1 = 89;

// A run whose window lists a mouse, a keyboard, a keypad, a game pad, a joystick and a box.
class ResponseBindings : public ::testing::Test {
protected:
    // The order of the names fixes the indexes used throughout the tests: mouse 0, keyboard 1,
    // keypad 2, gamepad 3, joystick 4 and, added last, the box 5. Pointers are kept for the
    // sources whose presses the tests script.
    void SetUp() override
    {
        mouse = &table.add(HIDUsage::Mouse, "Mouse");
        keyboard = &table.add(HIDUsage::Keyboard, "Keyboard");
        keypad = &table.add(HIDUsage::Keypad, "Keypad");
        gamepad = &table.add(HIDUsage::GamePad, "GamePad");
        table.add(HIDUsage::Joystick, "Joystick");
        box.modelID = "RB-730";
        for (const char* name : {"Mouse", "Keyboard", "Keypad", "Gamepad", "Joystick"})
            ASSERT_GE(services.addDevice(name), 0) << name;
        ASSERT_EQ(services.addBox(box), 5);
    }

    // Binds to the fixture's run and services and does not check the result, so it also serves for
    // bindings that are meant to fail.
    std::unique_ptr<ProbeProcedure> bind(const char* device, const Array& inputs, unsigned alternatives)
    {
        auto procedure = std::make_unique<ProbeProcedure>(Dictionary{{"ISI", "0"}}, &run, &services);
        procedure->setResponceDevice(Dictionary{{"ResponseDevice", device}, {"Inputs", inputs}}, alternatives,
                                     "Inputs");
        return procedure;
    }

    // Table and box are declared before the services that refer to them, so they are destroyed
    // after them.
    ScriptedDeviceTable table;
    ScriptedSource* mouse = nullptr;
    ScriptedSource* keyboard = nullptr;
    ScriptedSource* keypad = nullptr;
    ScriptedSource* gamepad = nullptr;
    FakeBoxController box;
    LogCapture log;
    Experiment run;
    ScriptedProcedureServices services;
};

TEST_F(ResponseBindings, EachDeviceBindsItsKindAndOneInputPerAlternative)
{
    struct Case {
        const char* device;
        Array inputs;
        int kind;
        int index;
        int mouseMask, boxMask, gamingMask;
        std::vector<long> masks;  // per alternative; empty for key sets
        const char* elements;
    };
    // Button n takes bit n-1, so "Button 1" and "Button 3" give 1 and 4, and the trial accepts
    // their union, 5. Keys have no mask: each alternative holds a key set, and one entry may name
    // several keys, as "left_arrow,b" does. Keyboard and keypad share kind 2, gamepad and joystick
    // kind 4.
    const Case cases[] = {
        {"Mouse", {"Left Button", "Right Button"}, 1, 0, 3, 0, 0, {1, 2}, ""},
        {"Keyboard", {"a", "left_arrow,b", "c"}, 2, 1, 0, 0, 0, {}, "a,left_arrow,b"},
        {"Keypad", {"1_keypad", "2_keypad"}, 2, 2, 0, 0, 0, {}, "1_keypad,2_keypad"},
        {"Gamepad", {"Button 1", "Button 3"}, 4, 3, 0, 0, 5, {1, 4}, ""},
        {"Joystick", {"Button 2", "Button 1"}, 4, 4, 0, 0, 3, {2, 1}, ""},
        {"Button Box", {"Key 1", "Key 2"}, 3, 5, 0, 3, 0, {1, 2}, ""},
    };
    for (const Case& c : cases) {
        // Only the first entries count: the keyboard case lists a third input for two alternatives.
        auto procedure = bind(c.device, c.inputs, 2);
        const stimulusTrial& trial = *procedure->trial;
        EXPECT_EQ(procedure->getFatalError(), 0) << c.device;
        EXPECT_EQ(trial.getTheDevice(), c.kind) << c.device;
        EXPECT_EQ(trial.getIoIndex(), c.index) << c.device;
        EXPECT_EQ(trial.getTheMouseEvent(), c.mouseMask) << c.device;
        EXPECT_EQ(trial.getTheBBoxEvent(), c.boxMask) << c.device;
        EXPECT_EQ(trial.getTheGamingEvent(), c.gamingMask) << c.device;
        EXPECT_EQ(procedure->theElements, c.elements) << c.device;
        ASSERT_EQ(procedure->inputEventforInterval.size(), 2u) << c.device;
        // Kind 2 marks the devices answered by keys. They have a key set and a zero mask; the
        // others have a mask and no key set.
        const bool keys = c.kind == 2;
        EXPECT_EQ(trial.getKeysEvent() != nullptr, keys) << c.device;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(procedure->inputEventforInterval[i].keys != nullptr, keys) << c.device << i;
            // The row's masks are empty for key devices, so they may be indexed only when keys is
            // false.
            EXPECT_EQ(procedure->inputEventforInterval[i].mask, keys ? 0 : c.masks[i]) << c.device << i;
        }
    }
    EXPECT_FALSE(run.IsError());
}

TEST_F(ResponseBindings, AProcedureThatCouldNotBeAnsweredIsRefused)
{
    struct Case {
        const char* device;
        Array inputs;
        long error;
        const char* runError;
        const char* consoleLine;
        std::size_t bound;
    };
    // An unknown device gives 0x801; a list that is too short or an unknown input gives 0x802. The
    // last number is how many alternatives were bound before the fault: the count is checked
    // first, so a short list binds none, while "Shoe" in second place leaves one and "caps_lock"
    // in first place leaves none.
    const Case cases[] = {
        {"Trackball", {"Left Button"}, 0x801,
         "Error in event 'Probe': No 'Trackball' input device has been set up in this experiment!",
         "Error in setResponceDevice: device 'Trackball' is invalid!", 0},
        {"Keyboard", {"a"}, 0x802,
         "Error in event 'Probe': unknown input event '1 of 2 inputs' for device named 'Keyboard'",
         "Error in Procedure setResponceDevice: incorrect number of Input relationships for Keyboard input!", 0},
        {"Joystick", {}, 0x802,
         "Error in event 'Probe': unknown input event '0 of 2 inputs' for device named 'Joystick'",
         "Error in Procedure setResponceDevice: incorrect number of Input relationships for Button Box input!", 0},
        {"Mouse", {"Left Button", "Shoe"}, 0x802,
         "Error in event 'Probe': unknown input event 'Shoe' for device named 'Mouse'", nullptr, 1},
        {"Keyboard", {"a", "#"}, 0x802, "Error in event 'Probe': unknown input event '#' for device named 'Keyboard'",
         nullptr, 1},
        {"Keyboard", {"caps_lock", "a"}, 0x802,
         "Error in event 'Probe': unknown input event 'caps_lock' for device named 'Keyboard'", nullptr, 0},
    };
    for (const Case& c : cases) {
        // A new run for each row, so that errorCount can show that each fault is reported exactly
        // once.
        Experiment failing;
        auto procedure = std::make_unique<ProbeProcedure>(Dictionary{{"ISI", "0"}}, &failing, &services);
        // Without this the lines of an earlier row could satisfy a later one.
        log.clear();
        procedure->setResponceDevice(Dictionary{{"ResponseDevice", c.device}, {"Inputs", c.inputs}}, 2, "Inputs");
        EXPECT_EQ(procedure->getFatalError(), c.error) << c.device;
        EXPECT_TRUE(log.contains(c.runError)) << c.device;
        EXPECT_EQ(failing.errorCount(), 1) << c.device;
        if (c.consoleLine) {
            EXPECT_TRUE(log.contains(c.consoleLine)) << c.device;
        }
        EXPECT_EQ(procedure->inputEventforInterval.size(), c.bound) << c.device;
    }

    // A short list leaves no alternative an input, on any device.
    auto shortList = bind("Keyboard", {"a"}, 2);
    EXPECT_EQ(shortList->trial->getKeysEvent(), nullptr);
    // The device itself was found before the list was refused, so its index stays set although the
    // trial accepts no key.
    EXPECT_EQ(shortList->trial->getIoIndex(), 1);
    auto shortMouse = bind("Mouse", {"Left Button"}, 3);
    EXPECT_EQ(shortMouse->trial->getTheMouseEvent(), 0);
}

TEST_F(ResponseBindings, ADeviceTheWindowLacksIsRefused)
{
    // These services have a keyboard but no gamepad, so the name is a known kind of device that
    // the window happens to lack. "Trackball" above is not known at all.
    ScriptedProcedureServices bare;
    ASSERT_GE(bare.addDevice("Keyboard"), 0);
    auto procedure = std::make_unique<ProbeProcedure>(Dictionary{{"ISI", "0"}}, &run, &bare);
    procedure->setResponceDevice(Dictionary{{"ResponseDevice", "Gamepad"}, {"Inputs", Array{"Button 1"}}}, 1, "Inputs");
    EXPECT_EQ(procedure->getFatalError(), 0x801);
    EXPECT_EQ(procedure->trial->getIoIndex(), -1);
    // The button is still turned into its mask although no device was found, so the mask alone
    // does not show that the binding worked; the index of -1 and the fatal error do.
    EXPECT_EQ(procedure->trial->getTheGamingEvent(), 1);
    EXPECT_TRUE(log.contains("Error in event 'Probe': No 'Gamepad' input device has been set up in this experiment!"));
}

TEST_F(ResponseBindings, ARunWithoutAStimulusWindowOffersNoDevice)
{
    // Built as the run builds it, with the run's own services.
    auto procedure = std::make_unique<ProbeProcedure>(Dictionary{{"ISI", "0"}}, &run, nullptr);
    procedure->setResponceDevice(Dictionary{{"ResponseDevice", "Keyboard"}, {"Inputs", Array{"a"}}}, 1, "Inputs");
    EXPECT_EQ(procedure->getFatalError(), 0x801);
    EXPECT_EQ(procedure->trial->getIoIndex(), -1);
    // With no device to ask, no alternative is chosen; the call must cope with the index of -1.
    EXPECT_EQ(procedure->inputSelectedInterval(1), 0u);
    ProcedureTrialInfo info;
    procedure->setTrialInfo(&info, nullptr, false);
    // The trial information can still be filled in without a window: the input device stays null
    // and the fixation mark is a blank.
    EXPECT_EQ(info.input.inputHID, nullptr);
    EXPECT_EQ(info.fixation.postFixationMark.fixmark, ' ');
}

TEST_F(ResponseBindings, TheFirstAlternativeWhoseInputWasPressedIsChosen)
{
    // The key "a" belongs to both alternatives, which shows that the first match wins; "b" belongs
    // only to the second.
    auto keys = bind("Keyboard", {"a", "a,b"}, 2);
    InputOutput* device = services.device(1);
    // The press lasts from 0 to 1e9, so it is down whenever the device is polled. The poll must
    // come before inputSelectedInterval, which works from the state the poll recorded.
    const auto pressed = [&](int usage) {
        keyboard->presses = {{usage, 0.0, 1e9}};
        device->statusKeyboardwithAcceptedKeys(*keys->trial->getKeysEvent(), true);
    };
    pressed(kUsageA);
    EXPECT_EQ(keys->inputSelectedInterval(2), 1u);
    EXPECT_EQ(keys->lastIntervalInput, "a");
    pressed(kUsageB);
    // Asking for 5 alternatives when 2 are bound is allowed and still finds the second.
    EXPECT_EQ(keys->inputSelectedInterval(5), 2u);
    EXPECT_EQ(keys->lastIntervalInput, "b");
    // The "b" press is still recorded, but with one alternative asked only "a" is compared, giving
    // 0. The name kept from the previous call is cleared too.
    EXPECT_EQ(keys->inputSelectedInterval(1), 0u);  // the second alternative is not asked
    EXPECT_TRUE(keys->lastIntervalInput.isNull());

    auto pad = bind("Keypad", {"2_keypad", "1_keypad"}, 2);
    keypad->presses = {{kUsageKeypad1, 0.0, 1e9}};
    services.device(2)->statusKeyboardwithAcceptedKeys(*pad->trial->getKeysEvent(), true);
    EXPECT_EQ(pad->inputSelectedInterval(2), 2u);
    // The reported name is that of the key itself, "1", not the "1_keypad" used to bind it.
    EXPECT_EQ(pad->lastIntervalInput, "1");

    auto buttons = bind("Mouse", {"Right Button", "Left Button"}, 2);
    // Button 1 is the left one, bound here as the second alternative, so the result follows the
    // order of the list and not the button number.
    mouse->presses = {{1, 0.0, 1e9}};
    services.device(0)->statusButton(buttons->trial->getTheMouseEvent(), true);
    EXPECT_EQ(buttons->inputSelectedInterval(2), 2u);
    EXPECT_EQ(buttons->lastIntervalInput, "Left Button");

    auto game = bind("Gamepad", {"Button 3", "Button 1"}, 2);
    // Button 3 is listed first, so it answers as alternative 1.
    gamepad->presses = {{3, 0.0, 1e9}};
    services.device(3)->statusButton(game->trial->getTheGamingEvent(), true);
    EXPECT_EQ(game->inputSelectedInterval(2), 1u);
    EXPECT_EQ(game->lastIntervalInput, "Button 3");

    auto boxed = bind("Button Box", {"Key 1", "Key 2"}, 2);
    // The scripted box press answers as Key 2, with the box's own data in place of the usage codes
    // above.
    box.script = {{0.0, 1e9, 2, 0.3}};
    services.device(5)->statusButton(boxed->trial->getTheBBoxEvent(), true);
    EXPECT_EQ(boxed->inputSelectedInterval(2), 2u);
    EXPECT_EQ(boxed->lastIntervalInput, "Key 2");

    // Nothing pressed: none chosen and no name.
    mouse->presses.clear();
    // Polling again replaces the earlier press with an empty state; without it the left button
    // would still be found.
    services.device(0)->statusButton(buttons->trial->getTheMouseEvent(), true);
    EXPECT_EQ(buttons->inputSelectedInterval(2), 0u);
    EXPECT_TRUE(buttons->lastIntervalInput.isNull());
}

}  // namespace
}  // namespace tp
