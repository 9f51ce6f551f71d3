/*
 * Answers questions about the active CRTCs and changes their modes and gamma ramps over one Xlib
 * connection, which connection() opens once and the object then keeps. Queries that need a CRTC's
 * geometry or outputs begin in lookUp(), which reads the server's state afresh, so no layout is
 * cached between calls. Screen resizes, mode switches, gamma and property requests run inside an
 * ErrorTrap, because Xlib delivers their errors asynchronously. Failure comes back as false, zero
 * or an empty container.
 */
#include "presentation/display/XRandRDisplayBackend.h"

#include "model/files/Log.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace tp {

namespace {

// The fallback to the X screen's size is said once per process, not at every look-up.
std::atomic<bool> loggedScreenSizeFallback{false};

// Collects X errors of the requests made while it lives, instead of the default handler's exit.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display(display)
    {
        // Errors of earlier requests go to the previous handler here. Without this sync they could
        // arrive after the swap below and be counted against this trap.
        XSync(display, False);
        failed = false;
        previous = XSetErrorHandler(&ErrorTrap::record);
    }
    // Restores the handler without a sync, so succeeded() has to be called first if errors of
    // requests still under way are to land in this trap.
    ~ErrorTrap() { XSetErrorHandler(previous); }
    // Waits for the server's answer to every request so far; true when none failed.
    bool succeeded()
    {
        XSync(display, False);
        return !failed;
    }

private:
    // Xlib ignores the return value; what matters is that the handler returns instead of ending
    // the process.
    static int record(Display*, XErrorEvent*)
    {
        failed = true;
        return 0;
    }
    // Static because an X error handler receives no user pointer. Two traps alive at once would
    // share the flag, and the newer one would clear it, so traps must not be nested.
    static inline bool failed = false;
    Display* display;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

struct ResourcesDeleter {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct CrtcDeleter {
    void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};
struct OutputDeleter {
    void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
using Resources = std::unique_ptr<XRRScreenResources, ResourcesDeleter>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, CrtcDeleter>;
using OutputInfo = std::unique_ptr<XRROutputInfo, OutputDeleter>;

// Divides the pixel clock by the pixels of one pass, blanking included: 148500000 / (2200 * 1125)
// gives 60 Hz. Double scan sends each line twice and halves the rate; interlace sends half the
// lines per field, so the result is the field rate. A mode with zero totals gives 0 instead of a
// division by zero.
double refreshRateOf(const XRRModeInfo& mode)
{
    double lines = double(mode.vTotal);
    if (mode.modeFlags & RR_DoubleScan)
        lines *= 2.0;
    if (mode.modeFlags & RR_Interlace)
        lines /= 2.0;
    const double pixels = double(mode.hTotal) * lines;
    return pixels > 0.0 ? double(mode.dotClock) / pixels : 0.0;
}

// The rotation is a bit mask that may also carry reflection bits; those do not swap width and
// height and are left out of the test.
bool rotatedSideways(Rotation rotation)
{
    return rotation & (RR_Rotate_90 | RR_Rotate_270);
}

}  // namespace

// Owns the X connection together with the values read once when it is opened. Everything else is
// asked of the server at each call.
struct XRandRDisplayBackend::Connection {
    Display* display = nullptr;
    Window root = 0;
    // Stays at 32 when no pixmap format matches the default depth.
    long bitsPerPixel = 32;
    int bitsPerSample = 8;

    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }

    // Takes the configuration the server already knows; XRRGetScreenResources would make it probe
    // the outputs again, which can be slow.
    Resources resources() const { return Resources(XRRGetScreenResourcesCurrent(display, root)); }

    CrtcInfo crtc(XRRScreenResources* res, DisplayID id) const
    {
        return CrtcInfo(XRRGetCrtcInfo(display, res, RRCrtc(id)));
    }

    // The result points into res, so it is valid only while the caller holds those resources.
    const XRRModeInfo* modeInfo(XRRScreenResources* res, RRMode id) const
    {
        for (int i = 0; i < res->nmode; ++i)
            if (res->modes[i].id == id)
                return &res->modes[i];
        return nullptr;
    }

    // Width and height are the mode's own, before rotation.
    DisplayMode describe(const XRRModeInfo& info) const
    {
        return DisplayMode{long(info.id), long(info.width), long(info.height), bitsPerPixel,
                           refreshRateOf(info)};
    }

