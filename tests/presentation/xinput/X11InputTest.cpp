// Response input from the X server and SDL2: keys, buttons and pointer moves are injected with XTest
// and read back through the devices and the waits, a virtual joystick stands in for a game pad.

#include <gtest/gtest.h>

#include "model/parameters/PresentationRecords.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/ResponseWaits.h"
#include "presentation/input/X11Input.h"
// After the program's headers: the X headers define macros such as InputOutput.
#include "support/XTestKeys.h"

#include <X11/Xlib.h>
// X names a window class InputOutput and an event type GenericEvent; the test means the program's.
#undef InputOutput
#undef GenericEvent

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

namespace tp {
namespace {

using Injector = test::XTestInjector;

class X11Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available() || !injector)
            GTEST_SKIP() << "no X server";
        ASSERT_GE(RegisterHID(), 2);
    }
    void TearDown() override { UnregisterHID(); }

    Injector injector;
};

TEST_F(X11Input, RegistersTheCoreKeyboardAndPointer)
{
    const Array& entries = inputDeviceTable().entries();
    QStringList types;
    for (const Value& entry : entries)
        types << entry.toDictionary().stringValue("DeviceType");
    EXPECT_TRUE(types.contains("Keyboard"));
    EXPECT_TRUE(types.contains("Mouse"));
    auto keyboard = InputOutput::initWith("Keyboard", QString(), -1);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->getDeviceProduct(), "Virtual core keyboard");
}

TEST_F(X11Input, InjectedKeysReachTheKeyboardPolls)
{
    auto keyboard = InputOutput::initWith("Keyboard", QString(), -1);
    ASSERT_NE(keyboard, nullptr);
    const auto keys = KeyboardEvent::createKeyboardEvent("a,b,left_arrow");
    injector.key(XK_b, true);
    EXPECT_NE(keyboard->statusKeyboardwithAcceptedKeys(*keys, true), 0);
    EXPECT_TRUE(keyboard->wasKeyboardKeyPressed(*keys));
    EXPECT_EQ(keyboard->whichKeyboardKeyPressed(), "b");
    injector.key(XK_b, false);
    injector.key(XK_Left, true);
    keyboard->statusKeyboardwithAcceptedKeys(*keys, true);
    EXPECT_TRUE(keyboard->wasKeyboardKeyPressed(*keys));
    EXPECT_EQ(keyboard->whichKeyboardKeyPressed(), "Left Arrow");
    injector.key(XK_Left, false);

    injector.key(XK_Escape, true);
    EXPECT_EQ(keyboard->statusKeyboard(64), 1);
    injector.key(XK_Escape, false);
    EXPECT_EQ(keyboard->statusKeyboard(64), 0);
}

// The space bar as the answer of a keyboard wait that ends at the press (or after a minute). No
// Escape device: tests running beside this one on the same server inject Escape.
WaitGenericInputEvent spaceBarOn(InputOutput* keyboard)
{
    WaitGenericInputEvent input;
    input.inputHID = keyboard;
    input.theDevice = 2;
    input.Event.whichKeys = KeyboardEvent::createKeyboardEvent("sb");
    input.duration = 60.0;
    return input;
}

// Real time is the point here (a press from another connection, seen by the polls), so the check is
// one of order, which no load can upset: the reaction time from since starts no earlier than the
// press was sent and ends no later than the wait did.
void expectPressTimedFrom(MonotonicTime since, const WaitGenericInputEvent& input, InputOutput& keyboard)
{
    const MonotonicTime sent = MonotonicClock::now() + std::chrono::milliseconds(50);
    std::thread subject([] { test::pressKeyLater(XK_space, std::chrono::milliseconds(50), std::chrono::milliseconds(50)); });
    const double rt = WaitEventSince(input, since, WaitFlags::FirstResponse | WaitFlags::Duration);
    const double waited = GetSecsSince(since);
    subject.join();
    EXPECT_GE(rt, std::chrono::duration<double>(sent - since).count());
    EXPECT_LE(rt, waited);
    EXPECT_EQ(keyboard.whichInputPressed(input), "Space Bar");
}

TEST_F(X11Input, KeyboardWaitMeasuresAnInjectedPress)
{
    auto keyboard = InputOutput::initWith("Keyboard", QString(), -1);
    ASSERT_TRUE(keyboard);
    expectPressTimedFrom(MonotonicClock::now(), spaceBarOn(keyboard.get()), *keyboard);
}

// The keyboard is read for its state: a key pressed before the response window opened and still
// held is down at the window's first poll. It is no answer (a reaction time of a few milliseconds
// would be recorded for a press made before the stimulus); the answer is the next press, timed from
// the window's reference.
TEST_F(X11Input, AKeyHeldFromBeforeTheWindowAnswersOnlyWhenPressedAgain)
{
    auto keyboard = InputOutput::initWith("Keyboard", QString(), -1);
    ASSERT_TRUE(keyboard);
    WaitGenericInputEvent input = spaceBarOn(keyboard.get());
    injector.key(XK_space, true);

    InitInputTimer(input);
    const MonotonicTime opened = MonotonicClock::now();
    input.duration = 0.2;
    EXPECT_EQ(WaitEventSince(input, opened, WaitFlags::FirstResponse | WaitFlags::Duration), kNoResponse);

    injector.key(XK_space, false);
    expectPressTimedFrom(opened, spaceBarOn(keyboard.get()), *keyboard);
}

