#pragma once
// What the OpenGL renderer of each display can do: one capabilities record per active display,
// surveyed on demand, kept for the process and rebuilt when the displays change; the report of the
// preferences' OpenGL panel; the renderer's memory; and the refresh interval measured over buffer
// swaps.
//
// On X11 every display of the screen is driven by the screen's one GLX renderer: its memory and
// identity come from GLX_MESA_query_renderer where the driver offers it, its strings, limits and
// extensions from a temporary compatibility-profile context.

#include "model/values/PropertyList.h"
#include "presentation/display/DisplayBackend.h"

#include <QFont>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace tp {

inline constexpr int kGLCapsFeatureCount = 89;
inline constexpr int kGLFeatureTextureRectangle = 49;
inline constexpr int kGLFeatureMultisample = 23;

struct GLCaps {
    DisplayID displayID;
    std::uint32_t deviceDisplayID;  // X has no separate graphics-device model: always 0
    void* graphicsDevice;           // likewise always null
    std::uint32_t displayMask;      // the display's bit: 1 << its position in the list
    std::int32_t boundsWidth;
    std::int32_t boundsHeight;
    std::int32_t boundsX;
    std::int32_t boundsY;
    std::int16_t bitsPerPixel;
    std::int16_t refreshRate;
    // Bytes; 64-bit because renderers report more than 2 GB.
    std::int64_t videoMemory;
    std::int64_t textureMemory;
    std::int32_t rendererID;
    char rendererName[256];
    char vendorName[256];
    char versionString[256];
    bool fullScreenCapable;
    bool multisampleMode;
    bool supersampleMode;
    bool sampleAlphaMode;
    bool sampleAlphaSupport;
    std::int32_t maxTextureUnits;
    std::int32_t maxTextureSize;
    std::int32_t max3DTextureSize;
    std::int32_t maxCubeMapTextureSize;
    std::int32_t maxRectTextureSize;
    std::uint16_t glVersion;  // three hexadecimal digits: "2.1" gives 0x210
    bool features[kGLCapsFeatureCount];
};

// One feature: present when the extension string holds one of the extensions as a whole token, or
// when glVersion is at least version (0 for none).
struct GLFeature {
    const char* label;  // the report's line; null for a feature the report leaves out
    const char* extension;
    const char* alternative;  // a second extension, or null
    std::uint16_t version;
};

extern const std::array<GLFeature, kGLCapsFeatureCount> kGLFeatures;

// A text to be shown in one font.
struct StyledText {
    QString text;
    QFont font;
};

// Digits and periods from the start of the version string, one hexadecimal digit each, at most
// three: "4.5 (Compatibility Profile) Mesa" gives 0x450.
std::uint16_t glVersionFromString(const char* version);
// True when the space-separated list holds the name as a whole token.
bool hasExtension(const char* extensions, const char* name);
// Sets the feature flags from the extension string and caps.glVersion.
void setGLFeatures(GLCaps& caps, const char* extensions);

// maxDisplays 0: counts the active displays (at most 32) into count. Else surveys up to maxDisplays
// displays into caps (room for maxDisplays records) and sets count.
void CheckOpenGLCaps(unsigned maxDisplays, GLCaps* caps, unsigned& count);
// True when the records no longer describe the active displays and their renderer.
bool HaveOpenGLCapsChanged(const GLCaps* caps, unsigned count);
// Brings the survey of every active display up to date: gDisplayCaps and gNumDisplays of the
// presentation state.
void getCurrentCaps();
// The records of the last survey, one per active display (empty before the first).
std::span<const GLCaps> currentCaps();
void CheckOpenGLHardware();

StyledText initCapsStringforDisplayAtIndex(const GLCaps* caps, short index);
QList<StyledText> initCapsStringArray(const GLCaps* caps, unsigned count);

// "RAM for display device #%d: %ld/%ld MB"; a null string when the renderer cannot tell.
QString availableTextureRAMForDisplay(unsigned display);
// Video / texture memory in megabytes as "%ld"; a null string when the renderer cannot tell.
QString totalVRAMForDisplay(unsigned display);
QString textureVRAMForDisplay(unsigned display);
void updateAvailableTextureRAM();

long _getDictLong(const Dictionary& mode, const QString& key);
double _getDictDouble(const Dictionary& mode, const QString& key);

// Refresh interval in seconds over n buffer swaps of the current context (n - 1 intervals).
void getOpenGLRefreshInterval(int n, double& mean, double& sd, signed char vblSync,
                              signed char realtime, float wait);

}  // namespace tp
