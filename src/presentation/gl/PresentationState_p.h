#pragma once
// The presentation engine's process-wide state in one record: the settings the stimulus window
// makes when it opens (fixed for a run) and every drawing function reads, the display list, the
// renderer's capabilities, the frame statistics and the registered element-set updates of the frame
// loop, the mouse and the HID devices of the input, the clocks in use and the texture target.
// Plain fields without a lock: they are written and read on the main thread, which owns the
// window's OpenGL context.
//
// Private to src/presentation (and its tests): other subsystems use the accessors named in
// PresentationState.h. The record is constant-initialised, so it holds its starting values before
// any code runs. It owns objects of classes defined in folders above gl/, which it names only; its
// one object is therefore defined in loop/PresentationStateObject.cpp, where every class is
// complete.

#include "model/timing/Timing.h"
#include "presentation/gl/PresentationState.h"

#include <memory>
#include <vector>

namespace tp {

class DirectDisplay;
class FrameClock;
class HostClock;
struct GLCaps;
struct HIDDeviceRecord;

// What the stimulus window sets when it opens.
struct DisplayState {
    long ChromaticMode = 0;
    long RenderingMode = 0;
    unsigned int TextureMapping = kGLLinear;  // GL enum
    unsigned int FSAAQualityHint = 0;         // GL hint value, 0 = none
    char vblsyncing = 1;
    char realtimepriority = 1;
    char keeptexturesresident = 1;
    float redCorrectedGammaValue = 1.0f;
    float greenCorrectedGammaValue = 1.0f;
    float blueCorrectedGammaValue = 1.0f;
    float redCorrectedGainValue = 1.0f;
    float greenCorrectedGainValue = 1.0f;
    float blueCorrectedGainValue = 1.0f;
    int GL_VIEWPORT_params[4] = {0, 0, 0, 0};  // x, y, width, height
    // The display list of the stimulus window, the frame loop and the application; made on first
    // use (displayList(), DirectDisplay.h).
    std::unique_ptr<DirectDisplay> displays;
};

// What the renderer can do.
struct CapsState {
    int GraphicsVendor = 0;  // graphicsVendorForString
    float GL_SMOOTH_LINE_WIDTH_RANGE_sizes[2] = {0.0f, 0.0f};
    float GL_SMOOTH_LINE_WIDTH_GRANULARITY_step = 0.0f;
    float GL_SMOOTH_POINT_SIZE_RANGE_sizes[2] = {0.0f, 0.0f};
    float GL_SMOOTH_POINT_SIZE_GRANULARITY_step = 0.0f;
    // The survey of every active display, in the order of the display list; null until first
    // demanded (GLCaps.h).
    std::unique_ptr<GLCaps[]> gDisplayCaps;
    unsigned gNumDisplays = 0;
};

struct FrameLoopState {
    // Every frame interval of the run's presentations; zeros until the stimulus window initialises
    // it.
    ComputeTimer FrameStatistics{0.0, 0.0, 0.0, 0.0, 0, 0, 0.0, 0, 0};
    ElementSetUpdates registeredUpdates;
};

struct InputState {
    // The mouse as the frame loop read it last, in pixels from the centre of the viewport.
    float XMousePosition = 0.0f;
    float YMousePosition = 0.0f;
    // The HID devices of the machine, empty before RegisterHID (HIDDevices.h).
    std::vector<std::unique_ptr<HIDDeviceRecord>> deviceList;
};

struct ClockState {
    HostClock* installed = nullptr;       // null: the monotonic clock (HostClock.h)
    FrameClock* theFrameClock = nullptr;  // the stimulus window's, null until one is set
};

struct TextureState {
    // The texture target, decided once; 0 until then.
    unsigned long keptTextureTarget = 0;
    // The residency counts of preLoadTextureReport.
    int residentTextures = 0;
    int nonResidentTextures = 0;
};

struct PresentationState {
    DisplayState display;
    CapsState caps;
    FrameLoopState frameLoop;
    InputState input;
    ClockState clock;
    TextureState textures;
};

extern PresentationState presentationState;

}  // namespace tp