    // The smallest rectangle from the origin that holds every active CRTC, one of them replaced.
    void neededScreenSize(XRRScreenResources* res, RRCrtc changed, int changedWidth,
                          int changedHeight, int& width, int& height) const
    {
        width = 0;
        height = 0;
        for (int i = 0; i < res->ncrtc; ++i) {
            CrtcInfo info = crtc(res, DisplayID(res->crtcs[i]));
            // An idle CRTC takes no room, unless it is the one about to get a mode.
            if (!info || (info->mode == 0 && res->crtcs[i] != changed))
                continue;
            const bool isChanged = res->crtcs[i] == changed;
            const int w = isChanged ? changedWidth : int(info->width);
            const int h = isChanged ? changedHeight : int(info->height);
            // With one CRTC 1920 wide at x = 0 and the changed one going to 1280 at x = 1920, the
            // width becomes max(1920, 1920 + 1280) = 3200.
            width = std::max(width, info->x + w);
            height = std::max(height, info->y + h);
        }
    }

    // The root window's size as the server has it now (Xlib's screen record is not updated).
    bool screenSize(int& width, int& height) const
    {
        Window ignoredRoot = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!XGetGeometry(display, root, &ignoredRoot, &x, &y, &w, &h, &border, &depth))
            return false;
        width = int(w);
        height = int(h);
        return true;
    }

    // An unchanged size succeeds without a request. The server refuses a screen too small for an
    // active CRTC, so callers have to order this around their mode changes.
    bool resizeScreen(int width, int height) const
    {
        int currentWidth = 0, currentHeight = 0;
        if (!screenSize(currentWidth, currentHeight))
            return false;
        if (width == currentWidth && height == currentHeight)
            return true;
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        if (!XRRGetScreenSizeRange(display, root, &minWidth, &minHeight, &maxWidth, &maxHeight))
            return false;
        if (width < minWidth || height < minHeight || width > maxWidth || height > maxHeight)
            return false;
        // Keep the screen's pixel density.
        Screen* screen = DefaultScreenOfDisplay(display);
        // Pixels and millimetres both come from Xlib's own screen record, so their ratio holds
        // even when the record is older than the current size. A record of 1920 pixels and 508 mm
        // gives 508 * 3840 / 1920 = 1016 mm for a width of 3840. Multiplying first keeps the
        // integer division from losing the fraction.
        const int mmWidth = WidthMMOfScreen(screen) * width / std::max(WidthOfScreen(screen), 1);
        const int mmHeight =
            HeightMMOfScreen(screen) * height / std::max(HeightOfScreen(screen), 1);
        ErrorTrap trap(display);
        XRRSetScreenSize(display, root, width, height, std::max(mmWidth, 1), std::max(mmHeight, 1));
        return trap.succeeded();
    }
};

// Keeps the CRTC's record beside the resources it came from, because later look-ups of modes and
// outputs need both. The connection is borrowed from the backend, not owned.
struct XRandRDisplayBackend::Crtc {
    Connection* c = nullptr;
    Resources res;
    CrtcInfo info;

    explicit operator bool() const { return c && res && info; }
};

// Each step runs only when the one before it gave a result, so callers need a single test of the
// returned object.
XRandRDisplayBackend::Crtc XRandRDisplayBackend::lookUp(DisplayID id)
{
    Crtc crtc;
    crtc.c = connection();
    if (!crtc.c)
        return crtc;
    crtc.res = crtc.c->resources();
    if (crtc.res)
        crtc.info = crtc.c->crtc(crtc.res.get(), id);
    return crtc;
}

XRandRDisplayBackend::XRandRDisplayBackend() = default;
// Defined here, where Connection is a complete type, because the unique_ptr member needs that to
// destroy it.
XRandRDisplayBackend::~XRandRDisplayBackend() = default;

// Tries once per object. A failure is remembered as well, so later calls return null without
// another attempt, even if an X server has appeared since.
XRandRDisplayBackend::Connection* XRandRDisplayBackend::connection()
{
    if (triedToConnect)
        return server.get();
    triedToConnect = true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    // From here the display belongs to the Connection, so the early return below also closes it.
    auto opened = std::make_unique<Connection>();
    opened->display = display;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // CRTCs and outputs exist from RandR 1.2 on: 1.1 is turned down, 1.2 and 2.0 pass.
    if (!XRRQueryExtension(display, &eventBase, &errorBase)
        || !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 2))
        return nullptr;
    opened->root = DefaultRootWindow(display);
    const int depth = DefaultDepth(display, DefaultScreen(display));
    int formatCount = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &formatCount)) {
        // Depth counts the significant bits, the format the bits stored: a depth of 24 usually
        // takes 32 bits per pixel.
        for (int i = 0; i < formatCount; ++i)
            if (formats[i].depth == depth)
                opened->bitsPerPixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    opened->bitsPerSample = DefaultVisual(display, DefaultScreen(display))->bits_per_rgb;
    server = std::move(opened);
    return server.get();
}

