/*
 * Reads the keyboard and pointer from the X server over one connection, which is opened on first
 * use and kept for the process. Calls that need the server go through ready() and answer null, 0,
 * false or an empty text when it cannot be reached. Key state comes in two forms that a caller can
 * combine: the momentary bitmap of queryKeymap and the running totals of countKeyPresses, joined
 * by addPressesSince. Both coordinate conversions work from the main display's rectangle held in
 * the shared Connection, so that rectangle must be read again after the displays change.
 */
#include "presentation/input/X11Input.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <utility>

namespace tp::x11input {
namespace {

// HID keyboard-page usages and the key symbols that carry them on an X keyboard.
constexpr std::pair<int, KeySym> usageKeysyms[] = {
    {4, XK_a}, {5, XK_b}, {6, XK_c}, {7, XK_d}, {8, XK_e}, {9, XK_f}, {10, XK_g}, {11, XK_h},
    {12, XK_i}, {13, XK_j}, {14, XK_k}, {15, XK_l}, {16, XK_m}, {17, XK_n}, {18, XK_o},
    {19, XK_p}, {20, XK_q}, {21, XK_r}, {22, XK_s}, {23, XK_t}, {24, XK_u}, {25, XK_v},
    {26, XK_w}, {27, XK_x}, {28, XK_y}, {29, XK_z},
    {30, XK_1}, {31, XK_2}, {32, XK_3}, {33, XK_4}, {34, XK_5}, {35, XK_6}, {36, XK_7},
    {37, XK_8}, {38, XK_9}, {39, XK_0},
    {40, XK_Return}, {41, XK_Escape}, {42, XK_BackSpace}, {44, XK_space}, {55, XK_period},
    {79, XK_Right}, {80, XK_Left}, {81, XK_Down}, {82, XK_Up},
    {88, XK_KP_Enter}, {89, XK_KP_1}, {90, XK_KP_2}, {91, XK_KP_3}, {92, XK_KP_4},
    {93, XK_KP_5}, {94, XK_KP_6}, {95, XK_KP_7}, {96, XK_KP_8}, {97, XK_KP_9}, {98, XK_KP_0},
    {99, XK_KP_Decimal},
    {224, XK_Control_L}, {225, XK_Shift_L}, {226, XK_Alt_L}, {227, XK_Super_L},
    {228, XK_Control_R}, {229, XK_Shift_R}, {230, XK_Alt_R}, {231, XK_Super_R},
};

// Keypad keys are found under their other level when the keymap lists the digit second.
constexpr std::pair<KeySym, KeySym> keypadAlternatives[] = {
    {XK_KP_1, XK_KP_End}, {XK_KP_2, XK_KP_Down}, {XK_KP_3, XK_KP_Next}, {XK_KP_4, XK_KP_Left},
    {XK_KP_5, XK_KP_Begin}, {XK_KP_6, XK_KP_Right}, {XK_KP_7, XK_KP_Home}, {XK_KP_8, XK_KP_Up},
    {XK_KP_9, XK_KP_Prior}, {XK_KP_0, XK_KP_Insert}, {XK_KP_Decimal, XK_KP_Delete},
    {XK_Alt_R, XK_ISO_Level3_Shift}, {XK_Super_L, XK_Meta_L}, {XK_Super_R, XK_Meta_R},
};

struct Connection {
    Display* display = nullptr;
    Window root = 0;
    // The main display's rectangle in root-window pixels, with y running down from the top; all
    // zero until readMainBounds has run.
    int mainX = 0, mainY = 0, mainWidth = 0, mainHeight = 0;
    // Set on the first attempt to watch key presses, even a failed one, so that the attempt is not
    // repeated on each reading.
    bool watchAsked = false;
    int inputOpcode = -1;  // the input extension's, once key presses are watched; -1 otherwise
};

Connection& connection()
{
    // The initialiser runs once, so a server that could not be reached then stays unreachable for
    // the rest of the process.
    static Connection c = [] {
        Connection opened;
        opened.display = XOpenDisplay(nullptr);
        if (opened.display)
            opened.root = DefaultRootWindow(opened.display);
        return opened;
    }();
    return c;
}

// The primary output's CRTC, else the first active one, else the whole root window.
void readMainBounds(Connection& c)
{
    const int screen = DefaultScreen(c.display);
    // The whole root window is filled in first, so each early return below still leaves a usable
    // rectangle.
    c.mainX = 0;
    c.mainY = 0;
    c.mainWidth = DisplayWidth(c.display, screen);
    c.mainHeight = DisplayHeight(c.display, screen);
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(c.display, &eventBase, &errorBase))
        return;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(c.display, c.root);
    if (!res)
        return;
    RRCrtc chosen = 0;
    if (RROutput primary = XRRGetOutputPrimary(c.display, c.root)) {
        if (XRROutputInfo* output = XRRGetOutputInfo(c.display, res, primary)) {
            // An output that is switched off has no CRTC; chosen then stays 0 and the loop below
            // takes the first active one.
            chosen = output->crtc;
            XRRFreeOutputInfo(output);
        }
    }
    for (int i = 0; i < res->ncrtc; ++i) {
        if (chosen && res->crtcs[i] != chosen)
            continue;
        XRRCrtcInfo* info = XRRGetCrtcInfo(c.display, res, res->crtcs[i]);
        // A CRTC without a mode or outputs shows nothing. If the chosen one is like that, no other
        // is tried and the whole root window stands.
        const bool active = info && info->mode != 0 && info->noutput > 0;
        if (active) {
            c.mainX = info->x;
            c.mainY = info->y;
            c.mainWidth = int(info->width);
            c.mainHeight = int(info->height);
        }
        if (info)
            XRRFreeCrtcInfo(info);
        if (active)
            break;
    }
    XRRFreeScreenResources(res);
}

Connection* ready()
{
    static bool boundsRead = false;
    Connection& c = connection();
    if (!c.display)
        return nullptr;
    // The rectangle is read once here; later changes of the displays arrive through
    // updateMainDisplayBounds.
    if (!boundsRead) {
        boundsRead = true;
        readMainBounds(c);
    }
    return &c;
}

}  // namespace

