#pragma once
// Whether the renderer offers the shading-language extensions the GLSL preview is written for.
//
// A pixel format on Linux cannot name a renderer, so nothing can be forced: a renderer without them
// is only reported, and the preview opens with what the driver offers (every driver that gives a
// compatibility context of version 2.0 or later runs the preview's programs through the core
// shader functions).

#include <array>

class QSurfaceFormat;

namespace tp {

inline constexpr std::array<const char*, 4> kGLSLExtensions = {
    "GL_ARB_shader_objects", "GL_ARB_shading_language_100", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader"};

// Logs ">> WARNING: "<name>" extension is not available!" for each of kGLSLExtensions missing from a
// space-separated extension list; true when none is missing.
bool CheckGLSLExtensions(const char* extensions);

// Checks the extensions of the renderer that a temporary context of the format gets. True when it
// offers them all, or when no context can be made (nothing is known then).
bool CheckForGLSLHardwareSupport(const QSurfaceFormat& format);

}  // namespace tp
