/*
 * Turns a pending OpenGL error into a log line; glGetError clears the code it returns, so a later
 * check cannot see it.
 */
#include "presentation/window/glCheck.h"

#include "model/files/Log.h"

#include <epoxy/gl.h>
#include <GL/glu.h>

namespace tp {

void Effect_ShowGLErrors(int site)
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;
    const auto* text = reinterpret_cast<const char*>(gluErrorString(error));
    appLog(QStringLiteral("OpenGL Error (%1): %2").arg(site).arg(QString::fromLatin1(text ? text : "")));
}

}  // namespace tp
