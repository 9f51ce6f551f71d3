/*
 * Logs one pending OpenGL error per call, or hands the site to FrameReports while that is holding.
 */
#include "presentation/gl/glCheck_p.h"

#include "model/files/Log.h"
#include "presentation/gl/FrameReports_p.h"

#include <epoxy/gl.h>
#include <GL/glu.h>

namespace tp {

void Effect_ShowGLErrors(int site)
{
    if (FrameReports::holding()) {
        FrameReports::noteErrorCheck(site);
        return;
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        logGLError(site, error);
}

void logGLError(int site, unsigned int error)
{
    // gluErrorString gives null for a code it does not know; the line is then logged with the site
    // alone.
    const auto* text = reinterpret_cast<const char*>(gluErrorString(error));
    appLog(QStringLiteral("OpenGL Error (%1): %2").arg(site).arg(QString::fromLatin1(text ? text : "")));
}

}  // namespace tp
