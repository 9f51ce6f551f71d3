#pragma once
// What the preferences' OpenGL page tells of the renderer of the current context: its identity and
// limits as report lines, the capability report of every display, and the multisampling the
// renderer offers for full-screen anti-aliasing.

#include "model/services/AppServices.h"
#include "presentation/display/GLCaps.h"

#include <QList>
#include <QStringList>

namespace tp {

struct RendererReport {
    // "Renderer: ...", "Vendor: ...", "Version: ...", "GLSL: ..."; then the texture-unit limits and
    // the smooth line and point ranges, each line ending in "\n" (the last in two).
    QStringList identityLines;
    QStringList limitLines;
    // The capability report of each display, in display order.
    QList<StyledText> displayReports;
    // What display 0's renderer offers for anti-aliasing.
    bool multisample = false;
    bool multisampleMode = false;
    bool supersampleMode = false;
    bool sampleAlphaMode = false;
};

// Reads the current context (one must be current) and brings the capability survey up to date. The
// smooth line widths and point sizes are kept for the shape editor's limits.
RendererReport currentRendererReport();
// The smooth line and point limits the last currentRendererReport read; all 0 before the first.
SmoothDrawingLimits recordedSmoothDrawingLimits();

}  // namespace tp