bool available()
{
    return ready() != nullptr;
}

unsigned keycodeForUsage(int usage)
{
    Connection* c = ready();
    if (!c)
        return 0;
    for (const auto& [u, symbol] : usageKeysyms) {
        if (u != usage)
            continue;
        // Key code 0 means that no key carries the symbol. Usage 89, for example, looks for
        // XK_KP_1 first and then for XK_KP_End, the same key's other level.
        if (KeyCode code = XKeysymToKeycode(c->display, symbol))
            return code;
        for (const auto& [primary, other] : keypadAlternatives)
            if (primary == symbol)
                return XKeysymToKeycode(c->display, other);
        return 0;
    }
    return 0;
}

bool queryKeymap(Keymap& keys)
{
    Connection* c = ready();
    if (!c)
        return false;
    char raw[32];
    XQueryKeymap(c->display, raw);
    // The bytes are converted one by one because plain char may be signed, while isKeyDown shifts
    // them as unsigned values.
    for (int i = 0; i < 32; ++i)
        keys[std::size_t(i)] = std::uint8_t(raw[i]);
    return true;
}

namespace {

// Raw key presses reach a client that selects them on the root window whatever window has the
// focus and whatever grabs are active (from version 2.1 of the extension on).
void watchKeyPresses(Connection& c)
{
    c.watchAsked = true;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(c.display, "XInputExtension", &opcode, &event, &error))
        return;
    int major = 2, minor = 2;
    if (XIQueryVersion(c.display, &major, &minor) != Success)
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(c.display, c.root, &mask, 1);
    // Waits until the server has handled the selection, so presses from here on are reported.
    XSync(c.display, False);
    // Set last: countKeyPresses takes an opcode of 0 or more as the sign that the watch is
    // running.
    c.inputOpcode = opcode;
}

}  // namespace