// Puts the primary output's CRTC first and the rest in the server's order. The list is cleared
// even on failure, and true with an empty list means that the server was reached but no CRTC
// drives an output.
bool XRandRDisplayBackend::activeDisplays(std::vector<DisplayID>& ids)
{
    ids.clear();
    Connection* c = connection();
    if (!c)
        return false;
    Resources res = c->resources();
    if (!res)
        return false;
    // Remains 0 when there is no primary output or it is switched off. No CRTC has that XID, so
    // the server's order then stands.
    RRCrtc primaryCrtc = 0;
    if (RROutput primary = XRRGetOutputPrimary(c->display, c->root)) {
        if (OutputInfo output{XRRGetOutputInfo(c->display, res.get(), primary)})
            primaryCrtc = output->crtc;
    }
    for (int i = 0; i < res->ncrtc; ++i) {
        CrtcInfo info = c->crtc(res.get(), DisplayID(res->crtcs[i]));
        if (!info || info->mode == 0 || info->noutput == 0)
            continue;
        const DisplayID id = DisplayID(res->crtcs[i]);
        // CRTCs 63, 64 and 65 with the primary output on 64 come out as 64, 63, 65.
        if (res->crtcs[i] == primaryCrtc)
            ids.insert(ids.begin(), id);
        else
            ids.push_back(id);
    }
    return true;
}

// Relies on the order from activeDisplays(), so without a primary output the first active CRTC
// counts as the main one.
bool XRandRDisplayBackend::isMain(DisplayID id)
{
    std::vector<DisplayID> active;
    return activeDisplays(active) && !active.empty() && active.front() == id;
}

std::vector<DisplayMode> XRandRDisplayBackend::availableModes(DisplayID id)
{
    std::vector<DisplayMode> modes;
    Crtc crtc = lookUp(id);
    if (!crtc || crtc.info->noutput == 0)
        return modes;
    Connection* c = crtc.c;
    XRRScreenResources* res = crtc.res.get();
    XRRCrtcInfo* info = crtc.info.get();
    // A mode every output of the CRTC accepts, in the first output's order.
    std::vector<OutputInfo> outputs;
    // Failed look-ups stay in the list as null: a null first output ends the search, and a null
    // later one rules out every mode.
    for (int i = 0; i < info->noutput; ++i)
        outputs.emplace_back(XRRGetOutputInfo(c->display, res, info->outputs[i]));
    if (!outputs.front())
        return modes;
    for (int m = 0; m < outputs.front()->nmode; ++m) {
        const RRMode mode = outputs.front()->modes[m];
        // If the first output lists modes 70, 71, 72 and the second 72, 70, then 70 and 72 remain.
        // With a single output the range is empty, all_of is true and each of its modes passes.
        const bool everywhere = std::all_of(outputs.begin() + 1, outputs.end(),
                                            [&](const OutputInfo& o) {
                                                return o && std::find(o->modes, o->modes + o->nmode,
                                                                      mode)
                                                                != o->modes + o->nmode;
                                            });
        if (!everywhere)
            continue;
        if (const XRRModeInfo* described = c->modeInfo(res, mode))
            modes.push_back(c->describe(*described));
    }
    return modes;
}

// Leaves mode untouched when it returns false, which includes a CRTC that is switched off.
bool XRandRDisplayBackend::currentMode(DisplayID id, DisplayMode& mode)
{
    Crtc crtc = lookUp(id);
    if (!crtc || crtc.info->mode == 0)
        return false;
    const XRRModeInfo* described = crtc.c->modeInfo(crtc.res.get(), crtc.info->mode);
    if (!described)
        return false;
    mode = crtc.c->describe(*described);
    return true;
}

// The rectangle is in X screen pixels and already has the rotation applied, unlike the size
// currentMode() reports.
bool XRandRDisplayBackend::bounds(DisplayID id, DisplayBounds& out)
{
    Crtc crtc = lookUp(id);
    if (!crtc || crtc.info->mode == 0)
        return false;
    const XRRCrtcInfo& info = *crtc.info;
    out = DisplayBounds{info.x, info.y, int(info.width), int(info.height)};
    return true;
}

