#pragma once
// Reports one pending OpenGL error, tagged with a small code naming the call site.

namespace tp {

// One glGetError; when it reports an error, logs "OpenGL Error (<site>): <text>". Further queued
// errors stay queued. Never stops the caller.
void Effect_ShowGLErrors(int site);

}  // namespace tp