bool countKeyPresses(PressCounts& counts)
{
    // One count for the process: every reader compares it with its own last copy.
    static PressCounts pressed{};
    Connection* c = ready();
    if (!c)
        return false;
    if (!c->watchAsked)
        watchKeyPresses(*c);
    if (c->inputOpcode < 0)
        return false;
    // Empties the connection's event queue without blocking. Events of other kinds are dropped
    // here too, so nothing else can wait for events on this connection.
    while (XPending(c->display) > 0) {
        XEvent event;
        XNextEvent(c->display, &event);
        XGenericEventCookie& cookie = event.xcookie;
        // XGetEventData comes last in the test, so an event skipped here holds no data that would
        // need XFreeEventData.
        if (cookie.type != GenericEvent || cookie.extension != c->inputOpcode || !XGetEventData(c->display, &cookie))
            continue;
        if (cookie.evtype == XI_RawKeyPress) {
            const int code = static_cast<const XIRawEvent*>(cookie.data)->detail;
            // The detail of a raw key event is its key code; the range check keeps the index
            // inside the 256 counters.
            if (code > 0 && code < int(pressed.size()))
                ++pressed[std::size_t(code)];
        }
        XFreeEventData(c->display, &cookie);
    }
    counts = pressed;
    return true;
}

void addPressesSince(Keymap& keys, const PressCounts& before, const PressCounts& now)
{
    // Counts are compared for inequality, not order, so a counter that wraps past its largest
    // value still shows as a press. Key code 38 sets bit 6 of byte 4, the layout that isKeyDown
    // reads.
    for (std::size_t code = 0; code < now.size(); ++code)
        if (now[code] != before[code])
            keys[code >> 3] |= std::uint8_t(1u << (code & 7));
}

bool queryPointer(PointerState& pointer)
{
    Connection* c = ready();
    if (!c)
        return false;
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    // Also false when the pointer is on another screen of the server; the caller's record is then
    // left as it was.
    if (!XQueryPointer(c->display, c->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask))
        return false;
    // X numbers the middle button 2 and the right one 3; here the right button gets bit 1 and the
    // middle one bit 2. Left and middle held together give 1 + 4 = 5.
    pointer.buttons = ((mask & Button1Mask) ? 1u : 0u) | ((mask & Button3Mask) ? 2u : 0u)
                      | ((mask & Button2Mask) ? 4u : 0u) | ((mask & Button4Mask) ? 8u : 0u)
                      | ((mask & Button5Mask) ? 16u : 0u);
    toGlobalCoordinates(rootX, rootY, pointer.x, pointer.y);
    return true;
}

void updateMainDisplayBounds()
{
    if (Connection* c = ready())
        readMainBounds(*c);
}

void toGlobalCoordinates(int rootX, int rootY, float& x, float& y)
{
    const Connection& c = connection();
    // With a main display 1080 high at (1920, 0), root position (2000, 100) becomes (80, 980).
    x = float(rootX - c.mainX);
    y = float(c.mainY + c.mainHeight - rootY);
}

void toRootCoordinates(float x, float y, int& rootX, int& rootY)
{
    const Connection& c = connection();
    // The inverse of toGlobalCoordinates, rounded to the nearest pixel: (80, 980) on that display
    // gives (2000, 100) again.
    rootX = int(std::lround(x)) + c.mainX;
    rootY = c.mainY + c.mainHeight - int(std::lround(y));
}

const char* serverVendor()
{
    Connection* c = ready();
    // The text belongs to the connection, so the caller must not free it.
    return c ? ServerVendor(c->display) : "";
}

void ringBell()
{
    if (Connection* c = ready()) {
        XBell(c->display, 0);
        // XBell only queues the request; without the flush it would sound when something else next
        // sends the queue.
        XFlush(c->display);
    }
}

}  // namespace tp::x11input

#include "presentation/gl/EndX11Macros_p.h"