// Changes only the mode; position, rotation and outputs are sent back as they were read. Only the
// id in mode is used, not its size or rate, and it must be in the current resources.
bool XRandRDisplayBackend::switchToMode(DisplayID id, const DisplayMode& mode)
{
    Crtc crtc = lookUp(id);
    const XRRModeInfo* target = crtc ? crtc.c->modeInfo(crtc.res.get(), RRMode(mode.mode)) : nullptr;
    if (!target)
        return false;
    Connection* c = crtc.c;
    XRRScreenResources* res = crtc.res.get();
    XRRCrtcInfo* info = crtc.info.get();
    // A 1920 x 1080 mode on a CRTC turned by 90 degrees covers 1080 x 1920 of the screen.
    const bool sideways = rotatedSideways(info->rotation);
    const int width = int(sideways ? target->height : target->width);
    const int height = int(sideways ? target->width : target->height);
    int neededWidth = 0, neededHeight = 0;
    c->neededScreenSize(res, RRCrtc(id), width, height, neededWidth, neededHeight);
    int screenWidth = 0, screenHeight = 0;
    if (!c->screenSize(screenWidth, screenHeight))
        return false;
    // Grow the screen before the CRTC needs the room, shrink it after the CRTC has left it.
    if (!c->resizeScreen(std::max(neededWidth, screenWidth), std::max(neededHeight, screenHeight)))
        return false;
    Status status = 0;
    {
        ErrorTrap trap(c->display);
        status = XRRSetCrtcConfig(c->display, res, RRCrtc(id), CurrentTime, info->x,
                                  info->y, RRMode(mode.mode), info->rotation, info->outputs,
                                  info->noutput);
        // A refusal may come as an X error or as a status in the reply, for instance when the
        // configuration has changed since it was read, so both are checked.
        if (!trap.succeeded() || status != RRSetConfigSuccess)
            return false;
    }
    // When a 3840 x 1080 screen needs 3200 x 1440, it first became 3840 x 1440 and shrinks here.
    // The result is ignored: the mode is already in force, and a screen left too large still holds
    // every CRTC.
    c->resizeScreen(neededWidth, neededHeight);
    return true;
}

bool XRandRDisplayBackend::screenSizeMillimetres(DisplayID id, double& width, double& height)
{
    width = 0.0;
    height = 0.0;
    Crtc crtc = lookUp(id);
    if (!crtc || crtc.info->noutput == 0)
        return false;
    OutputInfo output{XRRGetOutputInfo(crtc.c->display, crtc.res.get(), crtc.info->outputs[0])};
    if (!output)
        return false;
    // The output gives its size unrotated, so a sideways CRTC swaps the two.
    const bool sideways = rotatedSideways(crtc.info->rotation);
    width = double(sideways ? output->mm_height : output->mm_width);
    height = double(sideways ? output->mm_width : output->mm_height);
    if (width > 0.0 && height > 0.0)
        return true;
    // An output without EDID (a virtual or a remote display) reports no size of its own; the X
    // screen still has a physical size, from which the output's share is taken.
    Screen* screen = DefaultScreenOfDisplay(crtc.c->display);
    const double screenWidth = std::max(WidthOfScreen(screen), 1);
    const double screenHeight = std::max(HeightOfScreen(screen), 1);
    // On a screen of 3840 pixels and 1016 mm, a CRTC 1920 pixels wide gets 508 mm.
    width = double(WidthMMOfScreen(screen)) * double(crtc.info->width) / screenWidth;
    height = double(HeightMMOfScreen(screen)) * double(crtc.info->height) / screenHeight;
    // Neither source knows a size. The display exists, so the answer is true with 0 x 0, and
    // callers have to test the values as well as the result.
    if (width <= 0.0 || height <= 0.0) {
        width = 0.0;
        height = 0.0;
        return true;
    }
    // exchange returns the old value, so only the first caller logs, even if several threads
    // arrive together.
    if (!loggedScreenSizeFallback.exchange(true))
        appLog(QStringLiteral("The display reports no physical size of its own: %1 x %2 mm is taken from the X "
                              "screen's size (a geometry calibration gives the true one)")
                   .arg(width, 0, 'f', 0)
                   .arg(height, 0, 'f', 0));
    return true;
}

