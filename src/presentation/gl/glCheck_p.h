#pragma once
// Reports one pending OpenGL error, tagged with a small code naming the call site.

namespace tp {

// One glGetError; when it reports an error, logs "OpenGL Error (<site>): <text>". Further queued
// errors stay queued. Never stops the caller. While a presentation's frames run it reads nothing:
// the frame loop reads the error once per frame instead (FrameReports).
void Effect_ShowGLErrors(int site);

// Logs the line of an OpenGL error read at the given site.
void logGLError(int site, unsigned int error);

}  // namespace tp
