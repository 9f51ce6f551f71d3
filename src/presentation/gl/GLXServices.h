#pragma once
// What the GLX layer of the X server tells about its renderer, and the swap interval of the current
// context. Kept apart so no other file sees the X and GLX headers.

#include <cstdint>

namespace tp {

struct RendererInfo {
    std::int32_t rendererID = 0;     // the renderer's device identifier
    std::int64_t videoMemory = 0;    // bytes
    bool accelerated = false;
};

// The default screen's renderer through GLX_MESA_query_renderer; false when the driver does not
// offer it or no X server answers.
bool queryScreenRenderer(RendererInfo& info);

// Swap interval of the current context (1: swaps wait for the vertical blank, 0: they do not);
// false when no swap-control extension accepted it.
bool setSwapInterval(int interval);

// Swaps the buffers of the current context's drawable straight through GLX (or EGL), as a frame
// needs it: the toolkit's swap copies the window's surface format, an allocation on every frame.
// False when no context is current.
bool swapCurrentBuffers();

}  // namespace tp
