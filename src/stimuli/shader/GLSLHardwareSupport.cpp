#include "stimuli/shader/GLSLHardwareSupport.h"

#include "model/files/Log.h"
#include "presentation/display/GLCaps.h"
#include "presentation/gl/OffscreenGLContext.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QSet>

namespace tp {

bool CheckGLSLExtensions(const char* extensions)
{
    bool complete = true;
    for (const char* name : kGLSLExtensions)
        if (!hasExtension(extensions, name)) {
            appLog(QStringLiteral(">> WARNING: \"%1\" extension is not available!").arg(QLatin1String(name)));
            complete = false;
        }
    return complete;
}

bool CheckForGLSLHardwareSupport(const QSurfaceFormat& format)
{
    const OffscreenGLContext context(format);
    if (!context.isCurrent())
        return true;
    // Qt reads the list the way the context's profile allows (one string, or one name at a time).
    const QByteArray extensions = context.context()->extensions().values().join(' ');
    return CheckGLSLExtensions(extensions.constData());
}

}  // namespace tp