// A subject's quick tap that falls between two readings of a watched keyboard (the end of a
// presentation and the first poll of the wait for its answer, on a loaded machine) is read once by
// the next reading, down and named, though the key is up again by then; the reading after it finds
// the key up. A tap while nothing watched the keyboard for long is not carried into a new watch.
TEST_F(X11Input, ATapBetweenTwoReadingsIsReadOnceAndNotCarriedPastAPause)
{
    auto keyboard = InputOutput::initWith("Keyboard", QString(), -1);
    ASSERT_TRUE(keyboard);
    const auto keys = KeyboardEvent::createKeyboardEvent("up_arrow,down_arrow,space");
    EXPECT_EQ(keyboard->statusKeyboardwithAcceptedKeys(*keys, true), 0);
    injector.key(XK_space, true);
    injector.key(XK_space, false);
    EXPECT_NE(keyboard->statusKeyboardwithAcceptedKeys(*keys, true), 0) << "the tap between the readings is lost";
    EXPECT_TRUE(keyboard->wasKeyboardKeyPressed(*keys));
    EXPECT_EQ(keyboard->whichKeyboardKeyPressed(), "Space Bar");
    EXPECT_EQ(keyboard->statusKeyboardwithAcceptedKeys(*keys, true), 0) << "one tap, read twice";

    injector.key(XK_Up, true);
    injector.key(XK_Up, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_EQ(keyboard->statusKeyboardwithAcceptedKeys(*keys, true), 0) << "a tap from before the pause is read";
}

// The wait for an answer after a presentation: a tap made after the presentation's last poll and
// before the wait's first answers the wait. A tap before a response window opens is no answer in
// it, as a key held then is not.
TEST_F(X11Input, ATapBeforeTheWaitAnswersItButNotAWindowOpenedAfterIt)
{
    auto keyboard = InputOutput::initWith("Keyboard", QString(), -1);
    ASSERT_TRUE(keyboard);
    WaitGenericInputEvent input = spaceBarOn(keyboard.get());
    keyboard->statusKeyboardwithAcceptedKeys(*input.Event.whichKeys, true);
    const MonotonicTime since = MonotonicClock::now();
    injector.key(XK_space, true);
    injector.key(XK_space, false);
    input.duration = 0.2;
    EXPECT_GE(WaitEventSince(input, since, WaitFlags::FirstResponse | WaitFlags::Duration), 0.0);
    EXPECT_EQ(keyboard->whichInputPressed(input), "Space Bar");

    injector.key(XK_space, true);
    injector.key(XK_space, false);
    InitInputTimer(input);
    EXPECT_EQ(WaitEventSince(input, MonotonicClock::now(), WaitFlags::FirstResponse | WaitFlags::Duration),
              kNoResponse);
}

TEST_F(X11Input, ButtonsAndPointerReadInGlobalCoordinates)
{
    auto mouse = InputOutput::initWith("Mouse", QString(), -1);
    ASSERT_NE(mouse, nullptr);
    injector.moveTo(300, 100);
    injector.button(3, true);  // X's button 3 is the right button
    EXPECT_NE(mouse->statusButton(31), 0);
    EXPECT_TRUE(mouse->wasMouseButtonPressed(31));
    EXPECT_EQ(mouse->whichMouseButtonPressed(), "Right Button");
    float x = 0, y = 0;
    mouse->statusMousePosition(x, y);
    float expectedX = 0, expectedY = 0;
    x11input::toGlobalCoordinates(300, 100, expectedX, expectedY);
    EXPECT_EQ(x, expectedX);
    EXPECT_EQ(y, expectedY);
    Display* display = XOpenDisplay(nullptr);
    const int height = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
    EXPECT_EQ(x, 300.0f);
    EXPECT_EQ(y, float(height - 100));  // y grows upwards from the bottom of the main display
    injector.button(3, false);
    EXPECT_EQ(mouse->statusButton(31), 0);
}

TEST(SDLJoystick, VirtualGamePadButtonReachesStatusButton)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 12, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    RegisterHID();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);
    const QString kind = SDL_IsGameController(index) ? "Gamepad" : "Joystick";
    auto pad = InputOutput::initWith(kind, QString(), -1);
    ASSERT_NE(pad, nullptr);

    EXPECT_EQ(pad->statusButton(0xFFFF), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, 3, SDL_PRESSED), 0);
    EXPECT_NE(pad->statusButton(0xFFFF), 0);
    EXPECT_GE(pad->getRT(), 0.0);
    EXPECT_TRUE(pad->wasGamingButtonPressed(0xFFFF));
    EXPECT_EQ(pad->whichGamingButtonPressed(), "Button 4");
    SDL_JoystickSetVirtualButton(joystick, 3, SDL_RELEASED);
    EXPECT_EQ(pad->statusButton(0xFFFF), 0);

    pad.reset();
    SDL_JoystickClose(joystick);
    UnregisterHID();
    SDL_JoystickDetachVirtual(index);
}

}  // namespace
}  // namespace tp