// The id plays no part: the value belongs to the default visual of the whole X screen.
int XRandRDisplayBackend::bitsPerSample(DisplayID)
{
    Connection* c = connection();
    return c ? c->bitsPerSample : 0;
}

int XRandRDisplayBackend::gammaRampSize(DisplayID id)
{
    Connection* c = connection();
    if (!c)
        return 0;
    // The id goes to the server without a look-up, so an unknown CRTC shows up as an X error,
    // which the trap turns into 0.
    ErrorTrap trap(c->display);
    const int size = XRRGetCrtcGammaSize(c->display, RRCrtc(id));
    return trap.succeeded() ? size : 0;
}

bool XRandRDisplayBackend::gammaRamp(DisplayID id, GammaRamp& ramp)
{
    Connection* c = connection();
    if (!c)
        return false;
    ErrorTrap trap(c->display);
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(c->display, RRCrtc(id));
    if (!trap.succeeded() || !gamma) {
        if (gamma)
            XRRFreeGamma(gamma);
        return false;
    }
    // A negative size would become a huge one in the conversion, hence the clamp before it.
    const size_t size = size_t(std::max(gamma->size, 0));
    ramp.red.assign(gamma->red, gamma->red + size);
    ramp.green.assign(gamma->green, gamma->green + size);
    ramp.blue.assign(gamma->blue, gamma->blue + size);
    XRRFreeGamma(gamma);
    return size > 0;
}

bool XRandRDisplayBackend::setGammaRamp(DisplayID id, const GammaRamp& ramp)
{
    Connection* c = connection();
    const int size = ramp.size();
    // The buffers below hold exactly size entries and std::copy checks no bounds, so the lengths
    // have to agree first. The trap inside gammaRampSize() is gone before the next one is set up.
    if (!c || size <= 0 || size != gammaRampSize(id) || int(ramp.green.size()) != size
        || int(ramp.blue.size()) != size)
        return false;
    XRRCrtcGamma* gamma = XRRAllocGamma(size);
    if (!gamma)
        return false;
    std::copy(ramp.red.begin(), ramp.red.end(), gamma->red);
    std::copy(ramp.green.begin(), ramp.green.end(), gamma->green);
    std::copy(ramp.blue.begin(), ramp.blue.end(), gamma->blue);
    ErrorTrap trap(c->display);
    XRRSetCrtcGamma(c->display, RRCrtc(id), gamma);
    const bool accepted = trap.succeeded();
    XRRFreeGamma(gamma);
    return accepted;
}

std::vector<std::uint8_t> XRandRDisplayBackend::edidBlock(DisplayID id)
{
    std::vector<std::uint8_t> block;
    Crtc crtc = lookUp(id);
    if (!crtc)
        return block;
    Display* display = crtc.c->display;
    // True asks only for an existing atom. None means that nothing on this server has named such a
    // property, so no output can have it.
    const Atom edidAtom = XInternAtom(display, "EDID", True);
    if (edidAtom == None)
        return block;
    // The first output with a usable block wins. Each pass has its own trap, so an error on one
    // output does not spoil the next.
    for (int i = 0; i < crtc.info->noutput && block.empty(); ++i) {
        unsigned char* data = nullptr;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        ErrorTrap trap(display);
        // The length counts 32-bit units: 256 of them are 1024 bytes, room for eight EDID blocks
        // of 128 bytes.
        const int status = XRRGetOutputProperty(display, crtc.info->outputs[i], edidAtom, 0, 256,
                                                False, False, AnyPropertyType, &type, &format,
                                                &count, &remaining, &data);
        if (trap.succeeded() && status == Success && data && type == XA_INTEGER && format == 8)
            block.assign(data, data + count);
        // Xlib may hand over data even when its type or format is not the wanted one, so it is
        // freed apart from the test above.
        if (data)
            XFree(data);
    }
    return block;
}

// With several outputs on the CRTC the first one's name stands for the display. The length is
// taken from nameLen, not from a terminator.
std::string XRandRDisplayBackend::outputName(DisplayID id)
{
    Crtc crtc = lookUp(id);
    if (!crtc || crtc.info->noutput < 1)
        return {};
    OutputInfo output{XRRGetOutputInfo(crtc.c->display, crtc.res.get(), crtc.info->outputs[0])};
    return output ? std::string(output->name, size_t(std::max(output->nameLen, 0))) : std::string();
}

}  // namespace tp

#include "presentation/gl/EndX11Macros_p.h"
