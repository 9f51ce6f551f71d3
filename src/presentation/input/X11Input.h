#pragma once
// The keyboard and pointer state of the X server, as the response devices read it: one connection
// of our own, key codes found from HID keyboard usages, and pointer positions converted to the
// platform's global coordinates (origin at the bottom-left of the main display, y up).

#include <array>
#include <cstdint>

namespace tp::x11input {

// True when the X server named by DISPLAY can be reached (the connection is opened on first use).
bool available();

// The X key code of a HID keyboard-page usage, 0 when the usage has no key on this server.
unsigned keycodeForUsage(int usage);

// One reading of the whole keyboard: bit k of byte k / 8 is key code k.
using Keymap = std::array<std::uint8_t, 32>;
bool queryKeymap(Keymap& keys);
inline bool isKeyDown(const Keymap& keys, unsigned keycode)
{
    return keycode < 256 && (keys[keycode >> 3] >> (keycode & 7)) & 1;
}
// How many times each key (by key code) has been pressed since the watch began, presses already let
// go included: a reading of the state alone misses a key pressed and released between two readings,
// as a quick tap is when the readings are far apart. The first call begins the watch. False (and
// the counts untouched) when the server has no input extension to watch with.
using PressCounts = std::array<std::uint32_t, 256>;
bool countKeyPresses(PressCounts& counts);
// The keys down in a reading joined by those pressed between it and the reading before it, whose
// counts were before.
void addPressesSince(Keymap& keys, const PressCounts& before, const PressCounts& now);

// One reading of the pointer: button states (bit n - 1 for button n) and the position in global
// coordinates.
struct PointerState {
    unsigned buttons = 0;
    float x = -1.0f;
    float y = -1.0f;
};
bool queryPointer(PointerState& pointer);

// Reads the main display's place on the root window again; call after the displays change.
void updateMainDisplayBounds();
// Root-window pixel position to global coordinates.
void toGlobalCoordinates(int rootX, int rootY, float& x, float& y);
// Global coordinates to a root-window pixel position.
void toRootCoordinates(float x, float y, int& rootX, int& rootY);

// The server's vendor text, for the names of the core devices.
const char* serverVendor();

// Rings the keyboard bell at its base volume, the system's beep; nothing without a server.
void ringBell();

}  // namespace tp::x11input
